// Colour layers: one rectangle of the displayed colour and opacity.
#include "engine/scene/LayerColor.h"

#include "engine/scene/Director.h"
#include "engine/render/Renderer.h"

namespace ke {

// Keeps a colour layer's look in ordinary Node properties: initWithColor() stores the RGB as node
// colour, the alpha as opacity and the extent as content size, so tints, fades and resizes need no
// extra state. draw() reads them back combined with the ancestors' values and hands the renderer
// one transformed quad.
LayerColor* LayerColor::create()
{
    auto* l = new LayerColor();
    l->initWithColor(Color4B(0, 0, 0, 0));
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* l = new LayerColor();
    l->initWithColor(color);
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* l = new LayerColor();
    l->initWithColor(color, width, height);
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color)
{
    // The window size is read once, so a later change of it does not resize the layer.
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& s = getContentSize();
    if (s.width <= 0 || s.height <= 0)
        return;
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // Zero alpha leaves the picture unchanged under plain alpha blending only; with another blend
    // function or in punch mode the quad is still submitted.
    if (color.a == 0 && !renderer.punchMode() && m_blend == BlendFunc::alpha())
        return;
    Vec2 corners[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(s.width, 0)),
                       nodeToWorld.apply(Vec2(0, s.height)), nodeToWorld.apply(Vec2(s.width, s.height))};
    renderer.drawQuad(corners, color, m_blend);
}

} // namespace ke
