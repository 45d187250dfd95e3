// The zoom assist in the special modes over their generated race packs: the modes' sprites are
// drawn where the zoomed right picture draws their place (the clipped view, the eraser's cover, the
// pinball's ball), taps on them and their own tests follow, the modes whose drags are play (eraser,
// spotlight, fruit) are not panned by them, and a pause puts every node back as at 1x.
#include "gameplay/modes/ModeStage.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "gameplay/GameScene.h"
#include "gameplay/PictureZoom.h"
#include "gameplay/RoundAssists.h"
#include "gameplay/modes/EraserRules.h"
#include "gameplay/modes/EraserSprite.h"
#include "gameplay/modes/PinballRules.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

#define SKIP_WITHOUT_CONTENT()                                                                               \
    if (!ModeStage::hasContent())                                                                            \
    GTEST_SKIP() << "no generated content"

// Zoomed twice around a point of the right picture that leaves the view off both edges.
PictureZoom& zoomIn(ModeStage& stage, GameScene& round)
{
    stage.driver().wheel(ke::Vec2(round.rightX() + 150, round.picTop() - 150), 4);
    return round.assists()->zoom();
}

void expectNear(const ke::Vec2& actual, const ke::Vec2& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 0.05) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.05) << what;
}

TEST(ZoomModesTest, TheClippedViewOfTheRightPictureTakesItsZoomAndDragsPanOnlyWhereTheyAreNoPlay)
{
    SKIP_WITHOUT_CONTENT();
    struct Case {
        int mode;
        const char* name;
        bool dragPans;
    };
    for (const Case c : {Case{0, "balloon", true}, Case{4, "spotlight", false}, Case{5, "fruit", false},
                         Case{6, "troublemaker", true}}) {
        ModeStage stage;
        Assists::setClassicRun(false);
        GameScene* round = stage.startRound(c.mode);
        ASSERT_NE(round, nullptr) << c.name;
        ke::Node* layer = round->modeLayer();
        ASSERT_NE(layer, nullptr) << c.name;
        PictureZoom& zoom = zoomIn(stage, *round);
        ASSERT_FLOAT_EQ(zoom.scale(), 2.0f) << c.name;
        const ke::Vec2 origin = zoom.place(1).origin;
        for (const ke::Vec2 local : {ke::Vec2(0, 0), ke::Vec2(120, 80), ke::Vec2(300, 310)}) {
            expectNear(layer->convertToWorldSpace(local), zoom.toScreen(1, origin + local),
                       std::string(c.name) + " layer point " + std::to_string(local.x));
        }
        // A drag across the right picture (its own start and end off the mode's sprites' middle).
        const ke::Vec2 view = zoom.viewOrigin();
        stage.driver().drag(ke::Vec2(round->rightX() + 300, round->picTop() - 300),
                            ke::Vec2(round->rightX() + 200, round->picTop() - 250), 10);
        if (c.dragPans) {
            EXPECT_NE(zoom.viewOrigin(), view) << c.name << ": the drag did not pan";
        } else {
            EXPECT_EQ(zoom.viewOrigin(), view) << c.name << ": the mode's drag panned";
        }
        round->pauseRound(false);
        stage.driver().frames(1);
        EXPECT_EQ(layer->getPosition(), ke::Vec2()) << c.name;
        EXPECT_FLOAT_EQ(layer->getScale(), 1.0f) << c.name;
    }
}

TEST(ZoomModesTest, TheEraserCoverIsDrawnAndScratchedWhereTheZoomedPictureIs)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    Assists::setClassicRun(false);
    GameScene* round = stage.startRound(2);
    ASSERT_NE(round, nullptr);
    EraserSprite* cover = EraserRules::cover(*round);
    ASSERT_NE(cover, nullptr);
    const AppState& state = AppState::shared();
    PictureZoom& zoom = zoomIn(stage, *round);
    expectNear(cover->getPosition(), zoom.toScreen(1, EraserRules::coverHome(*round)), "the cover's centre");
    EXPECT_FLOAT_EQ(cover->getScaleX(), 2 * state.scaleX);
    ASSERT_TRUE(cover->hasClipRect());
    EXPECT_EQ(cover->getClipRect().origin, zoom.place(1).origin);
    // A stroke on the zoomed cover scratches it where the finger went, and pans nothing.
    const ke::Vec2 from(round->rightX() + 80, round->picTop() - 200);
    const ke::Vec2 to(round->rightX() + 280, round->picTop() - 200);
    const ke::Vec2 view = zoom.viewOrigin();
    stage.driver().drag(from, to, 12);
    EXPECT_EQ(zoom.viewOrigin(), view);
    EXPECT_TRUE(cover->isScratchedAt(from.lerp(to, 0.5f)));
    EXPECT_FALSE(cover->isScratchedAt(ke::Vec2(round->rightX() + 180, round->picTop() - 60)));

    round->pauseRound(false);
    stage.driver().frames(1);
    EXPECT_EQ(cover->getPosition(), EraserRules::coverHome(*round));
    EXPECT_FLOAT_EQ(cover->getScaleX(), state.scaleX);
    EXPECT_FALSE(cover->hasClipRect());
}

TEST(ZoomModesTest, ThePinballBouncesInTheOneTimesLayoutAndIsDrawnWhereTheZoomShowsIt)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    Assists::setClassicRun(false);
    GameScene* round = stage.startRound(1);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    PictureZoom& zoom = zoomIn(stage, *round);
    auto* ball = dynamic_cast<ke::Sprite*>(round->getChildByTag(PinballRules::kBallTag));
    ASSERT_NE(ball, nullptr);
    const float w = ball->getContentSize().width;
    const float h = ball->getContentSize().height;
    const ke::Rect bounds(round->rightX() + w / 2 - 2, round->picTop() - 340 + h / 2 - 2, 360 - w + 4,
                          340 - h + 4);
    int seen = 0;
    for (int i = 0; i < 240; ++i) {
        stage.driver().frames(1);
        ASSERT_FLOAT_EQ(ball->getScale(), 2.0f) << "frame " << i;
        // Drawn where the zoom shows its place: mapped back, the place bounces inside the picture.
        const ke::Vec2 place = zoom.toLayout(ball->getPosition());
        if (zoom.pictureAt(ball->getPosition()) == 1) {
            ASSERT_TRUE(bounds.containsPoint(place)) << "frame " << i << ": " << place.x << ", " << place.y;
            ++seen;
        }
    }
    EXPECT_GT(seen, 20) << "the ball was hardly ever in the zoomed view";
    // A tap where the ball is drawn is taken by the ball (no miss).
    if (zoom.pictureAt(ball->getPosition()) == 1) {
        const int before = round->iProgerss();
        stage.tap(ball->getPosition());
        EXPECT_EQ(round->iProgerss(), before);
    }
    round->pauseRound(false);
    stage.driver().frames(1);
    if (ke::Node* still = round->getChildByTag(PinballRules::kBallTag)) {
        EXPECT_FLOAT_EQ(still->getScale(), 1.0f);
    }
}

} // namespace
