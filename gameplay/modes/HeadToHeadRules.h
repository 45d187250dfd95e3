// Head-to-head (9): two players on one device, no clock and nothing stored; the left player's finds
// are red, the right player's blue.
#pragma once

#include "gameplay/modes/PlayModeRules.h"

class HeadToHeadRules final : public PlayModeRules {
public:
    HeadToHeadRules() = default;

    PlayMode mode() const override { return PlayMode::kHeadToHead; }
    /** A fresh round every time: full time, online keys, nothing read from the store. */
    void readRound(GameScene& scene) override;
    bool showsHeader() const override { return false; }
    const char* framePicture() const override { return "new_bg.png"; }
    bool hasCountdown() const override { return false; }
    bool savesRound() const override { return false; }
    /** The tick drives the match, not a clock. */
    float tickInterval(const GameScene& scene) const override;
    /** Touches pass through while the pictures are covered or once the round is over. */
    bool claimsTouch(const GameScene& scene) const override;
    const char* markFrame(bool isLeft) const override { return isLeft ? "circle_red.png" : "circle_blue.png"; }
    /** Five finds do not end a match round. */
    void scoreFind(GameScene& scene, int index, bool isLeft) override;
};
