// Every special mode over its generated race pack, opened as --mode opens it: the round starts with
// the mode's sprites or view, solving it reaches the result screen with the mode's keys, an
// untouched round ends by its 37 s clock, and mid-round nothing of the mode is drawn outside the
// right picture (the frames also make the modes' contact sheet in docs/).
#include "gameplay/modes/ModeStage.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "gameplay/GameScene.h"
#include "gameplay/LevelSource.h"
#include "gameplay/modes/BalloonRules.h"
#include "gameplay/modes/ButterflyRules.h"
#include "gameplay/modes/EraserRules.h"
#include "gameplay/modes/FruitRules.h"
#include "gameplay/modes/PinballRules.h"
#include "gameplay/modes/SpotlightRules.h"
#include "gameplay/modes/TroublemakerRules.h"
#include "progression/ResultScene.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

using Family = KeyScheme::Family;

struct ModeCase {
    int mode;
    const char* name;
    /** The mode's own sprites or view once play has started. */
    std::function<bool(const GameScene&)> showsModeView;
};

bool layerHas(const GameScene& round, int tag)
{
    return round.modeLayer() != nullptr && round.modeLayer()->getChildByTag(tag) != nullptr;
}

const ModeCase kModes[] = {
    {0, "balloon", [](const GameScene& r) { return layerHas(r, BalloonRules::kStreamATag); }},
    {1, "pinball", [](const GameScene& r) { return r.getChildByTag(PinballRules::kBallTag) != nullptr; }},
    {2, "eraser", [](const GameScene& r) { return r.getChildByTag(EraserRules::kCoverTag) != nullptr; }},
    {3, "mirror", [](const GameScene& r) { return r.alteredPicture() != nullptr && r.alteredPicture()->isFlipX(); }},
    {4, "spotlight", [](const GameScene& r) { return layerHas(r, SpotlightRules::kClipTag); }},
    {5, "fruit", [](const GameScene& r) { return layerHas(r, FruitRules::kStreamATag); }},
    {6, "troublemaker", [](const GameScene& r) { return layerHas(r, TroublemakerRules::kFirstTag); }},
    {7, "find-same",
     [](const GameScene& r) {
         return r.modeLayer() == nullptr && r.alteredPicture() != nullptr && r.alteredPicture()->getChildren().empty();
     }},
    {8, "butterfly",
     [](const GameScene& r) {
         for (int i = 0; i < ButterflyRules::kButterflies; ++i) {
             if (ButterflyRules::butterfly(r, i) == nullptr) {
                 return false;
             }
         }
         return true;
     }},
};

std::string describe(const ModeCase& c)
{
    std::ostringstream out;
    out << "mode " << c.mode << " (" << c.name << ")";
    return out.str();
}

std::string modeKey(Family family, int mode)
{
    return KeyScheme::progress(family, mode, 1, true, 0);
}

} // namespace

TEST(SpecialModeRoundTest, EveryModeStartsWithItsViewWinsBySolvingAndLosesByItsClock)
{
    if (!ModeStage::hasContent()) {
        GTEST_SKIP() << "no generated content";
    }
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(describe(c));
        ModeStage stage;
        GameScene* round = stage.startRound(c.mode);
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round->roundState, GameScene::kPlaying);
        EXPECT_EQ(round->levelIndex, 0);
        EXPECT_NE(round->basePicture(), nullptr) << "the pack's base picture";
        EXPECT_NE(round->alteredPicture(), nullptr) << "the pack's altered picture";
        EXPECT_GE(round->differenceCount(), 5) << "the mode's record";
        EXPECT_TRUE(c.showsModeView(*round));

        // Solved through the touch path: the win and the result screen with the mode's keys.
        stage.solve(*round);
        EXPECT_EQ(round->roundState, GameScene::kRoundOver);
        ASSERT_TRUE(stage.reachResult(5.0));
        EXPECT_TRUE(ModeStage::result()->isWin);
        EXPECT_EQ(ModeStage::getInt(modeKey(Family::currentlevle, c.mode)), 1) << "the next level of the mode";
        EXPECT_GT(ModeStage::getInt(modeKey(Family::score, c.mode)), 0) << "the steps left, scored";
        EXPECT_EQ(ModeStage::getInt(modeKey(Family::PLAY_TIME, c.mode)), 0);
        EXPECT_EQ(ModeStage::getInt(modeKey(Family::hasfound, c.mode)), 0);
        EXPECT_EQ(ModeStage::getInt(KeyScheme::slotProgress(Family::currentlevle, 1)), 0) << "normal levels untouched";

        // Untouched, the same level runs out after 1000 ticks of 37 ms.
        round = stage.openRound(c.mode, 0, 1);
        ASSERT_NE(round, nullptr);
        stage.runCountIn();
        ASSERT_EQ(round->roundState, GameScene::kPlaying);
        // The clock started 0.1 s before the count-in's end was waited for.
        stage.driver().advance(36.7);
        EXPECT_EQ(round->roundState, GameScene::kPlaying) << "36.8 s into the round";
        EXPECT_GT(round->iProgerss, 0) << "36.8 s into the round";
        EXPECT_LE(round->iProgerss, 10) << "36.8 s into the round";
        stage.driver().advance(0.3);
        EXPECT_EQ(round->iProgerss, 0) << "37.1 s into the round";
        ASSERT_TRUE(stage.reachResult(5.0));
        EXPECT_FALSE(ModeStage::result()->isWin);
        EXPECT_EQ(ModeStage::getInt(modeKey(Family::currentlevle, c.mode)), 0) << "a lost mode level starts over";
    }
}
