// Troublemaker mode (6): a figure wanders over the right picture and hides what lies under it; a tap
// on it splits it into two smaller ones, down to a third generation that no longer splits. Its
// figures live in the view clipped to the right picture and stay through pauses.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

#include <vector>

class DdgSprite;

class TroublemakerRules final : public SpecialModeRules {
public:
    /** The first troublemaker's tag. */
    static constexpr int kFirstTag = 31;

    TroublemakerRules() = default;
    ~TroublemakerRules() override;

    PlayMode mode() const override { return PlayMode::kTroublemaker; }
    bool usesClipView() const override { return true; }
    /** The first troublemaker, in the view's bottom-left corner, walking right and up. */
    void levelLoaded(PlayRound& round) override;
    /** Every frame: each troublemaker walks and turns at the picture's edges (unless one splits). */
    void update(PlayRound& round, float dt) override;
    /** A touch on a troublemaker is taken (no test); one of a splitting generation splits. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
    /** Troublemakers stay through pauses and a lost round. */
    void removeModeSp(PlayRound&) override {}
    /** A won round lets every troublemaker burst and go. */
    void roundEnd(PlayRound& round, bool won) override;

    /** The troublemakers on screen, in the order a touch asks them. */
    const std::vector<DdgSprite*>& troublemakers() const { return m_sprites; }
    /** False while a troublemaker splits (no second split starts). */
    bool touchAble() const { return m_touchAble; }
    bool isMoving() const { return m_moving; }

    /** The per-frame walk of one troublemaker (turns at the edges of a picture of that size, then steps). */
    static void step(DdgSprite& sprite, float pictureWidth, float pictureHeight);

private:
    /** The split's end: the parent goes, two children of the next generation come. */
    void fenlie(PlayRound& round, DdgSprite* parent);
    void add(PlayRound& round, DdgSprite* sprite, int zOrder, int tag);
    void forget(DdgSprite* sprite);

    std::vector<DdgSprite*> m_sprites; // retained
    bool m_touchAble = true;
    bool m_moving = false;
};
