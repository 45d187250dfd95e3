// The four tools over a real round: their buttons, stock keys and report counters, the purchase
// through the host, and the guards that keep a tool from disturbing a round it does not belong to.
#include "GameStage.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"
#include "gameplay/RoundTools.h"
#include "host/HostCallLog.h"
#include "host/HostEntry.h"
#include "progression/ResultScene.h"

#include "engine/input/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

// Puts the tools to work through menu taps in a staged round, then checks three places: the state
// of the GameScene, the stock kept in the secure store and the use counters in AppState. SetUp()
// fills the stock and clears the counters and the host call log, start() opens the round, and
// pressTool() taps a button. Most effects land after a delay, so the driver is advanced between a
// press and its checks. Stock keys include AppState's cundangIndex, which must stay the same
// between writing and reading. Tests that need another round call leaveRound() first; stock and
// counters carry over into it.
SecureUserDefaults* store() { return SecureUserDefaults::sharedUserDefault(); }

int stock(int tool) { return store()->getSecureIntForKey(KeyScheme::toolNum(tool, AppState::shared().cundangIndex)); }

class RoundToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppState& st = AppState::shared();
        // Tools 0 to 2 get three units and tool 3 gets one, so a single skip is expected to leave
        // 0 and a single freeze 2.
        for (int t = 0; t < 4; ++t) store()->setSecureIntForKey(KeyScheme::toolNum(t, st.cundangIndex), t == 3 ? 1 : 3);
        // AppState is shared by all tests in the process, and several of them expect exactly 1
        // after one press.
        st.toolUseArr = {};
        // With payType 1 an empty stock leads to a purchase request; the purchase test later sets
        // 0 to see that no request is made.
        st.payType = 1;
        HostCallLog::clear();
    }

    // EXPECT is used because gtest's ASSERT macros return without a value and compile only in void
    // functions. Callers that need to stop on a null round assert it themselves.
    GameScene* start()
    {
        GameScene* round = m_stage.startRound();
        EXPECT_NE(round, nullptr);
        EXPECT_NE(round->tools(), nullptr);
        return round;
    }

    // Taps tool `tool`'s button through the menu, as a finger would.
    void pressTool(GameScene* round, int tool)
    {
        ke::MenuItem* item = round->tools()->button(tool);
        ASSERT_NE(item, nullptr);
        m_stage.tap(item->getPositionX(), item->getPositionY());
    }

    GameStage m_stage;
};

} // namespace

// Every 4 s a tool button hops. As drawn it rises 20 points, which lifts the outer ones over the
// pictures' bottom corners; outside classic a hop stays under the pictures.
TEST_F(RoundToolsTest, TheHopOfAToolButtonStaysOffThePicturesOutsideClassic)
{
    for (const bool classic : {true, false}) {
        Assists::setClassicRun(classic);
        GameScene* round = start();
        ASSERT_NE(round, nullptr);
        const ke::Sprite* picture = round->basePicture();
        // picTop() is the upper edge and y grows upwards, so the scaled height is subtracted to
        // get the lower edge.
        const float pictureBottom = round->picTop() - picture->getContentSize().height * picture->getScaleY();
        float highest = -1e9f, rest[4];
        // Resting heights are taken before any frame runs, so the rise below is measured from a
        // button that has not started to hop.
        for (int tool = 0; tool < 4; ++tool) rest[tool] = round->tools()->button(tool)->getPositionY();
        float rise = 0, swell = 0;
        // 1200 frames are twenty seconds at 60 frames a second, long enough for several hops of
        // the four-second cycle.
        for (int frame = 0; frame < 60 * 20; ++frame) {
            m_stage.driver().frames(1);
            for (int tool = 0; tool < 4; ++tool) {
                const ke::MenuItem* item = round->tools()->button(tool);
                const float top = item->getPositionY() + item->getContentSize().height * item->getScaleY() / 2;
                highest = std::max(highest, top);
                rise = std::max(rise, item->getPositionY() - rest[tool]);
                // Compares each button with its neighbour, tool 3 wrapping round to tool 0. Equal
                // scales give 1, while a button at 1.1 beside one at 1.0 gives 1.1, so a swell
                // shows only when the buttons do not swell in step.
                swell = std::max(swell, item->getScale() / round->tools()->button((tool + 1) % 4)->getScale());
            }
        }
        if (classic) {
            EXPECT_NEAR(rise, 20, 0.5f) << "as drawn a hop rises 20 points";
        } else {
            EXPECT_LE(highest, pictureBottom) << "a hopping button covered the pictures' corners";
            // Outside classic a hop may be a small rise or a swell; either one is enough, so the
            // test does not tie the layout to one kind of movement.
            EXPECT_TRUE(rise > 3 || swell > 1.05f) << "the buttons no longer hop (rise " << rise << ")";
        }
        m_stage.leaveRound();
    }
}

TEST_F(RoundToolsTest, EachToolWithStockDoesItsWorkAndTakesOneUnit)
{
    // Add time: +250, at most 1000.
    GameScene* round = start();
    round->setTimeLeft(500);
    pressTool(round, RoundTools::kAddTime);
    m_stage.driver().advance(0.5);
    EXPECT_NEAR(round->iProgerss(), 750, 8); // the clock ticks during the icon's flight
    EXPECT_EQ(stock(RoundTools::kAddTime), 2);
    EXPECT_EQ(AppState::shared().toolUseArr[0], 1);
    EXPECT_EQ(round->iChooseToolIndex(), -1);
    // 900 + 250 would be 1150, so this press reaches the cap. The lower bound of 995 leaves room
    // for the ticks that follow.
    round->setTimeLeft(900);
    pressTool(round, RoundTools::kAddTime);
    m_stage.driver().advance(0.5);
    EXPECT_LE(round->iProgerss(), 1000);
    EXPECT_GE(round->iProgerss(), 995);
    EXPECT_TRUE(round->toolUsed());

    // Reveal with four found completes the round.
    m_stage.leaveRound();
    round = start();
    // Four of the five differences are already found, so the single reveal brings the count to
    // five and must end the round within the next frame.
    round->restoreFinds({0, 1, 2, 3});
    pressTool(round, RoundTools::kReveal);
    m_stage.driver().frames(1);
    EXPECT_EQ(round->foundNum(), 5);
    EXPECT_EQ(round->roundState(), GameScene::kRoundOver);
    EXPECT_EQ(stock(RoundTools::kReveal), 2);
    EXPECT_EQ(AppState::shared().toolUseArr[1], 1);
}

TEST_F(RoundToolsTest, FreezeHoldsTheClockForTenSecondsAlsoAcrossAPause)
{
    GameScene* round = start();
    pressTool(round, RoundTools::kFreeze);
    m_stage.driver().advance(0.4);
    ASSERT_TRUE(round->isFrozen());
    EXPECT_EQ(round->roundState(), GameScene::kFrozen);
    EXPECT_EQ(stock(RoundTools::kFreeze), 2);
    const int held = round->iProgerss();

    // Paused and resumed mid-freeze: the clock still holds, and a second freeze is refused.
    round->pauseRound(false);
    m_stage.driver().advance(2.0);
    // This overwrites kFrozen while the freeze is still running. From here on isFrozen() and the
    // held clock show the freeze, not roundState().
    round->setRoundState(GameScene::kPlaying); // the pause dialog's resume
    m_stage.driver().advance(1.0);
    pressTool(round, RoundTools::kFreeze);
    m_stage.driver().advance(0.5);
    EXPECT_EQ(stock(RoundTools::kFreeze), 2);
    m_stage.driver().advance(5.0);
    // Since the first press 0.4 + 2 + 1 + 0.5 + 5 = 8.9 s have passed, so the freeze must still
    // hold. Two more seconds make 10.9 and it must be over. Both sums include the two paused
    // seconds, so a pause does not lengthen the freeze.
    EXPECT_TRUE(round->isFrozen());
    EXPECT_NEAR(round->iProgerss(), held, 1);

    m_stage.driver().advance(2.0);
    EXPECT_FALSE(round->isFrozen());
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    m_stage.driver().advance(2.0);
    // Shows that the clock really runs again after the release, not just that the flag and the
    // state have changed.
    EXPECT_LT(round->iProgerss(), held - 5);
}

TEST_F(RoundToolsTest, SkipRevealsTheRestHalfASecondApartAndScoresTheStepsAtThePress)
{
    GameScene* round = start();
    round->restoreFinds({0, 1});
    // Read before the press, because the result must carry this value and not the clock at the end
    // of the reveals.
    const int steps = round->iProgerss();
    pressTool(round, RoundTools::kSkip);
    m_stage.driver().frames(1);
    EXPECT_EQ(round->roundState(), GameScene::kAutoSolving);
    // With two found at the start, the first reveal comes at once and makes three; the other two
    // follow at half a second and one second.
    EXPECT_EQ(round->foundNum(), 3);
    m_stage.driver().advance(0.5);
    EXPECT_EQ(round->foundNum(), 4);
    m_stage.driver().advance(0.5);
    EXPECT_EQ(round->foundNum(), 5);
    EXPECT_EQ(stock(RoundTools::kSkip), 0);
    EXPECT_EQ(AppState::shared().toolUseArr[3], 1);
    m_stage.driver().advance(4.0);
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    // The result screen is expected as the first child of the running scene. The cast gives null
    // if another screen came up, and the assert then stops the test.
    auto* result = dynamic_cast<ResultScene*>(scene->getChildren().front());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->isWin);
    EXPECT_NEAR(result->roundValue, steps, 1);
    EXPECT_TRUE(result->toolUsed);
}

TEST_F(RoundToolsTest, AnEmptyStockIsBoughtThroughTheHostAndTheGrantLeavesTheRoundAlone)
{
    store()->setSecureIntForKey(KeyScheme::toolNum(2, AppState::shared().cundangIndex), 0);
    GameScene* round = start();
    pressTool(round, RoundTools::kFreeze);
    m_stage.driver().advance(0.7);
    // The host is given the tool's index as text. The fallback makes a missing call show up as a
    // readable mismatch.
    EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), "2");
    EXPECT_FALSE(round->isFrozen());
    EXPECT_EQ(round->iChooseToolIndex(), -1);

    // The grant arrives while the round is paused: four units, still paused.
    round->setRoundState(GameScene::kPaused);
    HostEntry::buyDaoju(2);
    m_stage.driver().frames(2);
    EXPECT_EQ(stock(2), 4);
    EXPECT_EQ(AppState::shared().toolNum[2], 4);
    EXPECT_EQ(round->roundState(), GameScene::kPaused);

    // A refused purchase never answers; a tool index outside 0..3 is ignored.
    HostEntry::buyDaoju(4);
    HostEntry::buyDaoju(7);
    m_stage.driver().frames(2);
    // The expected sum is 11. Checking all four stocks together also catches a bad index that was
    // credited to one of the valid tools.
    EXPECT_EQ(stock(0) + stock(1) + stock(2) + stock(3), 3 + 3 + 4 + 1);

    // Without purchases the host is not asked.
    store()->setSecureIntForKey(KeyScheme::toolNum(3, AppState::shared().cundangIndex), 0);
    AppState::shared().payType = 0;
    m_stage.leaveRound();
    round = start();
    // Cleared after the round has started, so that only calls caused by the press can be counted.
    HostCallLog::clear();
    pressTool(round, RoundTools::kSkip);
    m_stage.driver().advance(0.7);
    EXPECT_EQ(HostCallLog::count("doReactive"), 0u);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
}

TEST_F(RoundToolsTest, GuardsAgainstStatesAndRecordsTheToolsDoNotFit)
{
    const struct {
        const char* what;
        int state;
    } grants[] = {{"paused", GameScene::kPaused},   {"revive offered", GameScene::kReviveOffered},
                  {"frozen", GameScene::kFrozen},   {"solving", GameScene::kAutoSolving},
                  {"won", GameScene::kRoundOver},   {"lost", GameScene::kFailed}};
    GameScene* round = start();
    for (const auto& g : grants) {
        round->setRoundState(g.state);
        // Delivers a successful purchase straight to the tools, without the host, in every state
        // of the table. None of them may be turned back into play by the grant.
        round->tools()->buyResult(1, true);
        EXPECT_EQ(round->roundState(), g.state) << "grant while " << g.what;
    }

    // The freeze's end does not undo a win that came during it.
    m_stage.leaveRound();
    round = start();
    pressTool(round, RoundTools::kFreeze);
    m_stage.driver().advance(0.5);
    round->setRoundState(GameScene::kRoundOver);
    // Calls the end of the freeze by hand instead of waiting ten seconds, after the state has
    // already moved on to the win.
    round->tools()->disFrozen();
    EXPECT_EQ(round->roundState(), GameScene::kRoundOver);

    // A record of two differences: reveal and skip use only those, and take nothing once all are found.
    m_stage.leaveRound();
    std::map<std::string, std::string> shortRecords;
    // Each difference takes one number from each of the four fields: the first is 100, 50, 140, 90
    // and the second 200, 20, 240, 60. All three keys hold the same record, so the round has two
    // differences whichever of them it reads.
    for (int v = 0; v < 3; ++v) shortRecords["game_0_" + std::to_string(v)] = "100,200|50,20|140,240|90,60";
    m_stage.writeRecords(shortRecords);
    round = start();
    ASSERT_EQ(round->differenceCount(), 2);
    // Read here instead of assuming the three units from SetUp(), because the grants above went to
    // tool 1.
    const int reveals = stock(RoundTools::kReveal);
    pressTool(round, RoundTools::kReveal);
    m_stage.driver().advance(0.7);
    pressTool(round, RoundTools::kReveal);
    m_stage.driver().advance(0.7);
    EXPECT_EQ(round->foundNum(), 2);
    EXPECT_EQ(stock(RoundTools::kReveal), reveals - 2);
    pressTool(round, RoundTools::kReveal);
    m_stage.driver().advance(0.7);
    EXPECT_EQ(stock(RoundTools::kReveal), reveals - 2);
    pressTool(round, RoundTools::kSkip);
    m_stage.driver().advance(0.7);
    // The one unit from SetUp() must remain, since a skip with nothing left to reveal is not
    // charged.
    EXPECT_EQ(stock(RoundTools::kSkip), 1);
}
