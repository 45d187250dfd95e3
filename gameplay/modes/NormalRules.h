// The rules of the 600 normal levels: the chapter clock, the slot's tools (their buttons, use and
// purchase), and the share and missions buttons.
#pragma once

#include "gameplay/modes/PlayModeRules.h"

class NormalRules final : public PlayModeRules {
public:
    NormalRules() = default;

    PlayMode mode() const override { return PlayMode::kNormal; }
    /** Normal keys always take their online form; the slot's tool counts are read again. */
    RoundPlace readRound() override;
    void initMenu(PlayRound& round) override;
    /** One tick per `timeStepArr[chapter]` ms. */
    float tickInterval(const PlayRound& round) const override;
    /** The missions and share buttons. */
    bool doMenu(PlayRound& round, int tag) override;
    /** The tools' hop timer. */
    void roundStart(PlayRound& round) override;
    /** The host's purchase answers. */
    void update(PlayRound& round, float dt) override;
    /** Once the clock has run out a touch does nothing. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
};
