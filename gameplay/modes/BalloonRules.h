// Balloon mode (0): two streams of balloons rise through the right picture; a tap on a balloon pops
// it and is used up.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

#include <vector>

namespace ke {
class Sprite;
}

class BalloonRules final : public SpecialModeRules {
public:
    /** Tags of the two streams' balloons in the clipped view. */
    static constexpr int kStreamATag = 1;
    static constexpr int kStreamBTag = 3;

    BalloonRules() = default;
    ~BalloonRules() override;

    PlayMode mode() const override { return PlayMode::kBalloon; }
    bool usesClipView() const override { return true; }
    /** Every (re)start of play starts the second stream anew ("tag_qiqiu" false) and forgets the list. */
    void flashScreen(PlayRound& round) override;
    /** Stream A: the next balloon (6 s from the bottom to the top); the first call also starts stream B. */
    void selectMode(PlayRound& round) override;
    /** A balloon under the finger pops and the touch is used up (newest balloon first). */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
    /** Pause, background and the round's end: every balloon stops and goes. */
    void removeModeSp(PlayRound& round) override;

    /** Stream B: the next balloon (5 s, easing in). */
    void createQiQiu(PlayRound& round);
    /** The balloons on screen that a touch can pop, oldest first. */
    const std::vector<ke::Sprite*>& balloons() const { return m_balloons; }

private:
    /** Replaces the balloon of stream `tag` by a new one rising in `seconds`. */
    void launch(PlayRound& round, int tag, float seconds, bool easeIn);
    /** Continues the stream a balloon belonged to (its rise ended or it popped). */
    void continueStream(PlayRound& round, int tag);
    void forget(ke::Sprite* balloon);
    void forgetAll();

    std::vector<ke::Sprite*> m_balloons; // retained
};
