// Level select: the screen of the next level that stands between rounds. It shows the level to be
// played, the chapter as a bar with a runner and position markers, the next level's mission, and
// starts the round on a tap once the chapter's picture pack is on the device.
#pragma once

#include "engine/scene/Layer.h"

#include <string>
#include <vector>

namespace ke {
class HttpClient;
class HttpResponse;
class MenuItem;
class ProgressTimer;
class Scene;
class Sprite;
class Touch;
} // namespace ke

/**
 * Built once by scene(kind, position); everything it shows is read from the current slot (or the
 * play mode's keys) when it is built. The bar animation runs from the start position every 0.1 s
 * and ends in addCurSprite. A tap outside the buttons starts the round (at most once).
 */
class LevelScene : public ke::Layer {
public:
    // ---- tags -------------------------------------------------------------------------------
    static constexpr int kBackTag = 1000;
    static constexpr int kShareTag = 1001;
    static constexpr int kMissionsTag = 1002;
    static constexpr int kMissionsListTag = 1003;
    static constexpr int kRaceRankTag = 1004;
    static constexpr int kDownloadTag = 2000;
    static constexpr int kLockPlateTag = 10000;
    // Tags of the other parts, so tests and scripts find them.
    static constexpr int kMenuTag = 1100;
    static constexpr int kHeadTextTag = 1101;
    static constexpr int kBannerTag = 1102;
    static constexpr int kBarBackTag = 1103;
    static constexpr int kProgressBarTag = 1104;
    static constexpr int kRunnerTag = 1105;
    static constexpr int kOpenPlateTag = 1106;
    static constexpr int kTapHintTag = 1107;
    static constexpr int kMissionTipTag = 1108;
    static constexpr int kCurMarkerTag = 1109;
    static constexpr int kTopMarkerTag = 1110;
    static constexpr int kHelpText1Tag = 1111;
    static constexpr int kHelpText2Tag = 1112;
    /** Outside classic the head-to-head help keeps this far from the window's sides. */
    static constexpr float kHelpMargin = 40.0f;
    static constexpr int kFirstRoundPointTag = 1120; ///< 1120 .. 1124
    /** The text label on a plate or a marker. */
    static constexpr int kPlateTextTag = 1;

    /** How the screen was reached: 0 plain entry, else the result kind (1 lost, 2 won, 3 chapter done). */
    static constexpr int kPlain = 0;
    static constexpr int kLost = 1;
    static constexpr int kWon = 2;
    static constexpr int kChapterDone = 3;

    /** A new scene with one new level select; the bar starts at `position` (0 for kind 3). */
    static ke::Scene* scene(int kind, int position);
    static LevelScene* create(int kind, int position);
    ~LevelScene() override;

    /** The level select most recently made (nullptr once it is gone). */
    static LevelScene* instence;
    /** The race-rank address built by the latest race-rank button. */
    static std::string sUrlPK;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void keyBackClicked() override;

    /** The buttons: back (1000), share (1001), missions (1002), race rank (1004). */
    void doMenu(ke::Ref* sender);
    /** A button's action once its pop has ended. */
    void menuCallBack(ke::Node* item);
    /** One step of the bar animation (every 0.1 s). */
    void updateProg(float dt);
    /** The current and best position markers, when the animation ends. */
    void addCurSprite();
    /** The mission tip of the next level (normal levels); sets AppState::hasMission. */
    void addTips();

    /** Posts sUrlPK to the ranking server from a short-lived detached thread. */
    static void threadStart();
    static void thread_funcation(std::string url);
    static void onHttpRequestCompletedScore(ke::HttpClient* client, ke::HttpResponse* response);

    // ---- state (read by tests and scripts) --------------------------------------------------
    ke::Sprite* runner = nullptr;
    ke::ProgressTimer* progressBar = nullptr;
    float barWidth = 0.0f;
    ke::Sprite* barBack = nullptr;
    float barPos = 0.0f;
    int kind = 0;
    int highestNo = 0;
    int startPos = 0;
    int lLevel = 0;
    int rLevel = 0;
    int m_Range = 0;
    int chapterIndex = 0;
    int pressedTag = -1;
    std::vector<ke::MenuItem*> buttons;
    bool touched = false;
    /** Stored position of the next level and of the best level in the chapter. */
    int curPos = 0;
    int highestPos = 0;
    /** The fill of the bar at the last animation step, 0..1. */
    float fill = 0.0f;
    /** The bar animation has ended (markers shown or left out). */
    bool animationDone = false;

protected:
    LevelScene() = default;
    bool init(int kind, int position);

private:
    void readProgress();
    void initView();
    void addHead(const ke::Size& win);
    void addMenu(const ke::Size& win);
    void addBanner(const ke::Size& win);
    void addBar(const ke::Size& win);
    void addHeadToHead(const ke::Size& win);
    void stopProg();
    void placeRunner();
    /** The stored next level is the chapter's last (which opens the lock plate on a plain entry). */
    bool nextIsChapterEnd() const;
    void openLockPlate();
    /** Whether the chapter's pack is on the device; adds the download screen when it is not. */
    bool checkPack();
    void startRound();
    void leave();
    void menuAction(int tag);
    void buildRankUrl();

    bool m_firstChapter = false;
    bool m_leaving = false;
};
