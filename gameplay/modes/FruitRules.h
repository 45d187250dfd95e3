// Fruit mode (5): fruit falls through the right picture and is cut with a stroke.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

class FruitRules final : public SpecialModeRules {
public:
    FruitRules() = default;

    PlayMode mode() const override { return PlayMode::kFruit; }
    bool usesClipView() const override { return true; }
    /** Every (re)start of play starts the second stream anew ("tag_fruite" false). */
    void flashScreen(GameScene& scene) override;
    /** The cutting trail (tag 4900) goes when the finger lifts. */
    bool touchEnded(GameScene& scene, ke::Touch* touch) override;
    bool rightFindIsLeft() const override { return true; }

    static constexpr int kTrailTag = 4900;
};
