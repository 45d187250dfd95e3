// Fruit mode (5): fruit falls through the right picture in two streams; a stroke across a fruit
// cuts it in two. While fruit is on screen a touch on the right picture cuts instead of tapping.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

#include "engine/base/Vec2.h"

#include <vector>

class FruiteSprite;

class FruitRules final : public SpecialModeRules {
public:
    static constexpr int kTrailTag = 4900;
    /** Tags of the two streams' fruit and of the two halves of a cut fruit, in the clipped view. */
    static constexpr int kStreamATag = 3800;
    static constexpr int kStreamBTag = 3801;
    static constexpr int kFirstHalfTag = 4910;
    static constexpr int kSecondHalfTag = 4911;

    /** The cut a stroke makes, by its movement since the last point (whole units, y up). */
    struct Cut {
        bool cuts = false;
        int firstHalf = 0;  ///< frame number of the half placed left of the point
        int secondHalf = 0; ///< frame number of the half placed right of the point
        bool spread = false; ///< halves 20 units left and right of the point (else both at it)
    };
    /** The cut table: diagonal strokes make "/" or "\" halves, flat strokes top and bottom, upright ones left and right. */
    static Cut cutFor(int dx, int dy);

    FruitRules() = default;
    ~FruitRules() override;

    PlayMode mode() const override { return PlayMode::kFruit; }
    bool usesClipView() const override { return true; }
    /** Every (re)start of play starts the second stream anew ("tag_fruite" false) and forgets the list. */
    void flashScreen(PlayRound& round) override;
    /** Stream A: the next fruit falls (2 s, turning twice); the first call also starts stream B. */
    void selectMode(PlayRound& round) override;
    /** With fruit on screen, a touch on the right picture starts a cut (a trail) instead of a tap. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;
    /** The trail follows the finger over the right picture and cuts the fruit it crosses. */
    void touchMoved(PlayRound& round, ke::Touch* touch) override;
    /** The cutting trail (tag 4900) goes when the finger lifts. */
    bool touchEnded(PlayRound& round, ke::Touch* touch) override;
    bool rightFindIsLeft() const override { return true; }
    /** A drag cuts: it never pans the zoomed pictures. */
    bool dragPansZoom() const override { return false; }
    /** Pause, background and the round's end: every fruit stops and goes. */
    void removeModeSp(PlayRound& round) override;

    /** Stream B: two times in three a fruit falls (easing in), else it waits 6 s and tries again. */
    void createFruite(PlayRound& round);
    /** The fruit that may still be cut, oldest first. */
    const std::vector<FruiteSprite*>& fruits() const { return m_fruits; }
    /** Set while a stream's fruit falls, cleared when it lands or once a cut fruit's halves have flown. */
    bool canCut() const { return bCanCut; }

private:
    /** Replaces stream `tag`'s fruit by a new falling one; once it has landed and burst the stream goes on. */
    FruiteSprite* dropFruit(PlayRound& round, int tag, bool easeIn);
    void continueStream(PlayRound& round, int tag);
    /** Cuts `fruit` at `point` (layer space) into the halves of `cut`. */
    void cutFruit(PlayRound& round, FruiteSprite* fruit, const ke::Vec2& point, const Cut& cut);
    bool onRightPicture(const PlayRound& round, const ke::Vec2& p) const;
    void forget(FruiteSprite* fruit);
    void forgetAll();

    std::vector<FruiteSprite*> m_fruits; // retained
    bool bCanCut = false;
    bool m_cutting = false;
    ke::Vec2 m_lastPoint; // layer space
};
