// The engine demo's screen: two pictures, labels, an image menu, a progress bar and a finger trail.
#pragma once

#include "engine/scene/Layer.h"

namespace ke {
class ClippingNode;
class LabelTTF;
class MotionStreak;
class ProgressTimer;
class Scene;
class Sprite;
} // namespace ke

namespace ke::demo {

/**
 * Tags (for scripts): the layer is 1 in its scene; in it: title label 10, tap counter label 11 ("taps: N"), progress bar 12, star 13,
 * menu 20 with the items "Tap" 21, "Spin" 22, "Reset" 23 (disabled until the first tap) and
 * "Light" 24, the pictures 30 and 31, the finger trail 40 while a finger is down, and while the
 * light is on the spotlight 50 (an inverted clipping node darkening the right picture except for
 * a circle that follows the finger). The back key ends the demo.
 */
class DemoLayer : public Layer {
public:
    static constexpr int kLayerTag = 1;
    static Scene* scene();
    static DemoLayer* create();

    int taps() const { return m_taps; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void keyBackClicked() override;

protected:
    DemoLayer() = default;

private:
    bool init();
    void onTap(Ref* sender);
    void onSpin(Ref* sender);
    void onReset(Ref* sender);
    void onLight(Ref* sender);
    void refresh();

    int m_taps = 0;
    LabelTTF* m_counter = nullptr;
    ProgressTimer* m_bar = nullptr;
    Sprite* m_star = nullptr;
    MotionStreak* m_trail = nullptr;
    Node* m_light = nullptr; // the spotlight's stencil while it is on
};

} // namespace ke::demo
