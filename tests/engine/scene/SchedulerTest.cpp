// Timers and per-frame updates in game time: catch-up, one-shots, unscheduling, pausing.
#include "engine/scene/Scheduler.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ke;

namespace {

// Checks that timers, per-frame updates and actions advance with game time alone. Most tests run a
// scene under a HeadlessDriver, schedule callbacks that count or record their calls, and step
// frames or seconds before comparing the counts. Two tests call the director's tick directly or
// drive a bare Scheduler, where exact time steps or the order within one update matter. The
// callbacks capture locals by reference, so those locals must outlive every step that can fire
// them.
struct TimerCase {
    double interval;
    double fps;
};

// Runs frames of 1/fps until the timer has fired `ticks` times; returns the game time it took.
double timeForTicks(const TimerCase& c, int ticks)
{
    HeadlessDriver driver;
    // The frame length has to match the rate used in the final division, or the returned time
    // would be wrong.
    Director::getInstance()->setAnimationInterval(1.0 / c.fps);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    int fired = 0;
    scene->schedule([&](float) { ++fired; }, "tick", static_cast<float>(c.interval));
    int frames = 0;
    // The frame cap stops a timer that never fires from hanging the run; the time returned is then
    // far above the expected one and the caller's check fails.
    while (fired < ticks && frames < 1000000) {
        driver.frames(1);
        ++frames;
    }
    return frames / c.fps;
}

} // namespace

TEST(SchedulerTest, IntervalTimerKeepsTheRemainderAtAnyFrameRate)
{
    const std::vector<TimerCase> cases = {{0.037, 60}, {0.120, 60}, {0.037, 30}, {0.120, 30}};
    for (const TimerCase& c : cases) {
        double took = timeForTicks(c, 1000);
        double expected = c.interval * 1000;
        // The tolerance is a single frame over 1000 ticks. A timer that dropped its remainder
        // would need 3 whole frames, 0.05 s, for every 0.037 s at 60 frames/s and take 50 s
        // instead of 37.
        EXPECT_NEAR(took, expected, 1.0 / c.fps + 1e-9) << "interval " << c.interval << " s at " << c.fps
                                                        << " frames/s: 1000 ticks took " << took << " s";
    }
}

TEST(SchedulerTest, TimerFiresSeveralTimesInOneLongFrame)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    std::vector<float> dts;
    scene->schedule([&](float dt) { dts.push_back(dt); }, "t", 0.1f);
    // One step of 0.35 s holds three intervals of 0.1 s and leaves 0.05 s over. Each call is given
    // the interval as its dt, not the length of the frame.
    Director::getInstance()->tick(0.35);
    ASSERT_EQ(dts.size(), 3u);
    for (float dt : dts) {
        EXPECT_FLOAT_EQ(dt, 0.1f);
    }
    Director::getInstance()->tick(0.05); // 0.05 + 0.05 left over = one more
    EXPECT_EQ(dts.size(), 4u);
}

TEST(SchedulerTest, OneShotsRepeatsAndRescheduling)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    int once = 0, repeated = 0, every = 0;
    scene->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    scene->schedule([&](float) { ++repeated; }, "rep", 0.1f, 2); // first + 2 more
    scene->schedule([&](float) { ++every; }, "every", 0.0f);
    // At 60 frames/s 0.49 s holds 29 whole frames, just short of the one-shot's 0.5 s, and the
    // next 0.02 s adds the thirtieth.
    driver.advance(0.49);
    EXPECT_EQ(once, 0);
    driver.advance(0.02);
    EXPECT_EQ(once, 1);
    driver.advance(2.0);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    // A timer that has used up its repeats gives its key free without an unschedule call.
    EXPECT_FALSE(scene->isScheduled("rep"));
    // An interval of 0 means one call per frame: 2.51 s in all holds 150 whole frames at 60 per
    // second.
    EXPECT_EQ(every, 150);

    // Scheduling the same key again only changes the interval.
    int hits = 0;
    scene->schedule([&](float) { ++hits; }, "k", 1.0f);
    scene->schedule([&](float) { hits += 100; }, "k", 0.5f);
    driver.advance(1.0);
    // Two hits in one second show the first callback running at the new 0.5 s interval; the second
    // callback would have given 200.
    EXPECT_EQ(hits, 2);
}

TEST(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    std::vector<std::string> calls;
    scene->schedule(
        [&](float) {
            calls.push_back("a");
            // The callback goes on using its captures after removing itself, so the scheduler must
            // keep it alive until it returns.
            scene->unschedule("a");
            scene->unschedule("b");
            scene->schedule([&](float) { calls.push_back("c"); }, "c", 0.0f);
        },
        "a", 0.0f);
    scene->schedule([&](float) { calls.push_back("b"); }, "b", 0.0f);
    driver.frames(3);
    // "b" is removed before its turn in the first frame, and "c", added during that frame, starts
    // only in the next, which leaves two calls in three frames.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c", "c"}));
}

TEST(SchedulerTest, TimersRunOnlyOnStageAndStopForGoodOnCleanup)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* node = Node::create();
    node->retain(); // off stage nothing else keeps it past the frame
    int hits = 0;
    node->schedule([&](float) { ++hits; }, "t", 0.0f);
    driver.frames(2);
    EXPECT_EQ(hits, 0) << "not on stage yet";
    scene->addChild(node);
    driver.frames(2);
    EXPECT_EQ(hits, 2);
    // Without cleanup the timer stays registered and is only held, so adding the node again is
    // enough to resume it.
    scene->removeChild(node, false);
    driver.frames(2);
    EXPECT_EQ(hits, 2) << "off stage: paused";
    scene->addChild(node);
    driver.frames(1);
    EXPECT_EQ(hits, 3) << "back on stage: resumed";
    // With cleanup the timer itself is dropped, so the count must stay at 3 from here on.
    scene->removeChild(node, true);
    // Balances the retain above; the node must not be used after this.
    node->release();
    driver.frames(2);
    EXPECT_EQ(hits, 3);
}

TEST(SchedulerTest, PauseStopsTimersAndUpdatesTillResume)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    int hits = 0;
    scene->schedule([&](float) { ++hits; }, "t", 0.0f);
    Director::getInstance()->pause();
    driver.frames(5);
    EXPECT_EQ(hits, 0);
    Director::getInstance()->resume();
    driver.frames(5);
    // Frames passed during the pause are not made up later: 5 calls, not 10.
    EXPECT_EQ(hits, 5);
}

TEST(SchedulerTest, PausedNodeHoldsItsTimersAndActionsWhereTheyAre)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    int hits = 0;
    node->schedule([&](float) { ++hits; }, "t", 0.1f);
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    driver.advance(0.5);
    node->pauseSchedulerAndActions();
    driver.advance(2.0);
    // Half a second gives 5 ticks and half of the 60-point move. If the paused 2 s counted, there
    // would be 20 more ticks and the move would be finished.
    EXPECT_EQ(hits, 5);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    node->resumeSchedulerAndActions();
    driver.advance(0.5);
    EXPECT_EQ(hits, 10);
    EXPECT_EQ(node->getPositionX(), 60);
}

TEST(SchedulerTest, UpdatesRunInPriorityOrderBeforeTimers)
{
    Scheduler s;
    std::vector<std::string> order;
    int a = 0, b = 0, c = 0, t = 0;
    // The target is only an identity here, so the addresses of distinct locals will do. The timer
    // is registered first to show that updates still go before it.
    s.schedule([&](float) { order.push_back("timer"); }, &t, 0.0f, false, "t");
    s.scheduleUpdate([&](float) { order.push_back("p5"); }, &a, 5, false);
    s.scheduleUpdate([&](float) { order.push_back("p-1"); }, &b, -1, false);
    s.scheduleUpdate([&](float) { order.push_back("p5b"); }, &c, 5, false);
    s.update(0.1f);
    // Lower priorities run first, and the two updates at 5 keep the order in which they were
    // added.
    EXPECT_EQ(order, (std::vector<std::string>{"p-1", "p5", "p5b", "timer"}));
    s.unscheduleAll();
    order.clear();
    s.update(0.1f);
    EXPECT_TRUE(order.empty());
}
