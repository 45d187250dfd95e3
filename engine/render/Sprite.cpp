// Sprites: picture placement (trim offset, flips) and drawing.
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace ke {

namespace {
// Autoreleases a sprite whose init succeeded; deletes it otherwise.
Sprite* finish(Sprite* s, bool ok)
{
    // The init call ran before this on an object nobody else holds, so a failed sprite can be
    // deleted outright, and the create functions then hand back nullptr.
    if (ok) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}
} // namespace

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite()
{
    // Balances the reference taken by assignRetained in setTexture or setSpriteFrame.
    if (m_texture)
        m_texture->release();
}

Sprite* Sprite::create()
{
    auto* s = new Sprite();
    return finish(s, s->init());
}

Sprite* Sprite::create(const std::string& name)
{
    auto* s = new Sprite();
    return finish(s, s->initWithFile(name));
}

Sprite* Sprite::create(const std::string& file, const Rect& rect)
{
    auto* s = new Sprite();
    return finish(s, s->initWithFile(file, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    if (!texture)
        return nullptr;
    Size sz = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, sz.width, sz.height));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    auto* s = new Sprite();
    return finish(s, s->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    auto* s = new Sprite();
    return finish(s, s->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    auto* s = new Sprite();
    return finish(s, s->initWithSpriteFrameName(name));
}

bool Sprite::init()
{
    // An empty rectangle has no area, so draw returns at once until a texture, frame or rectangle
    // is set.
    setTextureRect(Rect());
    return true;
}

bool Sprite::initWithFile(const std::string& name)
{
    // Frame first: sheets loaded by the scene take precedence over loose files.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return initWithSpriteFrame(frame);
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    if (!texture) {
        Log::warning("sprite: no frame or picture \"%s\"", name.c_str());
        return false;
    }
    Size sz = texture->getContentSize();
    if (!initWithTexture(texture, Rect(0, 0, sz.width, sz.height)))
        return false;
    // This must follow initWithTexture, whose setTexture call stores the texture's own name; the
    // name the caller asked for replaces it.
    m_pictureName = name;
    return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        Log::warning("sprite: no picture \"%s\"", file.c_str());
        return false;
    }
    if (!initWithTexture(texture, rect))
        return false;
    m_pictureName = file;
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    if (!texture)
        return false;
    // The texture goes first because setTexture may choose the whole texture when the current
    // rectangle has no size. The rectangle set afterwards wins, even an empty one.
    setTexture(texture);
    setTextureRect(rect, rotated);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        Log::warning("sprite: no sprite frame \"%s\"", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

void Sprite::setTexture(Texture2D* texture)
{
    // Setting the same texture again leaves the rectangle, offset and picture name untouched.
    if (texture == m_texture)
        return;
    assignRetained(m_texture, texture);
    m_pictureName = texture ? texture->getName() : std::string();
    // The whole texture is chosen just when no area was set yet. A sprite that already has one
    // keeps it, whatever the size of the new texture.
    if (texture && m_rect.size == Size())
        setTextureRect(Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) { setTextureRect(rect, rotated, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    m_rect = rect;
    m_rotated = rotated;
    // An offset left from an earlier frame would shift the new area, so a plain rectangle starts
    // centred in its untrimmed size.
    m_offset = Vec2();
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return;
    // The sprite keeps the texture and copies the frame's values, but holds no reference to the
    // frame itself. SpriteFrameCache::removeUnusedSheets counts texture references for this
    // reason.
    assignRetained(m_texture, frame->getTexture());
    m_pictureName = !frame->getName().empty() ? frame->getName()
                    : m_texture                 ? m_texture->getName()
                                                : std::string();
    m_rect = frame->getRect();
    m_rotated = frame->isRotated();
    m_offset = frame->getOffset();
    setContentSize(frame->getOriginalSize());
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    if (!m_texture)
        return nullptr;
    // The new frame has no name, so a sprite given this frame reports the texture's name as its
    // picture name.
    return SpriteFrame::create(m_texture, m_rect, m_rotated, m_offset, getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    // Frames are compared by content, not by pointer, so a frame made by getSpriteFrame matches
    // too. Rotation and untrimmed size take no part.
    return frame && frame->getTexture() == m_texture && frame->getRect() == m_rect && frame->getOffset() == m_offset;
}

void Sprite::pictureCorners(const AffineTransform& nodeToWorld, Vec2 out[4]) const
{
    const Size& cs = getContentSize();
    // For a 100x80 content size, a 60x40 picture and offset (5,-10), x0 is 20+5=25 and y0 is
    // 20-10=10, so the picture spans 25 to 85 and 10 to 50.
    float w = m_rect.size.width, h = m_rect.size.height;
    // The trimmed picture sits at the untrimmed centre moved by the frame offset.
    float x0 = (cs.width - w) / 2.0f + m_offset.x;
    float y0 = (cs.height - h) / 2.0f + m_offset.y;
    float x1 = x0 + w, y1 = y0 + h;
    // The flip mirrors about the middle of the content box, not of the trimmed picture, so the
    // offset is mirrored too. A span of 25 to 85 in a width of 100 becomes x0=75 and x1=15. The
    // ends stay swapped on purpose: out[0] is still the picture's own bottom-left corner, now on
    // the right.
    if (m_flipX) {
        float nx0 = cs.width - x1, nx1 = cs.width - x0;
        x0 = nx1;
        x1 = nx0;
    }
    if (m_flipY) {
        float ny0 = cs.height - y1, ny1 = cs.height - y0;
        y0 = ny1;
        y1 = ny0;
    }
    out[0] = nodeToWorld.apply(Vec2(x0, y0));
    out[1] = nodeToWorld.apply(Vec2(x1, y0));
    out[2] = nodeToWorld.apply(Vec2(x0, y1));
    out[3] = nodeToWorld.apply(Vec2(x1, y1));
}

Rect Sprite::getOpaqueRect(std::uint8_t minAlpha, float fromX, float toX) const
{
    const Size& cs = getContentSize();
    const float w = m_rect.size.width, h = m_rect.size.height;
    const float x0 = (cs.width - w) / 2.0f + m_offset.x;
    const float y0 = (cs.height - h) / 2.0f + m_offset.y;
    // The columns and rows scanned below match the picture's own just when it lies upright in the
    // texture, so a rotated one is answered without reading pixels.
    if (!m_texture || m_rotated || w <= 0 || h <= 0)
        return Rect(x0, y0, w, h);
    // The columns asked for, as columns of the picture (mirrored when the sprite is flipped).
    float from = 0, to = w;
    // With the picture at 25 to 85 in a width of 100, node columns 30 to 50 are picture columns 5
    // to 25. Flipped, they are 100-50-25=25 to 100-30-25=45.
    if (toX > fromX) {
        from = (m_flipX ? cs.width - toX : fromX) - x0;
        to = (m_flipX ? cs.width - fromX : toX) - x0;
        // Rounding outwards includes columns that are partly covered; the clamp keeps the search
        // inside this picture, away from its neighbours in the sheet.
        from = std::max(0.0f, std::floor(from));
        to = std::min(w, std::ceil(to));
        if (to <= from)
            return Rect();
    }
    const Rect found = m_texture->opaqueBounds(
        Rect(m_rect.origin.x + from, m_rect.origin.y, to - from, h), minAlpha);
    if (found.size.width <= 0)
        return Rect();
    // Back from texture pixels (rows from the top) to node space (y up).
    float rx0 = x0 + (found.getMinX() - m_rect.origin.x), rx1 = x0 + (found.getMaxX() - m_rect.origin.x);
    // The lowest texture row gives the smallest y. With y0=10, h=40 and found rows 5 to 30 below
    // the area's top, the result spans 10+40-30=20 to 10+40-5=45.
    float ry0 = y0 + h - (found.getMaxY() - m_rect.origin.y), ry1 = y0 + h - (found.getMinY() - m_rect.origin.y);
    // Unlike in pictureCorners, the ends are exchanged here so that the returned width stays
    // positive.
    if (m_flipX) {
        const float a = cs.width - rx1, b = cs.width - rx0;
        rx0 = a;
        rx1 = b;
    }
    if (m_flipY) {
        const float a = cs.height - ry1, b = cs.height - ry0;
        ry0 = a;
        ry1 = b;
    }
    return Rect(rx0, ry0, rx1 - rx0, ry1 - ry0);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (m_rect.size.width <= 0 || m_rect.size.height <= 0)
        return;
    Color3B c = getDisplayedColor();
    Color4B color(c, getDisplayedOpacity());
    // Other blend functions, and punch mode, may still change the target at zero alpha, so those
    // draws go ahead.
    if (color.a == 0 && !renderer.punchMode() && m_blend == BlendFunc::alpha())
        return; // invisible: nothing to blend
    Vec2 corners[4];
    pictureCorners(nodeToWorld, corners);
    if (m_texture) {
        renderer.drawTexture(m_texture, corners, m_rect, m_rotated, color, m_blend);
        return;
    }
    renderer.drawQuad(corners, color, m_blend);
}

} // namespace ke
