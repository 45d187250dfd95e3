// A headless stage for the foundation's screen pieces: software renderer, a fresh settings store
// and writable folder, and a small package with the pictures and fonts those pieces name.
#pragma once

#include "support/RenderHarness.h"
#include "support/ScopedTempDir.h"

#include <string>

namespace ke {
class Node;
class Scene;
} // namespace ke

class FoundationStage {
public:
    FoundationStage();
    ~FoundationStage();

    kt::RenderHarness& harness() { return m_harness; }
    ke::HeadlessDriver& driver() { return m_harness.driver(); }
    /** Runs a new empty scene and returns it. */
    ke::Scene* runEmptyScene();
    /** The package folder (pictures "welcome.png", "common/toast_bg.png", fonts "fonts/font_5*.fnt"). */
    const std::string& packageDir() const { return m_packageDir; }
    const std::string& writableDir() const { return m_writableDir; }

    /** Colours of the package's pictures, for pixel checks. */
    static constexpr unsigned kToastBgRgb = 0x203040;
    static constexpr unsigned kLogoRgb = 0xe04020;
    /** Size of "common/toast_bg.png". */
    static constexpr int kToastBgWidth = 320;
    static constexpr int kToastBgHeight = 40;

private:
    void writePackage();

    kt::RenderHarness m_harness;
    ScopedTempDir m_temp{"foundation-stage"};
    std::string m_packageDir;
    std::string m_writableDir;
};
