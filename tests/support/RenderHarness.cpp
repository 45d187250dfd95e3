// Headless drawing harness for tests.
#include "RenderHarness.h"

#include "engine/scene/Director.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kt {

// Points the shared director at an in-memory renderer and undoes that when the harness goes. The
// frame renderer refers to the renderer, so it is made second and, by member order, destroyed
// first.
std::string hexColor(std::uint32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08x", c);
    return buf;
}

RenderHarness::RenderHarness(const ke::Size& visible)
{
    ke::Director::getInstance()->setWinSize(visible);
    m_renderer = ke::Renderer::createHeadless(visible);
    m_frames = std::make_unique<ke::FrameRenderer>(*m_renderer);
    ke::Director::getInstance()->setRenderBackend(m_frames.get());
}

RenderHarness::~RenderHarness()
{
    // The director was given a raw pointer, so it must let go before m_frames is destroyed.
    ke::Director::getInstance()->setRenderBackend(nullptr);
    if (!m_tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_tempDir, ec);
    }
}

const std::string& RenderHarness::tempDir()
{
    if (m_tempDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvane-test-XXXXXX").string();
        // mkdtemp fills in the X's in place; on failure m_tempDir stays empty and the next call
        // tries again.
        if (char* made = mkdtemp(pattern.data()))
            m_tempDir = made;
    }
    return m_tempDir;
}

} // namespace kt
