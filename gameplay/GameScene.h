// The play scene: one round of spot-the-difference — the picture pair and its difference records,
// the count-in, the countdown and its time bar, hit testing and marks, saving an unfinished round,
// the win and time-up sequences and the hand-over to the result screen.
#pragma once

#include "foundation/ForegroundPausable.h"
#include "foundation/SceneMusic.h"

#include "engine/input/GestureDelegate.h"
#include "engine/scene/Layer.h"

#include <memory>
#include <string>
#include <vector>

class PlayModeRules;
class RoundAssists;
class RoundTools;

namespace ke {
class FiniteTimeAction;
class Menu;
class MenuItem;
class Scene;
class ScrollView;
class Sprite;
class Touch;
} // namespace ke

/**
 * The layer (tag 2223) of the play scene (tag 2222). Round state is public: the pause, revive and
 * missions dialogs read and set it, and they find the covers (3011, 3012) and the dim layer (90000)
 * by tag. Geometry is in design points of the visible size; record coordinates are picture units
 * (360 x 340, origin top left, y down). What differs per play mode is asked of the round's
 * PlayModeRules (gameplay/modes/) at fixed points; the scene never tests the mode's number.
 */
class GameScene : public ke::Layer, public ForegroundPausable, public SceneMusic, public ke::GestureDelegate {
public:
    // ---- tags (the contract with the dialogs and the application's foreground step) ----------
    static constexpr int kSceneTag = 2222;
    static constexpr int kLayerTag = 2223;
    static constexpr int kLevelLabelTag = 1000;
    static constexpr int kScoreLabelTag = 1001;
    static constexpr int kMenuTag = 2000;
    static constexpr int kFrameTag = 2002;
    static constexpr int kLowTimeFrameTag = 555;
    static constexpr int kShineTag = 666;
    static constexpr int kBaseTag = 3001;
    static constexpr int kAlteredTag = 3002;
    static constexpr int kLeftCoverTag = 3011;
    static constexpr int kRightCoverTag = 3012;
    static constexpr int kTimeLabelTag = 3100;
    static constexpr int kFirstBarPieceTag = 4000; ///< 4000 .. 4030
    static constexpr int kBarPieces = 31;
    static constexpr int kDimLayerTag = 90000;
    static constexpr int kDialogTag = 7109;
    static constexpr int kMissionsDialogTag = 22222;
    static constexpr int kPauseButtonTag = 2001;
    static constexpr int kShareButtonTag = 666888;
    static constexpr int kMissionsButtonTag = 168168;
    static constexpr int kRankButtonTag = 1500;
    /** The mode help page over a mode's first level (z-order 50). */
    static constexpr int kModeHelpTag = 2100;
    static constexpr int kReplayCommand = 104;
    static constexpr int kHomeCommand = 105;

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
    static constexpr int kLowTime = 249;
    static constexpr float kPictureWidth = 360.0f;
    static constexpr float kPictureHeight = 340.0f;

    // ---- the head-to-head match, shared by its rounds ------------------------------------------
    /** Rounds played so far. */
    static int g_nRound;
    static int m_nLeftRoundScore;
    static int m_nRightRoundScore;
    /** Winner of round i: -1 left, 1 right, 0 not played. */
    static int g_nRecord[5];
    /** A new match: no round played, no score. */
    static void Clear();

    /** A new scene (tag 2222) holding a new play layer (tag 2223) for the slot's current level. */
    static ke::Scene* scene();
    /** The play layer of the running scene, or nullptr when the play scene is not shown. */
    static GameScene* running();

    static GameScene* create();
    ~GameScene() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchMoved(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    void onTouchCancelled(ke::Touch* touch) override;
    /** The zoom gestures, taken by the round's assists (true: taken). */
    bool onWheel(const ke::Vec2& location, float steps) override;
    bool onPinch(const ke::Vec2& centre, float factor) override;
    /** Per frame: the mode's update. */
    void update(float dt) override;
    void keyBackClicked() override;
    void onPauseForeground() override;
    const char* sceneMusic() const override { return "bg_scene.mp3"; }

    // ---- round flow -------------------------------------------------------------------------
    /** Starts the round: the count-in, and the mode's timers for the round (roundStart). */
    void helpCallBack();
    /** The count-in step 0..3; step 3 ends in lodingGoBack. */
    void lodingGo(int step);
    /** Start of play: state 1, the countdown, covers off, music, the flash. */
    void lodingGoBack();
    /** The white flash over the pictures that starts (or restarts) play and the mode sprites. */
    void flashScreen();
    /** One countdown tick. */
    void updateTime(float dt);
    /** Time label, low-time warning and the bar pieces for `progress` steps left. */
    void changePro(int progress);
    /** Time ran out: the revive offer or the loss. */
    void isFuhuo();
    /** The win sequence (five finds): saved round cleared, the win picture, then showWin. */
    void runWin();
    /** Ends the round as lost. */
    void fail();
    /** After the win picture: clears the saved round and shows the result after 1 s. */
    void showWin();
    /** Hands the outcome to the result screen. */
    void showResult();
    /** Menu buttons: the mode's own first (share, missions, rank), then pause and the end-of-match commands. */
    void doMenu(ke::Ref* sender);
    /** Pauses the round (`fromBackKey` picks the sound) and shows the pause dialog. */
    void pauseRound(bool fromBackKey);
    /** Pauses the round and shows the missions list over it (tag 22222). */
    void showMissions();
    /** Shows or hides both covers. */
    void showCovers(bool shown);
    /** Fades out the dim layer under a closing dialog and frees its tag for the next dialog. */
    void dismissDimLayer();
    /** Starts or continues the play mode's sprites (after every flash). */
    void selectMode();
    /** Takes the play mode's sprites away (pause, background, the round's end). */
    void removeModeSp();
    /** True while the round is in play: playing or frozen. */
    bool inPlay() const { return roundState == kPlaying || roundState == kFrozen; }
    /**
     * Stores a round that is in play or paused (finds, variant, time), so that it can be resumed.
     * Runs when the scene leaves the stage, and before a dialog builds the screen that replaces
     * the round: that screen reads the store while it is built, before this scene has left.
     */
    void saveUnfinishedRound();

    // ---- level and pictures -----------------------------------------------------------------
    /** Chooses the variant, loads and places both pictures, reads the records, restores the marks. */
    void nextLevel(int level);
    /** Reads the record of level and variant into the four lists. */
    void initMap(int level, int variant);
    /** Redraws the marks of the saved finds. */
    void checkPointArr();

    // ---- hit testing and marks --------------------------------------------------------------
    /**
     * The difference test at a touch point: returns the index found (and whether the find counts
     * for the left picture), or -1; `inside` tells whether the point lies on a playable picture.
     * `slack` grows every rectangle by that many design points on each side (the tap slack assist).
     */
    int findDifference(float tx, float ty, bool& isLeft, bool& inside, int slack = 0) const;
    /** True when a touch at height ty lies in the band of the pictures (touches outside are ignored). */
    static bool inPictureBand(float ty);
    /** A wrong tap: sound and the time penalty. */
    void wrongTap();
    /** A new find: sound, time bonus, the two marks and the win check. */
    void showCircle(ke::Node* scene, int index, bool isLeft);
    /** The marks of a saved find, without sound or win check. */
    void showCircle_init(ke::Node* scene, int index);
    /** Box tests for mode sprites (point in the sprite's parent space). */
    static bool isInside(ke::Node* node, float x, float y);
    static bool isInside2(ke::Node* node, float x, float y);
    static bool isInsideNode(ke::Node* node, float x, float y);

    /** Number of differences in the record. */
    int differenceCount() const { return static_cast<int>(arrStartXPos.size()); }
    /** Rectangle of difference i in picture units; false when i is out of range. */
    bool differenceRect(int index, int& x0, int& y0, int& x1, int& y1) const;
    bool isFound(int index) const;

    // ---- what the play mode builds on --------------------------------------------------------
    /** The rules of this round's play mode (made from AppState::iCurMode with the scene). */
    const PlayModeRules& rules() const { return *m_rules; }
    /**
     * A button of the menu in the band above the pictures, `offset` design points right of the
     * window centre (scaled with the window width); pictures stem + "1.png" / stem + "2.png".
     */
    void addMenuButton(const char* stem, int tag, float offset);
    ke::Sprite* frame() const { return m_frame; }
    ke::Sprite* basePicture() const { return m_base; }
    ke::Sprite* alteredPicture() const { return m_altered; }
    /** The container of the view clipped to the right picture, or nullptr when the mode has none. */
    ke::Node* modeLayer() const { return m_modeLayer; }
    /** Gives the round its four tool buttons (normal levels). */
    void installTools();
    /** The round's tools, or nullptr when the mode has none. */
    RoundTools* tools() const { return m_tools.get(); }
    /** The round's assists (made with the level; nullptr before). */
    RoundAssists* assists() const { return m_assists.get(); }

    // ---- round state (read and set by the dialogs) ------------------------------------------
    int roundState = kReady;
    int foundNum = 0;
    int iProgerss = kFullTime;
    std::vector<std::string> arrStartXPos;
    std::vector<std::string> arrStartYPos;
    std::vector<std::string> arrEndXPos;
    std::vector<std::string> arrEndYPos;
    std::vector<int> foundIdxVec;
    int curLevel = 0;
    int iStart = 0;
    int levelBase = 0;
    int curScore = 0;
    bool toolUsed = false;
    bool isWin = false;
    int iChooseToolIndex = -1;
    bool timeUpArmed = true;
    bool isFrozen = false;
    float leftX = 0.0f;
    float rightX = 0.0f;
    float picTop = 0.0f;
    /** Level index (0-based) and picture variant (0..2) of the round. */
    int levelIndex = 0;
    int variant = 0;
    /** Sides that ignore taps (the head-to-head freeze). */
    bool leftLocked = false;
    bool rightLocked = false;

protected:
    GameScene();
    bool init();

private:
    void readRound();
    void initView();
    /** The time bar under the frame's top: 31 pieces, their frames, the time label, the shine. */
    void initTimeBar();
    void initMenu();
    void initData();
    void saveRound();
    void clearSavedRound(bool clearFound);
    void runTimeUp();
    /** The difference test at p and what follows: a find, or a miss on a picture. */
    void tapAt(const ke::Vec2& p);
    /** Shows a full-screen result picture running `fade`, then calls `then`; without it, calls at once. */
    void flashResult(const char* picture, ke::FiniteTimeAction* fade, std::function<void()> then);
    void playShine(float dt);
    /** Time bonus and the two marks of difference `index`. */
    void placeMarks(int index, const char* frame);
    void addMark(ke::Node* picture, float x, float y, float sx, float sy, const char* frame);
    void removeMarks();
    /** Pause steps shared by the pause dialog and the missions list: sprites, state, sound, covers. */
    void holdRound(const char* soundFile);
    /**
     * Drops a dialog (the pause dialog, the revive offer) in from above the middle, tagged
     * kDialogTag; nothing when it is nullptr.
     */
    void dropDialog(ke::Node* dialog, int zOrder);
    int timeKeyValue() const;
    void setTimeKeyValue(int value);

    std::unique_ptr<PlayModeRules> m_rules;
    std::unique_ptr<RoundTools> m_tools;
    std::unique_ptr<RoundAssists> m_assists;
    ke::Sprite* m_frame = nullptr;
    ke::Sprite* m_base = nullptr;
    ke::Sprite* m_altered = nullptr;
    ke::ScrollView* m_clipView = nullptr;
    ke::Node* m_modeLayer = nullptr;
};
