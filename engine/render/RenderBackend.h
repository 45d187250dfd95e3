// What the director asks to draw a frame; the drawing layer implements it (window or headless).
#pragma once

namespace ke {

class Node;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /**
     * Draws one frame: the running scene (may be null), then the always-on node above it (may be
     * null). Called by Director::renderFrame(); must not change the node tree.
     */
    virtual void renderFrame(Node* scene, Node* notificationNode) = 0;
};

} // namespace ke
