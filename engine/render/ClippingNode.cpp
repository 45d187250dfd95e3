// Clipping by stencil: children drawn into a scratch target, the stencil cut out (inverted) or used
// as a mask, and the result laid over the current target.
#include "engine/render/ClippingNode.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace ke {

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* n = new ClippingNode();
    n->setStencil(stencil);
    n->autorelease();
    return n;
}

ClippingNode::~ClippingNode()
{
    if (m_stencil)
        m_stencil->release();
}

// The old stencil exits while it is still held, and the new one enters only after it is stored.
// Passing the current stencil again does nothing, so it is not made to exit and re-enter.
void ClippingNode::setStencil(Node* stencil)
{
    if (stencil == m_stencil)
        return;
    if (m_stencil && isRunning())
        m_stencil->onExit();
    assignRetained(m_stencil, stencil);
    if (m_stencil && isRunning())
        m_stencil->onEnter();
}

void ClippingNode::onEnter()
{
    Node::onEnter();
    if (m_stencil)
        m_stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (m_stencil)
        m_stencil->onEnterTransitionDidFinish();
}

// Reverse of onEnter: the stencil leaves before this node does.
void ClippingNode::onExit()
{
    if (m_stencil)
        m_stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup()
{
    if (m_stencil)
        m_stencil->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!isVisible())
        return;
    if (!m_stencil) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // The stencil is visited directly, so it needs this node's own transform included, as a child
    // would; Node::visit below is given the parent's transform instead.
    AffineTransform toWorld = nodeToParentTransform().concat(parentToWorld);
    SDL_Texture* content = renderer.acquireScratch();
    if (!content) {
        // With no scratch texture to be had, the children are drawn unclipped rather than not at
        // all.
        Node::visit(renderer, parentToWorld);
        return;
    }
    renderer.pushTargetLikeCurrent(content);
    renderer.clearClipped(Color4B(0, 0, 0, 0));
    Node::visit(renderer, parentToWorld);
    if (m_inverted) {
        // The content is still the target here, so the stencil erases its shape from the children
        // already drawn. Punch mode must be off again before anything else is drawn.
        renderer.setPunchMode(true);
        m_stencil->visit(renderer, toWorld);
        renderer.setPunchMode(false);
        renderer.popTarget();
    } else {
        // Leaves the content target first, so the mask's target is modelled on the outer one, just
        // as the content's was.
        renderer.popTarget();
        SDL_Texture* mask = renderer.acquireScratch();
        // If no second scratch is available, the content stays unmasked and is still composited.
        if (mask) {
            renderer.pushTargetLikeCurrent(mask);
            renderer.clearClipped(Color4B(0, 0, 0, 0));
            m_stencil->visit(renderer, toWorld);
            renderer.popTarget();
            renderer.maskScratch(content, mask);
            renderer.releaseScratch(mask);
        }
    }
    // Both branches have popped their targets by now, so the result lands on the target that was
    // current on entry. The scratch is given back only after this use.
    renderer.compositeScratch(content);
    renderer.releaseScratch(content);
}

} // namespace ke
