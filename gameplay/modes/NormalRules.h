// The rules of the 600 normal levels: the chapter clock, the slot's tools (their buttons, use and
// purchase), and the share and missions buttons.
#pragma once

#include "gameplay/modes/PlayModeRules.h"

class NormalRules final : public PlayModeRules {
public:
    NormalRules() = default;

    PlayMode mode() const override { return PlayMode::kNormal; }
    /** Normal keys always take their online form; the slot's tool counts are read again. */
    void readRound(GameScene& scene) override;
    void initMenu(GameScene& scene) override;
    /** One tick per `timeStepArr[chapter]` ms. */
    float tickInterval(const GameScene& scene) const override;
    /** The missions and share buttons. */
    bool doMenu(GameScene& scene, int tag) override;
    /** The tools' hop timer. */
    void roundStart(GameScene& scene) override;
    /** The host's purchase answers. */
    void update(GameScene& scene, float dt) override;
    /** Once the clock has run out a touch does nothing. */
    bool touchBegan(GameScene& scene, ke::Touch* touch) override;
};
