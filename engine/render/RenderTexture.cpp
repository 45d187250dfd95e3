// Render textures: a target texture pushed on the renderer's target stack.
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <SDL.h>

#include <algorithm>

namespace ke {

namespace {
// Lets nodes be drawn into a texture and the result be shown, read back or saved. Drawing goes
// through the current Renderer: begin() pushes the texture on its target stack, nodes visited
// after that land in the picture, and end() pops it again. A depth counter records the successful
// pushes, so an end() at depth zero leaves the stack alone. A child sprite made from the same
// texture shows the picture in the scene. Without a renderer the missing one is logged once.
Renderer* rendererOrLog()
{
    Renderer* r = Renderer::current();
    if (!r) {
        static bool logged = false;
        if (!logged) {
            logged = true;
            Log::error("render texture: no renderer; drawing into render textures does nothing");
        }
    }
    return r;
}
} // namespace

RenderTexture* RenderTexture::create(int width, int height)
{
    auto* rt = new RenderTexture();
    // A partly built object may be deleted here, because the destructor releases just the members
    // that were set.
    if (!rt->initWithSize(width, height)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

bool RenderTexture::initWithSize(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Log::warning("render texture: bad size %dx%d", width, height);
        return false;
    }
    m_width = width;
    m_height = height;
    m_texture = Texture2D::createRenderTarget(width, height);
    if (!m_texture)
        return false;
    m_texture->retain();
    m_sprite = Sprite::createWithTexture(m_texture);
    if (!m_sprite)
        return false;
    m_sprite->retain();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    // The child sits at the middle of the content size, so the picture fills this node's own box.
    m_sprite->setPosition(Vec2(width / 2.0f, height / 2.0f));
    addChild(m_sprite);
    return true;
}

RenderTexture::~RenderTexture()
{
    if (m_sprite)
        m_sprite->release();
    if (m_texture)
        m_texture->release();
}

void RenderTexture::begin()
{
    Renderer* r = rendererOrLog();
    if (!r)
        return;
    SDL_Texture* tex = m_texture->sdlTexture(*r);
    if (!tex)
        return;
    r->pushTarget(tex, m_width, m_height);
    // Counted after the push, so a begin() that returned early leaves no push for end() to undo.
    ++m_depth;
}

void RenderTexture::beginWithClear(float red, float green, float blue, float alpha)
{
    begin();
    // Colour parts are clamped and rounded to bytes: 0.5 gives 0.5 * 255 + 0.5 = 128.
    if (m_depth > 0)
        if (Renderer* r = Renderer::current())
            r->clear(Color4B(static_cast<uint8_t>(std::clamp(red, 0.0f, 1.0f) * 255 + 0.5f),
                             static_cast<uint8_t>(std::clamp(green, 0.0f, 1.0f) * 255 + 0.5f),
                             static_cast<uint8_t>(std::clamp(blue, 0.0f, 1.0f) * 255 + 0.5f),
                             static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f)));
}

void RenderTexture::end()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (Renderer* r = Renderer::current())
        r->popTarget();
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::renderNode(Node* node)
{
    if (!node)
        return;
    // Inside an open begin() the node joins that drawing; otherwise this call opens and closes its
    // own.
    bool own = m_depth == 0;
    if (own)
        begin();
    if (m_depth == 0)
        return;
    if (Renderer* r = Renderer::current())
        node->visit(*r, AffineTransform::identity());
    if (own)
        end();
}

Image RenderTexture::newImage()
{
    Renderer* r = rendererOrLog();
    if (!r)
        return {};
    SDL_Texture* tex = m_texture->sdlTexture(*r);
    if (!tex)
        return {};
    // Pushes the target directly and leaves m_depth alone, so reading back works inside or outside
    // begin/end.
    r->pushTarget(tex, m_width, m_height);
    Image image = r->readPixels();
    r->popTarget();
    return image;
}

bool RenderTexture::saveToFile(const std::string& path, bool withAlpha)
{
    Image image = newImage();
    if (image.empty()) {
        Log::warning("render texture: nothing to save to \"%s\"", path.c_str());
        return false;
    }
    return image.savePNG(path, withAlpha);
}

} // namespace ke
