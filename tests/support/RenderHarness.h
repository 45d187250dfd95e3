// Headless drawing for tests: the headless driver plus a software renderer and frame capture.
#pragma once

#include "engine/render/FrameRenderer.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/base/Size.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kt {

/** RGBA of one pixel as 0xRRGGBBAA (what Image::pixel returns). */
constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | a;
}
std::string hexColor(std::uint32_t c);

/**
 * Owns a HeadlessDriver (fresh director) and a software renderer of the visible size, installed as
 * the director's render backend. capture() draws the running scene and returns its pixels.
 */
class RenderHarness {
public:
    explicit RenderHarness(const ke::Size& visible = ke::Size(800, 480));
    ~RenderHarness();

    ke::HeadlessDriver& driver() { return m_driver; }
    ke::Renderer& renderer() { return *m_renderer; }
    ke::FrameRenderer& frames() { return *m_frames; }
    /** The running scene drawn now (RGBA, rows top-down). */
    ke::Image capture() { return m_frames->capture(); }
    /** A scratch folder for this test (created; removed with the harness). */
    const std::string& tempDir();

    /** Pixel at a design point (x right, y up from the bottom-left). */
    static std::uint32_t at(const ke::Image& image, int x, int y) { return image.pixel(x, image.height() - 1 - y); }

private:
    ke::HeadlessDriver m_driver;
    std::unique_ptr<ke::Renderer> m_renderer;
    std::unique_ptr<ke::FrameRenderer> m_frames;
    std::string m_tempDir;
};

} // namespace kt
