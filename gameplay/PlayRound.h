// What a round's play mode and its tools see of the round: its pictures and their geometry, the
// difference records, the round state, and the few changes they make (state, finds, time, locks).
#pragma once

class RoundAssists;
class RoundTools;

namespace ke {
class Node;
class Ref;
class Sprite;
} // namespace ke

/** Where a round stands in the slot's progress: what a play mode reads from the store for it. */
struct RoundPlace {
    int iStart = 0;      ///< chapter
    int curLevel = 0;    ///< level within the chapter
    int levelBase = 0;   ///< levels before the chapter
    int curScore = 0;    ///< the slot's score, shown in the header
    int iProgerss = 1000; ///< time left in steps, 1..1000
};

/**
 * The round as the play mode objects (gameplay/modes/) and the round's tools get it; the play scene
 * (GameScene) implements it. Geometry is in design points of the visible size; record coordinates
 * are picture units (360 x 340, origin top left, y down). Nodes a mode adds over the pictures go on
 * the stage (or in modeLayer() when the mode asks for the clipped view); nothing here replaces the
 * scene.
 */
class PlayRound {
public:
    // ---- round states -----------------------------------------------------------------------
    static constexpr int kReady = 0;
    static constexpr int kPlaying = 1;
    static constexpr int kPaused = 2;
    static constexpr int kReviveOffered = 3;
    static constexpr int kFrozen = 4;
    static constexpr int kRoundOver = 5;
    static constexpr int kFailed = 6;
    static constexpr int kAutoSolving = 9;

    static constexpr int kFullTime = 1000;
    static constexpr int kWinCount = 5;
    static constexpr float kPictureWidth = 360.0f;
    static constexpr float kPictureHeight = 340.0f;

    // ---- tags on the stage a mode or a tool looks up ---------------------------------------------
    static constexpr int kScoreLabelTag = 1001;
    static constexpr int kMenuTag = 2000;
    static constexpr int kLowTimeFrameTag = 555;
    static constexpr int kLeftCoverTag = 3011;
    static constexpr int kRightCoverTag = 3012;
    static constexpr int kShareButtonTag = 666888;
    static constexpr int kMissionsButtonTag = 168168;
    static constexpr int kRankButtonTag = 1500;
    static constexpr int kReplayCommand = 104;
    static constexpr int kHomeCommand = 105;

    /** True when a touch at height ty lies in the band of the pictures (touches outside are ignored). */
    static bool inPictureBand(float ty);
    /** Box tests for mode sprites (point in the sprite's parent space). */
    static bool isInside(ke::Node* node, float x, float y);
    static bool isInside2(ke::Node* node, float x, float y);
    static bool isInsideNode(ke::Node* node, float x, float y);

    virtual ~PlayRound() = default;

    // ---- the stage and the pictures -------------------------------------------------------------
    /** The play layer: a mode's nodes over the pictures, and its actions and timers, go here. */
    virtual ke::Node& stage() = 0;
    virtual const ke::Node& stage() const = 0;
    /** The frame around both pictures (tag 2002). */
    virtual ke::Sprite* frame() const = 0;
    virtual ke::Sprite* basePicture() const = 0;
    virtual ke::Sprite* alteredPicture() const = 0;
    /** The container of the view clipped to the right picture, or nullptr when the mode has none. */
    virtual ke::Node* modeLayer() const = 0;
    /** Left edges of both pictures and their top edge. */
    virtual float leftX() const = 0;
    virtual float rightX() const = 0;
    virtual float picTop() const = 0;
    /** The round's tools, or nullptr when the mode has none. */
    virtual RoundTools* tools() const = 0;
    /** The round's assists (made with the level; nullptr before). */
    virtual RoundAssists* assists() const = 0;

    // ---- the level and its records ---------------------------------------------------------------
    virtual int curLevel() const = 0;
    virtual int iStart() const = 0;
    virtual int levelBase() const = 0;
    /** Number of differences in the record. */
    virtual int differenceCount() const = 0;
    /** Rectangle of difference i in picture units; false when i is out of range. */
    virtual bool differenceRect(int index, int& x0, int& y0, int& x1, int& y1) const = 0;
    virtual bool isFound(int index) const = 0;

    // ---- the round state ---------------------------------------------------------------------
    virtual int roundState() const = 0;
    /** True while the round is in play: playing or frozen. */
    bool inPlay() const { return roundState() == kPlaying || roundState() == kFrozen; }
    virtual int foundNum() const = 0;
    /** Time left in steps, 0..1000. */
    virtual int iProgerss() const = 0;
    /** True until the time-up sequence has started. */
    virtual bool timeUpArmed() const = 0;
    /** The countdown is suspended (the freeze tool). */
    virtual bool isFrozen() const = 0;
    /** Sides that ignore taps (the head-to-head freeze). */
    virtual bool leftLocked() const = 0;
    virtual bool rightLocked() const = 0;

    // ---- what a mode or a tool changes ---------------------------------------------------------
    virtual void setRoundState(int state) = 0;
    /** Holds (or releases) the countdown; the round state is the caller's. */
    virtual void setFrozen(bool frozen) = 0;
    /** One side of the pictures ignores taps, or takes them again. */
    virtual void setSideLocked(bool leftSide, bool locked) = 0;
    /** A new find of difference `index`: recorded, marked on both pictures, scored by the mode. */
    virtual void markFind(int index, bool isLeft) = 0;
    /** Adds `steps` of time (at most a full bar); the bar follows at once while the clock is frozen. */
    virtual void addTime(int steps) = 0;
    /** A wrong tap: sound and the time penalty. */
    virtual void wrongTap() = 0;
    /** The win sequence (five finds). */
    virtual void runWin() = 0;
    /** Pauses the round and shows the missions list over it. */
    virtual void showMissions() = 0;
    /** Shows or hides both covers. */
    virtual void showCovers(bool shown) = 0;
    /**
     * A button of the menu in the band above the pictures, `offset` design points right of the
     * window centre; pictures stem + "1.png" / stem + "2.png". Presses go to doMenu.
     */
    virtual void addMenuButton(const char* stem, int tag, float offset) = 0;
    /** Gives the round its four tool buttons (normal levels). */
    virtual void installTools() = 0;
    /** A button of the round's menus was pressed (the sender's tag says which). */
    virtual void doMenu(ke::Ref* sender) = 0;

protected:
    PlayRound() = default;
    PlayRound(const PlayRound&) = default;
    PlayRound& operator=(const PlayRound&) = default;
};
