// Spotlight mode (4): the right picture is dark but for a light the finger moves; taps are tested
// where the finger lifts.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class SpotlightRules final : public SpecialModeRules {
public:
    SpotlightRules() = default;

    PlayMode mode() const override { return PlayMode::kSpotlight; }
    bool usesClipView() const override { return true; }
    /** The test waits for the release. */
    bool touchBegan(GameScene& scene, ke::Touch* touch) override;
    bool touchEnded(GameScene& scene, ke::Touch* touch) override;
};
