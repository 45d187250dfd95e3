// What differs per play mode in a round: the play scene calls these hooks at fixed points of its
// flow and asks these questions instead of testing the mode's number.
#pragma once

#include "gameplay/PlayMode.h"
#include "gameplay/PlayRound.h"

#include <memory>

namespace ke {
class Ref;
class Touch;
struct Vec2;
} // namespace ke

/**
 * One object per round (GameScene keeps it for its life), made from AppState::iCurMode when the
 * scene is built. The defaults are those of a plain round; a mode overrides what it changes. Hooks
 * get the round as a PlayRound: they read it, change it through its methods and add nodes to its
 * stage (the mode's own sprites belong in PlayRound::modeLayer() when the mode asks for the
 * clipping view); they never replace the scene. Queries are asked again whenever needed, so they
 * must not change their answer during a round.
 */
class PlayModeRules {
public:
    /** The rules of mode `number`; an unknown number is logged and plays as a normal level. */
    static std::unique_ptr<PlayModeRules> create(int number);

    virtual ~PlayModeRules() = default;
    PlayModeRules(const PlayModeRules&) = delete;
    PlayModeRules& operator=(const PlayModeRules&) = delete;

    virtual PlayMode mode() const = 0;

    // ---- building the round -----------------------------------------------------------------
    /**
     * In the scene's constructor: where the round stands (from the store, or fresh), after setting
     * whatever AppState the mode's keys need (isConnect).
     */
    virtual RoundPlace readRound() = 0;
    /** The level index the round plays; asked once by initView. Default levelBase + curLevel. */
    virtual int roundLevel(const PlayRound& round) const;
    /** Whether the header shows "Lv", the level number and the score. */
    virtual bool showsHeader() const { return true; }
    /** The picture frame around both pictures (tag 2002). */
    virtual const char* framePicture() const { return "bg_game.png"; }
    /** Whether the round runs a countdown: time bar, time-up, revive offer. */
    virtual bool hasCountdown() const { return true; }
    /** End of initView: the mode's fixed view parts (the frame, header and time bar stand). */
    virtual void initView(PlayRound&) {}
    /** End of initMenu: the mode's buttons beside pause (PlayRound::addMenuButton). */
    virtual void initMenu(PlayRound&) {}
    /** Whether the mode's help page is shown before its first level (the round starts when it closes). */
    virtual bool showsModeHelp() const { return false; }
    /** Whether an unfinished round is saved when the scene leaves and restored when one is built. */
    virtual bool savesRound() const { return true; }
    /** Whether the right picture is shown flipped (hit test and marks mirror it too). */
    virtual bool mirrorsRight() const { return false; }
    /** Whether the mode's sprites live in a view clipped to the right picture (modeLayer()). */
    virtual bool usesClipView() const { return false; }
    /** End of initData: pictures, records and restored marks stand (sprites that sit on differences). */
    virtual void levelLoaded(PlayRound&) {}

    // ---- round flow -------------------------------------------------------------------------
    /** helpCallBack, as the count-in starts: timers that run for the whole round. */
    virtual void roundStart(PlayRound&) {}
    /** Seconds between two countdown ticks, asked when play starts (and again after each count-in). */
    virtual float tickInterval(const PlayRound& round) const = 0;
    /** flashScreen, before selectMode: what a (re)start of play resets (the streams' flags). */
    virtual void flashScreen(PlayRound&) {}
    /** GameScene::selectMode: starts or continues the mode's sprites (after every flash). */
    virtual void selectMode(PlayRound&) {}
    /** Each countdown tick while not frozen, after the countdown's own step. */
    virtual void tick(PlayRound&) {}
    /** Every frame while the scene is on stage, whatever the round state. */
    virtual void update(PlayRound&, float) {}
    /** Pause, missions, background and the round's end: take the mode's sprites away. */
    virtual void removeModeSp(PlayRound& round);
    /** The round ended (showWin with won true, fail with won false). Default removeModeSp. */
    virtual void roundEnd(PlayRound& round, bool won);
    /** A button of the menu; true when it is the mode's own and was handled here. */
    virtual bool doMenu(PlayRound&, int) { return false; }

    // ---- touches and finds ------------------------------------------------------------------
    /** A new touch: false leaves it unclaimed for the handlers below the scene. */
    virtual bool claimsTouch(const PlayRound&) const { return true; }
    /**
     * A claimed touch began in play (state 1 or 4) inside the picture band: the mode's sprites take
     * it first. True runs the difference test at the touch point now; false means the mode used the
     * touch (no find, no penalty) or tests it at release.
     */
    virtual bool touchBegan(PlayRound&, ke::Touch*) { return true; }
    /** A claimed touch moved (any state). */
    virtual void touchMoved(PlayRound&, ke::Touch*) {}
    /** A claimed touch ended (any state); true runs the difference test at the release point. */
    virtual bool touchEnded(PlayRound&, ke::Touch*) { return false; }
    /**
     * The right picture's part of the difference test: whether x offset dx (design points from the
     * picture's left edge; the picture is `width` wide) lies in the scaled edges x0s..x1s.
     */
    virtual bool hitsRight(float dx, float width, int x0s, int x1s) const;
    /** Whether a find on the right picture counts as the left player's (the mark colour). */
    virtual bool rightFindIsLeft() const { return false; }
    /** A test on a picture found nothing at screen point p. Default: the wrong-tap sound and time
     *  penalty, and the miss marker of the assists. */
    virtual void missed(PlayRound& round, const ke::Vec2& p);
    /** The mark of a new find (showCircle). */
    virtual const char* markFrame(bool /*isLeft*/) const { return "circle_red.png"; }
    /** After a new find is marked: the win check (default: five finds win the round). */
    virtual void scoreFind(PlayRound& round, int index, bool isLeft);

    // ---- the zoom assist (gameplay/PictureZoom) -----------------------------------------------
    /** Whether a finger dragged over the zoomed pictures pans them (false: the mode's drags are play). */
    virtual bool dragPansZoom() const { return true; }
    /**
     * The pictures' view changed (zoom, pan, shake, back to 1x): the mode puts its sprites where the
     * pictures now draw their layout. Default: the clipped view of the right picture (modeLayer())
     * takes the right picture's view; sprites that are children of the pictures follow by themselves.
     */
    virtual void zoomChanged(PlayRound& round);

protected:
    PlayModeRules() = default;

    /** The stored progress of the slot in this mode's keys (shared by normal and special modes). */
    RoundPlace readStoredRound() const;
    /** Levels before `chapter` in this mode (readStoredRound's levelBase). */
    virtual int levelsBefore(int chapter) const;
    /** For release-testing modes: the touch ended in play and began inside the picture band. */
    static bool releaseInPlay(const PlayRound& round, ke::Touch* touch);
};
