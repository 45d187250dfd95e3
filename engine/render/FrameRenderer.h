// Draws the director's frames with a Renderer, and captures the scene as a picture.
#pragma once

#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"

#include <string>

namespace ke {

class Renderer;

/** The render backend of the director: the running scene, then the always-on node above it. */
class FrameRenderer final : public RenderBackend {
public:
    explicit FrameRenderer(Renderer& renderer) : m_renderer(renderer) {}

    void renderFrame(Node* scene, Node* notificationNode) override;

    /** The current frame of the running scene (and the always-on node) drawn off-screen at the
     *  visible size (one pixel per design point), RGBA rows top-down. */
    Image capture();
    /** Draws a frame to the screen and reads it back before showing it: in a window, the window's
     *  own pixels (letter-box bars and high-DPI resolution included). */
    Image captureScreen();
    /** capture() saved as PNG (RGB when `withAlpha` is false); false and a log line on failure. */
    bool saveScreenshot(const std::string& path, bool withAlpha = false);

    Renderer& renderer() const { return m_renderer; }

private:
    Renderer& m_renderer;
};

} // namespace ke
