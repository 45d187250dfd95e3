// Head-to-head over real rounds: finds and misses of each player, the snow and its freeze, the
// round's end and the intermission, the match's end and the match state between rounds.
#include "../GameStage.h"

#include "foundation/AppState.h"
#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"
#include "gameplay/modes/HeadToHeadRules.h"
#include "host/HostCallLog.h"

#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

// Plays both sides of a match by tapping the left or right picture, which decides whose find or
// miss it is. This helper takes the middle of a difference, scales it and measures y down from
// picTop(): columns 100 to 140 give 120 times scaleX from the picture's left edge. Results are
// read from the rules object, the picture locks and GameScene's static score fields. Those statics
// outlive a round, which lets a match span several startRound() calls and is why the fixture
// clears them before and after each test. In g_nRecord, -1 is a round won by the left player and 1
// by the right.
ke::Vec2 pointOf(const GameScene& round, int index, bool onRight)
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    EXPECT_TRUE(round.differenceRect(index, x0, y0, x1, y1)) << "difference " << index;
    const AppState& state = AppState::shared();
    return {(onRight ? round.rightX() : round.leftX()) + static_cast<float>(x0 + x1) / 2 * state.scaleX,
            round.picTop() - static_cast<float>(y0 + y1) / 2 * state.scaleY};
}

// A point on a picture that is no difference of the fixture's record (its top left corner).
ke::Vec2 missOn(const GameScene& round, bool onRight)
{
    return {(onRight ? round.rightX() : round.leftX()) + 3, round.picTop() - 3};
}

class HeadToHeadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* picture : {"circle_blue.png", "snow.png", "ice.png", "boold_full.png", "blood_empty.png",
                                    "red_point.png", "blue_point.png", "good.png", "replay.png", "home.png"})
            m_stage.writePicture(picture);
        // The count matches the smallest level pool, which is 100 in the pool test below.
        m_stage.writeLevelPictures(0, 100);
        // Must be set before startRound(), because the round needs the head-to-head rules that
        // rules() casts to.
        AppState::shared().iCurMode = 9;
        GameScene::Clear();
        SceneRouter::resetLastRoute();
        HostCallLog::clear();
    }
    void TearDown() override
    {
        // AppState is shared, so without this a later test in the same process would inherit the
        // mode.
        AppState::shared().iCurMode = -1;
        GameScene::Clear();
    }

    const HeadToHeadRules& rules(const GameScene* round) const
    {
        // A cast to a reference throws std::bad_cast on a mismatch, so a round with other rules
        // fails at once instead of handing out a null pointer.
        return dynamic_cast<const HeadToHeadRules&>(round->rules());
    }

    void tapAt(const ke::Vec2& p) { m_stage.tap(p.x, p.y); }

    GameStage m_stage;
};

} // namespace

TEST(HeadToHeadPoolTest, ThePoolGrowsWithWholePacksOfProgress)
{
    // Progress is rounded up to a whole pack and multiplied by ten, with 100 as the least. Up to
    // chapter 20 a pack is two chapters, so 13 becomes 14 and gives 140. After that it is four, so
    // 21 becomes 24 and gives 240, and 57 becomes 60 and gives 600.
    const std::pair<int, int> cases[] = {{0, 100}, {10, 100}, {11, 120}, {12, 120}, {13, 140}, {20, 200},
                                         {21, 240}, {24, 240}, {25, 280}, {56, 560}, {57, 600}, {60, 600}};
    for (const auto& [chapter, pool] : cases) EXPECT_EQ(HeadToHeadRules::levelPoolFor(chapter), pool) << "chapter " << chapter;
}

TEST_F(HeadToHeadTest, ThreeFindsWinTheRoundAndTheIntermissionFollows)
{
    GameScene* round = m_stage.startRound();
    ASSERT_NE(round, nullptr);
    tapAt(pointOf(*round, 0, true));
    tapAt(pointOf(*round, 1, true));
    tapAt(pointOf(*round, 2, false));
    tapAt(pointOf(*round, 3, false));
    // At two finds each nobody has won yet; the fifth difference decides, because three of five is
    // a majority.
    EXPECT_EQ(rules(round).rightFound, 2);
    EXPECT_EQ(rules(round).leftFound, 2);
    EXPECT_FALSE(rules(round).roundOver);
    tapAt(pointOf(*round, 4, false));
    EXPECT_TRUE(rules(round).roundOver);
    EXPECT_EQ(round->roundState(), GameScene::kRoundOver);
    EXPECT_EQ(GameScene::m_nLeftRoundScore, 1);
    EXPECT_EQ(GameScene::g_nRound, 1);
    EXPECT_EQ(GameScene::g_nRecord[0], -1);
    // The change of screen comes some time after the win, so the route is read only after this
    // wait.
    m_stage.driver().advance(2.5);
    EXPECT_EQ(SceneRouter::lastRoute().asked, SceneRouter::Screen::LevelSelect);
    EXPECT_EQ(SceneRouter::lastRoute().kind, 2);
    EXPECT_EQ(SceneRouter::lastRoute().argument, 0);
}

TEST_F(HeadToHeadTest, FiveMissesLoseTheRoundForThatPlayer)
{
    GameScene* round = m_stage.startRound();
    for (int i = 0; i < 4; ++i) tapAt(missOn(*round, true));
    EXPECT_EQ(rules(round).rightBlood, 1);
    EXPECT_FALSE(rules(round).roundOver);
    EXPECT_EQ(round->iProgerss(), GameScene::kFullTime) << "no time penalty";
    tapAt(missOn(*round, true));
    EXPECT_TRUE(rules(round).roundOver);
    // The misses were on the right picture, so the point and the record go to the left player.
    EXPECT_EQ(GameScene::m_nLeftRoundScore, 1);
    EXPECT_EQ(GameScene::g_nRecord[0], -1);
}

TEST_F(HeadToHeadTest, SnowEveryTenSecondsFreezesTheOtherSideForThreeSeconds)
{
    GameScene* round = m_stage.startRound();
    // The two steps, 9.5 s and then 10.5 s in total, straddle the ten-second mark, so snow that
    // comes too early fails as well as snow that comes too late.
    m_stage.driver().advance(9.5);
    EXPECT_FALSE(rules(round).snowShown);
    m_stage.driver().advance(1.0);
    ASSERT_TRUE(rules(round).snowShown);
    ke::Node* flake = round->basePicture()->getChildByTag(HeadToHeadRules::kLeftSnowTag);
    ASSERT_NE(flake, nullptr);
    // The flake's position is relative to the picture, while a tap needs a screen point. Tapping
    // the flake on the left picture freezes the right one.
    tapAt(round->basePicture()->convertToWorldSpace(flake->getPosition()));
    EXPECT_FALSE(rules(round).snowShown);
    EXPECT_TRUE(round->rightLocked());
    EXPECT_FALSE(round->leftLocked());

    // A miss on the frozen picture counts for nothing; the freeze ends 60 ticks later.
    tapAt(missOn(*round, true));
    EXPECT_EQ(rules(round).rightBlood, HeadToHeadRules::kBlood);
    // 60 ticks in three seconds are 0.05 s each. The lock is checked at about 2.8 s and again at
    // about 3.2 s, on either side of the end.
    m_stage.driver().advance(2.8);
    EXPECT_TRUE(round->rightLocked());
    m_stage.driver().advance(0.4);
    EXPECT_FALSE(round->rightLocked());
    // The same point that was ignored during the freeze now costs one blood, which shows that the
    // lock was what blocked it before.
    tapAt(missOn(*round, true));
    EXPECT_EQ(rules(round).rightBlood, HeadToHeadRules::kBlood - 1);
}

TEST_F(HeadToHeadTest, TheMatchEndsAtThreeRoundWinsAndANewMatchStartsAtNil)
{
    const struct {
        const char* rounds; // winners in order: 'l' or 'r'
        int left, right;
    } matches[] = {{"lll", 3, 0}, {"lrll", 3, 1}, {"rlrlr", 2, 3}};
    for (const auto& m : matches) {
        SCOPED_TRACE(m.rounds);
        GameScene::Clear();
        // Without this, the call logged at the end of the previous match could satisfy the check
        // for this one.
        HostCallLog::clear();
        const std::string rounds = m.rounds;
        for (size_t i = 0; i < rounds.size(); ++i) {
            GameScene* round = m_stage.startRound();
            ASSERT_NE(round, nullptr);
            const bool rightWins = rounds[i] == 'r';
            // Three finds on the winner's picture settle a round, so differences 3 and 4 are never
            // needed.
            for (int d = 0; d < 3; ++d) tapAt(pointOf(*round, d, rightWins));
            ASSERT_TRUE(rules(round).roundOver);
            // The record can be checked only while the match goes on, since the last round's end
            // sets the whole match state back to zero.
            if (i + 1 < rounds.size()) {
                EXPECT_EQ(GameScene::g_nRecord[i], rightWins ? 1 : -1);
                EXPECT_EQ(round->getChildByTag(HeadToHeadRules::kMatchLayerTag), nullptr);
            } else {
                // The end-of-match screen, and a cleared match state for the next one.
                EXPECT_NE(round->getChildByTag(HeadToHeadRules::kMatchLayerTag), nullptr);
                EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), "2000");
                EXPECT_EQ(GameScene::g_nRound, 0);
                EXPECT_EQ(GameScene::m_nLeftRoundScore, 0);
                EXPECT_EQ(GameScene::m_nRightRoundScore, 0);
                for (int r : GameScene::g_nRecord) EXPECT_EQ(r, 0);
            }
            m_stage.leaveRound();
        }
    }

    // A match left half-way through the home command starts the next one at 0-0.
    GameScene* round = m_stage.startRound();
    for (int d = 0; d < 3; ++d) tapAt(pointOf(*round, d, false));
    ASSERT_EQ(GameScene::m_nLeftRoundScore, 1);
    m_stage.leaveRound();
    round = m_stage.startRound();
    // A bare node is enough as the sender here: its tag carries the command.
    ke::Node* home = ke::Node::create();
    home->setTag(GameScene::kHomeCommand);
    round->doMenu(home);
    EXPECT_EQ(GameScene::m_nLeftRoundScore, 0);
    EXPECT_EQ(GameScene::g_nRound, 0);
}
