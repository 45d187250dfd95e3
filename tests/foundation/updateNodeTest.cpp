// The always-running countdown node: the draw wait and the race clocks, ticked once a second on
// the always-on node across scene changes.
#include "foundation/AppState.h"
#include "foundation/updateNode.h"

#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/base/NotificationCenter.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The stage of a launched game: a running scene, the always-on node with the countdown node on it,
// and a recorder of the two countdown notifications (with the draw wait each post saw).
class updateNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppState& state = AppState::shared();
        state.blessLimitTime = 0;
        state.iWeekRaceSce = 0;
        for (auto& slot : state.raceLvTime) {
            slot.fill(41400);
        }
        ke::Director* director = ke::Director::getInstance();
        director->runWithScene(ke::Scene::create());
        ke::Node* alwaysOn = ke::Node::create();
        director->setNotificationNode(alwaysOn);
        alwaysOn->onEnter();
        alwaysOn->onEnterTransitionDidFinish();
        m_timer = updateNode::create();
        alwaysOn->addChild(m_timer);
        state.setTimeNode(m_timer);

        ke::NotificationCenter* center = ke::NotificationCenter::getInstance();
        center->addObserver(this, [this](ke::Ref*) { m_blessSeen.push_back(AppState::shared().blessLimitTime); },
                            "UPDATE_TIME_BLESS_TIME");
        center->addObserver(this, [this](ke::Ref*) { ++m_racePosts; }, "UPDATE_TIME_WEEK_RACE");
    }
    void TearDown() override
    {
        ke::NotificationCenter::getInstance()->removeAllObservers(this);
        AppState::shared().setTimeNode(nullptr);
    }

    ke::HeadlessDriver m_driver;
    updateNode* m_timer = nullptr;
    std::vector<int> m_blessSeen;
    int m_racePosts = 0;
};

TEST_F(updateNodeTest, DrawWaitOf600SecondsReachesMinusOneAfter601TicksAndStops)
{
    AppState::shared().blessLimitTime = 600;
    m_timer->startChronography();

    m_driver.advance(600.5);
    ASSERT_EQ(m_blessSeen.size(), 600u);
    EXPECT_EQ(m_blessSeen.front(), 600); // observers see the value before the tick's decrement
    EXPECT_EQ(m_blessSeen.back(), 1);
    EXPECT_EQ(AppState::shared().blessLimitTime, 0);

    m_driver.advance(1.0);
    ASSERT_EQ(m_blessSeen.size(), 601u);
    EXPECT_EQ(m_blessSeen.back(), 0);
    EXPECT_EQ(AppState::shared().blessLimitTime, -1);

    // The wait stopped itself: no more ticks, the value stays at "no wait".
    m_driver.advance(10.0);
    EXPECT_EQ(m_blessSeen.size(), 601u);
    EXPECT_EQ(AppState::shared().blessLimitTime, -1);
}

TEST_F(updateNodeTest, DrawWaitStartedTwiceTicksOnceASecondAndSurvivesSceneChanges)
{
    AppState::shared().blessLimitTime = 100;
    m_timer->startChronography();
    m_driver.advance(2.5);
    m_timer->startChronography();
    ke::Director::getInstance()->replaceScene(ke::Scene::create());
    m_driver.advance(3.0);
    EXPECT_EQ(m_blessSeen.size(), 5u);
    EXPECT_EQ(AppState::shared().blessLimitTime, 95);
}

TEST_F(updateNodeTest, RaceCountdownStartedTwiceRunsOnce)
{
    AppState::shared().iWeekRaceSce = 100;
    m_timer->startWeekRateChronography();
    m_timer->startWeekRateChronography();
    EXPECT_TRUE(m_timer->isWeekRateRunning());
    m_driver.advance(3.5);
    EXPECT_EQ(m_racePosts, 3);
    EXPECT_EQ(AppState::shared().iWeekRaceSce, 97);

    m_timer->stopWeekRateChronography();
    m_timer->stopWeekRateChronography();
    EXPECT_FALSE(m_timer->isWeekRateRunning());
    m_driver.advance(3.0);
    EXPECT_EQ(m_racePosts, 3);

    m_timer->startWeekRateChronography();
    m_driver.advance(1.0);
    EXPECT_EQ(m_racePosts, 4);
    EXPECT_EQ(AppState::shared().iWeekRaceSce, 96);
}

TEST_F(updateNodeTest, RaceTickCountsEveryClockDownAndExpiredOnesStayAtMinusOne)
{
    struct Case {
        int start;
        std::array<int, 3> afterTicks; // after 1, 2 and 3 ticks
    };
    const Case cases[] = {
        {5, {4, 3, 2}}, {2, {1, 0, -1}}, {1, {0, -1, -1}}, {0, {-1, -1, -1}}, {-1, {-1, -1, -1}}, {-30, {-1, -1, -1}},
    };
    // Every clock of the race gets the same treatment: the race itself and all 27 level clocks.
    AppState& state = AppState::shared();
    for (const Case& c : cases) {
        state.iWeekRaceSce = c.start;
        for (auto& slot : state.raceLvTime) {
            slot.fill(c.start);
        }
        m_timer->timeForWeekRate(1.0f);
        m_timer->timeForWeekRate(1.0f);
        m_timer->timeForWeekRate(1.0f);
        EXPECT_EQ(state.iWeekRaceSce, c.afterTicks[2]) << "race clock from " << c.start;
        for (std::size_t slot = 0; slot < 3; ++slot) {
            for (std::size_t mode = 0; mode < 9; ++mode) {
                EXPECT_EQ(state.raceLvTime[slot][mode], c.afterTicks[2])
                    << "level clock slot " << slot + 1 << " mode " << mode << " from " << c.start;
            }
        }
    }
    // Scheduled ticks do the same, one a second.
    state.iWeekRaceSce = 2;
    state.raceLvTime[2][8] = 1;
    m_timer->startWeekRateChronography();
    for (int tick = 0; tick < 3; ++tick) {
        m_driver.advance(1.0);
        EXPECT_EQ(state.iWeekRaceSce, cases[1].afterTicks[tick]) << "tick " << tick + 1;
        EXPECT_EQ(state.raceLvTime[2][8], cases[2].afterTicks[tick]) << "tick " << tick + 1;
    }
}

} // namespace
