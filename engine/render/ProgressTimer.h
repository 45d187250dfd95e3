// A bar that shows part of a sprite's picture, from 0 to 100 percent.
#pragma once

#include "engine/scene/Node.h"

namespace ke {

class Sprite;

/**
 * Bar progress: the visible part grows from `midpoint` (fractions of the picture: (0, y) from the
 * left edge, (1, y) from the right, 0.5 from the middle) along the axes that `barChangeRate`
 * enables ((1, 0): horizontal only; the other axis stays whole). Content size is the sprite's.
 */
class ProgressTimer : public Node {
public:
    /** Shows `sprite` (retained; its picture, colour and flips are used, its position is not). */
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setPercentage(float percent);
    float getPercentage() const { return m_percentage; }
    void setMidpoint(const Vec2& midpoint) { m_midpoint = midpoint; }
    const Vec2& getMidpoint() const { return m_midpoint; }
    void setBarChangeRate(const Vec2& rate) { m_rate = rate; }
    const Vec2& getBarChangeRate() const { return m_rate; }
    Sprite* getSprite() const { return m_sprite; }
    void setSprite(Sprite* sprite);
    /** The picture of the bar's sprite. */
    std::string getPictureName() const override;

    /** The visible part as fractions of the picture (x0, y0 bottom-left; y up). */
    Rect visibleFraction() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer();

private:
    Sprite* m_sprite = nullptr;
    float m_percentage = 0.0f;
    Vec2 m_midpoint{0.0f, 0.5f};
    Vec2 m_rate{1.0f, 0.0f};
};

} // namespace ke
