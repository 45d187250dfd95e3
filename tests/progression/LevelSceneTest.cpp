// Level select driven headless: the chapter and its bar for every way the screen is reached, the
// mission line, the pack check on a tap, the buttons, the back key and the head-to-head pause.
#include "support/ProgressionStage.h"
#include "engine/base/Device.h"
#include "foundation/TextFit.h"
#include "foundation/Assists.h"
#include "support/StageSetup.h"

#include "foundation/AppState.h"
#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"
#include "host/HostCallLog.h"
#include "progression/LevelScene.h"
#include "progression/TargetLayer.h"
#include "support/LogCapture.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

using Screen = SceneRouter::Screen;

std::string plateText(ke::Node* plate)
{
    ke::Node* text = plate ? plate->getChildByTag(LevelScene::kPlateTextTag) : nullptr;
    return text ? text->getString() : "<none>";
}

// The layer of the running scene (the incoming one during a transition).
ke::Node* runningLayer()
{
    return kt::mainLayer();
}

// The plate is told apart by the sprite frame it displays. A missing plate or a frame that is not
// in the cache also gives false, so a false result alone does not prove that a closed lock is on
// screen.
bool lockPlateOpened(LevelScene* screen)
{
    auto* lock = dynamic_cast<ke::Sprite*>(screen->getChildByTag(LevelScene::kLockPlateTag));
    ke::SpriteFrame* opened = ke::SpriteFrameCache::getInstance()->getSpriteFrameByName("iv_level_opened_bg.png");
    return lock && opened && lock->isFrameDisplayed(opened);
}

class LevelSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<ProgressionStage>();
    }
    // The tests write match counters that are statics of GameScene and do not go away with the
    // stage, so the clearing is a step of its own, taken once the stage is gone.
    void TearDown() override
    {
        m_stage.reset();
        GameScene::Clear();
    }
    // The old stage is destroyed before the new one is built. Assigning the new pointer alone
    // would construct the second stage while the first still lived, and the two would overlap.
    void restage()
    {
        m_stage.reset();
        m_stage = std::make_unique<ProgressionStage>();
    }
    // Chapter and position both count from 0: chapter 3 with position 6 is level 27, as that
    // chapter begins after level 20. Call it after restage() and before open(). Race modes use
    // other keys, such as score_mode_2_1, and are not covered here.
    void storeSlot(int chapter, int position, int highest, int score)
    {
        ProgressionStage::setInt("iStart_1", chapter);
        ProgressionStage::setInt("currentlevle_1", position);
        ProgressionStage::setInt("highest_level_1", highest);
        ProgressionStage::setInt("score_1", score);
    }
    // Runs a level select and lets it enter the stage.
    LevelScene* open(int kind, int position)
    {
        ke::Scene* scene = LevelScene::scene(kind, position);
        // Relies on the level select being the first child of its scene. Any other type there
        // gives null, which is why callers that use the result assert on it first.
        auto* layer = dynamic_cast<LevelScene*>(scene->getChildren().front());
        kt::showScene(scene);
        // One frame is enough to enter the stage but leaves the bar at its start, so a test can
        // check the state before the animation and then advance the time itself.
        m_stage->driver().frames(1);
        return layer;
    }
    void tapNode(ke::Node* node)
    {
        // A failed assertion returns from this helper only. The calling test runs on without the
        // tap, so later failures in it may stem from this one.
        ASSERT_NE(node, nullptr);
        m_stage->driver().tap(kt::centreOf(node));
    }
    ke::Node* button(LevelScene* screen, int tag)
    {
        ke::Node* menu = screen->getChildByTag(LevelScene::kMenuTag);
        // Null stands for a missing menu as well as a missing button. A test that expects a button
        // to be absent therefore says more when it also finds another button in the same menu.
        return menu ? menu->getChildByTag(tag) : nullptr;
    }
    // A tap in the middle of the screen, away from every button.
    void tapToPlay()
    {
        // The extra second gives the change to the round time to play out before the caller looks
        // at the running scene.
        m_stage->driver().tap(ke::Vec2(400, 200));
        m_stage->driver().advance(1.0);
    }
    static float runnerXAt(LevelScene* screen, float fill)
    {
        // The bar is centred on x 400 and the runner is drawn 10 to the left of the fill's end. A
        // fill of 0.5 gives 390, and fills of 0 and 1 give 390 minus and plus half the bar's
        // width.
        return (fill * 100 - 50) / 100 * screen->barWidth + 400 - 10;
    }

    std::unique_ptr<ProgressionStage> m_stage;
};

// ---- the chapter, the bar and the markers ----------------------------------------------------

struct BarCase {
    const char* name;
    // How the screen was reached: 0 is a plain entry, 1 follows a loss, 2 follows a win and 3
    // follows the last level of a chapter.
    int kind;
    // The position handed to scene(), which may differ from the stored one: after the win of level
    // 26 it is 5, the level just played, while the slot already holds 6.
    int position;
    int chapter, stored, highest, score;
    int lLevel, rLevel, curLevel, highestNo;
    // Fills are fractions of the bar, not percentages. The end is given as a range because the
    // animation moves in steps and may stop a little to either side of the exact value.
    float startFill;
    float endFillMin, endFillMax;
    const char* curMarker; // nullptr: no markers at all
    // Tells hidden from shown for a marker that exists. When curMarker is null neither marker is
    // made, and this value is not looked at.
    bool topMarkerShown;
    bool lockOpened;
    const char* head;
};

std::string describe(const BarCase& c)
{
    std::ostringstream s;
    s << c.name << ": LevelScene::scene(" << c.kind << ", " << c.position << ") with iStart " << c.chapter
      << ", currentlevle " << c.stored << ", highest_level " << c.highest << ", score " << c.score;
    return s.str();
}

TEST_F(LevelSceneTest, TheBarRunsFromWhereTheScreenWasReachedToTheNextLevel)
{
    // Example for the win of level 26: chapter 3 spans 20 to 30 and stored position 6 means level
    // 27, so the bar has to end near (27 - 20) / 10 = 0.7. After the loss the next level is 21
    // again, whose place is 0.1, while the best level stays 27.
    const BarCase cases[] = {
        {"first chapter, next level 1", 0, 0, 0, 0, 0, 0, 1, 5, 1, 1, 0.0f, 0.02f, 0.03f, "1", false, false,
         "Lv 1(0)"},
        {"after a loss at level 27: back to the chapter start, the best level marked", 1, 6, 3, 0, 6, 3000, 20, 30,
         21, 27, 0.0f, 0.069f, 0.101f, "21", true, false, "Lv 21(3000)"},
        {"after a win of level 26: from 10 % to the next level", 2, 5, 3, 6, 6, 5200, 20, 30, 27, 27, 0.1f, 0.699f,
         0.711f, "27", false, false, "Lv 27(5200)"},
        {"after the last level of chapter 3: the new chapter to its first level", 3, 9, 4, 0, 0, 30000, 30, 40, 31,
         31, 0.0f, 0.099f, 0.111f, "31", false, false, "Lv 31(30000)"},
        {"plain entry on the last level of a chapter: no markers, the lock open", 0, 10, 2, 9, 9, 9000, 10, 20, 20,
         20, 0.0f, 1.0f, 1.02f, nullptr, false, true, "Lv 20(9000)"},
        {"after a win of level 4 in the first chapter: the lock opens", 2, 3, 0, 4, 4, 4000, 1, 5, 5, 5, 0.2f,
         0.98f, 1.03f, "5", false, true, "Lv 5(4000)"},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(describe(c));
        restage();
        storeSlot(c.chapter, c.stored, c.highest, c.score);
        LevelScene* screen = open(c.kind, c.position);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->lLevel, c.lLevel);
        EXPECT_EQ(screen->rLevel, c.rLevel);
        EXPECT_EQ(AppState::shared().m_curLevel, c.curLevel);
        EXPECT_EQ(screen->highestNo, c.highestNo);
        EXPECT_EQ(plateText(screen->getChildByTag(LevelScene::kOpenPlateTag)), std::to_string(c.lLevel));
        EXPECT_EQ(plateText(screen->getChildByTag(LevelScene::kLockPlateTag)), std::to_string(c.rLevel));
        ke::Node* head = screen->getChildByTag(LevelScene::kHeadTextTag);
        EXPECT_EQ(head ? head->getString() : "<none>", c.head);
        ASSERT_NE(screen->runner, nullptr);
        ASSERT_NE(screen->progressBar, nullptr);
        EXPECT_NEAR(screen->runner->getPositionX(), runnerXAt(screen, c.startFill), 0.01);
        EXPECT_NEAR(screen->progressBar->getPercentage(), c.startFill * 100, 0.01);
        // The markers come only with the end of the animation, so after the first frame there must
        // be none, whatever the case expects later.
        EXPECT_EQ(screen->getChildByTag(LevelScene::kCurMarkerTag), nullptr);

        m_stage->driver().advance(3.0);
        EXPECT_TRUE(screen->animationDone);
        EXPECT_GE(screen->fill, c.endFillMin);
        EXPECT_LE(screen->fill, c.endFillMax);
        EXPECT_NEAR(screen->runner->getPositionX(), runnerXAt(screen, screen->fill), 0.01);
        // The runner follows the raw fill, but the bar's percentage stops at 100. With a fill of
        // 1.02 the runner stands slightly past the end while the bar reads exactly full.
        EXPECT_NEAR(screen->progressBar->getPercentage(), std::min(screen->fill, 1.0f) * 100, 0.01);
        ke::Node* cur = screen->getChildByTag(LevelScene::kCurMarkerTag);
        ke::Node* top = screen->getChildByTag(LevelScene::kTopMarkerTag);
        if (c.curMarker) {
            ASSERT_NE(cur, nullptr);
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(plateText(cur), c.curMarker);
            EXPECT_TRUE(cur->isVisible());
            EXPECT_EQ(cur->getOpacity(), 255);
            EXPECT_NEAR(cur->getPositionY(), screen->barBack->getPositionY() + 45, 0.5);
            EXPECT_EQ(plateText(top), std::to_string(c.highestNo));
            // The best-level marker is made along with the current one but stays hidden when both
            // would mark the same level. Of these cases only the loss, with 21 against 27, shows
            // it.
            EXPECT_EQ(top->isVisible(), c.topMarkerShown);
        } else {
            EXPECT_EQ(cur, nullptr);
            EXPECT_EQ(top, nullptr);
        }
        EXPECT_EQ(lockPlateOpened(screen), c.lockOpened);
    }
}

// ---- the mission of the next level -----------------------------------------------------------

TEST_F(LevelSceneTest, TheNextLevelsMissionIsShownUntilItIsDone)
{
    struct Case {
        const char* name;
        int chapter, position;
        bool done;
        const char* tip; // nullptr: none
    };
    const Case cases[] = {
        {"level 3, time left", 0, 2, false, "Mission: finish with at least 400 time left to win 1 Add Time"},
        {"level 3, already done", 0, 2, true, nullptr},
        {"level 14, no tools", 2, 3, false, "Mission: win without tools to earn 1 Freeze"},
        {"level 4 has none", 0, 3, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        storeSlot(c.chapter, c.position, c.position, 0);
        // Adds the sizes of the chapters before this one, then turns the 0-based position into a
        // level number: chapter 2, position 3 gives 5 + 5 + 3 + 1 = 14. Only two sizes are added,
        // so a case from chapter 3 or later would need more terms.
        const int level = AppState::shared().startSizeArr[0] * (c.chapter > 0) +
                          AppState::shared().startSizeArr[1] * (c.chapter > 1) + c.position + 1;
        ProgressionStage::setBool("mission_1_" + std::to_string(level), c.done);
        // Starts from the opposite of the expected value, so the check at the end passes only if
        // the screen itself has set the flag.
        AppState::shared().hasMission = !c.tip;
        LevelScene* screen = open(0, c.position);
        ASSERT_NE(screen, nullptr);
        ke::Node* tip = screen->getChildByTag(LevelScene::kMissionTipTag);
        EXPECT_EQ(tip ? tip->getString() : "<none>", c.tip ? c.tip : "<none>");
        EXPECT_EQ(AppState::shared().hasMission, c.tip != nullptr);
    }
}

// ---- the pack check on a tap -----------------------------------------------------------------

TEST_F(LevelSceneTest, ATapPlaysOnlyWhenTheChaptersPackIsComplete)
{
    struct Case {
        const char* name;
        int chapter;
        const char* folder; // nullptr: no folder made
        int files;          // "." and ".." make two entries more
        bool plays;
    };
    // The folder's own two entries count, so 78 files make the 80 that chapter 11 needs and 77
    // fall one short. For chapter 21 the cases show 160 entries accepted and 150 refused, and
    // leave the numbers between open.
    const Case cases[] = {
        {"chapter 11 with 80 entries", 11, "test", 78, true},
        {"chapter 11 with 79 entries", 11, "test", 77, false},
        {"chapter 11 without its folder", 11, nullptr, 0, false},
        {"chapter 21 with 160 entries", 21, "png_200_240", 158, true},
        {"chapter 21 with 150 entries: too few", 21, "png_200_240", 148, false},
        {"chapter 12 is checked when the pack begins, not here", 12, nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        storeSlot(c.chapter, 0, 0, 0);
        if (c.folder) m_stage->makePackFolder(c.folder, c.files);
        // A nonzero play time shows whether a round was really begun: starting one sets it to 0,
        // and a refused tap must leave the 700 alone.
        ProgressionStage::setInt("PLAY_TIME_1", 700);
        LevelScene* screen = open(0, 1);
        ASSERT_NE(screen, nullptr);
        m_stage->driver().advance(1.0);
        tapToPlay();
        if (c.plays) {
            EXPECT_NE(GameScene::running(), nullptr);
            EXPECT_EQ(ProgressionStage::get("PLAY_TIME_1"), "0");
            continue;
        }
        // From here on the case is one that was refused. The level select must still be on stage,
        // with the download screen as its child and not as a scene of its own.
        ASSERT_EQ(runningLayer(), screen);
        EXPECT_NE(screen->getChildByTag(LevelScene::kDownloadTag), nullptr);
        EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::DownloadScreen);
        EXPECT_NE(AppState::shared().packZipUrl.find(c.chapter == 11 ? "/quillbrook/text.zip"
                                                                      : "/quillbrook/png_200_240.zip"),
                  std::string::npos);
        EXPECT_EQ(ProgressionStage::get("PLAY_TIME_1"), "700");

        // The back key closes the download screen; with the pack in place a tap plays.
        m_stage->driver().pressBack();
        m_stage->driver().frames(2);
        EXPECT_EQ(screen->getChildByTag(LevelScene::kDownloadTag), nullptr);
        EXPECT_EQ(runningLayer(), screen);
        // Completes the pack with more than enough entries. The fallback name serves the case
        // without a folder, which is a chapter 11 case and so uses the same folder as the others
        // of that chapter.
        m_stage->makePackFolder(c.folder ? c.folder : "test", c.chapter > 20 ? 160 : 80);
        tapToPlay();
        EXPECT_NE(GameScene::running(), nullptr);
    }
}

// ---- buttons and the back key ----------------------------------------------------------------

TEST_F(LevelSceneTest, TheButtonsOpenTheMissionsShareAndLeaveWithoutStartingTheRound)
{
    storeSlot(2, 4, 4, 0);
    LevelScene* screen = open(0, 5);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(button(screen, LevelScene::kMissionsTag), nullptr);
    // The rank button belongs to race modes and the missions button to normal levels, so a screen
    // has one or the other. The race test below checks the opposite pair.
    EXPECT_EQ(button(screen, LevelScene::kRaceRankTag), nullptr);
    m_stage->driver().advance(1.0);

    tapNode(button(screen, LevelScene::kShareTag));
    m_stage->driver().advance(0.5);
    EXPECT_EQ(HostCallLog::last("showShare").value_or("<none>"), "300");

    tapNode(button(screen, LevelScene::kMissionsTag));
    m_stage->driver().advance(1.0);
    auto* list = dynamic_cast<TargetLayer*>(screen->getChildByTag(LevelScene::kMissionsListTag));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getZOrder(), 1000);
    // The list takes every touch while it is open.
    tapToPlay();
    // Still the same layer: the tap that would otherwise start the round was swallowed by the
    // list.
    EXPECT_EQ(runningLayer(), screen);
    // The back key closes only the list.
    m_stage->driver().pressBack();
    m_stage->driver().advance(1.0);
    EXPECT_EQ(screen->getChildByTag(LevelScene::kMissionsListTag), nullptr);
    EXPECT_EQ(runningLayer(), screen);

    // After all that a tap still starts the round.
    tapToPlay();
    EXPECT_NE(GameScene::running(), nullptr);
}

TEST_F(LevelSceneTest, BackLeavesForTheMenuOrTheRaceAndEndsAHeadToHeadMatch)
{
    struct Case {
        const char* name;
        int mode;
        bool backButton; // else the back key
        Screen next;
    };
    const Case cases[] = {
        {"normal levels, back button", -1, true, Screen::MainMenu},
        {"normal levels, back key", -1, false, Screen::MainMenu},
        {"a race mode, back key", 2, false, Screen::WeekRace},
        {"head-to-head, back button", 9, true, Screen::MainMenu},
        {"head-to-head, back key", 9, false, Screen::MainMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restage();
        AppState::shared().iCurMode = c.mode;
        // The counters start away from 0, so that both outcomes can be seen: a head-to-head match
        // must clear them on leaving, and the other modes must keep them as they are.
        GameScene::g_nRound = 2;
        GameScene::m_nLeftRoundScore = 1;
        GameScene::m_nRightRoundScore = 1;
        GameScene::g_nRecord[0] = -1;
        GameScene::g_nRecord[1] = 1;
        LevelScene* screen = open(0, 0);
        ASSERT_NE(screen, nullptr);
        m_stage->driver().advance(1.0);
        if (c.backButton) {
            tapNode(button(screen, LevelScene::kBackTag));
        } else {
            m_stage->driver().pressBack();
        }
        m_stage->driver().advance(0.5);
        EXPECT_EQ(SceneRouter::lastRoute().asked, c.next);
        // Mode 9 is the head-to-head match. Elsewhere the round stays 2, the two scores still add
        // up to 1 + 1 = 2 and the first record stays -1.
        const bool cleared = c.mode == 9;
        EXPECT_EQ(GameScene::g_nRound, cleared ? 0 : 2);
        EXPECT_EQ(GameScene::m_nLeftRoundScore + GameScene::m_nRightRoundScore, cleared ? 0 : 2);
        EXPECT_EQ(GameScene::g_nRecord[0], cleared ? 0 : -1);
    }
}

TEST_F(LevelSceneTest, TheRaceRankButtonPostsTheRaceScoreAndOpensTheRankingPage)
{
    AppState& st = AppState::shared();
    st.iCurMode = 2;
    // The posted score is summed over the modes listed here, not taken from the current one alone:
    // 300 for mode 2 and 45 for mode 5 make the 345 expected in the address.
    st.modeCount = 2;
    st.mode_num_arr[0] = 2;
    st.mode_num_arr[1] = 5;
    ProgressionStage::setInt("score_mode_2_1", 300);
    ProgressionStage::setInt("score_mode_5_1", 45);
    ProgressionStage::setInt("iStart_mode_2_1", 1);
    ProgressionStage::setInt("currentlevle_mode_2_1", 3);
    LogCapture log;
    LevelScene* screen = open(0, 3);
    ASSERT_NE(screen, nullptr);
    // Chapters have other sizes in a race. Chapter 1 begins after level 10 here and not after
    // level 5, so position 3 is level 10 + 3 + 1 = 14.
    EXPECT_EQ(screen->lLevel, 10);
    EXPECT_EQ(st.m_curLevel, 14);
    EXPECT_EQ(button(screen, LevelScene::kMissionsTag), nullptr);
    EXPECT_EQ(screen->getChildByTag(LevelScene::kMissionTipTag), nullptr);
    m_stage->driver().advance(1.0);

    tapNode(button(screen, LevelScene::kRaceRankTag));
    m_stage->driver().frames(2);
    EXPECT_NE(LevelScene::sUrlPK.find("/service/setusernews.php?"), std::string::npos) << LevelScene::sUrlPK;
    EXPECT_NE(LevelScene::sUrlPK.find("&top=345&difficulty=1&"), std::string::npos) << LevelScene::sUrlPK;
    EXPECT_EQ(HostCallLog::last("doOpenUrl").value_or("<none>"), "1");
    // The post goes out and its reply (or failure) comes back on the game thread.
    for (int i = 0; i < 300 && !log.contains("rank post failed") && !log.contains("LevelScene http ="); ++i) {
        // A frame moves game time on but the reply needs real time, hence the sleep after each
        // one. The loop gives up after 300 turns, at least three seconds, so a missing reply fails
        // the test and does not hang it.
        m_stage->driver().frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Either ending will do, which keeps the test independent of a reachable server. What matters
    // is that the outcome was delivered and the screen survived it.
    EXPECT_TRUE(log.contains("rank post failed") || log.contains("LevelScene http =")) << log.all();
    EXPECT_EQ(runningLayer(), screen);
}

// ---- entering the stage ----------------------------------------------------------------------

TEST_F(LevelSceneTest, TheHostIsAskedForItsBreaksByTheRoundCount)
{
    struct Case {
        int count;
        int chapter; // chapter 0: level 1; chapter 2: level 11
        const char* code;
    };
    // The same count can give different answers: 2 asks at level 11 but not at level 1. Counts 5
    // and 10 give the same code, while 0 asks for nothing although it is a multiple of both 2 and
    // 5.
    const Case cases[] = {{2, 2, "2003"}, {2, 0, "<none>"}, {4, 0, "2002"}, {5, 0, "2004"},
                          {0, 2, "<none>"}, {1, 2, "<none>"}, {10, 0, "2004"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("start_level_count " + std::to_string(c.count) + ", chapter " + std::to_string(c.chapter));
        restage();
        storeSlot(c.chapter, 0, 0, 0);
        ProgressionStage::setInt("start_level_count", c.count);
        open(0, 0);
        // Cases that expect no call come after cases that made one, so this also depends on
        // restage() leaving no earlier call in the host log.
        EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), c.code);
        EXPECT_EQ(AppState::shared().curSceneTag, 1001);
    }
}

TEST_F(LevelSceneTest, BetweenHeadToHeadRoundsTheMatchIsShownInsteadOfTheBar)
{
    AppState::shared().iCurMode = 9;
    storeSlot(12, 4, 4, 0); // a chapter with a pack: the match needs none
    GameScene::g_nRound = 2;
    // In round 2 two round points are expected and a third must not exist.
    GameScene::g_nRecord[0] = -1;
    GameScene::g_nRecord[1] = 1;
    LevelScene* screen = open(2, 1);
    ASSERT_NE(screen, nullptr);
    // The match ignores the stored slot, chapter 12 with position 4, and takes its place from the
    // arguments: the win at position 1 leads to position 2 of the first chapter, which is level 3.
    EXPECT_EQ(AppState::shared().m_curLevel, 3);
    EXPECT_EQ(screen->rLevel, 5);
    EXPECT_EQ(screen->chapterIndex, 0);
    EXPECT_EQ(screen->runner, nullptr);
    EXPECT_EQ(screen->getChildByTag(LevelScene::kHeadTextTag), nullptr);
    EXPECT_NE(screen->getChildByTag(LevelScene::kFirstRoundPointTag), nullptr);
    EXPECT_NE(screen->getChildByTag(LevelScene::kFirstRoundPointTag + 1), nullptr);
    EXPECT_EQ(screen->getChildByTag(LevelScene::kFirstRoundPointTag + 2), nullptr);
    EXPECT_NE(screen->getChildByTag(LevelScene::kHelpText1Tag), nullptr);
    EXPECT_FALSE(AppState::shared().hasMission);
    m_stage->driver().advance(2.0);
    // Checked after two seconds because markers normally arrive late. Right after opening they
    // would be missing in any mode.
    EXPECT_EQ(screen->getChildByTag(LevelScene::kCurMarkerTag), nullptr);
    ProgressionStage::setInt("PLAY_TIME_1", 700);
    tapToPlay();
    EXPECT_NE(GameScene::running(), nullptr);
    // A match keeps nothing in the slot.
    EXPECT_EQ(ProgressionStage::get("PLAY_TIME_1"), "700");
}

// As drawn the help between head-to-head rounds runs from edge to edge of the window; outside
// classic each line keeps a margin on both sides, in every language.
TEST_F(LevelSceneTest, OutsideClassicTheHeadToHeadHelpKeepsClearOfTheWindowsSides)
{
    for (const ke::LanguageType language : {ke::LanguageType::Chinese, ke::LanguageType::Japanese, ke::LanguageType::Other}) {
        restage();
        // The language and the assists setting are put in place after the restage and before
        // open(), since the help lines are made and fitted while the screen is built.
        ke::Device::setLanguageOverride(language);
        Assists::setClassicRun(false);
        AppState::shared().iCurMode = 9;
        storeSlot(12, 4, 4, 0);
        GameScene::g_nRound = 1;
        LevelScene* screen = open(2, 0);
        ASSERT_NE(screen, nullptr);
        const float width = ke::Director::getInstance()->getWinSize().width;
        for (const int tag : {LevelScene::kHelpText1Tag, LevelScene::kHelpText2Tag}) {
            const ke::Node* help = screen->getChildByTag(tag);
            ASSERT_NE(help, nullptr);
            // Measures the drawn text and not the node's own box, which need not match what is
            // seen. The half unit in the checks below allows for rounding.
            const ke::Rect ink = TextFit::inkBox(help);
            EXPECT_GE(ink.getMinX(), LevelScene::kHelpMargin - 0.5f) << help->getString();
            EXPECT_LE(ink.getMaxX(), width - LevelScene::kHelpMargin + 0.5f) << help->getString();
        }
    }
}

} // namespace
