// A layer filled with one colour (backgrounds, dimming, the spotlight's darkness).
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/base/Color4B.h"
#include "engine/scene/Layer.h"

namespace ke {

/** The colour's alpha becomes the layer's opacity, so fades act on it. Default size: the window. */
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;

private:
    BlendFunc m_blend = BlendFunc::alpha();
};

} // namespace ke
