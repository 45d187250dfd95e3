// The modes that change how the right picture is seen, each over its generated race pack: the
// scratch-off cover, the mirror, the spotlight, find-same and the butterflies.
#include "gameplay/modes/ModeStage.h"

#include "foundation/AppState.h"
#include "gameplay/GameScene.h"
#include "gameplay/LevelSource.h"
#include "gameplay/modes/ButterflyRules.h"
#include "gameplay/modes/EraserRules.h"
#include "gameplay/modes/EraserSprite.h"
#include "gameplay/modes/SpotlightRules.h"

#include "engine/render/DrawNode.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkeletonNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

#define SKIP_WITHOUT_CONTENT()                                                                                       \
    if (!ModeStage::hasContent()) {                                                                                  \
        GTEST_SKIP() << "no generated content";                                                                      \
    }

ke::Vec2 around(const ke::Vec2& centre, float radius, int eighth)
{
    const double a = eighth * 3.14159265358979 / 4;
    return {centre.x + radius * static_cast<float>(std::cos(a)), centre.y + radius * static_cast<float>(std::sin(a))};
}

// A point of the right picture that lies in no difference of the round, near (x, y) below its top-left.
ke::Vec2 plainPoint(const GameScene& round, bool onRight)
{
    for (int y = 20; y < 330; y += 7) {
        for (int x = 20; x < 350; x += 7) {
            bool inside = false;
            for (int i = 0; i < round.differenceCount() && !inside; ++i) {
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                round.differenceRect(i, x0, y0, x1, y1);
                int mx0 = x0, mx1 = x1;
                if (onRight && round.rules().mirrorsRight()) {
                    mx0 = 360 - x1;
                    mx1 = 360 - x0;
                }
                inside = x >= mx0 - 30 && x <= mx1 + 30 && y >= y0 - 30 && y <= y1 + 30;
            }
            if (!inside) {
                return {(onRight ? round.rightX() : round.leftX()) + static_cast<float>(x), round.picTop() - static_cast<float>(y)};
            }
        }
    }
    ADD_FAILURE() << "no plain point on the picture";
    return {};
}

} // namespace

TEST(EraserModeTest, ATapScratchesADiscOfRadiusTenAndIsJudgedOnTheCoverAsItWasWhenTheFingerLanded)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(2);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    EraserSprite* cover = EraserRules::cover(*round);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getCoverSize(), ke::Size(360, 340));
    EXPECT_EQ(cover->getDrawWidth(), 10.0f);

    // A tap on a plain part of the cover: a disc of radius 10 goes, and the tap costs nothing (the
    // spot was covered when the finger landed).
    const ke::Vec2 centre = plainPoint(*round, true);
    EXPECT_FALSE(cover->isScratchedAt(centre)) << "covered before the tap";
    const int before = round->iProgerss();
    stage.tap(centre);
    EXPECT_TRUE(cover->isScratchedAt(centre));
    for (int k = 0; k < 8; ++k) {
        EXPECT_TRUE(cover->isScratchedAt(around(centre, 8.5f, k))) << "radius 8.5, direction " << k;
        EXPECT_FALSE(cover->isScratchedAt(around(centre, 12.0f, k))) << "radius 12, direction " << k;
    }
    EXPECT_EQ(round->iProgerss(), before) << "a tap on the cover is never a wrong tap";
    // The same spot, now scratched free, tapped again: a wrong tap on the picture.
    stage.tap(centre);
    EXPECT_EQ(round->iProgerss(), before - 100) << "a tap on the scratched picture that finds nothing";
    EXPECT_FALSE(cover->getEraserOk());

    // A difference under the cover: the first tap only scratches it free, the second finds it.
    const ke::Vec2 target = ModeStage::differencePoint(*round, 1, true);
    stage.tap(target);
    EXPECT_TRUE(cover->isScratchedAt(target));
    EXPECT_TRUE(round->foundIdxVec().empty());
    EXPECT_EQ(round->iProgerss(), before - 100);
    stage.tap(target);
    EXPECT_EQ(round->foundIdxVec(), (std::vector<int>{1}));
}

TEST(EraserModeTest, AStrokeScratchesABandAndALiftOnTheCoverCountsForNothing)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(2);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    EraserSprite* cover = EraserRules::cover(*round);
    ASSERT_NE(cover, nullptr);

    // A stroke ending on a difference scratches a band 20 wide along its way; it is no tap.
    const ke::Vec2 to = ModeStage::differencePoint(*round, 0, true);
    const ke::Vec2 from(to.x < round->rightX() + 180 ? to.x + 120 : to.x - 120, to.y + 30);
    const int before = round->iProgerss();
    stage.driver().drag(from, to, 12);
    for (int k = 0; k < 10; ++k) {
        const ke::Vec2 p = from + (to - from) * (static_cast<float>(k) / 10);
        EXPECT_TRUE(cover->isScratchedAt(p)) << "point " << k << " of the stroke";
    }
    EXPECT_EQ(round->foundNum(), 0);
    EXPECT_EQ(round->iProgerss(), before);

    // A finger that lands, moves no event and lifts 8 points away lifts on a part still covered:
    // neither a find nor a wrong tap, even on a difference.
    const ke::Vec2 target = ModeStage::differencePoint(*round, 2, true);
    stage.driver().touchDown(ke::Vec2(target.x - 8, target.y - 8));
    stage.driver().frames(1);
    ASSERT_FALSE(cover->isScratchedAt(target));
    stage.driver().touchUp(target);
    EXPECT_EQ(round->foundNum(), 0);
    EXPECT_EQ(round->iProgerss(), before);
}

TEST(MirrorModeTest, TheRightPictureIsFlippedAndItsDifferencesLieAtMirroredX)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(3);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    ASSERT_TRUE(round->alteredPicture()->isFlipX());

    // Difference 0 spans x0..x1 of the record: on the right picture it lies at 360 - x1 .. 360 - x0.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(round->differenceRect(0, x0, y0, x1, y1));
    const float y = round->picTop() - static_cast<float>(y0 + y1) / 2;
    const int before = round->iProgerss();
    if (std::abs((x0 + x1) / 2 - 180) > (x1 - x0) / 2 + 4) {
        // Where the unflipped record says: nothing there (a wrong tap unless another difference lies there).
        stage.tap(ke::Vec2(round->rightX() + static_cast<float>(x0 + x1) / 2, y));
        EXPECT_FALSE(round->isFound(0)) << "found at the unflipped x";
    }
    for (const int edge : {360 - x1, 360 - x0}) {
        SCOPED_TRACE("edge " + std::to_string(edge));
        round->restoreFinds({});
        stage.tap(ke::Vec2(round->rightX() + static_cast<float>(edge), y));
        EXPECT_TRUE(round->isFound(0));
    }
    // The mark on the right picture sits at the mirrored centre.
    ke::Node* mark = round->alteredPicture()->getChildren().back();
    EXPECT_FLOAT_EQ(mark->getPositionX(), 360.0f - static_cast<float>((x0 + x1) / 2));
    (void)before;
}

TEST(SpotlightModeTest, TheLightShowsOnlyWhatIsUnderItAndATapInsideItFinds)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(4);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    stage.driver().advance(1.0); // past the flash
    ke::Node* layer = round->modeLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getChildByTag(SpotlightRules::kHintTag), nullptr);
    ASSERT_NE(layer->getChildByTag(SpotlightRules::kFigureTag), nullptr);

    // Dark all over before the first touch (the light is hidden).
    const ke::Vec2 target = ModeStage::differencePoint(*round, 0, true);
    const ke::Image dark = stage.harness().capture();
    EXPECT_EQ(kt::RenderHarness::at(dark, static_cast<int>(target.x), static_cast<int>(target.y)) & 0xffffff00u, 0u);

    // The first touch, on the difference, only brings the light there.
    const int full = round->iProgerss();
    stage.tap(target);
    EXPECT_EQ(round->foundNum(), 0);
    EXPECT_EQ(round->iProgerss(), full);
    EXPECT_EQ(layer->getChildByTag(SpotlightRules::kHintTag), nullptr);
    const auto* rules = dynamic_cast<const SpotlightRules*>(&round->rules());
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->light(), nullptr);
    EXPECT_TRUE(rules->light()->isVisible());
    EXPECT_NEAR(rules->light()->getPositionX(), target.x - round->rightX(), 1.0f);
    ASSERT_NE(layer->getChildByTag(SpotlightRules::kDarkSquareTag), nullptr);

    // Lit under the light, dark 150 points away.
    const ke::Image lit = stage.harness().capture();
    EXPECT_NE(kt::RenderHarness::at(lit, static_cast<int>(target.x), static_cast<int>(target.y)) & 0xffffff00u, 0u);
    const float farX = target.x - round->rightX() > 180 ? target.x - 150 : target.x + 150;
    EXPECT_EQ(kt::RenderHarness::at(lit, static_cast<int>(farX), static_cast<int>(target.y)) & 0xffffff00u, 0u);

    // A tap inside the light is tested.
    stage.tap(target);
    EXPECT_TRUE(round->isFound(0));

    // A touch outside the light moves it and costs nothing, even on a wrong spot.
    const int before = round->iProgerss();
    const ke::Vec2 away(farX, target.y);
    stage.tap(away);
    EXPECT_EQ(round->iProgerss(), before);
    EXPECT_NEAR(rules->light()->getPositionX(), away.x - round->rightX(), 1.0f);

    // Idle, the light darkens: the square waits 3 s, then fades in over 3 s.
    ke::Node* square = layer->getChildByTag(SpotlightRules::kDarkSquareTag);
    ASSERT_NE(square, nullptr);
    stage.driver().advance(2.9);
    EXPECT_LE(square->getOpacity(), 2);
    stage.driver().advance(3.2);
    EXPECT_EQ(square->getOpacity(), 255);

    // The left picture is tested as usual.
    stage.tap(plainPoint(*round, false));
    EXPECT_EQ(round->iProgerss(), before - 100);
}

TEST(FindSameModeTest, ItsOwnPicturesAndRecordsAndNothingElse)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(7, 1);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    const AppState& state = AppState::shared();
    EXPECT_EQ(state.packDir, "png_zxt_10_20");
    EXPECT_EQ(state.plistName, "game_zxt.plist");
    // Package 1: picture 10 of the pack, the record of picture 10.
    ke::TextureCache* textures = ke::TextureCache::getInstance();
    EXPECT_EQ(round->basePicture()->getTexture(), textures->addImage("png_zxt_10_20/zc_zxt_10_0.kpz"));
    EXPECT_EQ(round->alteredPicture()->getTexture(),
              textures->addImage("png_zxt_10_20/zc_zxt_10_" + std::to_string(round->variant() + 1) + ".kpz"));
    EXPECT_EQ(round->modeLayer(), nullptr);
    EXPECT_FALSE(round->alteredPicture()->isFlipX());

    // A find on the right picture is marked on both.
    stage.tap(ModeStage::differencePoint(*round, 3, true));
    EXPECT_EQ(round->foundIdxVec(), (std::vector<int>{3}));
    EXPECT_EQ(round->basePicture()->getChildrenCount(), 1u);
    EXPECT_EQ(round->alteredPicture()->getChildrenCount(), 1u);
}

TEST(ButterflyModeTest, ButterfliesHideDifferencesUntilTouchedAndFlyOff)
{
    SKIP_WITHOUT_CONTENT();
    ModeStage stage;
    GameScene* round = stage.startRound(8);
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    ASSERT_EQ(round->differenceCount(), 6) << "the butterfly records hold six";

    // Three butterflies on the centres of differences 0..4 (never the last), two elsewhere.
    std::vector<int> covered;
    for (int i = 0; i < ButterflyRules::kButterflies; ++i) {
        ke::SkeletonNode* b = ButterflyRules::butterfly(*round, i);
        ASSERT_NE(b, nullptr) << "butterfly " << i;
        EXPECT_EQ(b->getZOrder(), 100);
        EXPECT_EQ(b->getCurrentMovement(), "daiji");
        EXPECT_GE(b->getPositionX(), 0.0f);
        EXPECT_LE(b->getPositionX(), 360.0f);
        EXPECT_GE(b->getPositionY(), 0.0f);
        EXPECT_LE(b->getPositionY(), 340.0f);
        if (i >= ButterflyRules::kOnDifferences) {
            continue;
        }
        bool onCentre = false;
        for (int d = 0; d < round->differenceCount(); ++d) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            round->differenceRect(d, x0, y0, x1, y1);
            if (b->getPositionX() == static_cast<float>((x0 + x1) / 2) &&
                b->getPositionY() == 340.0f - static_cast<float>((y0 + y1) / 2)) {
                onCentre = true;
                covered.push_back(d);
                EXPECT_LT(d, 5) << "the last difference stays free";
            }
        }
        EXPECT_TRUE(onCentre) << "butterfly " << i;
    }
    ASSERT_EQ(covered.size(), 3u);
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(std::unique(covered.begin(), covered.end()), covered.end()) << "three different differences";

    // A touch on a butterfly over a difference sends it off and finds nothing.
    const int hidden = covered[0];
    ke::SkeletonNode* sitter = nullptr;
    for (int i = 0; i < ButterflyRules::kOnDifferences; ++i) {
        ke::SkeletonNode* b = ButterflyRules::butterfly(*round, i);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        round->differenceRect(hidden, x0, y0, x1, y1);
        if (b->getPositionX() == static_cast<float>((x0 + x1) / 2)) {
            sitter = b;
        }
    }
    ASSERT_NE(sitter, nullptr);
    const ke::Vec2 target = ModeStage::differencePoint(*round, hidden, true);
    const int before = round->iProgerss();
    stage.tap(target);
    EXPECT_FALSE(round->isFound(hidden));
    EXPECT_EQ(round->iProgerss(), before);
    EXPECT_EQ(sitter->getCurrentMovement(), "fei");
    stage.driver().advance(2.1);
    EXPECT_EQ(sitter->getCurrentMovement(), "jingzhi");
    EXPECT_GT(std::abs(sitter->getPositionX() - (target.x - round->rightX())) +
                  std::abs(sitter->getPositionY() - (target.y - (round->picTop() - 340))),
              10.0f)
        << "it rests somewhere else";

    // Now the difference takes the tap, once no other butterfly has come to rest over it (each tap
    // on one sends it off again).
    for (int tap = 0; tap < 6 && !round->isFound(hidden); ++tap) {
        stage.tap(target);
        stage.driver().advance(2.1);
    }
    EXPECT_TRUE(round->isFound(hidden));

    // Every 8 s all butterflies idle again.
    stage.driver().advance(8.0);
    for (int i = 0; i < ButterflyRules::kButterflies; ++i) {
        EXPECT_EQ(ButterflyRules::butterfly(*round, i)->getCurrentMovement(), "daiji") << "butterfly " << i;
    }
}
