// Progress bars: a sub-rectangle of the sprite's picture.
#include "engine/render/ProgressTimer.h"

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace ke {

// Draws the part of a sprite's picture that a percentage uncovers. The sprite is held only as a
// source of texture, flips, colour and blending, while this node supplies the transform.
// visibleFraction() turns percentage, midpoint and rate into a rectangle in fractions of the
// picture, and draw() applies it to both the quad and the texture area, so the picture is cropped
// and not squeezed.
ProgressTimer::ProgressTimer() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ProgressTimer::~ProgressTimer()
{
    if (m_sprite)
        m_sprite->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    auto* p = new ProgressTimer();
    p->setSprite(sprite);
    p->autorelease();
    return p;
}

std::string ProgressTimer::getPictureName() const { return m_sprite ? m_sprite->getPictureName() : std::string(); }

void ProgressTimer::setSprite(Sprite* sprite)
{
    // The size is copied from the sprite at this moment, so a later change of the sprite's size
    // does not reach the bar. A null sprite leaves an empty size, and draw() then does nothing.
    assignRetained(m_sprite, sprite);
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percent) { m_percentage = std::clamp(percent, 0.0f, 100.0f); }

Rect ProgressTimer::visibleFraction() const
{
    float p = m_percentage / 100.0f;
    float mx = std::clamp(m_midpoint.x, 0.0f, 1.0f), my = std::clamp(m_midpoint.y, 0.0f, 1.0f);
    // An axis the rate leaves out is shown whole; otherwise it grows from the midpoint.
    float fx = 1.0f - std::clamp(m_rate.x, 0.0f, 1.0f) * (1.0f - p);
    // At 25 percent a rate of 1 gives 0.25 and a rate of 0 gives 1. A rate of 0.5 never falls
    // below half, even at 0 percent.
    float fy = 1.0f - std::clamp(m_rate.y, 0.0f, 1.0f) * (1.0f - p);
    // The midpoint stays fixed while both edges move away from it. At half size, midpoint 0.5
    // shows 0.25 to 0.75, and midpoint 0 shows 0 to 0.5.
    float x0 = mx - mx * fx, x1 = mx + (1.0f - mx) * fx;
    float y0 = my - my * fy, y1 = my + (1.0f - my) * fy;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!m_sprite || !m_sprite->getTexture())
        return;
    Rect f = visibleFraction();
    if (f.size.width <= 0 || f.size.height <= 0)
        return;
    const Rect& tr = m_sprite->getTextureRect();
    bool rotated = m_sprite->isTextureRectRotated();
    float w = tr.size.width, h = tr.size.height;
    const Size& cs = getContentSize();
    // The texture area can differ in size from the content box and is centred in it: 80 in a box
    // of 100 starts at 10.
    float px = (cs.width - w) / 2.0f, py = (cs.height - h) / 2.0f;
    // Local quad of the visible part.
    float x0 = px + f.getMinX() * w, x1 = px + f.getMaxX() * w;
    float y0 = py + f.getMinY() * h, y1 = py + f.getMaxY() * h;
    // Fractions count from the bottom but the source from the top, so the lowest quarter, 0 to
    // 0.25, becomes 0.75 to 1.
    float top0 = 1.0f - f.getMaxY(), top1 = 1.0f - f.getMinY(); // fractions from the picture's top
    Rect source = Renderer::subSource(tr, rotated, f.getMinX(), f.getMaxX(), top0, top1);
    // The part is mirrored within the content box and its edges are swapped, which turns the
    // picture round as well. In a box of 100, edges 0 and 25 become x0 = 100 and x1 = 75, so the
    // bar grows from the other side.
    if (m_sprite->isFlipX()) {
        float a = cs.width - x1, b = cs.width - x0;
        x0 = b;
        x1 = a;
    }
    if (m_sprite->isFlipY()) {
        float a = cs.height - y1, b = cs.height - y0;
        y0 = b;
        y1 = a;
    }
    Vec2 corners[4] = {nodeToWorld.apply(Vec2(x0, y0)), nodeToWorld.apply(Vec2(x1, y0)),
                       nodeToWorld.apply(Vec2(x0, y1)), nodeToWorld.apply(Vec2(x1, y1))};
    Color3B c = getDisplayedColor();
    Color3B sc = m_sprite->getColor();
    // Colour and opacity of node and sprite multiply channel by channel: 200 and 128 give 200 *
    // 128 / 255 = 100.
    Color4B color(static_cast<uint8_t>(c.r * sc.r / 255), static_cast<uint8_t>(c.g * sc.g / 255),
                  static_cast<uint8_t>(c.b * sc.b / 255),
                  static_cast<uint8_t>(getDisplayedOpacity() * m_sprite->getOpacity() / 255));
    renderer.drawTexture(m_sprite->getTexture(), corners, source, rotated, color, m_sprite->getBlendFunc());
}

} // namespace ke
