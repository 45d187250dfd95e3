// Balloon mode (0): two streams of balloons rise through the right picture.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class BalloonRules final : public SpecialModeRules {
public:
    BalloonRules() = default;

    PlayMode mode() const override { return PlayMode::kBalloon; }
    bool usesClipView() const override { return true; }
    /** Every (re)start of play starts the second stream anew ("tag_qiqiu" false). */
    void flashScreen(GameScene& scene) override;
};
