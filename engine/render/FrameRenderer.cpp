// Frame drawing and scene capture.
#include "engine/render/FrameRenderer.h"

#include "engine/base/AffineTransform.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/render/Texture2D.h"

#include <cmath>

namespace ke {

// Draws a scene and then the notification node, which therefore lies on top, either to the screen
// or into a picture. renderFrame() is handed its nodes, while capture() and captureScreen() ask
// the Director for them. Either node may be null, and both start from the identity transform.
// beginFrame must be matched by endFrame, and pushTarget by popTarget.
void FrameRenderer::renderFrame(Node* scene, Node* notificationNode)
{
    m_renderer.beginFrame();
    if (scene)
        scene->visit(m_renderer, AffineTransform::identity());
    if (notificationNode)
        notificationNode->visit(m_renderer, AffineTransform::identity());
    m_renderer.endFrame();
}

Image FrameRenderer::capture()
{
    Size visible = m_renderer.visibleSize();
    int w = static_cast<int>(visible.width), h = static_cast<int>(visible.height);
    Texture2D* target = Texture2D::createRenderTarget(w, h);
    SDL_Texture* tex = target ? target->sdlTexture(m_renderer) : nullptr;
    // Checked before pushTarget, so this early return leaves no target pushed.
    if (!tex) {
        Log::error("screenshot: cannot make a %dx%d target", w, h);
        return {};
    }
    Director* d = Director::getInstance();
    m_renderer.pushTarget(tex, w, h);
    // Opaque black goes in first, so areas that no node covers have a defined colour in the
    // picture.
    m_renderer.clear(Color4B(0, 0, 0, 255));
    if (Node* scene = d->getRunningScene())
        scene->visit(m_renderer, AffineTransform::identity());
    if (Node* n = d->getNotificationNode())
        n->visit(m_renderer, AffineTransform::identity());
    // Must come before popTarget, while the off-screen texture is still the current target.
    Image image = m_renderer.readPixels();
    m_renderer.popTarget();
    return image;
}

Image FrameRenderer::captureScreen()
{
    Director* d = Director::getInstance();
    m_renderer.beginFrame();
    if (Node* scene = d->getRunningScene())
        scene->visit(m_renderer, AffineTransform::identity());
    if (Node* n = d->getNotificationNode())
        n->visit(m_renderer, AffineTransform::identity());
    Image image = m_renderer.readPixels();
    m_renderer.endFrame();
    return image;
}

bool FrameRenderer::saveScreenshot(const std::string& path, bool withAlpha)
{
    Image image = capture();
    if (image.empty())
        return false;
    return image.savePNG(path, withAlpha);
}

} // namespace ke
