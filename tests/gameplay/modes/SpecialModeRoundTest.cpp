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
#include "engine/render/SkeletonNode.h"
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
        EXPECT_EQ(round->roundState(), GameScene::kPlaying);
        EXPECT_EQ(round->levelIndex(), 0);
        EXPECT_NE(round->basePicture(), nullptr) << "the pack's base picture";
        EXPECT_NE(round->alteredPicture(), nullptr) << "the pack's altered picture";
        EXPECT_GE(round->differenceCount(), 5) << "the mode's record";
        EXPECT_TRUE(c.showsModeView(*round));

        // Solved through the touch path: the win and the result screen with the mode's keys.
        stage.solve(*round);
        EXPECT_EQ(round->roundState(), GameScene::kRoundOver);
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
        ASSERT_EQ(round->roundState(), GameScene::kPlaying);
        // The clock started 0.1 s before the count-in's end was waited for.
        stage.driver().advance(36.7);
        EXPECT_EQ(round->roundState(), GameScene::kPlaying) << "36.8 s into the round";
        EXPECT_GT(round->iProgerss(), 0) << "36.8 s into the round";
        EXPECT_LE(round->iProgerss(), 10) << "36.8 s into the round";
        stage.driver().advance(0.3);
        EXPECT_EQ(round->iProgerss(), 0) << "37.1 s into the round";
        ASSERT_TRUE(stage.reachResult(5.0));
        EXPECT_FALSE(ModeStage::result()->isWin);
        EXPECT_EQ(ModeStage::getInt(modeKey(Family::currentlevle, c.mode)), 0) << "a lost mode level starts over";
    }
}

namespace {

// What a mode draws over the right picture mid-round, and how to take it away for a comparison.
struct SheetCase {
    int mode;
    /** Brings the round to a busy moment (sprites at the edges of the picture, a light, a stroke). */
    std::function<void(ModeStage&, GameScene&)> setUp;
    /** The nodes the mode drew, hidden for the comparison frame. */
    std::function<std::vector<ke::Node*>(GameScene&)> modeNodes;
};

std::vector<ke::Node*> layerOnly(GameScene& round)
{
    return {round.modeLayer()};
}

// Pushes the first node of `tag` in the clipped view half across the view's top and right edges.
void straddleCorner(GameScene& round, int tag)
{
    if (ke::Node* node = round.modeLayer() != nullptr ? round.modeLayer()->getChildByTag(tag) : nullptr) {
        node->stopAllActions();
        const ke::Size view = SpecialModeRules::clipViewSize();
        node->setPosition(view.width, view.height);
    }
}

const SheetCase kSheet[] = {
    {0, [](ModeStage& s, GameScene& r) { s.driver().advance(6.0); straddleCorner(r, BalloonRules::kStreamATag); },
     layerOnly},
    {1, [](ModeStage& s, GameScene&) { s.driver().advance(0.5); },
     [](GameScene& r) { return std::vector<ke::Node*>{r.getChildByTag(PinballRules::kBallTag)}; }},
    {2,
     [](ModeStage& s, GameScene& r) {
         // A stroke across the middle of the cover and a tap near its corner.
         s.driver().drag(ke::Vec2(r.rightX() + 60, r.picTop() - 170), ke::Vec2(r.rightX() + 300, r.picTop() - 120), 12);
         s.tap(ke::Vec2(r.rightX() + 330, r.picTop() - 310));
     },
     [](GameScene& r) { return std::vector<ke::Node*>{r.getChildByTag(EraserRules::kCoverTag)}; }},
    {3, [](ModeStage&, GameScene&) {}, [](GameScene&) { return std::vector<ke::Node*>{}; }},
    {4,
     [](ModeStage& s, GameScene& r) {
         s.tap(ke::Vec2(r.rightX() + 340, r.picTop() - 40)); // the light, partly over the picture's corner
     },
     layerOnly},
    {5, [](ModeStage&, GameScene& r) { straddleCorner(r, FruitRules::kStreamATag); },
     layerOnly},
    {6,
     [](ModeStage& s, GameScene& r) {
         // Three splits: a gen-1 pair, then one of them into gen-2.
         for (int split = 0; split < 2; ++split) {
             if (r.modeLayer() == nullptr) {
                 return;
             }
             for (ke::Node* child : r.modeLayer()->getChildren()) {
                 s.tap(ModeStage::toScreen(r.modeLayer(), child->getPosition()));
                 break;
             }
             s.driver().advance(1.5);
         }
         s.driver().advance(2.0);
     },
     layerOnly},
    {7, [](ModeStage&, GameScene&) {}, [](GameScene&) { return std::vector<ke::Node*>{}; }},
    {8, [](ModeStage&, GameScene&) {},
     [](GameScene& r) {
         std::vector<ke::Node*> nodes;
         for (int i = 0; i < ButterflyRules::kButterflies; ++i) {
             nodes.push_back(ButterflyRules::butterfly(r, i));
         }
         return nodes;
     }},
};

// Half-size copy of a frame into the sheet at cell (col, row).
void pasteHalf(ke::Image& sheet, const ke::Image& frame, int col, int row)
{
    const int w = frame.width() / 2;
    const int h = frame.height() / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += frame.channel(2 * x + dx, 2 * y + dy, c);
                    }
                }
            }
            sheet.setPixel(col * w + x, row * h + y, static_cast<std::uint8_t>(sum[0] / 4),
                           static_cast<std::uint8_t>(sum[1] / 4), static_cast<std::uint8_t>(sum[2] / 4), 255);
        }
    }
}

} // namespace

// Mid-round, every pixel a mode's own nodes change lies on the right picture: balloons and fruit
// pushed across the view's corner are cut at it, the light and the cover stay on the picture. With
// KELVANE_MODE_SHEET set to a file name the nine frames are also written there as a 3 x 3 sheet.
TEST(SpecialModeRoundTest, MidRoundTheModesDrawOnlyOnTheRightPicture)
{
    if (!ModeStage::hasContent()) {
        GTEST_SKIP() << "no generated content";
    }
    const char* sheetFile = std::getenv("KELVANE_MODE_SHEET");
    ke::Image sheet(1200, 720);
    for (const SheetCase& c : kSheet) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ModeStage stage;
        GameScene* round = stage.startRound(c.mode);
        ASSERT_NE(round, nullptr);
        round->setFrozen(true); // the clock holds while the frame is set up
        stage.driver().advance(1.0); // past the flash that starts play
        c.setUp(stage, *round);
        const ke::Image busy = stage.harness().capture();
        pasteHalf(sheet, busy, c.mode % 3, c.mode / 3);

        std::vector<ke::Node*> nodes = c.modeNodes(*round);
        for (ke::Node* node : nodes) {
            ASSERT_NE(node, nullptr);
            node->setVisible(false);
        }
        const ke::Image plain = stage.harness().capture();
        const AppState& state = AppState::shared();
        const float left = round->rightX() - 1;
        const float right = round->rightX() + GameScene::kPictureWidth * state.scaleX + 5;
        const float top = round->picTop() + 3;
        const float bottom = round->picTop() - GameScene::kPictureHeight * state.scaleY - 2;
        int changed = 0;
        int outside = 0;
        for (int y = 0; y < busy.height(); ++y) {
            for (int x = 0; x < busy.width(); ++x) {
                if (busy.pixel(x, y) == plain.pixel(x, y)) {
                    continue;
                }
                ++changed;
                const float dx = static_cast<float>(x) + 0.5f;
                const float dy = static_cast<float>(busy.height() - y) - 0.5f;
                if (dx < left || dx > right || dy < bottom || dy > top) {
                    if (outside++ < 5) {
                        ADD_FAILURE() << "pixel (" << dx << ", " << dy << ") changed outside the right picture";
                    }
                }
            }
        }
        EXPECT_EQ(outside, 0);
        if (!nodes.empty()) {
            EXPECT_GT(changed, 500) << "the mode's nodes draw something";
        }
    }
    if (sheetFile != nullptr && *sheetFile != '\0') {
        EXPECT_TRUE(sheet.savePNG(sheetFile, false)) << sheetFile;
    }
}
