// The play modes' rules: which rules each mode number makes, and the rounds of the modes whose
// difference test differs from a normal level's (eraser at release, head-to-head without a clock).
#include "gameplay/GameStage.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"
#include "gameplay/modes/PlayModeRules.h"
#include "support/LogCapture.h"

#include "engine/io/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Pins down the play-mode rules in two ways: a table of what PlayModeRules::create() returns for
// each mode number, and two rounds played through real touches, one in eraser mode and one
// head-to-head. Each table row is a RulesCase, which describe() turns into the failure message.
// The rounds first build a GameStage, then set the mode number in AppState, and only then call
// startRound(). After that they touch points computed by differencePoint() and compare the round's
// finds, clock and stored values.
struct RulesCase {
    int number;
    PlayMode mode;
    bool clipView;
    bool mirrors;
    bool countdown; // and header, saved rounds, the usual frame
};

std::string describe(const RulesCase& c)
{
    std::ostringstream out;
    out << "mode number " << c.number << " (expected mode " << modeNumber(c.mode) << ", clip view " << c.clipView
        << ", mirrors " << c.mirrors << ", countdown " << c.countdown << ")";
    return out.str();
}

// The mode's pictures under "tmpDir/zembrith" and its records (the fixture's five differences).
void installModePack(GameStage& stage, const std::string& code)
{
    AppState& state = AppState::shared();
    state.packDir = "zembrith";
    state.plistName = "game_" + code + ".plist";
    // The folder has to exist before the list and pictures are written, since ofstream creates
    // none.
    std::filesystem::create_directories(stage.writableDir() + "/tmpDir/zembrith");
    std::ofstream plist(stage.writableDir() + "/tmpDir/" + state.plistName);
    plist << "<plist version=\"1.0\"><dict>";
    // For the code xpc this writes game_0_0, game_0_1 and game_0_2 with the same text, so a round
    // gets the same differences whichever of the three it reads.
    for (int v = 0; v < 3; ++v) {
        plist << "<key>game_0_" << v << "</key><string>" << GameStage::kRecord << "</string>";
    }
    plist << "</dict></plist>";
    plist.close();
    for (int s = 0; s < 4; ++s) {
        stage.writeMaskedPicture("tmpDir/zembrith/zc_" + code + "_0_" + std::to_string(s) + ".kpz");
    }
    ke::FileUtils::getInstance()->addSearchPath(stage.writableDir() + "/tmpDir/", true);
}

// The screen point of difference `index`'s centre on the left or right picture.
ke::Vec2 differencePoint(const GameScene& round, int index, bool onRight)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    EXPECT_TRUE(round.differenceRect(index, x0, y0, x1, y1)) << "difference " << index;
    const AppState& state = AppState::shared();
    // The sum is cast before halving, so an odd sum keeps its half: 40 and 61 give 50.5. Unlike
    // ModeStage::differencePoint() this does no mirroring, so it suits only modes whose right
    // picture is not mirrored, as both rounds below are.
    return {(onRight ? round.rightX() : round.leftX()) + static_cast<float>(x0 + x1) / 2 * state.scaleX,
            round.picTop() - static_cast<float>(y0 + y1) / 2 * state.scaleY};
}

} // namespace

TEST(PlayModeRulesTest, EachModeNumberMakesItsRules)
{
    // Number 9 is the only row without a countdown. That one flag also stands for saving, the
    // header and the frame picture, so a mode that differs in just one of these would need its own
    // column.
    const RulesCase cases[] = {
        {-1, PlayMode::kNormal, false, false, true},
        {0, PlayMode::kBalloon, true, false, true},
        {1, PlayMode::kPinball, false, false, true},
        {2, PlayMode::kEraser, false, false, true},
        {3, PlayMode::kMirror, false, true, true},
        {4, PlayMode::kSpotlight, true, false, true},
        {5, PlayMode::kFruit, true, false, true},
        {6, PlayMode::kTroublemaker, true, false, true},
        {7, PlayMode::kFindSame, false, false, true},
        {8, PlayMode::kButterfly, false, false, true},
        {9, PlayMode::kHeadToHead, false, false, false},
    };
    for (const RulesCase& c : cases) {
        // A fresh capture for each case keeps one number's warning from being counted against
        // another.
        LogCapture log;
        const std::unique_ptr<PlayModeRules> rules = PlayModeRules::create(c.number);
        ASSERT_NE(rules, nullptr) << describe(c);
        EXPECT_EQ(rules->mode(), c.mode) << describe(c);
        EXPECT_EQ(modeNumber(rules->mode()), c.number) << describe(c);
        // Special modes are 0 to 8. The normal mode at -1 and head-to-head at 9 are both valid
        // numbers but not special.
        EXPECT_EQ(isSpecialMode(rules->mode()), c.number >= 0 && c.number <= 8) << describe(c);
        EXPECT_EQ(rules->usesClipView(), c.clipView) << describe(c);
        EXPECT_EQ(rules->mirrorsRight(), c.mirrors) << describe(c);
        EXPECT_EQ(rules->hasCountdown(), c.countdown) << describe(c);
        EXPECT_EQ(rules->savesRound(), c.countdown) << describe(c);
        EXPECT_EQ(rules->showsHeader(), c.countdown) << describe(c);
        EXPECT_STREQ(rules->framePicture(), c.countdown ? "bg_game.png" : "new_bg.png") << describe(c);
        EXPECT_FALSE(log.contains("no play mode", ke::Log::Level::Warning)) << describe(c);
    }
    // -2 and 10 sit just outside the valid range of -1 to 9. Such numbers still give usable normal
    // rules, never null, and the warning is what tells them apart from a real -1.
    for (int number : {-2, 10, 12345}) {
        LogCapture log;
        const std::unique_ptr<PlayModeRules> rules = PlayModeRules::create(number);
        ASSERT_NE(rules, nullptr) << "mode number " << number;
        EXPECT_EQ(rules->mode(), PlayMode::kNormal) << "mode number " << number;
        EXPECT_TRUE(log.contains("mode " + std::to_string(number) + " is no play mode", ke::Log::Level::Warning))
            << "mode number " << number << "\n" << log.all();
    }
}

TEST(PlayModeRoundTest, EraserTestsTapsWhereTheFingerLiftsAndNeverStrokes)
{
    GameStage stage;
    installModePack(stage, "xpc");
    // Set after the stage is built and before the round starts, because the round takes its rules
    // from the current mode.
    AppState::shared().iCurMode = 2;
    GameScene* round = stage.startRound();
    ASSERT_NE(round, nullptr);
    round->setFrozen(true); // no countdown tick between the touches
    ASSERT_EQ(round->differenceCount(), 5);
    const int timeBefore = round->iProgerss();

    // A stroke that ends on difference 0 scratches; it finds nothing and costs nothing.
    const ke::Vec2 target = differencePoint(*round, 0, false);
    // The finger lands 20 units left of the centre and lifts exactly on it. The lifting point
    // alone would be a find, so a count of 0 shows that the movement in between turned the touch
    // into a stroke.
    stage.driver().touchDown(ke::Vec2(target.x - 20, target.y));
    stage.driver().touchMove(ke::Vec2(target.x - 10, target.y));
    stage.driver().touchMove(target);
    stage.driver().touchUp(target);
    EXPECT_EQ(round->foundNum(), 0);
    EXPECT_EQ(round->iProgerss(), timeBefore);

    // A tap is tested when it lifts, not when it lands.
    stage.driver().touchDown(target);
    EXPECT_EQ(round->foundNum(), 0) << "tested as the finger landed";
    stage.driver().touchUp(target);
    EXPECT_EQ(round->foundNum(), 1);
    // The list holds difference indexes in the order they were found, so its single entry must be
    // 0, the one tapped.
    ASSERT_EQ(round->foundIdxVec().size(), 1u);
    EXPECT_EQ(round->foundIdxVec()[0], 0);

    // A tap that lifts beside every difference of the left picture is a wrong tap.
    const int timeAfterFind = round->iProgerss();
    // The point is 5 units in from the picture's top left corner, and the check relies on the
    // fixture's record having no difference there. With the countdown frozen, the drop of exactly
    // 100 can come only from the penalty.
    stage.tap(round->leftX() + 5, round->picTop() - 5);
    EXPECT_EQ(round->iProgerss(), timeAfterFind - 100);
}

TEST(PlayModeRoundTest, HeadToHeadHasNoClockMarksEachPlayerAndStoresNothing)
{
    GameStage stage;
    stage.writePicture("circle_blue.png");
    stage.writeLevelPictures(0, 100);
    using Family = KeyScheme::Family;
    AppState& state = AppState::shared();
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    // The keys are built while the mode number is -1, so they name the normal slot. Building them
    // after the switch to 9 could name a different slot, and the checks at the end would prove
    // nothing.
    state.iCurMode = -1;
    const std::string timeKey = KeyScheme::progress(Family::PLAY_TIME, state);
    const std::string foundKey = KeyScheme::progress(Family::hasfound, state);
    // A known value is stored beforehand, so that any write by the match over the normal slot's
    // time shows up as something other than 640.
    store->setSecureIntForKey(timeKey, 640);
    state.iCurMode = 9;

    GameScene* round = stage.startRound();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->getChildByTag(GameScene::kFirstBarPieceTag), nullptr) << "no time bar";
    EXPECT_EQ(round->getChildByTag(GameScene::kLevelLabelTag), nullptr) << "no header";
    // Five seconds would visibly lower a running clock, so an unchanged full time shows that it
    // stands still.
    stage.driver().advance(5.0);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    EXPECT_EQ(round->iProgerss(), GameScene::kFullTime) << "the clock does not run";

    // The left player's find is red on both pictures, the right player's blue.
    ke::TextureCache* textures = ke::TextureCache::getInstance();
    // The marks are compared by texture pointer, which relies on the cache returning the same
    // object for the same file name.
    const ke::Texture2D* red = textures->addImage("circle_red.png");
    const ke::Texture2D* blue = textures->addImage("circle_blue.png");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    // The side touched decides the player: difference 0 is taken on the left picture and
    // difference 1 on the right.
    stage.tap(differencePoint(*round, 0, false).x, differencePoint(*round, 0, false).y);
    stage.tap(differencePoint(*round, 1, true).x, differencePoint(*round, 1, true).y);
    ASSERT_EQ(round->foundIdxVec(), (std::vector<int>{0, 1}));
    for (int tag : {GameScene::kBaseTag, GameScene::kAlteredTag}) {
        ke::Node* picture = round->getChildByTag(tag);
        ASSERT_NE(picture, nullptr);
        // Each find adds one mark to both pictures, so after two finds each picture has two
        // children in the order of the taps: red at index 0, then blue at index 1.
        ASSERT_EQ(picture->getChildren().size(), 2u) << "picture " << tag;
        auto* first = dynamic_cast<ke::Sprite*>(picture->getChildren()[0]);
        auto* second = dynamic_cast<ke::Sprite*>(picture->getChildren()[1]);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->getTexture(), red) << "picture " << tag;
        EXPECT_EQ(second->getTexture(), blue) << "picture " << tag;
    }

    // Leaving a match in play saves nothing over the normal slot's saved round.
    ke::Director::getInstance()->replaceScene(ke::Scene::create());
    // These frames let the scene change finish and the round leave, so any saving on exit has
    // happened before the store is read.
    stage.driver().frames(2);
    EXPECT_EQ(GameScene::running(), nullptr);
    state.iCurMode = -1;
    EXPECT_EQ(store->getSecureIntForKey(timeKey), 640);
    // This key was never given a value, so reading 0 means that the match's two finds were not
    // stored under it.
    EXPECT_EQ(store->getSecureIntForKey(foundKey), 0);
}
