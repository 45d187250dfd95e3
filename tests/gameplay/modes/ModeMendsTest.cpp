// Tables of the special modes' small rules: random places that always fit, the scratch-off
// cover's stroke angle and its touch-to-pixel mapping on a scaled screen, the fruit cut table,
// and butterflies on records too short to hide them all.
#include "gameplay/modes/ModeStage.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "gameplay/GameScene.h"
#include "gameplay/modes/ButterflyRules.h"
#include "gameplay/modes/EraserRules.h"
#include "gameplay/modes/EraserSprite.h"
#include "gameplay/modes/FruitRules.h"
#include "gameplay/modes/ModeRandom.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/SkeletonNode.h"
#include "engine/render/Sprite.h"
#include "engine/scene/LayerColor.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

#define SKIP_WITHOUT_CONTENT()                                                                                       \
    if (!ModeStage::hasContent()) {                                                                                  \
        GTEST_SKIP() << "no generated content";                                                                      \
    }

} // namespace

TEST(ModeRandomTest, PlacesStayInsideTheirSpanAndASpanWithoutRoomGivesTheFixedPlace)
{
    struct Case {
        int low;
        int range;
        int fallback;
        int expectLow;  // inclusive
        int expectHigh; // inclusive
    };
    const Case cases[] = {
        {31, 300, 180, 31, 330}, // an ordinary balloon in an ordinary view
        {10, 1, 99, 10, 10},     // room for exactly one place
        {10, 0, 99, 99, 99},     // a range of 0: the original divided by zero
        {10, -7, 99, 99, 99},    // a sprite wider than its view: the original went off the view
        {-5, 3, 0, -5, -3},
    };
    GameRandom::seed(3);
    for (const Case& c : cases) {
        for (int draw = 0; draw < 50; ++draw) {
            const int v = ModeRandom::within(c.low, c.range, c.fallback);
            ASSERT_GE(v, c.expectLow) << "within(" << c.low << ", " << c.range << ", " << c.fallback << ")";
            ASSERT_LE(v, c.expectHigh) << "within(" << c.low << ", " << c.range << ", " << c.fallback << ")";
        }
    }
    // A sprite's x: (w / 2 - 5) + r mod (W - w + 10), the view's centre without room.
    struct XCase {
        int view;
        int sprite;
        int low;
        int high;
    };
    const XCase xs[] = {{364, 72, 31, 332}, {364, 374, 182, 182}, {364, 380, 182, 182}, {364, 400, 182, 182}, {100, 0, -5, 104}};
    for (const XCase& c : xs) {
        for (int draw = 0; draw < 50; ++draw) {
            const int x = ModeRandom::spriteX(c.view, c.sprite);
            ASSERT_GE(x, c.low) << "spriteX(" << c.view << ", " << c.sprite << ")";
            ASSERT_LE(x, c.high) << "spriteX(" << c.view << ", " << c.sprite << ")";
        }
    }
    for (const int range : {0, -1, -100}) {
        EXPECT_EQ(ModeRandom::offset(range), 0) << "offset(" << range << ")";
    }
}

TEST(EraserSpriteTest, TheStrokeAngleInEveryQuadrantAndOnTheAxes)
{
    struct Case {
        ke::Vec2 from;
        ke::Vec2 to;
        float degrees;
    };
    const Case cases[] = {
        {{0, 0}, {0, 5}, 90},      // straight up
        {{0, 0}, {0, 0}, 90},      // no movement counts as up
        {{0, 0}, {0, -5}, 270},    // straight down
        {{0, 0}, {5, 0}, 0},       // right
        {{0, 0}, {-5, 0}, 180},    // left
        {{0, 0}, {5, 5}, 45},      // right and up
        {{0, 0}, {-5, 5}, 135},    // left and up: the arc tangent plus 180
        {{0, 0}, {-5, -5}, 225},   // left and down
        {{0, 0}, {5, -5}, 315},    // right and down: plus 360
        {{10, 10}, {13, 14}, 53.1301f},
        {{10, 10}, {10, 9}, 270},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EraserSprite::getAngle(c.from, c.to), c.degrees, 0.001f)
            << "from (" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")";
    }
}

TEST(FruitCutTest, EachStrokeDirectionMakesItsHalves)
{
    struct Case {
        int dx;
        int dy;
        bool cuts;
        int first;
        int second;
        bool spread;
    };
    const Case cases[] = {
        {5, 5, true, 7, 8, true},     // right and up: along "/"
        {-5, -5, true, 7, 8, true},   // left and down
        {5, -5, true, 2, 1, true},    // right and down: along "\"
        {-5, 5, true, 2, 1, true},    // left and up
        {10, 2, true, 4, 3, false},   // flat: top and bottom at the point
        {-10, -2, true, 4, 3, false},
        {0, 0, true, 4, 3, false},    // no movement reads as flat
        {2, 10, true, 5, 6, true},    // upright: left and right
        {-2, -10, true, 5, 6, true},
        {4, 3, false, 0, 0, false},   // 3 is neither below 3 nor above it
        {3, 10, false, 0, 0, false},
        {3, 3, false, 0, 0, false},
        {4, 4, true, 7, 8, true},
    };
    for (const Case& c : cases) {
        const FruitRules::Cut cut = FruitRules::cutFor(c.dx, c.dy);
        std::ostringstream in;
        in << "dx " << c.dx << ", dy " << c.dy;
        EXPECT_EQ(cut.cuts, c.cuts) << in.str();
        if (c.cuts) {
            EXPECT_EQ(cut.firstHalf, c.first) << in.str();
            EXPECT_EQ(cut.secondHalf, c.second) << in.str();
            EXPECT_EQ(cut.spread, c.spread) << in.str();
        }
    }
}

// On a 1000 x 600 screen the cover is drawn 1.25 times its size: a touch scratches the cover pixel
// under the finger, and the questions read that same pixel (rows from the top of the canvas).
TEST(EraserSpriteTest, OnAScaledScreenATouchScratchesThePixelUnderTheFinger)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage(ke::Size(1000, 600));
    GameScene* round = stage.startRound(2);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    ASSERT_FLOAT_EQ(AppState::shared().scaleX, 1.25f);
    EraserSprite* cover = EraserRules::cover(*round);
    ASSERT_NE(cover, nullptr);
    const float s = 1.25f;
    const float bottom = round->picTop() - 340 * s;

    struct Case {
        float x; // cover pixel column expected (from the left)
        float y; // cover pixel row expected (from the top)
    };
    const Case cases[] = {{40, 30}, {300, 60}, {180, 170}, {50, 300}, {330, 320}};
    for (const Case& c : cases) {
        // The screen point over cover pixel (x, row y from the top).
        const ke::Vec2 screen(round->rightX() + (c.x + 0.5f) * s, bottom + (340 - c.y - 0.5f) * s);
        std::ostringstream in;
        in << "cover pixel (" << c.x << ", " << c.y << ") at screen (" << screen.x << ", " << screen.y << ")";
        const ke::Vec2 pixel = cover->canvasPixel(screen);
        EXPECT_EQ(pixel.x, c.x) << in.str();
        EXPECT_EQ(pixel.y, c.y) << in.str();
        EXPECT_FALSE(cover->getPartEraseOk(c.x, c.y)) << in.str();
        stage.tap(screen);
        EXPECT_TRUE(cover->getPartEraseOk(c.x, c.y)) << in.str();
        EXPECT_TRUE(cover->isScratchedAt(screen)) << in.str();
        // The pixel mirrored top to bottom (what rows counted from the bottom would have read) stays.
        if (std::abs(c.y - (339 - c.y)) > 12) {
            EXPECT_FALSE(cover->getPartEraseOk(c.x, 339 - c.y)) << in.str();
        }
    }
    // Off the canvas nothing counts as scratched, and nothing is read out of bounds.
    for (const ke::Vec2 p : {ke::Vec2(-1, 10), ke::Vec2(10, -1), ke::Vec2(360, 10), ke::Vec2(10, 340), ke::Vec2(5000, 5000)}) {
        EXPECT_FALSE(cover->getPartEraseOk(p.x, p.y)) << "pixel (" << p.x << ", " << p.y << ")";
    }
    EXPECT_FALSE(cover->isScratchedAt(ke::Vec2(round->leftX() + 20, round->picTop() - 20))) << "the left picture";

    // Scratched means transparent: an opaque black pixel of the cover is still cover.
    ke::LayerColor* black = ke::LayerColor::create(ke::Color4B(0, 0, 0, 255), 10, 10);
    black->setPosition(0, 0);
    cover->getCanvas()->renderNode(black);
    EXPECT_FALSE(cover->getPartEraseOk(5, 335));
}

TEST(ButterflyPlacesTest, ShortRecordsAndRepeatedFlightsKeepEveryButterflyOnThePicture)
{
    SKIP_WITHOUT_CONTENT();
    struct Case {
        const char* record;
        std::size_t onDifferences; // butterflies that start on a difference centre
    };
    const Case cases[] = {
        {"", 0},                                   // no record at all
        {"40|50|80|90", 0},                        // one difference: the last, left free
        {"40,200|50,60|80,240|90,100", 1},         // two: one place to sit on
        {"40,200,100|50,60,200|80,240,140|90,100,240", 2},
    };
    for (const bool scaled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("record \"") + c.record + "\"" + (scaled ? " on 1000 x 600" : ""));
            ModeStage stage(scaled ? ke::Size(1000, 600) : ke::Size(800, 480));
            ASSERT_TRUE(stage.unpack(8, 0));
            std::vector<std::pair<std::string, std::string>> records;
            if (*c.record != '\0') {
                for (int v = 0; v < 3; ++v) {
                    records.emplace_back("game_0_" + std::to_string(v), c.record);
                }
            }
            stage.writeRecords(8, records);
            GameScene* round = stage.openRound(8, 0, 1);
            ASSERT_NE(round, nullptr);
            stage.runCountIn();
            round->setFrozen(true);
            const auto* rules = dynamic_cast<const ButterflyRules*>(&round->rules());
            ASSERT_NE(rules, nullptr);
            EXPECT_EQ(rules->placesLeft(), 0u) << "every free difference taken";
            auto onPicture = [&](const char* when) {
                for (int i = 0; i < ButterflyRules::kButterflies; ++i) {
                    ke::SkeletonNode* b = ButterflyRules::butterfly(*round, i);
                    ASSERT_NE(b, nullptr) << when << ", butterfly " << i;
                    const float hw = b->getContentSize().width / 2;
                    const float hh = b->getContentSize().height / 2;
                    EXPECT_GE(b->getPositionX() - hw, -1.0f) << when << ", butterfly " << i;
                    EXPECT_LE(b->getPositionX() + hw, 361.0f) << when << ", butterfly " << i;
                    EXPECT_GE(b->getPositionY() - hh, -1.0f) << when << ", butterfly " << i;
                    EXPECT_LE(b->getPositionY() + hh, 341.0f) << when << ", butterfly " << i;
                }
            };
            onPicture("placed");
            // Ten flights each: every target is a random place now.
            for (int flight = 0; flight < 10; ++flight) {
                for (int i = 0; i < ButterflyRules::kButterflies; ++i) {
                    ke::SkeletonNode* b = ButterflyRules::butterfly(*round, i);
                    stage.tap(round->alteredPicture()->convertToWorldSpace(b->getPosition()));
                }
                stage.driver().advance(2.5); // the last flight started some frames after the first
                onPicture("after a flight");
            }
            EXPECT_EQ(round->foundNum(), 0);
        }
    }
}
