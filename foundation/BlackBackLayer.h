// The half-transparent black layer that dims the screen behind a dialog.
#pragma once

#include "engine/scene/LayerColor.h"

/**
 * Black, window-sized, opacity 0 to 120 of 255. It fades in over 0.5 s as soon as it enters the
 * stage (callers usually tag it 90000 and add it below their dialog); disappear() fades it out
 * over 0.5 s and removes it.
 */
class BlackBackLayer : public ke::LayerColor {
public:
    static constexpr int kFullOpacity = 120;
    static constexpr float kFadeSeconds = 0.5f;

    static BlackBackLayer* create();

    /** Fades out (from full dimming, the elapsed time starting at 0) and removes itself. */
    void disappear();

    void onEnter() override;

protected:
    BlackBackLayer() = default;

private:
    void fadeInStep(float dt);
    void fadeOutStep(float dt);

    double m_elapsed = 0.0;
};
