// Head-to-head (9): two players on one device, the left one on the left picture, the right one on
// the right. Three finds or the opponent's five misses win a round; snowflakes freeze the other
// side; three round wins take the best-of-five match. No clock, nothing stored.
#pragma once

#include "gameplay/modes/PlayModeRules.h"

namespace ke {
class Node;
class Sprite;
} // namespace ke

class HeadToHeadRules final : public PlayModeRules {
public:
    static constexpr int kLeftSnowTag = 100;
    static constexpr int kRightSnowTag = 101;
    static constexpr int kIceTag = 102;
    static constexpr int kBloodTag = 103;
    static constexpr int kDotsTag = 104;
    static constexpr int kMatchLayerTag = 90001;
    static constexpr int kWinWordTag = 9002;
    static constexpr int kBlood = 5;
    static constexpr int kFindsToWin = 3;
    static constexpr int kSnowEveryTicks = 200;  ///< 10 s of 0.05 s ticks
    static constexpr int kFreezeTicks = 60;      ///< 3 s

    HeadToHeadRules() = default;

    PlayMode mode() const override { return PlayMode::kHeadToHead; }
    /** A fresh round: full time, online keys, the level pool from the slot's progress, event 17000. */
    RoundPlace readRound() override;
    /** A random normal level of the pool. */
    int roundLevel(const PlayRound& round) const override;
    bool showsHeader() const override { return false; }
    const char* framePicture() const override { return "new_bg.png"; }
    bool hasCountdown() const override { return false; }
    bool savesRound() const override { return false; }
    /** The snow animation, the blood and the round dots. */
    void initView(PlayRound& round) override;
    /** The tick drives the snow and the freeze, not a clock. */
    float tickInterval(const PlayRound& round) const override;
    void tick(PlayRound& round) override;
    /** Touches pass through while the pictures are covered or once the round is over. */
    bool claimsTouch(const PlayRound& round) const override;
    /** A snowflake takes the touch; otherwise the difference test follows. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
    /** A wrong tap costs that side one unit of blood; no time. */
    void missed(PlayRound& round, const ke::Vec2& p) override;
    const char* markFrame(bool isLeft) const override { return isLeft ? "circle_red.png" : "circle_blue.png"; }
    /** Three finds win the round for that side. */
    void scoreFind(PlayRound& round, int index, bool isLeft) override;
    /** Leaving for the menu (105) ends the match. */
    bool doMenu(PlayRound& round, int tag) override;

    /** Freezes (or with `on` false unfreezes) a side: `leftSide` true locks the left picture. */
    void SetFreeze(PlayRound& round, bool on, bool leftSide);
    void DrawBlood(PlayRound& round);
    void DrawRoundPoint(PlayRound& round);
    void RoundOver(PlayRound& round);
    void GameOver(PlayRound& round);

    /** The normal levels a match draws from, by the slot's chapter `a`. */
    static int levelPoolFor(int chapter);

    // ---- round state (read by tests) -----------------------------------------------------------
    bool snowShown = false;
    int leftFound = 0;
    int rightFound = 0;
    int leftBlood = kBlood;
    int rightBlood = kBlood;
    int freezeCount = 0;
    int snowTicks = 0;
    int roundWinner = 0;
    int levelPool = 0;
    bool roundOver = false;

private:
    void showSnow(PlayRound& round);
    void takeSnow(PlayRound& round, ke::Node* flake, bool leftFlake);
    void endRound(PlayRound& round, int winner);
    void recordRound(PlayRound& round);
    int m_level = 0;
};
