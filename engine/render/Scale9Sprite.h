// A nine-slice picture: corners keep their size, edges and centre stretch to the content size.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

#include <string>

namespace ke {

class SpriteFrame;

/**
 * `capInsets` is the centre region in picture pixels, measured from the picture's top-left corner
 * (the way picture editors show it); it is clamped into the picture. A zero rectangle means the
 * middle third in both directions. The content size (setContentSize / setPreferredSize) is the
 * drawn size; it starts as the picture's size. If the content is smaller than the two corners
 * together, the corners shrink proportionally.
 */
class Scale9Sprite : public Node {
public:
    /** Part `rect` of a picture file (zero rect: the whole picture; frame names work too). */
    static Scale9Sprite* create(const std::string& file, const Rect& rect = Rect(), const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    ~Scale9Sprite() override;

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }
    /** The name of the frame (or picture file) the slices come from. */
    std::string getPictureName() const override;
    const Size& getOriginalSize() const { return m_frameSize; }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Scale9Sprite();

private:
    bool initWithFrame(SpriteFrame* frame, const Rect& rect, const Rect& capInsets);

    SpriteFrame* m_frame = nullptr;
    Rect m_area;      // picture area inside the frame's texture (unrotated picture coordinates)
    bool m_rotated = false;
    Size m_frameSize; // picture size
    Rect m_capInsets;
    BlendFunc m_blend = BlendFunc::alpha();
};

} // namespace ke
