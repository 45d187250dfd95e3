// Frame animation: shows the frames of an Animation on a sprite, a fixed time each.
#pragma once

#include "engine/actions/ActionInterval.h"

namespace ke {

class Animation;
class SpriteFrame;

/**
 * Runs an Animation on a Sprite: frame i of every loop shows from i x delay on; the action lasts
 * delay x frames x loops and ends on the last frame, or, when the animation restores the original
 * frame, on the frame the sprite showed before. On a node that is not a sprite it does nothing.
 */
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return m_animation; }

private:
    explicit Animate(Animation* animation);
    Animation* m_animation;
    SpriteFrame* m_originalFrame = nullptr;
    int m_shownIndex = -1;
};

} // namespace ke
