// Eraser mode (2): the right picture lies under a scratch-off cover; only taps are tested, where
// the finger lifts.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class EraserRules final : public SpecialModeRules {
public:
    EraserRules() = default;

    PlayMode mode() const override { return PlayMode::kEraser; }
    /** The test waits for the release. */
    bool touchBegan(GameScene& scene, ke::Touch* touch) override;
    /** A release that moved more than 10 points from its start was a scratch stroke, not a tap. */
    bool touchEnded(GameScene& scene, ke::Touch* touch) override;
};
