// The start of play: the white flash lies exactly over the two pictures at every screen shape, and
// the clock waits until the pictures can be seen again; as designed (classic) the flash stands
// where it was drawn and the clock counts from its start.
#include "GameStage.h"

#include "foundation/Assists.h"
#include "gameplay/GameScene.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

ke::Rect worldBox(const ke::Node* node)
{
    const ke::Size s = node->getContentSize();
    const ke::Vec2 a = node->convertToWorldSpace(ke::Vec2(0, 0));
    const ke::Vec2 b = node->convertToWorldSpace(ke::Vec2(s.width, s.height));
    return ke::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

std::string describe(const ke::Rect& r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f,%.1f %.1fx%.1f)", r.getMinX(), r.getMinY(), r.size.width, r.size.height);
    return buf;
}

// Frames until the count-in has ended (the round is in play and the flash is up).
void untilPlay(GameStage& stage, GameScene& round)
{
    for (int i = 0; i < 600 && round.roundState() != GameScene::kPlaying; ++i) stage.driver().frames(1);
}

struct Shape {
    float width, height;
};

class RoundStartTest : public ::testing::TestWithParam<Shape> {};

TEST_P(RoundStartTest, TheFlashCoversBothPicturesAndTheClockWaitsUntilItIsGone)
{
    const Shape shape = GetParam();
    GameStage stage(ke::Director::visibleSizeForWindow(ke::Size(shape.width, shape.height)));
    Assists::setClassicRun(false);
    GameScene* round = stage.openRound();
    ASSERT_NE(round, nullptr);
    untilPlay(stage, *round);
    ASSERT_EQ(round->roundState(), GameScene::kPlaying);
    const ke::Node* flash = round->getChildByTag(GameScene::kFlashTag);
    ASSERT_NE(flash, nullptr);
    const ke::Rect left = worldBox(round->basePicture()), right = worldBox(round->alteredPicture());
    const ke::Rect box = worldBox(flash);
    const ke::Rect both(left.getMinX(), left.getMinY(), right.getMaxX() - left.getMinX(), left.size.height);
    const std::string where = describe(box) + " over the pictures " + describe(both);
    EXPECT_NEAR(box.getMinX(), both.getMinX(), 0.5f) << where;
    EXPECT_NEAR(box.getMaxX(), both.getMaxX(), 0.5f) << where;
    EXPECT_NEAR(box.getMinY(), both.getMinY(), 0.5f) << where << ": its bottom strip";
    EXPECT_NEAR(box.getMaxY(), both.getMaxY(), 0.5f) << where << ": the rows above";

    // Washed out (0.15 s white, then 0.6 s fading): the clock holds its 1000 steps.
    const int full = round->iProgerss();
    stage.driver().advance(0.7);
    EXPECT_NE(round->getChildByTag(GameScene::kFlashTag), nullptr);
    EXPECT_EQ(round->iProgerss(), full) << "the clock ran under the flash";
    stage.driver().advance(0.1);
    EXPECT_EQ(round->getChildByTag(GameScene::kFlashTag), nullptr);
    stage.driver().advance(1.0);
    EXPECT_LT(round->iProgerss(), full) << "the clock did not start once the pictures showed";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RoundStartTest,
                         ::testing::Values(Shape{800, 480}, Shape{640, 480}, Shape{1040, 480}, Shape{1280, 720}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

TEST(RoundStartClassicTest, AsDesignedTheFlashStandsAsDrawnAndTheClockCountsFromItsStart)
{
    GameStage stage;
    GameScene* round = stage.openRound();
    ASSERT_NE(round, nullptr);
    ASSERT_TRUE(Assists::classic());
    untilPlay(stage, *round);
    const ke::Node* flash = round->getChildByTag(GameScene::kFlashTag);
    ASSERT_NE(flash, nullptr);
    // Drawn centred on the screen, 5 points low: 17 points above the pictures' top.
    const ke::Rect box = worldBox(flash);
    EXPECT_NEAR(box.getMaxY(), round->picTop() + 17, 0.5f) << describe(box);
    const int full = round->iProgerss();
    stage.driver().advance(0.5);
    EXPECT_LT(round->iProgerss(), full);
}

} // namespace
