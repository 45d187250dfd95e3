// The assists in real rounds of the generated game: the found counter beside the level label, and
// the switches under the pause dialog that turn every assist (or the tap slack) off and on.
#include "support/ProgressionStage.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"
#include "gameplay/RoundAssists.h"
#include "progression/PauseLayer.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

class AssistsRoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so m_stage stays null; TearDown still runs, and
        // resetting a null pointer does nothing.
        if (!ProgressionStage::hasPackage())
            GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<ProgressionStage>();
        // The tests compare captions with fixed English text, so the language must not depend on
        // the machine.
        ke::Device::setLanguageOverride(ke::LanguageType::Other);
        Assists::setClassicRun(false);
    }
    void TearDown() override { m_stage.reset(); }

    GameScene* play(int levelNo, bool keepRound = false)
    {
        ke::Director* director = ke::Director::getInstance();
        if (director->getRunningScene()) {
            // The round on stage leaves (and saves) before the next one reads the store.
            director->replaceScene(ke::Scene::create());
            m_stage->driver().frames(2);
        }
        if (!keepRound) {
            EXPECT_TRUE(SceneRouter::makeCurrentLevel(levelNo));
        }
        if (director->getRunningScene()) {
            director->replaceScene(GameScene::scene());
        } else {
            director->runWithScene(GameScene::scene());
        }
        m_stage->driver().advance(5.0);
        return GameScene::running();
    }
    // Taps the centre of difference i on the left picture.
    void find(GameScene* game, int index)
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_TRUE(game->differenceRect(index, x0, y0, x1, y1));
        const AppState& s = AppState::shared();
        m_stage->driver().tap(
            ke::Vec2(game->leftX() + (x0 + x1) / 2.0f * s.scaleX, game->picTop() - (y0 + y1) / 2.0f * s.scaleY));
    }
    static std::string counter(GameScene* game)
    {
        ke::Node* label = game->getChildByTag(RoundAssists::kCounterTag);
        return label ? label->getString() : "<none>";
    }
    void pressSwitch(GameScene* game, int tag)
    {
        ke::Node* dialog = game->getChildByTag(GameScene::kDialogTag);
        ASSERT_NE(dialog, nullptr);
        ke::Node* menu = dialog->getChildByTag(PauseLayer::kSwitchesTag);
        ASSERT_NE(menu, nullptr) << "no switches under the pause dialog";
        ke::Node* button = menu->getChildByTag(tag);
        ASSERT_NE(button, nullptr);
        const ke::Size size = button->getContentSize();
        m_stage->driver().tap(button->convertToWorldSpace(ke::Vec2(size.width / 2, size.height / 2)));
        m_stage->driver().advance(0.5); // the button's pop
    }
    static std::string caption(GameScene* game, int tag)
    {
        ke::Node* dialog = game->getChildByTag(GameScene::kDialogTag);
        ke::Node* menu = dialog ? dialog->getChildByTag(PauseLayer::kSwitchesTag) : nullptr;
        ke::Node* button = menu ? menu->getChildByTag(tag) : nullptr;
        ke::Node* label = button ? button->getChildByTag(PauseLayer::kCaptionTag) : nullptr;
        return label ? label->getString() : "<none>";
    }

    std::unique_ptr<ProgressionStage> m_stage;
};

TEST_F(AssistsRoundTest, TheCounterBesideTheLevelLabelFollowsEveryFindAndTheResumedRound)
{
    GameScene* game = play(12);
    ASSERT_NE(game, nullptr);
    ASSERT_GE(game->differenceCount(), 5);
    EXPECT_EQ(counter(game), "0/5");
    // Under the level label, left of the time bar.
    ke::Node* label = game->getChildByTag(RoundAssists::kCounterTag);
    ke::Node* level = game->getChildByTag(GameScene::kLevelLabelTag);
    ASSERT_NE(label, nullptr);
    EXPECT_LT(label->getPositionY(), level->getPositionY() - level->getContentSize().height / 2);
    find(game, 0);
    EXPECT_EQ(counter(game), "1/5");
    find(game, 2);
    EXPECT_EQ(counter(game), "2/5");
    find(game, 2); // found already: a miss, no count
    EXPECT_EQ(counter(game), "2/5");

    // Left with two finds and played again: the restored finds count.
    game = play(12, true);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->foundNum(), 2);
    EXPECT_EQ(counter(game), "2/5");
    for (int i : {1, 3, 4})
        find(game, i);
    EXPECT_EQ(counter(game), "5/5");
    EXPECT_EQ(game->roundState(), GameScene::kRoundOver);
}

TEST_F(AssistsRoundTest, ThePauseSwitchesTurnEveryAssistOffAndOnAndTheSlackWithThem)
{
    GameScene* game = play(12);
    ASSERT_NE(game, nullptr);
    find(game, 0);
    game->pauseRound(false);
    m_stage->driver().advance(1.0);
    EXPECT_EQ(caption(game, PauseLayer::kAssistsSwitchTag), "Assists: On");
    EXPECT_EQ(caption(game, PauseLayer::kSlackSwitchTag), "Easy taps: Off");

    pressSwitch(game, PauseLayer::kSlackSwitchTag);
    EXPECT_TRUE(Assists::storedTapSlack());
    EXPECT_TRUE(Assists::tapSlack());
    EXPECT_EQ(caption(game, PauseLayer::kSlackSwitchTag), "Easy taps: On");

    pressSwitch(game, PauseLayer::kAssistsSwitchTag);
    EXPECT_TRUE(Assists::storedClassic());
    EXPECT_FALSE(Assists::tapSlack()) << "the slack counts only with the assists";
    EXPECT_EQ(caption(game, PauseLayer::kAssistsSwitchTag), "Assists: Off");
    EXPECT_EQ(counter(game), "<none>");
    // The slack switch waits, disabled, while the assists are off.
    pressSwitch(game, PauseLayer::kSlackSwitchTag);
    EXPECT_TRUE(Assists::storedTapSlack());

    pressSwitch(game, PauseLayer::kAssistsSwitchTag);
    EXPECT_FALSE(Assists::storedClassic());
    EXPECT_EQ(counter(game), "1/5");
    EXPECT_EQ(game->roundState(), GameScene::kPaused) << "a switch is no resume";
}

// A player who taps a switch as soon as the dialog drops in: the finger comes down where the
// switch is drawn at that moment and rests there a tenth of a second, anywhere on the way down.
TEST_F(AssistsRoundTest, ASwitchTakesATapWhileThePauseDialogStillSlidesIn)
{
    for (int frames = 7; frames < 50; frames += 2) { // from the first frame the dialog moves
        GameScene* game = play(12);
        ASSERT_NE(game, nullptr);
        Assists::setStoredTapSlack(false);
        game->pauseRound(false);
        m_stage->driver().frames(frames);
        ke::Node* dialog = game->getChildByTag(GameScene::kDialogTag);
        ASSERT_NE(dialog, nullptr);
        const float y = dialog->getPositionY();
        ke::Node* button = dialog->getChildByTag(PauseLayer::kSwitchesTag)->getChildByTag(PauseLayer::kSlackSwitchTag);
        const ke::Size size = button->getContentSize();
        // A finger rests a tenth of a second where it came down.
        const ke::Vec2 finger = button->convertToWorldSpace(ke::Vec2(size.width / 2, size.height / 2));
        m_stage->driver().touchDown(finger);
        for (int i = 0; i < 6; ++i) {
            m_stage->driver().frames(1);
            m_stage->driver().touchMove(finger); // a finger never lies quite still
        }
        m_stage->driver().touchUp(finger);
        m_stage->driver().advance(1.0);
        EXPECT_TRUE(Assists::storedTapSlack()) << "a tap " << frames << " frames into the slide (dialog at y " << y
                                               << ") was lost";
    }
}

TEST_F(AssistsRoundTest, TheGameAsDesignedHasNoCounterAndAPauseDialogWithoutSwitches)
{
    // Must come before play(), while the round is not yet built.
    Assists::setClassicRun(true);
    GameScene* game = play(12);
    ASSERT_NE(game, nullptr);
    find(game, 0);
    EXPECT_EQ(counter(game), "<none>");
    game->pauseRound(false);
    m_stage->driver().advance(1.0);
    ke::Node* dialog = game->getChildByTag(GameScene::kDialogTag);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getChildByTag(PauseLayer::kSwitchesTag), nullptr);
    EXPECT_EQ(dialog->getChildByTag(PauseLayer::kSwitchesTrayTag), nullptr);

    // The stored switch off: no counter either, but its switch stays to turn the assists on again.
    m_stage.reset();
    // The old stage is reset first because make_unique runs before the assignment, and two stages
    // would otherwise exist at once.
    m_stage = std::make_unique<ProgressionStage>();
    // With the run flag off, the stored switch alone keeps the counter away.
    Assists::setClassicRun(false);
    Assists::setStoredClassic(true);
    game = play(12);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(counter(game), "<none>");
    game->pauseRound(false);
    m_stage->driver().advance(1.0);
    EXPECT_EQ(caption(game, PauseLayer::kAssistsSwitchTag), "Assists: Off");
}

} // namespace
