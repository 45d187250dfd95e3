// The pause dialog and the revive offer over a real round of the play scene.
#include "support/ProgressionStage.h"
#include "support/StageSetup.h"

#include "foundation/AppState.h"
#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"
#include "host/HostCallLog.h"
#include "progression/FuhuoLayer.h"
#include "progression/PauseLayer.h"
#include "progression/ResultScene.h"

#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Scene.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Runs a real round to the point where it is paused or lost, answers the dialog with a tap, and
// checks what becomes of the round. play() makes the level current and waits out the count-in; the
// test then calls pauseRound() or isFuhuo(), lets the dialog open, and taps one of its buttons by
// tag. Results are read from the round state, the slot's saved keys, the host call log and the
// route last asked of SceneRouter. The clock moves when the driver is told to, so each tap is
// followed by an advance.
class PauseAndReviveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<ProgressionStage>();
    }
    void TearDown() override { m_stage.reset(); }

    // The play scene of a normal level, its count-in over.
    GameScene* play(int levelNo)
    {
        // GameScene::scene() takes no level number, so the level has to be made current before the
        // scene is built.
        EXPECT_TRUE(SceneRouter::makeCurrentLevel(levelNo));
        ke::Director::getInstance()->runWithScene(GameScene::scene());
        m_stage->driver().advance(5.0);
        GameScene* game = GameScene::running();
        // googletest's ASSERT macros need a void function, so a missing round is recorded here and
        // returned as null; callers must check the pointer before using it.
        EXPECT_NE(game, nullptr);
        if (game) {
            EXPECT_EQ(game->roundState(), GameScene::kPlaying);
        }
        return game;
    }
    void tapButton(ke::Node* dialog, int tag)
    {
        ASSERT_NE(dialog, nullptr);
        // The revive tests pass a FuhuoLayer through here too, so both dialogs must keep the same
        // tag value for their button menu.
        ke::Node* menu = dialog->getChildByTag(PauseLayer::kButtonsTag);
        ASSERT_NE(menu, nullptr);
        ke::Node* button = menu->getChildByTag(tag);
        ASSERT_NE(button, nullptr);
        m_stage->driver().tap(kt::centreOf(button));
    }

    std::unique_ptr<ProgressionStage> m_stage;
};

TEST_F(PauseAndReviveTest, PauseThenResumeSetsTheRoundRunningAgain)
{
    GameScene* game = play(12);
    ASSERT_NE(game, nullptr);
    game->pauseRound(false);
    m_stage->driver().advance(1.0);
    auto* dialog = dynamic_cast<PauseLayer*>(game->getChildByTag(GameScene::kDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(game->roundState(), GameScene::kPaused);

    // The back key does nothing while the dialog is open.
    m_stage->driver().pressBack();
    m_stage->driver().frames(2);
    EXPECT_EQ(game->roundState(), GameScene::kPaused);

    tapButton(dialog, PauseLayer::kResumeTag);
    m_stage->driver().advance(1.0);
    EXPECT_EQ(game->roundState(), GameScene::kPlaying);
    EXPECT_EQ(game->getChildByTag(GameScene::kDialogTag), nullptr);
    EXPECT_EQ(game->getChildByTag(GameScene::kDimLayerTag), nullptr);
    EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), "2001");

    // The menu button leaves the round as it is saved.
    game->pauseRound(true);
    m_stage->driver().advance(1.0);
    tapButton(game->getChildByTag(GameScene::kDialogTag), PauseLayer::kMenuTag);
    m_stage->driver().advance(1.0);
    EXPECT_EQ(SceneRouter::lastRoute().asked, SceneRouter::Screen::MainMenu);
}

TEST_F(PauseAndReviveTest, LeavingThroughThePauseMenuSavesTheRoundBeforeTheNextScreenIsBuilt)
{
    GameScene* game = play(12);
    ASSERT_NE(game, nullptr);
    ASSERT_GE(game->differenceCount(), 3);
    const AppState& st = AppState::shared();
    for (int i = 0; i < 3; ++i) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(game->differenceRect(i, x0, y0, x1, y1));
        // Turns the centre of a difference from picture pixels into a screen point on the left
        // picture. Picture y grows downwards and screen y upwards, hence the subtraction from
        // picTop. With x0 = 10, x1 = 31 and scaleX = 2, the tap lands 20.5 * 2 = 41 right of
        // leftX; dividing by 2.0f keeps the half.
        m_stage->driver().tap(ke::Vec2(game->leftX() + (x0 + x1) / 2.0f * st.scaleX, game->picTop() - (y0 + y1) / 2.0f * st.scaleY));
    }
    m_stage->driver().advance(3.0);
    ASSERT_EQ(game->foundNum(), 3);

    // What the store holds when the next screen is built (that screen reads it then).
    std::string seenFound, seenTime, seenFinds;
    // The builder copies the saved keys at the moment the router calls it, so a save made later in
    // the change of screens would show up as a mismatch. It holds the three strings by reference
    // and must not run after this test body has ended. Returning another play scene lets the test
    // check the resume as well.
    SceneRouter::Screens screens;
    screens.mainMenu = [&]() -> ke::Scene* {
        seenFound = ProgressionStage::get("hasfound_1");
        seenTime = ProgressionStage::get("PLAY_TIME_1");
        seenFinds = ProgressionStage::get("key_point_arr_1");
        return GameScene::scene();
    };
    SceneRouter::install(std::move(screens));

    ke::Node* pause = game->getChildByTag(GameScene::kMenuTag)->getChildByTag(GameScene::kPauseButtonTag);
    ASSERT_NE(pause, nullptr);
    m_stage->driver().tap(kt::centreOf(pause));
    m_stage->driver().advance(1.0);
    // Read while the round is paused and before it is left, since the old scene may be gone
    // afterwards.
    const int progress = game->iProgerss();
    tapButton(game->getChildByTag(GameScene::kDialogTag), PauseLayer::kMenuTag);
    m_stage->driver().advance(0.5);
    EXPECT_EQ(seenFound, "3");
    EXPECT_EQ(seenTime, std::to_string(progress));
    // The indices of the found differences, joined by dashes.
    EXPECT_EQ(seenFinds, "0-1-2");

    // The next round, built while the old one was still leaving, resumes it.
    m_stage->driver().advance(0.5);
    GameScene* next = GameScene::running();
    ASSERT_NE(next, nullptr);
    // Both rounds were alive at once, so different addresses do prove different objects. The old
    // pointer is compared here but no longer followed.
    EXPECT_NE(next, game);
    EXPECT_EQ(next->foundNum(), 3);
    EXPECT_EQ(next->iProgerss(), progress);
    // The old round has left by now and must not have overwritten the slot that the new round
    // resumed from.
    EXPECT_EQ(ProgressionStage::get("hasfound_1"), "3");
}

TEST_F(PauseAndReviveTest, AGrantedReviveAtPositionSixOfChapterFourCostsNothing)
{
    // The two scores differ so the outcomes can be told apart: a granted revive keeps 1234, while
    // a loss falls back to 1000, as the next test shows.
    ProgressionStage::setInt("score_1", 1234);
    ProgressionStage::setInt("old_score_1", 1000);
    GameScene* game = play(37); // chapter 4, position 6
    ASSERT_NE(game, nullptr);
    AppState::shared().payType = 1;
    // Despite its name this is no mere query: it either puts up the revive offer or ends the round
    // in kFailed.
    game->isFuhuo();
    m_stage->driver().advance(1.0);
    auto* dialog = dynamic_cast<FuhuoLayer*>(game->getChildByTag(GameScene::kDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(game->roundState(), GameScene::kReviveOffered);

    // Asking for a revive changes nothing until the host grants it.
    tapButton(dialog, FuhuoLayer::kReviveTag);
    m_stage->driver().advance(1.0);
    EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), "4");
    EXPECT_EQ(game->getChildByTag(GameScene::kDialogTag), dialog);
    EXPECT_EQ(game->roundState(), GameScene::kReviveOffered);

    // A count other than 0 is planted so that the reset to 0 after the grant can be seen.
    ProgressionStage::setInt("hasfound_1", 3);
    // Stands in for the host's grant. The running round picks the flag up within two frames and
    // clears it, so one purchase gives one revive.
    AppState::shared().fuhuoBought = true;
    m_stage->driver().frames(2);
    EXPECT_FALSE(AppState::shared().fuhuoBought);
    // The fourth field is the level. The tenth is 1 here, where the result screen's own reports in
    // ResultSceneTest have 0.
    EXPECT_EQ(HostCallLog::last("resultInfo").value_or("<none>"), "101|0|0|37|0|0|0|0|0|1|0|0");
    // Chapter, position and score survive the revive, while the finds and the play time of the
    // lost round are wiped, so the level starts over.
    EXPECT_EQ(ProgressionStage::get("currentlevle_1"), "6");
    EXPECT_EQ(ProgressionStage::get("iStart_1"), "4");
    EXPECT_EQ(ProgressionStage::get("score_1"), "1234");
    EXPECT_EQ(ProgressionStage::get("hasfound_1"), "0");
    EXPECT_EQ(ProgressionStage::get("PLAY_TIME_1"), "0");
    EXPECT_EQ(ProgressionStage::get("key_point_arr_1"), "");
    EXPECT_EQ(SceneRouter::lastRoute().asked, SceneRouter::Screen::LevelSelect);
    EXPECT_EQ(SceneRouter::lastRoute().kind, 2);
    EXPECT_EQ(SceneRouter::lastRoute().argument, 2);
}

TEST_F(PauseAndReviveTest, ClosingTheOfferTakesTheLoss)
{
    ProgressionStage::setInt("score_1", 1234);
    ProgressionStage::setInt("old_score_1", 1000);
    GameScene* game = play(37);
    ASSERT_NE(game, nullptr);
    AppState::shared().payType = 1;
    game->isFuhuo();
    m_stage->driver().advance(1.0);
    tapButton(game->getChildByTag(GameScene::kDialogTag), FuhuoLayer::kCloseTag);
    m_stage->driver().advance(1.5);
    auto* result = dynamic_cast<ResultScene*>(ke::Director::getInstance()->getRunningScene()->getChildren().front());
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->isWin);
    // The loss costs the position within the chapter, 6 back to 0, and the points above the old
    // score, 1234 back to 1000.
    EXPECT_EQ(ProgressionStage::get("currentlevle_1"), "0");
    EXPECT_EQ(ProgressionStage::get("score_1"), "1000");
}

TEST_F(PauseAndReviveTest, NoOfferOnTheFirstLevelOfAChapterOrWithoutPurchases)
{
    // Each case breaks one condition and keeps the other: level 31 is position 0 of chapter 4 with
    // purchases on, and level 37 is position 6 with purchases off.
    struct Case {
        int level;
        int payType;
    };
    for (const Case c : {Case{31, 1}, Case{37, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " payType " + std::to_string(c.payType));
        m_stage.reset();
        m_stage = std::make_unique<ProgressionStage>();
        GameScene* game = play(c.level);
        ASSERT_NE(game, nullptr);
        AppState::shared().payType = c.payType;
        game->isFuhuo();
        // No time is advanced after isFuhuo(), so the round has to fail within that call.
        EXPECT_EQ(game->getChildByTag(GameScene::kDialogTag), nullptr);
        EXPECT_EQ(game->roundState(), GameScene::kFailed);
    }
}

} // namespace
