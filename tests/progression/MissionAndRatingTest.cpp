// Missions checked and rewarded by the result screen, the missions list, and the rating prompt
// on its trigger levels, all through the real screens.
#include "support/ProgressionStage.h"
#include "support/StageSetup.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "host/HostCallLog.h"
#include "progression/EvaluateLayer.h"
#include "progression/MissionRecord.h"
#include "progression/ResultScene.h"
#include "progression/TargetLayer.h"

#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

// Plays won levels through the real result screen, the missions list and the rating prompt, and
// reads the outcome from the node tree, the saved keys and the host call log. A test writes its
// missions and slot keys into the stage first, then shows the screen, then taps and advances the
// clock by hand. That order matters for missions, since their rewards are checked as soon as the
// screen is up. Steps within one test share the stage and AppState, so a later result screen meets
// what an earlier tap has saved.
class MissionAndRatingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip ends SetUp with m_stage still null. googletest then passes over the test body but
        // still calls TearDown, where reset() on a null pointer does nothing.
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<ProgressionStage>();
    }
    void TearDown() override { m_stage.reset(); }
    // Empties the pointer before building the next stage. A plain assignment would construct the
    // new stage while the old one still lived, and then run the old destructor on top of the fresh
    // set-up.
    void restage()
    {
        m_stage.reset();
        m_stage = std::make_unique<ProgressionStage>();
    }
    // Taps the middle of a node where it is drawn now.
    void tapNode(ke::Node* node)
    {
        // A failed ASSERT returns from this helper only, so the calling test carries on without
        // the tap.
        ASSERT_NE(node, nullptr);
        m_stage->driver().tap(kt::centreOf(node));
    }

    std::unique_ptr<ProgressionStage> m_stage;
};

// A record reads type, needed value, reward amount, tool. Type 0 asks for at least the needed
// value and pays even if tools were used; type 1 asks for a win without tools. With "0,600,3,1"
// and 600 left the mission is met, and tool 1 goes from 1 to 1 + 3 = 4.
struct MissionCase {
    const char* name;
    const char* record; // the record of level 8 (chapter 1, position 2)
    // When false, the mission table still holds the record but nothing is paid for it.
    bool hasMission;
    int value;
    bool toolUsed;
    int tool;      // tool whose stock is checked
    int stockAfter; // from a stock of 1
    bool done;
    const char* rewardText; // "" when no reward is shown
};

TEST_F(MissionAndRatingTest, TheResultScreenChecksAndRewardsTheMissionOfTheLevel)
{
    // The cases with 499 and 500 left show that the needed value itself is enough. The last three
    // rows have 900 left and no tool used, so it is the malformed record that keeps the stock at
    // 1.
    const MissionCase cases[] = {
        {"win without tools, type 1", "1,0,2,2", true, 300, false, 2, 3, true, "Mission done! +2 Freeze"},
        {"a tool used against type 1", "1,0,2,2", true, 900, true, 2, 1, false, ""},
        {"type 0 at 500 with 499 left", "0,500,1,0", true, 499, false, 0, 1, false, ""},
        {"type 0 at 500 with 500 left", "0,500,1,0", true, 500, true, 0, 2, true, "Mission done! +1 Add Time"},
        {"type 0 at 600 with 600 left", "0,600,3,1", true, 600, false, 1, 4, true, "Mission done! +3 Hint"},
        {"no mission due for the level", "1,0,2,2", false, 300, false, 2, 1, false, ""},
        {"a record of three numbers", "0,500,2", true, 900, false, 0, 1, false, ""},
        {"a record with a tool that does not exist", "1,0,2,7", true, 900, false, 2, 1, false, ""},
        {"a record with text in it", "1,zero,2,2", true, 900, false, 2, 1, false, ""},
    };
    for (const MissionCase& c : cases) {
        std::ostringstream what;
        what << c.name << ": record \"" << c.record << "\" hasMission " << c.hasMission << " value " << c.value
             << " toolUsed " << c.toolUsed;
        SCOPED_TRACE(what.str());
        restage();
        m_stage->useMissionTable("3,8", {{3, "0,300,1,0"}, {8, c.record}});
        // Stocks start at 1 rather than 0, so a reward that is added (1 + 2 = 3) differs from one
        // that overwrites the stock (2).
        for (int t = 0; t < 4; ++t) ProgressionStage::setInt("tool_num_" + std::to_string(t) + "_1", 1);
        AppState::shared().hasMission = c.hasMission;

        ResultScene* layer = m_stage->showResult(true, 1, 2, c.value, c.toolUsed);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(ProgressionStage::get("tool_num_" + std::to_string(c.tool) + "_1"), std::to_string(c.stockAfter));
        // An unset key reads as "", so an unmet mission has to leave this key unwritten, not set
        // it to 0.
        EXPECT_EQ(ProgressionStage::get("mission_1_8"), c.done ? "1" : "");
        if (c.done) {
            EXPECT_EQ(AppState::shared().toolNum[c.tool], c.stockAfter);
        }
        ke::Node* reward = layer->getChildByTag(ResultScene::kRewardTag);
        EXPECT_EQ(reward ? reward->getString() : "", c.rewardText);
        EXPECT_EQ(layer->getChildByTag(ResultScene::kRewardIconTag) != nullptr, c.done);
    }
}

TEST_F(MissionAndRatingTest, TheMissionsListShowsEveryMissionAndItsState)
{
    // Two missions with one win below: level 3 stays open and level 8 gets done, which gives the
    // 1/2 checked further down.
    m_stage->useMissionTable("3,8", {{3, "0,300,1,0"}, {8, "1,0,2,2"}});
    AppState::shared().hasMission = true;
    m_stage->showResult(true, 1, 2, 300, false); // level 8 won without tools

    ke::Scene* scene = ke::Scene::create();
    ke::Director::getInstance()->replaceScene(scene);
    m_stage->driver().frames(2);
    TargetLayer* list = TargetLayer::create();
    // The last argument is the tag under which the end of the test looks for the list again.
    scene->addChild(list, 1000, 1003);
    m_stage->driver().frames(2);

    EXPECT_EQ(list->missionCount, 2);
    EXPECT_EQ(list->doneCount, 1);
    EXPECT_EQ(list->getChildByTag(TargetLayer::kProgressTag)->getString(), "Missions 1/2");
    EXPECT_EQ(HostCallLog::last("UMStatistics").value_or("<none>"), "11000");
    auto* table = dynamic_cast<ke::TableView*>(list->getChildByTag(TargetLayer::kTableTag));
    ASSERT_NE(table, nullptr);
    // Rows keep the order of the mission table: index 0 is level 3, still open, and index 1 is
    // level 8, done.
    const std::string states[] = {CommFunc::getLocalizable("target_ready"), CommFunc::getLocalizable("target_done")};
    const char* const levels[] = {"Level 3", "Level 8"};
    const char* const rewards[] = {"Add Time×1", "Freeze×2"};
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ke::TableViewCell* cell = table->cellAtIndex(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getChildByTag(TargetLayer::kRowStateTag)->getString(), states[i]);
        EXPECT_EQ(cell->getChildByTag(TargetLayer::kRowLevelTag)->getString(), levels[i]);
        EXPECT_EQ(cell->getChildByTag(TargetLayer::kRowRewardTag)->getString(), rewards[i]);
    }
    char require[128];
    // The localized text is itself a printf format, filled with the 300 from level 3's record.
    // Level 8 has a type 1 mission, so its row is compared with a text that takes no number.
    std::snprintf(require, sizeof require, CommFunc::getLocalizable("require_score").c_str(), 300);
    EXPECT_EQ(table->cellAtIndex(0)->getChildByTag(TargetLayer::kRowRequireTag)->getString(), require);
    EXPECT_EQ(table->cellAtIndex(1)->getChildByTag(TargetLayer::kRowRequireTag)->getString(),
              CommFunc::getLocalizable("require_tools"));

    // Touches below the list reach nothing; its back button closes it.
    tapNode(list->getChildByTag(TargetLayer::kCloseMenuTag)->getChildren().front());
    m_stage->driver().advance(1.0);
    // Asked of the scene by tag, because the list pointer may be dangling once the list has
    // closed.
    EXPECT_EQ(scene->getChildByTag(1003), nullptr);
}

TEST_F(MissionAndRatingTest, LevelTwentyFourRaisesTheRatingPromptAndLaterPutsItOff)
{
    ResultScene* layer = m_stage->showResult(true, 3, 3, 500, false); // level 24
    m_stage->driver().advance(1.0);
    auto* prompt = dynamic_cast<EvaluateLayer*>(layer->getChildByTag(ResultScene::kEvaluateTag));
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(layer->getChildByTag(ResultScene::kDimLayerTag), nullptr);
    ke::Node* bg = prompt->getChildByTag(EvaluateLayer::kBackgroundTag);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getChildByTag(EvaluateLayer::kTitleTag)->getString(), "Enjoying the game?");

    // A tap beside the buttons is swallowed by the prompt: the result screen stays.
    m_stage->driver().tap(ke::Vec2(20, 20));
    EXPECT_FALSE(layer->leaving);

    ke::Node* menu = bg->getChildByTag(EvaluateLayer::kMenuTag);
    tapNode(menu->getChildByTag(EvaluateLayer::kLaterTag));
    m_stage->driver().advance(1.0);
    // Putting the prompt off removes the dim layer with it, unlike the back key in the next test,
    // which leaves the dim layer in place.
    EXPECT_EQ(layer->getChildByTag(ResultScene::kEvaluateTag), nullptr);
    EXPECT_EQ(layer->getChildByTag(ResultScene::kDimLayerTag), nullptr);
    EXPECT_FALSE(AppState::shared().showEvaluate);
    EXPECT_TRUE(AppState::shared().evaluatedToday);
    EXPECT_NE(ProgressionStage::get("year_month_day"), "");
    // Later stores the day but leaves this key unset. Rating sets it to 1, and the next test shows
    // that a trigger level then stays without a prompt.
    EXPECT_EQ(ProgressionStage::get("user_key_has_evalute"), "");

    // Level 25 is no trigger level: no prompt.
    m_stage->showResult(true, 3, 4, 500, false); // level 25
    // The layer pointer belongs to the screen of level 24, so the current screen is fetched anew.
    ResultScene* next = ResultScene::instence;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getChildByTag(ResultScene::kEvaluateTag), nullptr);
}

TEST_F(MissionAndRatingTest, RateNowOpensTheStoreOnceAndEndsThePrompts)
{
    ResultScene* layer = m_stage->showResult(true, 3, 3, 500, false); // level 24
    m_stage->driver().advance(1.0);
    ke::Node* prompt = layer->getChildByTag(ResultScene::kEvaluateTag);
    ASSERT_NE(prompt, nullptr);
    ke::Node* now = prompt->getChildByTag(EvaluateLayer::kBackgroundTag)
                        ->getChildByTag(EvaluateLayer::kMenuTag)
                        ->getChildByTag(EvaluateLayer::kRateNowTag);
    tapNode(now);
    tapNode(now); // within the 0.2 s flash
    // Half a second outlasts the flash, so a store call started by the second tap would have
    // reached the log before the count.
    m_stage->driver().advance(0.5);
    EXPECT_EQ(HostCallLog::count("doOpenMark"), 1u);
    EXPECT_EQ(ProgressionStage::get("user_key_has_evalute"), "1");
    EXPECT_NE(layer->getChildByTag(ResultScene::kEvaluateTag), nullptr) << "rate now leaves the prompt open";

    // The back key removes the prompt; the dim layer stays.
    m_stage->driver().pressBack();
    m_stage->driver().frames(1);
    EXPECT_EQ(layer->getChildByTag(ResultScene::kEvaluateTag), nullptr);
    EXPECT_NE(layer->getChildByTag(ResultScene::kDimLayerTag), nullptr);

    // Level 38 is a trigger level, but the player has rated.
    m_stage->showResult(true, 4, 7, 500, false); // level 38
    EXPECT_EQ(ResultScene::instence->getChildByTag(ResultScene::kEvaluateTag), nullptr);
    EXPECT_FALSE(AppState::shared().showEvaluate);
}

} // namespace
