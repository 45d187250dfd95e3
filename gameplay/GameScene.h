// The play scene: one round of spot-the-difference — the picture pair and its difference records,
// the count-in, the countdown and its time bar, hit testing and marks, saving an unfinished round,
// the win and time-up sequences and the hand-over to the result screen.
#pragma once

#include "foundation/ForegroundPausable.h"
#include "foundation/SceneMusic.h"
#include "gameplay/PlayRound.h"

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
 * The layer (tag 2223) of the play scene (tag 2222). The round's state is the scene's own: the
 * pause, revive and missions dialogs read it and change it through the methods named for what they
 * do (pauseRound, resumeRound, liftDialog, fail, resumeWithCountIn). Geometry is in design points of
 * the visible size; record coordinates are picture units (360 x 340, origin top left, y down). What
 * differs per play mode is asked of the round's PlayModeRules (gameplay/modes/) at fixed points,
 * which see the round as a PlayRound; the scene never tests the mode's number.
 */
class GameScene : public ke::Layer,
                  public PlayRound,
                  public ForegroundPausable,
                  public SceneMusic,
                  public ke::GestureDelegate {
public:
    // ---- tags (the contract with the dialogs and the application's foreground step) ----------
    static constexpr int kSceneTag = 2222;
    static constexpr int kLayerTag = 2223;
    // (the score label, the menu, the low-time frame, the covers and the mode's buttons: PlayRound)
    static constexpr int kLevelLabelTag = 1000;
    static constexpr int kFrameTag = 2002;
    static constexpr int kShineTag = 666;
    /** The white flash over the pictures that starts (and resumes) play. */
    static constexpr int kFlashTag = 779;
    static constexpr int kBaseTag = 3001;
    static constexpr int kAlteredTag = 3002;
    static constexpr int kTimeLabelTag = 3100;
    static constexpr int kFirstBarPieceTag = 4000; ///< 4000 .. 4030
    static constexpr int kBarPieces = 31;
    static constexpr int kDimLayerTag = 90000;
    static constexpr int kDialogTag = 7109;
    static constexpr int kMissionsDialogTag = 22222;
    static constexpr int kPauseButtonTag = 2001;
    /** The mode help page over a mode's first level (z-order 50). */
    static constexpr int kModeHelpTag = 2100;

    // (the round states, the full time and the picture size: PlayRound)
    static constexpr int kLowTime = 249;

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
    void runWin() override;
    /** Ends the round as lost (also the revive dialog's answer when the player declines). */
    void fail();
    /** After the win picture: clears the saved round and shows the result after 1 s. */
    void showWin();
    /** Hands the outcome to the result screen. */
    void showResult();
    /** Menu buttons: the mode's own first (share, missions, rank), then pause and the end-of-match commands. */
    void doMenu(ke::Ref* sender) override;
    /** Pauses the round (`fromBackKey` picks the sound) and shows the pause dialog. */
    void pauseRound(bool fromBackKey);
    /** Pauses the round and shows the missions list over it (tag 22222). */
    void showMissions() override;
    /** Shows or hides both covers. */
    void showCovers(bool shown) override;
    /** Fades out the dim layer under a closing dialog and frees its tag for the next dialog. */
    void dismissDimLayer();

    // ---- what the dialogs over the round do -------------------------------------------------------
    /** The pause dialog closes to play on: state 1, covers off, its dim layer gone (the flash follows). */
    void resumeRound();
    /** A dialog closes without changing the round state: covers off, its dim layer gone. */
    void liftDialog();
    /**
     * The missions list closed over a held round: its dim layer goes and the count-in runs again,
     * ending in play as after the background (nothing while the mode's help page waits).
     */
    void resumeWithCountIn();

    /** Starts or continues the play mode's sprites (after every flash). */
    void selectMode();
    /** Takes the play mode's sprites away (pause, background, the round's end). */
    void removeModeSp();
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
    /** A wrong tap: sound and the time penalty. */
    void wrongTap() override;
    /** A new find: sound, time bonus, the two marks and the win check. */
    void showCircle(ke::Node* scene, int index, bool isLeft);
    /** The marks of a saved find, without sound or win check. */
    void showCircle_init(ke::Node* scene, int index);

    // ---- the round as its mode and tools see it (PlayRound) ----------------------------------------
    ke::Node& stage() override { return *this; }
    const ke::Node& stage() const override { return *this; }
    ke::Sprite* frame() const override { return m_frame; }
    ke::Sprite* basePicture() const override { return m_base; }
    ke::Sprite* alteredPicture() const override { return m_altered; }
    /** The container of the view clipped to the right picture, or nullptr when the mode has none. */
    ke::Node* modeLayer() const override { return m_modeLayer; }
    float leftX() const override { return m_leftX; }
    float rightX() const override { return m_rightX; }
    float picTop() const override { return m_picTop; }
    /** The round's tools, or nullptr when the mode has none. */
    RoundTools* tools() const override { return m_tools.get(); }
    /** The round's assists (made with the level; nullptr before). */
    RoundAssists* assists() const override { return m_assists.get(); }
    int curLevel() const override { return m_curLevel; }
    int iStart() const override { return m_iStart; }
    int levelBase() const override { return m_levelBase; }
    int differenceCount() const override { return static_cast<int>(m_arrStartXPos.size()); }
    bool differenceRect(int index, int& x0, int& y0, int& x1, int& y1) const override;
    bool isFound(int index) const override;
    int roundState() const override { return m_roundState; }
    int foundNum() const override { return m_foundNum; }
    int iProgerss() const override { return m_iProgerss; }
    bool timeUpArmed() const override { return m_timeUpArmed; }
    bool isFrozen() const override { return m_isFrozen; }
    bool leftLocked() const override { return m_leftLocked; }
    bool rightLocked() const override { return m_rightLocked; }
    void setRoundState(int state) override { m_roundState = state; }
    void setFrozen(bool frozen) override { m_isFrozen = frozen; }
    void setSideLocked(bool leftSide, bool locked) override { (leftSide ? m_leftLocked : m_rightLocked) = locked; }
    void markFind(int index, bool isLeft) override;
    void addTime(int steps) override;
    void addMenuButton(const char* stem, int tag, float offset) override;
    void installTools() override;

    // ---- what else the round shows ---------------------------------------------------------------
    /** The rules of this round's play mode (made from AppState::iCurMode with the scene). */
    const PlayModeRules& rules() const { return *m_rules; }
    /** The slot's score shown in the header. */
    int curScore() const { return m_curScore; }
    /** The round was won (selects the result shown). */
    bool isWin() const { return m_isWin; }
    /** A tool was used in this round. */
    bool toolUsed() const;
    /** The tool being applied, -1 when none (always -1 in a round without tools). */
    int iChooseToolIndex() const;
    /** Level index (0-based) and picture variant (0..2) of the round. */
    int levelIndex() const { return m_levelIndex; }
    int variant() const { return m_variant; }
    /** Indices of the found differences, in finding order. */
    const std::vector<int>& foundIdxVec() const { return m_foundIdxVec; }

    // ---- setting a round up as a check or a script wants it ---------------------------------------
    /** Sets the time left; the label and the bar show it at the next tick. */
    void setTimeLeft(int steps) { m_iProgerss = steps; }
    /** Sets the finds as a restored round has them: no marks, no sound, no win check. */
    void restoreFinds(std::vector<int> found);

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

    int m_roundState = kReady;
    int m_foundNum = 0;
    int m_iProgerss = kFullTime;
    /** The four lists of the difference record. */
    std::vector<std::string> m_arrStartXPos;
    std::vector<std::string> m_arrStartYPos;
    std::vector<std::string> m_arrEndXPos;
    std::vector<std::string> m_arrEndYPos;
    std::vector<int> m_foundIdxVec;
    int m_curLevel = 0;
    int m_iStart = 0;
    int m_levelBase = 0;
    int m_curScore = 0;
    bool m_isWin = false;
    bool m_timeUpArmed = true;
    bool m_isFrozen = false;
    float m_leftX = 0.0f;
    float m_rightX = 0.0f;
    float m_picTop = 0.0f;
    int m_levelIndex = 0;
    int m_variant = 0;
    bool m_leftLocked = false;
    bool m_rightLocked = false;

    std::unique_ptr<PlayModeRules> m_rules;
    std::unique_ptr<RoundTools> m_tools;
    std::unique_ptr<RoundAssists> m_assists;
    ke::Sprite* m_frame = nullptr;
    ke::Sprite* m_base = nullptr;
    ke::Sprite* m_altered = nullptr;
    ke::ScrollView* m_clipView = nullptr;
    ke::Node* m_modeLayer = nullptr;
};
