// The modes whose sprites cross the right picture, each over its generated race pack: balloons,
// the pinball, fruit and the troublemakers.
#include "gameplay/modes/ModeStage.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "gameplay/GameScene.h"
#include "gameplay/modes/BalloonRules.h"
#include "gameplay/modes/DdgSprite.h"
#include "gameplay/modes/FruitRules.h"
#include "gameplay/modes/FruiteSprite.h"
#include "gameplay/modes/PinballRules.h"
#include "gameplay/modes/TroublemakerRules.h"

#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

#define SKIP_WITHOUT_CONTENT()                                                                                       \
    if (!ModeStage::hasContent()) {                                                                                  \
        GTEST_SKIP() << "no generated content";                                                                      \
    }

template <typename R> const R& rulesOf(const GameScene& round)
{
    const auto* rules = dynamic_cast<const R*>(&round.rules());
    EXPECT_NE(rules, nullptr);
    return *rules;
}

bool played(const ModeStage& stage, const std::string& file)
{
    const std::vector<std::string> effects = stage.effects();
    return std::find(effects.begin(), effects.end(), file) != effects.end();
}

// A troublemaker of `generation` that a tap on its centre reaches first (no troublemaker asked
// before it covers that point); the figures walk a few frames until one is.
DdgSprite* isolated(ModeStage& stage, const TroublemakerRules& rules, int generation)
{
    for (int frame = 0; frame < 300; ++frame) {
        const std::vector<DdgSprite*>& all = rules.troublemakers();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i]->generation != generation) {
                continue;
            }
            const ke::Vec2 p = all[i]->getPosition();
            bool covered = false;
            for (std::size_t j = 0; j < i && !covered; ++j) {
                covered = GameScene::isInside(all[j], p.x, p.y);
            }
            if (!covered) {
                return all[i];
            }
        }
        stage.driver().frames(1);
    }
    return nullptr;
}

} // namespace

TEST(BalloonModeTest, TwoStreamsRiseAndAPoppedBalloonUsesUpTheTouch)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(0);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    ke::Node* layer = round->modeLayer();
    ASSERT_NE(layer, nullptr);
    const BalloonRules& rules = rulesOf<BalloonRules>(*round);
    EXPECT_TRUE(ModeStage::getBool(KeyScheme::kTagQiqiu)) << "the second stream was started";

    // Stream A from the bottom, stream B a little over 4 s later.
    ke::Node* a = layer->getChildByTag(BalloonRules::kStreamATag);
    ASSERT_NE(a, nullptr);
    EXPECT_LT(a->getPositionY(), 50.0f);
    EXPECT_EQ(layer->getChildByTag(BalloonRules::kStreamBTag), nullptr);
    stage.driver().advance(5.0);
    ASSERT_NE(layer->getChildByTag(BalloonRules::kStreamBTag), nullptr);
    EXPECT_EQ(rules.balloons().size(), 2u);

    // A balloon over a difference: the tap pops it and finds nothing; the next tap finds.
    ke::Node* balloon = layer->getChildByTag(BalloonRules::kStreamATag);
    ASSERT_NE(balloon, nullptr);
    const ke::Vec2 target = ModeStage::differencePoint(*round, 0, true);
    balloon->stopAllActions();
    balloon->setPosition(layer->convertToNodeSpace(target));
    stage.clearSounds();
    const int before = round->iProgerss();
    stage.tap(target);
    EXPECT_TRUE(played(stage, "snd_qiqiu.mp3"));
    EXPECT_EQ(round->foundNum(), 0);
    EXPECT_EQ(round->iProgerss(), before);
    EXPECT_EQ(rules.balloons().size(), 1u) << "a popping balloon takes no second touch";
    stage.driver().advance(0.4); // the burst, then stream A's next balloon from the bottom
    ke::Node* next = layer->getChildByTag(BalloonRules::kStreamATag);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, balloon);
    EXPECT_LT(next->getPositionY(), 50.0f);
    stage.tap(target);
    EXPECT_TRUE(round->isFound(0));

    // A pause takes every balloon away; play again restarts both streams from the bottom.
    round->pauseRound(false);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_TRUE(rules.balloons().empty());
    round->setRoundState(GameScene::kPlaying);
    round->flashScreen();
    ASSERT_NE(layer->getChildByTag(BalloonRules::kStreamATag), nullptr);
    EXPECT_LT(layer->getChildByTag(BalloonRules::kStreamATag)->getPositionY(), 0.0f);
}

TEST(PinballModeTest, TheBallBouncesInsideTheRightPictureAndTakesTouches)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(1);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    auto* ball = dynamic_cast<ke::Sprite*>(round->getChildByTag(PinballRules::kBallTag));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getZOrder(), 3);
    const PinballRules& rules = rulesOf<PinballRules>(*round);
    const float w = ball->getContentSize().width;
    const float h = ball->getContentSize().height;
    const float left = round->rightX() + w / 2 - 2;
    const float right = round->rightX() + 360 - w / 2 + 2;
    const float top = round->picTop() - h / 2 + 2;
    const float bottom = round->picTop() - 340 + h / 2 - 2;
    bool bouncedX = false;
    bool bouncedY = false;
    const int firstColor = rules.colorIndex();
    bool changedColor = false;
    // Two units a step in each axis, one step a frame: 12 s crosses the picture several times.
    for (int frame = 0; frame < 720; ++frame) {
        const ke::Vec2 before = ball->getPosition();
        stage.driver().frames(1);
        const ke::Vec2 p = ball->getPosition();
        ASSERT_GE(p.x, left) << "frame " << frame;
        ASSERT_LE(p.x, right) << "frame " << frame;
        ASSERT_GE(p.y, bottom) << "frame " << frame;
        ASSERT_LE(p.y, top) << "frame " << frame;
        EXPECT_NEAR(std::abs(p.x - before.x), 2.0f, 0.01f) << "frame " << frame;
        bouncedX = bouncedX || rules.velocity().x < 0;
        bouncedY = bouncedY || rules.velocity().y < 0;
        changedColor = changedColor || rules.colorIndex() != firstColor;
    }
    EXPECT_TRUE(bouncedX);
    EXPECT_TRUE(bouncedY);
    EXPECT_TRUE(changedColor) << "the ball fades and takes the next colour after 6 s";

    // A touch on the ball is used up: no test, no penalty.
    const int before = round->iProgerss();
    stage.tap(ball->getPosition());
    EXPECT_EQ(round->iProgerss(), before);
    EXPECT_EQ(round->foundNum(), 0);

    // A pause takes the ball away; the next step after play resumes makes a new one.
    round->pauseRound(false);
    EXPECT_EQ(round->getChildByTag(PinballRules::kBallTag), nullptr);
    round->setRoundState(GameScene::kPlaying);
    round->flashScreen();
    EXPECT_NE(round->getChildByTag(PinballRules::kBallTag), nullptr);
}

TEST(FruitModeTest, FruitFallsAndAStrokeAcrossItCutsItInTwo)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(5);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    ke::Node* layer = round->modeLayer();
    ASSERT_NE(layer, nullptr);
    const FruitRules& rules = rulesOf<FruitRules>(*round);
    EXPECT_TRUE(ModeStage::getBool(KeyScheme::kTagFruite));
    ASSERT_FALSE(rules.fruits().empty());
    EXPECT_TRUE(rules.canCut());

    // With fruit on screen, a touch on the right picture cuts: no test, no penalty, a trail.
    const int before = round->iProgerss();
    auto* fruit = dynamic_cast<FruiteSprite*>(layer->getChildByTag(FruitRules::kStreamATag));
    ASSERT_NE(fruit, nullptr);
    // Held in the middle of the picture for the stroke.
    fruit->stopAllActions();
    fruit->setPosition(180, 170);
    const ke::Vec2 centre = ModeStage::toScreen(layer, fruit->getPosition());
    stage.clearSounds();
    stage.driver().touchDown(ke::Vec2(centre.x - 30, centre.y));
    stage.driver().frames(1);
    EXPECT_TRUE(played(stage, "snd_qiexigua.mp3")) << ::testing::PrintToString(stage.effects());
    EXPECT_NE(layer->getChildByTag(FruitRules::kTrailTag), nullptr);
    // A flat stroke through the middle: the top and bottom halves (4 and 3) at the point.
    stage.driver().touchMove(ke::Vec2(centre.x - 10, centre.y));
    stage.driver().touchMove(centre);
    EXPECT_EQ(std::find(rules.fruits().begin(), rules.fruits().end(), fruit), rules.fruits().end());
    ke::Node* first = layer->getChildByTag(FruitRules::kFirstHalfTag);
    ke::Node* second = layer->getChildByTag(FruitRules::kSecondHalfTag);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->getPositionX(), second->getPositionX());
    stage.driver().touchUp(centre);
    EXPECT_EQ(layer->getChildByTag(FruitRules::kTrailTag), nullptr);
    EXPECT_EQ(round->foundNum(), 0);
    EXPECT_EQ(round->iProgerss(), before);

    // The halves fly out of the bottom in a second; 2 s later the stream goes on.
    stage.driver().advance(1.1);
    EXPECT_EQ(layer->getChildByTag(FruitRules::kFirstHalfTag), nullptr);
    stage.driver().advance(2.1);
    auto* nextFruit = dynamic_cast<FruiteSprite*>(layer->getChildByTag(FruitRules::kStreamATag));
    ASSERT_NE(nextFruit, nullptr);
    EXPECT_TRUE(nextFruit->isCuttable());

    // A fruit that landed is no longer cuttable.
    stage.driver().advance(2.1);
    EXPECT_FALSE(nextFruit->isCuttable());

    // Without fruit a tap on the right picture is tested as usual.
    round->removeModeSp();
    ASSERT_TRUE(rules.fruits().empty());
    stage.tap(ModeStage::differencePoint(*round, 2, true));
    EXPECT_TRUE(round->isFound(2));
}

TEST(TroublemakerModeTest, ATappedTroublemakerSplitsIntoGenerationsThatKeepBlocking)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(6);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    ke::Node* layer = round->modeLayer();
    ASSERT_NE(layer, nullptr);
    const TroublemakerRules& rules = rulesOf<TroublemakerRules>(*round);
    ASSERT_EQ(rules.troublemakers().size(), 1u);
    DdgSprite* first = rules.troublemakers().front();
    EXPECT_EQ(first->getTag(), TroublemakerRules::kFirstTag);
    EXPECT_EQ(first->generation, 0);
    const ke::Vec2 start = first->getPosition();
    stage.driver().frames(10);
    EXPECT_NEAR(first->getPositionX() - start.x, 5.0f, 0.01f) << "0.5 a frame to the right";
    EXPECT_NEAR(first->getPositionY() - start.y, 2.0f, 0.01f) << "0.2 a frame upwards";

    // Tap the oldest of every generation that splits: 1 -> 2 -> 3 -> 4 -> 5 troublemakers... and
    // generation 3 never splits.
    const float scales[4] = {1.0f, 0.6f, 0.4f, 0.2333f};
    for (int generation = 0; generation < 3; ++generation) {
        const std::size_t count = rules.troublemakers().size();
        DdgSprite* target = isolated(stage, rules, generation);
        ASSERT_NE(target, nullptr) << "generation " << generation;
        const int before = round->iProgerss();
        stage.tap(ModeStage::toScreen(layer, target->getPosition()));
        EXPECT_FALSE(rules.touchAble()) << "splitting";
        EXPECT_FALSE(rules.isMoving());
        EXPECT_EQ(round->iProgerss(), before) << "no test, no penalty";
        stage.driver().advance(0.4);
        EXPECT_TRUE(rules.touchAble());
        ASSERT_EQ(rules.troublemakers().size(), count + 1) << "generation " << generation;
        int children = 0;
        for (DdgSprite* s : rules.troublemakers()) {
            if (s->generation == generation + 1) {
                ++children;
                EXPECT_FLOAT_EQ(s->getScaleX(), scales[generation + 1]);
                EXPECT_EQ(s->getZOrder(), 4 - (generation + 1));
                EXPECT_GE(s->speedX, 5 / 10.1f - 0.001f);
                EXPECT_LE(s->speedX, 14 / 10.1f + 0.001f);
                EXPECT_GE(s->speedY, 2 / 10.1f - 0.001f);
                EXPECT_LE(s->speedY, 12 / 10.1f + 0.001f);
            }
        }
        EXPECT_GE(children, 2) << "generation " << generation + 1;
    }

    // The last generation: a tap on it neither splits it nor reaches the picture beneath.
    DdgSprite* last = isolated(stage, rules, DdgSprite::kLastGeneration);
    ASSERT_NE(last, nullptr);
    const std::size_t count = rules.troublemakers().size();
    const int before = round->iProgerss();
    stage.tap(ModeStage::toScreen(layer, last->getPosition()));
    EXPECT_TRUE(rules.touchAble());
    stage.driver().advance(0.4);
    EXPECT_EQ(rules.troublemakers().size(), count);
    EXPECT_EQ(round->iProgerss(), before);

    // They all stay on the picture as they walk.
    for (int frame = 0; frame < 600; ++frame) {
        stage.driver().frames(1);
        for (DdgSprite* s : rules.troublemakers()) {
            const float w = s->getContentSize().width * s->getScaleX();
            const float h = s->getContentSize().height * s->getScaleY();
            ASSERT_GE(s->getPositionX(), w / 2 - 2) << "frame " << frame;
            ASSERT_LE(s->getPositionX(), 360 - w / 2 + 5) << "frame " << frame;
            ASSERT_GE(s->getPositionY(), h / 2 - 2) << "frame " << frame;
            ASSERT_LE(s->getPositionY(), 340 - h / 2 + 7) << "frame " << frame;
        }
    }

    // A win lets every troublemaker burst and go.
    stage.solve(*round);
    stage.driver().advance(1.6); // the win picture, then the burst
    EXPECT_TRUE(rules.troublemakers().empty());
    stage.driver().advance(0.5);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}
