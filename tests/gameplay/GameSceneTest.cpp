// The play scene driven headless: building a round from its pictures and records, hit testing on
// both pictures, marks, time bonus and penalty, the countdown, saving and resuming, win and loss.
#include "GameStage.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "gameplay/GameScene.h"
#include "progression/PauseLayer.h"
#include "foundation/SceneRouter.h"
#include "host/HostCallLog.h"
#include "progression/ResultScene.h"

#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/render/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Family = KeyScheme::Family;

// Tests use this store both ways: they plant a saved round in it before a round starts, and read
// back what the round wrote after a win, a loss or an exit.
SecureUserDefaults* store()
{
    return SecureUserDefaults::sharedUserDefault();
}

// The key depends on AppState's cundangIndex at the moment of the call, so a key built before that
// index changes goes on naming the earlier slot.
std::string slotKey(Family family)
{
    return KeyScheme::slotProgress(family, AppState::shared().cundangIndex);
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The marks on a picture: (x, y, scaleX, scaleY) in the picture's own units.
struct Mark {
    float x, y, sx, sy;
};

// A missing picture gives an empty list, just like a picture without marks. Every child of the
// picture counts as a mark, so any other node added to it would break the size checks in the
// tests.
std::vector<Mark> marksOn(ke::Node* picture)
{
    std::vector<Mark> marks;
    if (picture != nullptr) {
        for (ke::Node* child : picture->getChildren()) {
            marks.push_back({child->getPositionX(), child->getPositionY(), child->getScaleX(), child->getScaleY()});
        }
    }
    return marks;
}

// Gives null while no scene runs, while the scene is empty, or while its first child is something
// else, such as the round itself. The tests can therefore assert on the pointer to see whether the
// result screen has been reached.
ResultScene* resultLayer()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    if (scene == nullptr || scene->getChildren().empty()) {
        return nullptr;
    }
    return dynamic_cast<ResultScene*>(scene->getChildren().front());
}

class GameSceneTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture object for each TEST_F, so each of these tests gets its own
    // stage. Tests that need several stages or another window size use plain TEST and build theirs
    // locally.
    GameStage m_stage;
};

// ---------------------------------------------------------------------------------------------
// Building a round

TEST_F(GameSceneTest, FirstLevelPlacesBothPicturesInTheFrameAndStartsAfterTheCountIn)
{
    GameScene* round = m_stage.openRound();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->getTag(), GameScene::kLayerTag);
    EXPECT_EQ(round->getParent()->getTag(), GameScene::kSceneTag);
    EXPECT_EQ(round->levelIndex(), 0);
    EXPECT_EQ(AppState::shared().playLevelNo, 1);
    EXPECT_EQ(round->differenceCount(), 5);
    // A picture node's position is its lower left corner, while taps are measured down from
    // picTop. The two agree through the picture height of 340: 48 + 340 = 388.
    EXPECT_FLOAT_EQ(round->leftX(), 23);
    EXPECT_FLOAT_EQ(round->rightX(), 417);
    EXPECT_FLOAT_EQ(round->picTop(), 388);
    ke::Node* base = round->getChildByTag(GameScene::kBaseTag);
    ke::Node* altered = round->getChildByTag(GameScene::kAlteredTag);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(altered, nullptr);
    EXPECT_EQ(base->getPosition(), ke::Vec2(23, 48));
    EXPECT_EQ(altered->getPosition(), ke::Vec2(417, 48));
    ke::Node* leftCover = round->getChildByTag(GameScene::kLeftCoverTag);
    ke::Node* rightCover = round->getChildByTag(GameScene::kRightCoverTag);
    ASSERT_NE(leftCover, nullptr);
    ASSERT_NE(rightCover, nullptr);
    // Each cover starts 2 units left of its picture and 1 below it, so that it hides the picture's
    // edge as well: 23 - 2 = 21 and 48 - 1 = 47.
    EXPECT_EQ(leftCover->getPosition(), ke::Vec2(21, 47));
    EXPECT_EQ(rightCover->getPosition(), ke::Vec2(415, 47));

    EXPECT_EQ(round->roundState(), GameScene::kReady);
    EXPECT_TRUE(leftCover->isVisible());
    // The two advances bracket the end of the count-in: after 3.0 s the round must still be
    // waiting, and after 3.0 + 0.2 = 3.2 s it must be playing with both covers gone.
    m_stage.driver().advance(3.0);
    EXPECT_EQ(round->roundState(), GameScene::kReady) << "the count-in takes 3.1 s";
    m_stage.driver().advance(0.2);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    EXPECT_FALSE(leftCover->isVisible());
    EXPECT_FALSE(rightCover->isVisible());
    const std::vector<std::string> sounds = m_stage.effects();
    // The count-in is heard as three dings and then a dong, so a number other than three means
    // that a step was skipped or played twice.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "snd_ding.mp3"), 3);
    EXPECT_TRUE(contains(sounds, "snd_dong.mp3"));
}

struct SourceCase {
    const char* name;
    // Here -1 stands for the numbered levels and 0 for the balloon mode. The mode decides below
    // where the records are written and which keys hold the progress.
    int mode;
    int chapter;
    // Counted from 0 within the chapter, so chapter 10, position 9 is level 100 and chapter 11,
    // position 0 is level 101.
    int position;
    // Files the case writes: package pictures, or masked pictures under the writable folder.
    std::vector<std::string> packagePictures;
    std::vector<std::string> downloadedPictures;
    // A printf pattern whose single %d takes the variant. The number before it need not match the
    // one in the picture names: the balloon case reads pictures numbered 23 but records numbered
    // 13.
    const char* recordKey; // written into the right record list
};

TEST(GameSceneSourceTest, PicturesAndRecordsComeFromTheRightPlaces)
{
    // Each case finds both pictures and its five differences only where the names say.
    const SourceCase cases[] = {
        {"level 1", -1, 0, 0, {"zhaocha/zc_0_0.jpg", "zhaocha/zc_0_1.jpg", "zhaocha/zc_0_2.jpg", "zhaocha/zc_0_3.jpg"}, {}, "game_0_%d"},
        {"level 100 (chapter 10, position 9)", -1, 10, 9, {"zhaocha/zc_99_0.jpg", "zhaocha/zc_99_1.jpg", "zhaocha/zc_99_2.jpg", "zhaocha/zc_99_3.jpg"}, {}, "game_99_%d"},
        {"level 101 from the downloaded pack", -1, 11, 0, {}, {"tmpDir/test/zc_100_0.kpz", "tmpDir/test/zc_100_1.kpz", "tmpDir/test/zc_100_2.kpz", "tmpDir/test/zc_100_3.kpz"}, "game_100_%d"},
        {"level 561 from the last pack", -1, 57, 0, {}, {"tmpDir/png_560_600/zc_560_0.kpz", "tmpDir/png_560_600/zc_560_1.kpz", "tmpDir/png_560_600/zc_560_2.kpz", "tmpDir/png_560_600/zc_560_3.kpz"}, "game_560_%d"},
        {"balloon mode, package 2, level 4", 0, 0, 3, {}, {"tmpDir/zembrith/zc_qq_23_0.kpz", "tmpDir/zembrith/zc_qq_23_1.kpz", "tmpDir/zembrith/zc_qq_23_2.kpz", "tmpDir/zembrith/zc_qq_23_3.kpz"}, "game_13_%d"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stage is built inside the loop, so each case works on a stage of its own rather than
        // on one that earlier cases have filled.
        GameStage stage;
        AppState& state = AppState::shared();
        std::map<std::string, std::string> records;
        // All three variants get the same record, so the round must count five differences
        // whichever variant it picks.
        for (int v = 0; v < 3; ++v) {
            char key[32];
            std::snprintf(key, sizeof key, c.recordKey, v);
            records[key] = GameStage::kRecord;
        }
        for (const std::string& p : c.packagePictures) {
            stage.writePicture(p);
        }
        for (const std::string& p : c.downloadedPictures) {
            stage.writeMaskedPicture(p);
        }
        if (c.mode == 0) {
            // Mode and package are set before the progress is stored further down, because
            // KeyScheme::progress builds its keys from this state. In the other order the values
            // could land under keys that the round does not read.
            state.iCurMode = 0;
            state.packDir = "zembrith";
            state.setModePackage(0, 2);
            state.imodeBeginArr[0] = 1;
            state.plistName = "game_qq.plist";
            // The mode's list lies in the writable "tmpDir/"; the package's list has nothing for it.
            std::ostringstream plist;
            plist << "<plist version=\"1.0\"><dict>";
            for (const auto& [key, text] : records) {
                plist << "<key>" << key << "</key><string>" << text << "</string>";
            }
            plist << "</dict></plist>";
            std::filesystem::create_directories(stage.writableDir() + "/tmpDir");
            std::ofstream(stage.writableDir() + "/tmpDir/game_qq.plist") << plist.str();
            // Part of the race set-up: the downloaded folder is searched first.
            ke::FileUtils::getInstance()->addSearchPath(stage.writableDir() + "/tmpDir/", true);
            // The package list gets only a short record under another key. A round that wrongly
            // read this list instead of the mode's own could not reach five differences, so the
            // count below also proves which list was used.
            stage.writeRecords({{"game_3_0", "1|1|2|2"}});
            KeyScheme::Family f = Family::iStart;
            store()->setSecureIntForKey(KeyScheme::progress(f, state), c.chapter);
            store()->setSecureIntForKey(KeyScheme::progress(Family::currentlevle, state), c.position);
        } else {
            stage.writeRecords(records);
            stage.setCurrentLevel(c.chapter, c.position);
        }
        GameScene* round = stage.openRound();
        ASSERT_NE(round, nullptr);
        // The presence of both nodes is the proof that the pictures were found, since a round
        // whose files are missing still opens but has no base picture node.
        EXPECT_NE(round->getChildByTag(GameScene::kBaseTag), nullptr) << "base picture";
        EXPECT_NE(round->getChildByTag(GameScene::kAlteredTag), nullptr) << "altered picture";
        EXPECT_EQ(round->differenceCount(), 5);
        if (c.mode == 0) {
            // The balloons cross only the right picture: a view clipped to it holds them.
            ke::ScrollView* view = nullptr;
            for (ke::Node* child : round->getChildren()) {
                if (auto* v = dynamic_cast<ke::ScrollView*>(child)) {
                    view = v;
                }
            }
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->getPosition(), ke::Vec2(round->rightX(), 48));
            // Slightly larger than the picture, which is 360 by 340, so the clipping does not cut
            // into the picture's own edge.
            EXPECT_EQ(view->getViewSize(), ke::Size(364, 342));
            // The view lies over the right picture, where the player taps. With touch enabled it
            // could take the taps that are meant for the differences below it.
            EXPECT_FALSE(view->isTouchEnabled());
        }
        // Chapter 11 begins at level 101, the first one that comes from downloaded files. For
        // these levels the round itself must have put the writable folder at the front of the
        // search paths, because this branch of the set-up does not add it.
        if (c.mode == -1 && c.chapter > 10) {
            const auto& paths = ke::FileUtils::getInstance()->getSearchPaths();
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(paths.front(), stage.writableDir() + "/tmpDir/");
        }
    }
}

TEST_F(GameSceneTest, MissingRecordAndPicturesLeaveARoundThatOnlyTimeEnds)
{
    // Only variant 0 of level 6 (index 5) has a record, so the outcome depends on the variant that
    // the round picks.
    m_stage.writeRecords({{"game_5_0", GameStage::kRecord}});
    m_stage.setCurrentLevel(1, 0); // level 6: no pictures, no record for variants 1 and 2 either
    AppState::shared().iCurMode = -1;
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->getChildByTag(GameScene::kBaseTag), nullptr);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    // The variant is not fixed by the test, so the empty case can be checked only when 1 or 2 was
    // picked. The tap goes to where difference 0 would lie in the usual record and must find
    // nothing.
    if (round->variant() != 0) {
        EXPECT_EQ(round->differenceCount(), 0);
        m_stage.tap(round->leftX() + 120, round->picTop() - 70);
        EXPECT_EQ(round->foundNum(), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Hit testing

struct TapCase {
    const char* what;
    float dx;        // from leftX (or rightX when onRight)
    // World y grows upwards but records count down from the top of the picture, so checkTaps
    // subtracts this value: dy 70 with picTop 388 is a tap at y 318. A negative value lies above
    // the picture.
    float dyDown;    // from picTop downwards
    bool onRight;
    int found;       // index found, -1 none
    // A find adds 150 and a wrong tap on a picture takes 100, while a tap beside the pictures
    // changes nothing. That 0 is what tells a miss outside from a miss inside, as both find no
    // index.
    int timeChange;  // change of iProgerss by the tap
};

std::string describe(const TapCase& c)
{
    std::ostringstream out;
    out << c.what << " (" << (c.onRight ? "right" : "left") << " dx " << c.dx << ", dy " << c.dyDown << ")";
    return out.str();
}

// The length is passed separately because the array arrives as a plain pointer. An ASSERT in here
// leaves only this function, so the calling test carries on after a failed start.
void checkTaps(GameStage& stage, const TapCase* cases, std::size_t n, int mode = -1)
{
    for (std::size_t i = 0; i < n; ++i) {
        const TapCase& c = cases[i];
        stage.leaveRound();
        AppState::shared().iCurMode = mode;
        // Each case needs a new round, because a difference stays found: a second tap in the same
        // rectangle would count as wrong and cost time.
        GameScene* round = stage.startRound();
        ASSERT_NE(round, nullptr);
        // From the middle of the scale neither change can reach a limit: 500 + 150 = 650 stays
        // below the full 1000, and 500 - 100 = 400 stays above the floor of 1.
        round->setTimeLeft(500);
        // Setting this flag alone stops the clock but leaves the round state at kPlaying, so wrong
        // taps still cost their 100 steps. The penalty falls away when the state is kFrozen as
        // well, as the test of the penalties shows.
        round->setFrozen(true); // no countdown tick during the tap's frame
        const float x = (c.onRight ? round->rightX() : round->leftX()) + c.dx;
        const float y = round->picTop() - c.dyDown;
        stage.tap(x, y);
        // The index alone would not reveal a tap that found two differences at once, so the number
        // of finds is checked next to it.
        const int found = round->foundIdxVec().empty() ? -1 : round->foundIdxVec().front();
        EXPECT_EQ(found, c.found) << describe(c) << " at (" << x << ", " << y << ")";
        EXPECT_EQ(round->foundNum(), c.found >= 0 ? 1 : 0) << describe(c);
        EXPECT_EQ(round->iProgerss() - 500, c.timeChange) << describe(c);
    }
}

TEST_F(GameSceneTest, TapsFindDifferencesOnEitherPictureWithInclusiveEdges)
{
    // Difference 0 is (100, 50, 140, 90); outside the record a tap on a picture costs 100 steps.
    const TapCase cases[] = {
        {"centre example", 120, 70, false, 0, 150},
        {"top-left corner", 100, 50, false, 0, 150},
        {"bottom-right corner", 140, 90, false, 0, 150},
        {"left of the edge", 99.5f, 70, false, -1, -100},
        {"right of the edge", 140.5f, 70, false, -1, -100},
        {"above the top edge", 120, 49, false, -1, -100},
        {"below the bottom edge", 120, 91, false, -1, -100},
        {"right picture centre", 120, 70, true, 0, 150},
        {"right picture edge", 140, 90, true, 0, 150},
        {"another difference", 320, 275, true, 3, 150},
        {"between the pictures", -20, 70, true, -1, 0},
        {"above the picture band", 120, -5, false, -1, 0},
        {"below the picture band", 120, 345, false, -1, 0},
    };
    checkTaps(m_stage, cases, std::size(cases));
}

TEST_F(GameSceneTest, MirrorModeFindsTheRightPictureFlipped)
{
    // Difference 2 is (10, 200, 50, 240): on the flipped right picture it lies at x 310 to 350.
    AppState& state = AppState::shared();
    state.packDir = "zembrith";
    state.plistName = "game_jx.plist";
    std::filesystem::create_directories(m_stage.writableDir() + "/tmpDir/zembrith");
    // The mode's list holds the record for all three variants and the loop below writes all four
    // pictures, so the cases do not depend on the variant picked.
    std::ofstream(m_stage.writableDir() + "/tmpDir/game_jx.plist")
        << "<plist version=\"1.0\"><dict><key>game_0_0</key><string>" << GameStage::kRecord
        << "</string><key>game_0_1</key><string>" << GameStage::kRecord << "</string><key>game_0_2</key><string>"
        << GameStage::kRecord << "</string></dict></plist>";
    for (int s = 0; s < 4; ++s) {
        m_stage.writeMaskedPicture("tmpDir/zembrith/zc_jx_0_" + std::to_string(s) + ".kpz");
    }
    ke::FileUtils::getInstance()->addSearchPath(m_stage.writableDir() + "/tmpDir/", true);
    const TapCase cases[] = {
        {"flipped left edge", 310, 220, true, 2, 150},
        {"flipped right edge", 350, 220, true, 2, 150},
        {"unflipped place", 30, 220, true, -1, -100},
        {"just outside", 309, 220, true, -1, -100},
        {"left picture unflipped", 30, 220, false, 2, 150},
    };
    // On the flipped picture, 360 wide, a record's x becomes 360 - x and the edges change places:
    // 10 to 50 turns into 310 to 350. The left picture keeps the record's own x, which the last
    // case checks.
    checkTaps(m_stage, cases, std::size(cases), 3);

    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    auto* altered = dynamic_cast<ke::Sprite*>(round->getChildByTag(GameScene::kAlteredTag));
    ASSERT_NE(altered, nullptr);
    EXPECT_TRUE(altered->isFlipX());
    // The tap goes to the flipped centre of difference 2, 360 - 30 = 330, and must leave one mark
    // on each picture.
    m_stage.tap(round->rightX() + 330, round->picTop() - 220);
    const std::vector<Mark> left = marksOn(round->getChildByTag(GameScene::kBaseTag));
    const std::vector<Mark> right = marksOn(altered);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_FLOAT_EQ(left[0].x, 30);
    // A flipped sprite does not mirror its children, so the mark itself has to be placed at 360 -
    // 30 = 330. Its y is not mirrored: 340 - 220 = 120 on both pictures.
    EXPECT_FLOAT_EQ(right[0].x, 330);
    EXPECT_FLOAT_EQ(right[0].y, 120);
}

TEST_F(GameSceneTest, AFindIsMarkedOnBothPicturesAsAnEllipseOverItsRectangle)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    m_stage.clearSounds();
    m_stage.tap(round->leftX() + 120, round->picTop() - 70);
    for (int tag : {GameScene::kBaseTag, GameScene::kAlteredTag}) {
        const std::vector<Mark> marks = marksOn(round->getChildByTag(tag));
        ASSERT_EQ(marks.size(), 1u) << "picture " << tag;
        EXPECT_FLOAT_EQ(marks[0].x, 120);
        // Marks are children of the picture and use its upward y, so the centre of difference 0,
        // 70 below the top, becomes 340 - 70 = 270.
        EXPECT_FLOAT_EQ(marks[0].y, 270);
        // The mark is scaled by a hundredth of the rectangle's size on each axis: difference 0 is
        // 140 - 100 = 40 wide and 90 - 50 = 40 high, which gives 0.4 for both. Unequal sides would
        // make an ellipse.
        EXPECT_FLOAT_EQ(marks[0].sx, 0.4f);
        EXPECT_FLOAT_EQ(marks[0].sy, 0.4f);
    }
    EXPECT_EQ(m_stage.effects(), std::vector<std::string>{"snd_right1.mp3"});

    // The same difference again is a wrong tap.
    const int before = round->iProgerss();
    m_stage.tap(round->leftX() + 120, round->picTop() - 70);
    EXPECT_EQ(round->foundNum(), 1);
    EXPECT_EQ(round->iProgerss(), before - 100);
    EXPECT_TRUE(contains(m_stage.effects(), "Chester_bounce_4.mp3"));
}

TEST_F(GameSceneTest, PenaltiesNeverEmptyTheClockAndCostNothingWhileFrozen)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    const float wrongX = round->leftX() + 300;
    const float wrongY = round->picTop() - 30;
    // The full penalty would give 60 - 100 = -40. The clock stops at 1 instead, so a wrong tap
    // cannot end the round; only the countdown takes the last step to 0.
    round->setTimeLeft(60);
    m_stage.tap(wrongX, wrongY);
    EXPECT_EQ(round->iProgerss(), 1);

    // Both the state and the flag are needed here: the flag holds the countdown still and the
    // state waives the penalty.
    round->setRoundState(GameScene::kFrozen);
    round->setFrozen(true);
    round->setTimeLeft(400);
    m_stage.tap(wrongX, wrongY);
    EXPECT_EQ(round->iProgerss(), 400);
    m_stage.tap(round->leftX() + 120, round->picTop() - 70);
    EXPECT_EQ(round->iProgerss(), 550) << "finds still add time while frozen";
    auto* time = dynamic_cast<ke::LabelBMFont*>(round->getChildByTag(GameScene::kTimeLabelTag));
    // The label is checked only if it exists as a bitmap font label, so a round without it passes
    // this part without testing the redraw.
    if (time != nullptr) {
        EXPECT_EQ(time->getString(), "550") << "the bar is redrawn at once while frozen";
    }
}

TEST_F(GameSceneTest, FifthFindPlaysItsSoundWinsAndHandsTheTimeLeftToTheResult)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    // A value is planted after the round has started, so that the 0 expected after the win proves
    // that winning clears the saved time.
    store()->setSecureIntForKey(slotKey(Family::PLAY_TIME), 700);
    // The centres of differences 0 to 4 in order, measured from the left and top edges of the
    // picture.
    const std::pair<float, float> centres[5] = {{120, 70}, {220, 40}, {30, 220}, {320, 275}, {170, 140}};
    m_stage.clearSounds();
    for (const auto& [x, y] : centres) {
        m_stage.tap(round->leftX() + x, round->picTop() - y);
    }
    EXPECT_EQ(round->foundNum(), 5);
    const std::vector<std::string> sounds = m_stage.effects();
    // The cut is limited to the sounds that were played, so with fewer than five the comparison
    // fails cleanly instead of reading past the end.
    const std::vector<std::string> finds(sounds.begin(), sounds.begin() + std::min<std::size_t>(5, sounds.size()));
    EXPECT_EQ(finds, (std::vector<std::string>{"snd_right1.mp3", "snd_right2.mp3", "snd_right3.mp3",
                                               "snd_right4.mp3", "snd_right5.mp3"}));
    EXPECT_TRUE(contains(sounds, "snd_got.mp3"));
    EXPECT_EQ(round->roundState(), GameScene::kRoundOver);
    EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::PLAY_TIME)), 0);
    // Read after the fifth find, when the clock no longer runs, so it already holds that find's
    // bonus and must reach the result screen unchanged.
    const int timeLeft = round->iProgerss();
    round->onPauseForeground(); // back from the background during the win: the win goes on
    EXPECT_EQ(round->roundState(), GameScene::kRoundOver);

    m_stage.driver().advance(4.0);
    ResultScene* result = resultLayer();
    ASSERT_NE(result, nullptr) << "the result screen follows the win";
    EXPECT_TRUE(result->isWin);
    EXPECT_EQ(result->chapterIndex, 0);
    EXPECT_EQ(result->levelInChapter, 0);
    EXPECT_EQ(result->roundValue, timeLeft);
    EXPECT_FALSE(result->toolUsed);
    EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::hasfound)), 0);
}

// ---------------------------------------------------------------------------------------------
// The countdown

TEST(GameSceneClockTest, ALevelLastsAThousandTicksOfItsChapter)
{
    // The round lasts 1000 steps, so the seconds give the length of a step: 120 s is 0.12 s in
    // chapter 0, 90 s is 0.09 s in chapter 1 and 37 s is 0.037 s in chapter 4. Chapter 60 shows
    // that the pace does not go on rising.
    const struct {
        int chapter;
        double seconds;
    } cases[] = {{0, 120.0}, {1, 90.0}, {4, 37.0}, {60, 37.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter));
        GameStage stage;
        stage.setCurrentLevel(c.chapter, 0);
        GameScene* round = stage.startRound();
        ASSERT_NE(round, nullptr);
        // startRound ran 0.1 s past the count-in.
        stage.driver().advance(c.seconds - 0.3);
        EXPECT_EQ(round->roundState(), GameScene::kPlaying);
        EXPECT_GT(round->iProgerss(), 0);
        // Armed means that the time-up sequence has yet to start. It is checked on both sides of
        // the end, because a progress of 0 alone would not show that the sequence ran.
        EXPECT_TRUE(round->timeUpArmed());
        stage.driver().advance(0.5);
        EXPECT_EQ(round->iProgerss(), 0);
        EXPECT_FALSE(round->timeUpArmed()) << "the time-up sequence has started";
        EXPECT_TRUE(contains(stage.effects(), "snd_timesup.mp3"));
    }
}

TEST_F(GameSceneTest, LowTimeFrameAndWarningAppearAt249)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    ke::Node* lowTime = round->getChildByTag(GameScene::kLowTimeFrameTag);
    ASSERT_NE(lowTime, nullptr);
    // Starting three steps above the expected 249 keeps the wait short.
    round->setTimeLeft(252);
    m_stage.clearSounds();
    int shownAt = -1;
    // Going one frame at a time catches the exact step on which the frame first shows. The limit
    // of 60 frames ends the loop if it never does, and shownAt then stays -1.
    for (int i = 0; i < 60 && shownAt < 0; ++i) {
        m_stage.driver().frames(1);
        if (lowTime->isVisible()) {
            shownAt = round->iProgerss();
        }
    }
    EXPECT_EQ(shownAt, 249);
    const std::vector<std::string> sounds = m_stage.effects();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "snd_ekg.mp3"), 1);

    // Time bonus above the line hides it again.
    m_stage.tap(round->leftX() + 120, round->picTop() - 70);
    // The tap lifts the time from 249 to 399, and 0.15 s is longer than one 0.12 s step of this
    // chapter, so at least one countdown step follows the bonus.
    m_stage.driver().advance(0.15);
    EXPECT_FALSE(lowTime->isVisible());
}

TEST_F(GameSceneTest, BarPiecesGoFirstToLast)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    // The counts fit (progress - 1) * 31 / 999 rounded up, so the pieces share the steps from 1 to
    // 1000. For example, 968 gives 30.01 and thus 31 pieces, 967 gives 29.98 and thus 30, and 1
    // gives none.
    const struct {
        int progress;
        int visiblePieces;
    } cases[] = {{1000, 31}, {968, 31}, {967, 30}, {500, 16}, {34, 2}, {33, 1}, {2, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        round->changePro(c.progress);
        int visible = 0;
        int firstVisible = -1;
        for (int i = 0; i < GameScene::kBarPieces; ++i) {
            ke::Node* piece = round->getChildByTag(GameScene::kFirstBarPieceTag + i);
            if (piece != nullptr && piece->isVisible()) {
                ++visible;
                if (firstVisible < 0) {
                    firstVisible = i;
                }
            }
        }
        EXPECT_EQ(visible, c.visiblePieces) << "progress " << c.progress;
        if (visible > 0) {
            // The pieces vanish from the low index upwards, so those still visible are the last
            // ones. With 2 of them left, the first visible index is kBarPieces - 2.
            EXPECT_EQ(firstVisible, GameScene::kBarPieces - visible) << "progress " << c.progress;
        }
    }
}

TEST_F(GameSceneTest, RunningOutOfTimeLosesWithTheFindsAndAdvancesTheVariant)
{
    m_stage.setCurrentLevel(4, 0); // level 31
    // Pictures are numbered from 0, so level 31 uses index 30.
    m_stage.writeLevelPictures(30);
    const std::string variantKey = KeyScheme::lastindex(AppState::shared());
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    const int variant = round->variant();
    m_stage.tap(round->leftX() + 120, round->picTop() - 70);
    m_stage.tap(round->leftX() + 220, round->picTop() - 40);
    // Three steps take about 0.11 s in chapter 4, so most of the 1.2 s that follow go to the
    // time-up sequence.
    round->setTimeLeft(3);
    m_stage.driver().advance(1.2);
    EXPECT_EQ(round->roundState(), GameScene::kFailed);
    // A loss moves on to the next of the three variants and wraps at the end: 0 becomes 1, 1
    // becomes 2 and 2 becomes 0, so that the retry shows other differences.
    EXPECT_EQ(store()->getSecureIntForKey(variantKey), variant > 1 ? 0 : variant + 1);
    EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::hasfound)), 0);
    EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::PLAY_TIME)), 0);
    m_stage.driver().advance(1.5);
    ResultScene* result = resultLayer();
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->isWin);
    EXPECT_EQ(result->chapterIndex, 4);
    // After a loss this field carries the number of finds, here the two taps above. After a win
    // the same field carries the time left.
    EXPECT_EQ(result->roundValue, 2);
}

// ---------------------------------------------------------------------------------------------
// Saving and resuming

TEST_F(GameSceneTest, LeavingAfterTwoFindsAndResumingRestoresMarksTimeAndVariant)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    const int variant = round->variant();
    // Difference 3 is found before difference 0 on purpose: the saved text "3-0" then proves that
    // the order of the finds is kept and not sorted.
    m_stage.tap(round->leftX() + 320, round->picTop() - 275);
    m_stage.tap(round->leftX() + 120, round->picTop() - 70);
    round->setTimeLeft(640);
    // Saving happens when the round leaves the stage, so replacing the scene is enough. The two
    // frames let the director make the change before the store is read.
    ke::Director::getInstance()->replaceScene(ke::Scene::create());
    m_stage.driver().frames(2);
    EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::hasfound)), 2);
    EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::PLAY_TIME)), 640);
    EXPECT_EQ(store()->getSecureStringForKey(slotKey(Family::key_point_arr)), "3-0");
    EXPECT_EQ(store()->getSecureIntForKey(KeyScheme::lastindex(AppState::shared())), variant);

    // Another variant is drawn for fresh rounds; the resumed one keeps the stored variant.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // openRound stops before the count-in ends, so no countdown step has run and the restored
        // time can be compared exactly. The repeats also show that opening and leaving a resumed
        // round keeps the save intact.
        GameScene* resumed = m_stage.openRound();
        ASSERT_NE(resumed, nullptr);
        EXPECT_EQ(resumed->variant(), variant);
        EXPECT_EQ(resumed->foundNum(), 2);
        EXPECT_EQ(resumed->foundIdxVec(), (std::vector<int>{3, 0}));
        EXPECT_EQ(resumed->iProgerss(), 640) << "the saved time wins over the bonus of the restored marks";
        EXPECT_EQ(marksOn(resumed->getChildByTag(GameScene::kBaseTag)).size(), 2u);
        EXPECT_EQ(marksOn(resumed->getChildByTag(GameScene::kAlteredTag)).size(), 2u);
        ke::Director::getInstance()->replaceScene(ke::Scene::create());
        m_stage.driver().frames(2); // left during the count-in: nothing is saved anew
    }
}

TEST_F(GameSceneTest, ADamagedSavedRoundIsPlayedWithoutItsBadParts)
{
    // A number of finds above 0 marks the slot as holding a round to resume. Each other value has
    // a fault: x is not a number, 42 lies beyond the five differences, 17 is not one of the
    // variants 0 to 2, and 5000 exceeds the full time.
    store()->setSecureIntForKey(slotKey(Family::hasfound), 2);
    store()->setSecureStringForKey(slotKey(Family::key_point_arr), "1-x-42");
    store()->setSecureIntForKey(KeyScheme::lastindex(AppState::shared()), 17);
    store()->setSecureIntForKey(slotKey(Family::PLAY_TIME), 5000);
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->variant(), 0);
    EXPECT_LE(round->iProgerss(), GameScene::kFullTime);
    EXPECT_EQ(marksOn(round->getChildByTag(GameScene::kBaseTag)).size(), 1u) << "only index 1 is a difference";
}

// ---------------------------------------------------------------------------------------------
// Pausing

TEST_F(GameSceneTest, BackKeyPausesUnderCoversAndStopsTheClock)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    m_stage.driver().pressBack();
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    EXPECT_TRUE(round->getChildByTag(GameScene::kLeftCoverTag)->isVisible());
    EXPECT_NE(round->getChildByTag(GameScene::kDimLayerTag), nullptr);
    // Two seconds would take about 16 steps at this chapter's 0.12 s, so an unchanged value shows
    // that the clock stands still.
    const int progress = round->iProgerss();
    m_stage.driver().advance(2.0);
    EXPECT_EQ(round->iProgerss(), progress);
    m_stage.tap(round->leftX() + 120, round->picTop() - 70);
    EXPECT_EQ(round->foundNum(), 0) << "no taps while paused";
}

TEST_F(GameSceneTest, PauseButtonPausesAfterItsPopAndThePauseDialogResumes)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    ke::Node* button = round->getChildByTag(GameScene::kMenuTag)->getChildByTag(GameScene::kPauseButtonTag);
    ASSERT_NE(button, nullptr);
    // The button's position is relative to its menu, while taps are given in world coordinates, so
    // it has to be converted through the parent.
    const ke::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    m_stage.tap(at.x, at.y);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying) << "the pop animation runs first";
    m_stage.driver().advance(0.4);
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    EXPECT_TRUE(contains(m_stage.effects(), "snd_btn.mp3"));
    // The pause dialog lies over the round and takes every touch: the pause button is covered.
    m_stage.tap(at.x, at.y);
    m_stage.driver().advance(0.4);
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    auto* dialog = dynamic_cast<PauseLayer*>(round->getChildByTag(GameScene::kDialogTag));
    ASSERT_NE(dialog, nullptr);
    ke::Node* resume = dialog->getChildByTag(PauseLayer::kButtonsTag)->getChildByTag(PauseLayer::kResumeTag);
    const ke::Vec2 resumeAt = resume->getParent()->convertToWorldSpace(resume->getPosition());
    m_stage.tap(resumeAt.x, resumeAt.y);
    // Much shorter than the 3.1 s count-in: resuming from this dialog goes straight back to play,
    // unlike a return from the background or from the missions list.
    m_stage.driver().advance(0.6);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    EXPECT_FALSE(round->getChildByTag(GameScene::kLeftCoverTag)->isVisible());
}

TEST_F(GameSceneTest, MissionsListPausesTheRoundAndClosingItReplaysTheCountIn)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    // Calling the handler directly skips the touch and the button's pop animation, so the state
    // can be checked without advancing time.
    round->doMenu(round->getChildByTag(GameScene::kMenuTag)->getChildByTag(GameScene::kMissionsButtonTag));
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    ASSERT_NE(round->getChildByTag(GameScene::kMissionsDialogTag), nullptr);
    EXPECT_EQ(round->getChildByTag(GameScene::kDialogTag), nullptr) << "no pause dialog under the list";
    EXPECT_NE(round->getChildByTag(GameScene::kDimLayerTag), nullptr);
    EXPECT_TRUE(round->getChildByTag(GameScene::kLeftCoverTag)->isVisible());

    // The back key closes the list first; the round comes back after a new count-in.
    m_stage.driver().pressBack();
    m_stage.driver().advance(1.0);
    EXPECT_EQ(round->getChildByTag(GameScene::kMissionsDialogTag), nullptr);
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    // The first second closed the list and began the count-in, during which the round still
    // reports kPaused. Together the waits make 3.5 s, which covers both the closing and the 3.1 s
    // count-in.
    m_stage.driver().advance(2.5);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    EXPECT_FALSE(round->getChildByTag(GameScene::kLeftCoverTag)->isVisible());
}

TEST_F(GameSceneTest, ReturningFromTheBackgroundReplaysTheCountIn)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    round->onPauseForeground();
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    EXPECT_TRUE(round->getChildByTag(GameScene::kRightCoverTag)->isVisible());
    // Just over the 3.1 s count-in. The round stays paused under its covers until then, so the
    // player gets no free look at the pictures.
    m_stage.driver().advance(3.2);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    EXPECT_FALSE(round->getChildByTag(GameScene::kRightCoverTag)->isVisible());
}

TEST_F(GameSceneTest, SharingPausesUnderCoversAndTheHostsAnswerReplaysTheCountIn)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    // The log is emptied first, so the count below covers only the call made by this button.
    HostCallLog::clear();
    round->doMenu(round->getChildByTag(GameScene::kMenuTag)->getChildByTag(GameScene::kShareButtonTag));
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    EXPECT_TRUE(round->getChildByTag(GameScene::kLeftCoverTag)->isVisible());
    EXPECT_EQ(HostCallLog::count("showShare"), 1u);
    const int progress = round->iProgerss();
    m_stage.driver().advance(1.0);
    EXPECT_EQ(round->iProgerss(), progress) << "the clock waits while the host shares";

    // The host's answer is seen by the next tick, which replays the count-in.
    AppState::shared().restartAfterShare = true;
    // Longer than one 0.12 s step, so at least one tick sees the flag. The round must also clear
    // it, or every later tick would start the count-in again.
    m_stage.driver().advance(0.2);
    EXPECT_FALSE(AppState::shared().restartAfterShare);
    EXPECT_EQ(round->roundState(), GameScene::kPaused);
    m_stage.driver().advance(3.2);
    EXPECT_EQ(round->roundState(), GameScene::kPlaying);
    EXPECT_FALSE(round->getChildByTag(GameScene::kLeftCoverTag)->isVisible());
}

TEST_F(GameSceneTest, StartLevelBecomesTheSlotsLevelAndDropsARoundOfAnotherLevel)
{
    // Chapters differ in length: level 6 opens chapter 1 and level 31 opens chapter 4, while from
    // chapter 10 on each holds ten levels, so 100 and 600 both sit at position 9.
    const struct {
        int levelNo;
        int chapter;
        int position;
        bool keepsSavedRound;
    } cases[] = {{1, 0, 0, true}, {6, 1, 0, false}, {31, 4, 0, false}, {100, 10, 9, false}, {600, 60, 9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.levelNo));
        // Every case starts from level 1 with a saved round of two finds. Only the first case asks
        // for that same level, so it alone may keep the save.
        m_stage.setCurrentLevel(0, 0);
        store()->setSecureIntForKey(slotKey(Family::hasfound), 2);
        store()->setSecureStringForKey(slotKey(Family::key_point_arr), "0-1");
        ASSERT_TRUE(SceneRouter::makeCurrentLevel(c.levelNo));
        EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::iStart)), c.chapter);
        EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::currentlevle)), c.position);
        EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::hasfound)), c.keepsSavedRound ? 2 : 0);
    }
    // Valid numbers run from 1 to 600, so these two lie just outside either end. The chapter is
    // still 60 from the last case, which shows that a refusal writes nothing.
    EXPECT_FALSE(SceneRouter::makeCurrentLevel(0));
    EXPECT_FALSE(SceneRouter::makeCurrentLevel(601));
    EXPECT_EQ(store()->getSecureIntForKey(slotKey(Family::iStart)), 60) << "a refused level changes nothing";
}

// ---------------------------------------------------------------------------------------------
// Other window sizes

TEST(GameSceneSizeTest, LargerWindowScalesHitTestingAndMarks)
{
    // A 1024 x 600 stage: the 800 x 480 layout fits it 1.25 times (the height decides), the same
    // for both axes, so the pictures keep their shape.
    GameStage stage(ke::Size(1024, 600));
    AppState& state = AppState::shared();
    ASSERT_FLOAT_EQ(state.scaleX, 1.25f);
    ASSERT_FLOAT_EQ(state.scaleY, 1.25f);
    // Difference 0 (100, 50, 140, 90) scales to x 125..175 and y 62..112 (edges truncated).
    const TapCase cases[] = {
        {"scaled centre", 120 * 1.25f, 70 * 1.25f, false, 0, 150},
        {"scaled left edge", 125, 80, false, 0, 150},
        {"scaled right edge", 175, 80, false, 0, 150},
        {"beyond the scaled right edge", 175.5f, 80, false, -1, -100},
        {"scaled top edge", 150, 62, false, 0, 150},
        {"scaled bottom edge", 150, 112.9f, false, 0, 150},
        {"below the scaled bottom edge", 150, 113.5f, false, -1, -100},
        {"unscaled place", 101, 51, false, -1, -100},
        {"right picture", 150, 80, true, 0, 150},
        // Difference 1 (200, 20, 240, 60) lies in the upper fifth of the larger picture.
        {"near the top of the larger picture", 220 * 1.25f, 40 * 1.25f, false, 1, 150},
    };
    // Vertically a tap at 112.9 still hits although the edge is at 112, while 113.5 misses.
    // Horizontally 175.5 already misses the edge at 175, so the two axes do not round alike and a
    // change to the hit test must keep both results.
    checkTaps(stage, cases, std::size(cases));

    GameScene* round = stage.startRound();
    ASSERT_NE(round, nullptr);
    // The frame (780 x 420 drawn) is centred at (512, 300) and scaled 1.25; the pictures lie 13 and
    // 18 of its points inside its left and bottom edges.
    EXPECT_FLOAT_EQ(round->leftX(), 512 - 390 * 1.25f + 13 * 1.25f);
    // The frame's lower edge is 210 points below its centre and the picture starts 18 above that,
    // hence 192. The picture is 340 high, so its top is at 300 - 240 + 425 = 485.
    EXPECT_FLOAT_EQ(round->picTop(), 300 - 192 * 1.25f + 340 * 1.25f);
    stage.tap(round->leftX() + 150, round->picTop() - 80);
    ke::Node* base = round->getChildByTag(GameScene::kBaseTag);
    ASSERT_EQ(base->getChildren().size(), 1u);
    ke::Node* mark = base->getChildren().front();
    // The mark keeps the scale it has in the standard window, because as a child of the picture it
    // already grows with it. Scaling it again would apply the 1.25 twice.
    EXPECT_FLOAT_EQ(mark->getScaleX(), 0.4f);
    const ke::Vec2 world = base->convertToWorldSpace(mark->getPosition());
    // The mark must lie at the scaled centre of difference 0, 120 * 1.25 = 150 from the left edge,
    // and not at the tapped point. The tolerance covers float rounding in the conversion.
    EXPECT_NEAR(world.x, round->leftX() + 120 * 1.25f, 0.01);
    EXPECT_NEAR(world.y, round->picTop() - 70 * 1.25f, 0.01);
}

} // namespace
