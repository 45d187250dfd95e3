// The generated package for a benchmark: file access on it with a scratch writable folder and
// settings store (removed at the end), silent audio, quiet logging and the package's resource pack.
// Declared before the benchmark's driver so that it outlives it.
#pragma once

#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class BenchPackage {
public:
    /** `writableFolder` is created under the writable folder ("" for the writable folder itself). */
    explicit BenchPackage(const std::string& writableFolder = "")
    {
        char tmpl[] = "/tmp/kelvane-bench-XXXXXX";
        m_root = ::mkdtemp(tmpl);
        ke::Log::setLevel(ke::Log::Level::Error);
        ke::FileUtils* files = ke::FileUtils::getInstance();
        files->setPackagePath(KELVANE_PACKAGE_DIR);
        files->setWritablePath(m_root + "/writable");
        std::filesystem::create_directories(m_root + "/writable" + (writableFolder.empty() ? "" : "/" + writableFolder));
        ke::UserDefault::setDataDirectory(m_root + "/data");
        ke::Audio::getInstance().useNullBackend();
        ResPackMgr::purge();
        PackFileLoader::install();
    }
    ~BenchPackage()
    {
        PackFileLoader::uninstall();
        ResPackMgr::purge();
        ke::UserDefault::destroyInstance();
        ke::FileUtils::destroyInstance();
        std::filesystem::remove_all(m_root);
    }
    BenchPackage(const BenchPackage&) = delete;
    BenchPackage& operator=(const BenchPackage&) = delete;

    /** The scratch folder (writable/ and data/ are in it). */
    const std::string& root() const { return m_root; }

private:
    std::string m_root;
};
