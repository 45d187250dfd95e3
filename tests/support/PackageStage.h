// The common ground of the headless stages over the game's generated package: a software renderer,
// a scratch folder, and the settings store read and written as the game does.
#pragma once

#include "RenderHarness.h"
#include "ScopedTempDir.h"

#include <string>

namespace kt {

class PackageStage {
public:
    /** False (tests skip) when the build has no generated package. */
    static bool hasPackage();

    kt::RenderHarness& harness() { return m_harness; }
    ke::HeadlessDriver& driver() { return m_harness.driver(); }

    static std::string get(const std::string& key);
    static void setInt(const std::string& key, int value);
    static void setBool(const std::string& key, bool value);
    static void setString(const std::string& key, const std::string& value);

protected:
    explicit PackageStage(const std::string& tempPrefix, const ke::Size& visible = ke::Size(800, 480));
    ~PackageStage() = default;
    PackageStage(const PackageStage&) = delete;
    PackageStage& operator=(const PackageStage&) = delete;

    /** A fresh file access on the generated package with this writable folder and settings folder
     *  (see useGameFiles). */
    static void useGeneratedPackage(const std::string& writableDir, const std::string& dataDir);

    kt::RenderHarness m_harness;
    ScopedTempDir m_temp;
};

} // namespace kt
