// A node whose children show only inside (or, inverted, only outside) the shape of a stencil node.
#pragma once

#include "engine/scene/Node.h"

namespace ke {

/**
 * The stencil is a node drawn in this node's space (as if it were a child) whose covered area is
 * the shape: the geometry of draw nodes, the quads of sprites. It is not drawn itself. It gets the
 * lifecycle of a child (enters and exits with this node), so its actions run. A hidden stencil
 * covers nothing: an inverted clipping node then shows all of its children, a normal one none.
 * Without a stencil the children draw unclipped.
 */
class ClippingNode : public Node {
public:
    static ClippingNode* create(Node* stencil = nullptr);
    ~ClippingNode() override;

    Node* getStencil() const { return m_stencil; }
    void setStencil(Node* stencil);
    bool isInverted() const { return m_inverted; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    /** Kept for callers that set it; the shape is the stencil's geometry whatever the value. */
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_alphaThreshold; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ClippingNode() = default;

private:
    Node* m_stencil = nullptr;
    bool m_inverted = false;
    float m_alphaThreshold = 1.0f;
};

} // namespace ke
