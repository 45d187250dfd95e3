// The assists over real rounds of the play scene: the review of the missed differences after a loss
// by time, the miss marker and the shake, the zoom (hit tests, marks, pan, reset, filtering) and the
// tap slack; each also in the game as designed (--classic or the stored switch), where nothing of it
// may show or count.
#include "GameStage.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "gameplay/GameScene.h"
#include "gameplay/PictureZoom.h"
#include "gameplay/RoundAssists.h"
#include "progression/FuhuoLayer.h"
#include "progression/ResultScene.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace {

// The fixture record's rectangles (x0, y0, x1, y1 in picture units, y down), see GameStage::kRecord.
struct Box {
    int x0, y0, x1, y1;
};
const Box kBoxes[5] = {
    {100, 50, 140, 90}, {200, 20, 240, 60}, {10, 200, 50, 240}, {300, 250, 340, 300}, {150, 120, 190, 160}};

// A design point on a picture at picture offset (x from the left, y from the top), at 1x.
ke::Vec2 onPicture(const GameScene& round, bool right, float x, float yFromTop)
{
    return ke::Vec2((right ? round.rightX() : round.leftX()) + x, round.picTop() - yFromTop);
}

ke::Vec2 centreOf(const GameScene& round, int index, bool right = false)
{
    const Box& b = kBoxes[index];
    return onPicture(round, right, (b.x0 + b.x1) / 2.0f, (b.y0 + b.y1) / 2.0f);
}

bool resultShown()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    return scene != nullptr && !scene->getChildren().empty() &&
           dynamic_cast<ResultScene*>(scene->getChildren().front()) != nullptr;
}

// The review's outlines on a picture: difference index -> (centre, size) in picture units.
struct Outline {
    ke::Vec2 centre;
    ke::Size size;
};
std::map<int, Outline> outlinesOn(ke::Node* picture)
{
    std::map<int, Outline> out;
    if (picture == nullptr)
        return out;
    for (ke::Node* child : picture->getChildren()) {
        const int index = child->getTag() - RoundAssists::kFirstReviewTag;
        if (index >= 0 && index < 100)
            out[index] = {child->getPosition(), child->getContentSize()};
    }
    return out;
}

class AssistsTest : public ::testing::Test {
protected:
    void SetUp() override { Assists::setClassicRun(false); }

    // A chapter-4 round (a level without a revive offer unless at position > 0) with two finds,
    // run until the time is up and the round has failed.
    GameScene* loseWithTwoFinds(int position = 0)
    {
        m_stage.setCurrentLevel(4, position);
        m_stage.writeLevelPictures(30 + position);
        GameScene* round = m_stage.startRound();
        if (round == nullptr)
            return nullptr;
        m_stage.driver().tap(centreOf(*round, 0));
        m_stage.driver().tap(centreOf(*round, 3, true));
        round->setTimeLeft(3);
        for (int i = 0; i < 200 && round->roundState() == GameScene::kPlaying; ++i)
            m_stage.driver().frames(1);
        return round;
    }

    // Lets the frames pass until the review shows (or `seconds` of game time).
    bool waitForReview(GameScene* round, double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            if (round->assists()->reviewing())
                return true;
            m_stage.driver().frames(1);
        }
        return round->assists()->reviewing();
    }

    GameStage m_stage;
};

// ---------------------------------------------------------------------------------------------
// The review of the missed differences

TEST_F(AssistsTest, ALossByTimeOutlinesExactlyTheUnfoundRectanglesOnBothPicturesUntilATapOrFiveSeconds)
{
    GameScene* round = loseWithTwoFinds();
    ASSERT_NE(round, nullptr);
    ASSERT_EQ(round->roundState(), GameScene::kFailed);
    ASSERT_TRUE(waitForReview(round, 1.0)) << "no review after the time-up sequence";
    for (ke::Node* picture :
         {static_cast<ke::Node*>(round->basePicture()), static_cast<ke::Node*>(round->alteredPicture())}) {
        const std::map<int, Outline> outlines = outlinesOn(picture);
        std::set<int> shown;
        for (const auto& [index, outline] : outlines)
            shown.insert(index);
        EXPECT_EQ(shown, (std::set<int>{1, 2, 4})) << "picture " << picture->getTag();
        for (const auto& [index, outline] : outlines) {
            const Box& b = kBoxes[index];
            EXPECT_FLOAT_EQ(outline.centre.x, (b.x0 + b.x1) / 2.0f) << "difference " << index;
            EXPECT_FLOAT_EQ(outline.centre.y, GameScene::kPictureHeight - (b.y0 + b.y1) / 2.0f)
                << "difference " << index;
            EXPECT_FLOAT_EQ(outline.size.width, static_cast<float>(b.x1 - b.x0)) << "difference " << index;
            EXPECT_FLOAT_EQ(outline.size.height, static_cast<float>(b.y1 - b.y0)) << "difference " << index;
        }
    }
    // The result waits for the review: still the round 4.9 s in, the result screen after 5 s.
    m_stage.driver().advance(4.9);
    EXPECT_FALSE(resultShown());
    EXPECT_NE(GameScene::running(), nullptr);
    m_stage.driver().advance(0.8);
    ASSERT_TRUE(resultShown());
    auto* result =
        dynamic_cast<ResultScene*>(ke::Director::getInstance()->getRunningScene()->getChildren().front());
    EXPECT_FALSE(result->isWin);
    EXPECT_EQ(result->roundValue, 2); // the finds, as without the review
}

TEST_F(AssistsTest, ATapSkipsTheReview)
{
    GameScene* round = loseWithTwoFinds();
    ASSERT_NE(round, nullptr);
    ASSERT_TRUE(waitForReview(round, 1.0));
    m_stage.driver().advance(0.2);
    const int before = round->iProgerss();
    m_stage.tap(400, 20); // anywhere
    EXPECT_FALSE(round->assists()->reviewing());
    EXPECT_EQ(round->iProgerss(), before);
    m_stage.driver().advance(0.6); // the slide-in of the result screen
    EXPECT_TRUE(resultShown());
}

TEST_F(AssistsTest, TheReviveOfferComesFirstAndTheReviewFollowsItsRefusal)
{
    AppState::shared().payType = 1;
    GameScene* round = loseWithTwoFinds(1);
    ASSERT_NE(round, nullptr);
    m_stage.driver().advance(1.0);
    ASSERT_EQ(round->roundState(), GameScene::kReviveOffered);
    auto* offer = dynamic_cast<FuhuoLayer*>(round->getChildByTag(GameScene::kDialogTag));
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(round->assists()->reviewing());
    EXPECT_TRUE(outlinesOn(round->basePicture()).empty());
    offer->fuhuoBack(false);
    ASSERT_TRUE(waitForReview(round, 1.0));
    EXPECT_EQ(outlinesOn(round->basePicture()).size(), 3u);
    AppState::shared().payType = 0;
}

TEST_F(AssistsTest, TheGameAsDesignedShowsTheResultHalfASecondAfterTheLossAndNoOutlines)
{
    struct Case {
        const char* name;
        bool classicRun;
        bool storedClassic;
    };
    for (const Case c : {Case{"--classic", true, false}, Case{"stored switch", false, true}}) {
        Assists::setClassicRun(c.classicRun);
        Assists::setStoredClassic(c.storedClassic);
        GameScene* round = loseWithTwoFinds();
        ASSERT_NE(round, nullptr) << c.name;
        m_stage.driver().advance(0.45);
        EXPECT_FALSE(resultShown()) << c.name;
        EXPECT_FALSE(round->assists()->reviewing()) << c.name;
        EXPECT_TRUE(outlinesOn(round->basePicture()).empty()) << c.name;
        m_stage.driver().advance(1.4);
        EXPECT_TRUE(resultShown()) << c.name;
        m_stage.leaveRound();
    }
    Assists::setStoredClassic(false);
}

// ---------------------------------------------------------------------------------------------
// The miss marker

TEST_F(AssistsTest, AWrongTapShowsAFadingCrossWhereItLandedAndShakesThePicturesBack)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    round->setFrozen(true); // the clock holds: the time seen is the taps' alone
    ke::Sprite* pictures[2] = {round->basePicture(), round->alteredPicture()};
    const ke::Vec2 home[2] = {pictures[0]->getPosition(), pictures[1]->getPosition()};
    const int before = round->iProgerss();
    const ke::Vec2 miss = onPicture(*round, true, 300, 50);
    m_stage.tap(miss.x, miss.y);
    EXPECT_EQ(round->iProgerss(), before - 100) << "the penalty is the design's";
    ke::Node* cross = round->getChildByTag(RoundAssists::kMissMarkerTag);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->getPosition(), miss);
    m_stage.driver().advance(0.1);
    EXPECT_NE(pictures[0]->getPosition(), home[0]) << "no shake";
    EXPECT_NEAR(pictures[0]->getPositionX() - home[0].x, pictures[1]->getPositionX() - home[1].x, 1e-3)
        << "the pictures shake together";
    EXPECT_LE(std::abs(pictures[0]->getPositionX() - home[0].x), PictureZoom::kShakeAmplitude);
    EXPECT_EQ(pictures[0]->getPositionY(), home[0].y);
    m_stage.driver().advance(0.25);
    EXPECT_EQ(pictures[0]->getPosition(), home[0]);
    EXPECT_EQ(pictures[1]->getPosition(), home[1]);
    ASSERT_NE(round->getChildByTag(RoundAssists::kMissMarkerTag), nullptr) << "gone before its 0.5 s";
    m_stage.driver().advance(0.2);
    EXPECT_EQ(round->getChildByTag(RoundAssists::kMissMarkerTag), nullptr);

    // A find shows no cross; a tap off the pictures is no miss.
    m_stage.driver().tap(centreOf(*round, 0));
    EXPECT_EQ(round->getChildByTag(RoundAssists::kMissMarkerTag), nullptr);
    m_stage.tap(400, 200);
    EXPECT_EQ(round->getChildByTag(RoundAssists::kMissMarkerTag), nullptr);
}

TEST_F(AssistsTest, TheGameAsDesignedShowsNoCrossAndNeverMovesThePictures)
{
    Assists::setClassicRun(true);
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    const ke::Vec2 home = round->basePicture()->getPosition();
    const int children = static_cast<int>(round->getChildrenCount());
    const ke::Vec2 miss = onPicture(*round, false, 300, 50);
    m_stage.tap(miss.x, miss.y);
    EXPECT_EQ(round->getChildByTag(RoundAssists::kMissMarkerTag), nullptr);
    EXPECT_EQ(static_cast<int>(round->getChildrenCount()), children);
    for (int i = 0; i < 30; ++i) {
        m_stage.driver().frames(1);
        ASSERT_EQ(round->basePicture()->getPosition(), home) << "frame " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Zoom

TEST_F(AssistsTest, ZoomedTwiceAroundAPointTapsFindWhatIsDrawnUnderThemAndMissesStayMisses)
{
    // Around the centre of difference 0 on the left picture; picture offsets (x, y from the top).
    struct Case {
        const char* name;
        bool right;
        float x, yFromTop; // the 1x layout point to be tapped where it is drawn at 2x
        int found;         // -1: a miss
    };
    const Case cases[] = {
        {"the point under the pointer", false, 120, 70, 0},
        {"difference 4, drawn elsewhere at 2x", false, 170, 140, 4},
        {"difference 4 on the right picture", true, 170, 140, 4},
        {"difference 4's corner", false, 150, 120, 4},
        {"just off difference 4", false, 149, 140, -1},
        {"an empty place", false, 170, 60, -1},
    };
    for (const Case& c : cases) {
        GameScene* round = m_stage.startRound();
        ASSERT_NE(round, nullptr);
        round->setFrozen(true); // the clock holds: the time seen is the taps' alone
        const ke::Vec2 pointer = centreOf(*round, 0);
        m_stage.driver().wheel(pointer, 4);
        RoundAssists* assists = round->assists();
        ASSERT_FLOAT_EQ(assists->zoom().scale(), 2.0f) << c.name;
        // The picture point under the pointer stays under it.
        EXPECT_NEAR(assists->layoutPoint(pointer).x, pointer.x, 0.01) << c.name;
        EXPECT_NEAR(assists->layoutPoint(pointer).y, pointer.y, 0.01) << c.name;
        const ke::Vec2 at =
            assists->zoom().toScreen(c.right ? 1 : 0, onPicture(*round, c.right, c.x, c.yFromTop));
        const int progress = round->iProgerss();
        m_stage.driver().tap(at);
        std::ostringstream where;
        where << c.name << " (tapped at " << at.x << ", " << at.y << ")";
        if (c.found >= 0) {
            EXPECT_EQ(round->foundIdxVec(), std::vector<int>{c.found}) << where.str();
            EXPECT_EQ(round->iProgerss(), std::min(1000, progress + 150)) << where.str();
            // The marks are drawn over the difference where the zoomed picture shows it.
            ke::Sprite* picture = c.right ? round->alteredPicture() : round->basePicture();
            ASSERT_FALSE(picture->getChildren().empty()) << where.str();
            const ke::Node* mark = picture->getChildren().back();
            const ke::Vec2 drawn = picture->convertToWorldSpace(mark->getPosition());
            const ke::Vec2 expected =
                assists->zoom().toScreen(c.right ? 1 : 0, centreOf(*round, c.found, c.right));
            EXPECT_NEAR(drawn.x, expected.x, 0.6) << where.str();
            EXPECT_NEAR(drawn.y, expected.y, 0.6) << where.str();
        } else {
            EXPECT_TRUE(round->foundIdxVec().empty()) << where.str();
            EXPECT_EQ(round->iProgerss(), progress - 100) << where.str();
        }
        m_stage.leaveRound();
    }
}

TEST(AssistsSizeTest, OnALargerWindowTheZoomedTapsFindWhatIsDrawnUnderThemToo)
{
    GameStage stage(ke::Size(1024, 600));
    Assists::setClassicRun(false);
    const AppState& state = AppState::shared();
    GameScene* round = stage.startRound();
    ASSERT_NE(round, nullptr);
    round->setFrozen(true);
    // Centres in design points of the scaled pictures.
    auto centre = [&](int index, bool right) {
        const Box& b = kBoxes[index];
        return ke::Vec2((right ? round->rightX() : round->leftX()) + (b.x0 + b.x1) / 2.0f * state.scaleX,
                        round->picTop() - (b.y0 + b.y1) / 2.0f * state.scaleY);
    };
    stage.driver().wheel(centre(0, false), 4);
    PictureZoom& zoom = round->assists()->zoom();
    ASSERT_FLOAT_EQ(zoom.scale(), 2.0f);
    EXPECT_FLOAT_EQ(zoom.place(0).size.width, 360 * state.scaleX);
    stage.driver().tap(zoom.toScreen(1, centre(4, true)));
    EXPECT_EQ(round->foundIdxVec(), std::vector<int>{4});
    const int progress = round->iProgerss();
    stage.driver().tap(
        zoom.toScreen(0, centre(4, false) + ke::Vec2(0, 30 * state.scaleY))); // just above difference 4
    EXPECT_EQ(round->foundIdxVec(), std::vector<int>{4});
    EXPECT_EQ(round->iProgerss(), progress - 100);
    Assists::setClassicRun(true);
}

TEST_F(AssistsTest, ZoomStaysInsideThePicturesPansByDraggingAndGoesBackOnPause)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    round->setFrozen(true); // the clock holds: the time seen is the taps' alone
    ke::Sprite* base = round->basePicture();
    const ke::Vec2 home = base->getPosition();
    const float homeScale = base->getScaleX();
    RoundAssists* assists = round->assists();
    PictureZoom& zoom = assists->zoom();

    // Wheel steps of a quarter, never past 2x or under 1x; a point between the pictures does nothing.
    m_stage.driver().wheel(ke::Vec2(400, 200), 2);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.0f);
    m_stage.driver().wheel(onPicture(*round, false, 10, 10), 1);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.25f);
    m_stage.driver().wheel(onPicture(*round, false, 10, 10), 9);
    EXPECT_FLOAT_EQ(zoom.scale(), 2.0f);
    m_stage.driver().pinch(onPicture(*round, false, 10, 10), 0.5f);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.0f);
    m_stage.driver().pinch(onPicture(*round, false, 10, 10), 1.6f);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.6f);
    m_stage.driver().pinch(onPicture(*round, false, 10, 10), 0.1f);
    ASSERT_FLOAT_EQ(zoom.scale(), 1.0f);
    m_stage.driver().wheel(onPicture(*round, false, 0, 0), 4);
    ASSERT_FLOAT_EQ(zoom.scale(), 2.0f);
    // Zoomed at the top-left corner: the view starts there, clipped to the picture's place, smooth.
    EXPECT_FLOAT_EQ(zoom.viewOrigin().x, 0.0f);
    EXPECT_FLOAT_EQ(zoom.viewOrigin().y, 170.0f);
    EXPECT_TRUE(base->hasClipRect());
    EXPECT_EQ(base->getClipRect().origin, zoom.place(0).origin);
    EXPECT_TRUE(base->getTexture()->isForceLinear());
    EXPECT_FLOAT_EQ(base->getScaleX(), homeScale * 2);

    // A drag pans both pictures (no tap, no penalty); it never shows past the picture's edge.
    const int progress = round->iProgerss();
    m_stage.driver().drag(onPicture(*round, false, 200, 200), onPicture(*round, false, 100, 200), 10);
    EXPECT_FLOAT_EQ(zoom.viewOrigin().x, 50.0f);
    EXPECT_EQ(round->iProgerss(), progress);
    EXPECT_TRUE(round->foundIdxVec().empty());
    EXPECT_EQ(round->alteredPicture()->getPositionX() - round->rightX(), base->getPositionX() - round->leftX());
    m_stage.driver().drag(onPicture(*round, false, 100, 200), onPicture(*round, false, 350, 300), 10);
    EXPECT_FLOAT_EQ(zoom.viewOrigin().x, 0.0f);
    EXPECT_FLOAT_EQ(zoom.viewOrigin().y, 170.0f);

    // A pause sets everything back as the round laid it out.
    round->pauseRound(false);
    m_stage.driver().frames(1);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.0f);
    EXPECT_EQ(base->getPosition(), home);
    EXPECT_FLOAT_EQ(base->getScaleX(), homeScale);
    EXPECT_FALSE(base->hasClipRect());
    EXPECT_FALSE(base->getTexture()->isForceLinear());
    // Out of play the wheel does nothing.
    m_stage.driver().wheel(onPicture(*round, false, 10, 10), 4);
    EXPECT_FLOAT_EQ(zoom.scale(), 1.0f);
}

TEST_F(AssistsTest, ZoomedTapsCountWhereTheFingerWentDownOnceItLifts)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    m_stage.driver().wheel(centreOf(*round, 0), 4);
    const ke::Vec2 at = centreOf(*round, 0);
    m_stage.driver().touchDown(at);
    m_stage.driver().frames(1);
    EXPECT_TRUE(round->foundIdxVec().empty()) << "tested before the finger lifted";
    m_stage.driver().touchMove(at + ke::Vec2(6, -6)); // within the tap's slack of 10 points
    m_stage.driver().touchUp(at + ke::Vec2(6, -6));
    EXPECT_EQ(round->foundIdxVec(), std::vector<int>{0});
}

TEST_F(AssistsTest, TheGameAsDesignedDoesNotZoom)
{
    for (const bool run : {true, false}) {
        Assists::setClassicRun(run);
        Assists::setStoredClassic(!run);
        GameScene* round = m_stage.startRound();
        ASSERT_NE(round, nullptr);
        const ke::Vec2 home = round->basePicture()->getPosition();
        m_stage.driver().wheel(centreOf(*round, 0), 4);
        m_stage.driver().pinch(centreOf(*round, 0), 2.0f);
        EXPECT_FLOAT_EQ(round->assists()->zoom().scale(), 1.0f) << (run ? "--classic" : "stored switch");
        EXPECT_EQ(round->basePicture()->getPosition(), home);
        m_stage.leaveRound();
    }
    Assists::setStoredClassic(false);
}

// ---------------------------------------------------------------------------------------------
// Tap slack

TEST_F(AssistsTest, TapSlackFindsATapFivePointsOutsideAndNotSeven)
{
    // Difference 0 is (100, 50, 140, 90).
    struct Case {
        const char* name;
        bool slackStored;
        bool classicRun;
        float x, yFromTop;
        bool found;
    };
    const Case cases[] = {
        {"5 left, slack on", true, false, 95, 70, true},
        {"7 left, slack on", true, false, 93, 70, false},
        {"5 right, slack on", true, false, 145, 70, true},
        {"7 right, slack on", true, false, 147, 70, false},
        {"5 above, slack on", true, false, 120, 45, true},
        {"7 below, slack on", true, false, 120, 97, false},
        {"5 out on the right picture", true, false, 120, 95, true},
        {"5 left, slack off (the default)", false, false, 95, 70, false},
        {"5 left, slack stored on but --classic", true, true, 95, 70, false},
        {"inside, slack off", false, false, 100, 50, true},
    };
    for (const Case& c : cases) {
        Assists::setClassicRun(c.classicRun);
        Assists::setStoredTapSlack(c.slackStored);
        GameScene* round = m_stage.startRound();
        ASSERT_NE(round, nullptr) << c.name;
        round->setFrozen(true); // the clock holds: the time seen is the tap's alone
        const bool right = std::string(c.name).find("right picture") != std::string::npos;
        const ke::Vec2 at = onPicture(*round, right, c.x, c.yFromTop);
        const int progress = round->iProgerss();
        m_stage.tap(at.x, at.y);
        EXPECT_EQ(round->foundIdxVec(), c.found ? std::vector<int>{0} : std::vector<int>{}) << c.name;
        EXPECT_EQ(round->iProgerss(), c.found ? std::min(1000, progress + 150) : progress - 100) << c.name;
        m_stage.leaveRound();
    }
    Assists::setStoredTapSlack(false);
}

} // namespace
