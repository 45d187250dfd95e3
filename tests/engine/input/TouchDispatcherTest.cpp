// Touch routing: priorities, the equal-priority rule, claiming, swallowing, changes mid-dispatch.
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ke;

namespace {

// A handler that writes "name:phase" for every event it gets and claims touches if told to.
struct Recorder : TouchDelegate {
    std::string name;
    bool claims;
    // Handlers in a test share one log, which is what makes the order between them visible.
    std::vector<std::string>* log;
    std::function<void()> onBegan;
    Recorder(std::string n, bool c, std::vector<std::string>* l) : name(std::move(n)), claims(c), log(l) {}
    bool onTouchBegan(Touch*) override
    {
        log->push_back(name + ":began");
        // The hook runs in the middle of the dispatch, after the line is logged and before the
        // dispatcher learns whether the touch is claimed.
        if (onBegan) {
            onBegan();
        }
        return claims;
    }
    void onTouchMoved(Touch*) override { log->push_back(name + ":moved"); }
    void onTouchEnded(Touch*) override { log->push_back(name + ":ended"); }
    void onTouchCancelled(Touch*) override { log->push_back(name + ":cancelled"); }
};

// One row of a routing table: the name and the claim answer go to the recorder, the priority and
// the swallow flag to its registration.
struct HandlerSpec {
    std::string name;
    int priority;
    bool swallows;
    bool claims;
};

struct RoutingCase {
    const char* what;
    std::vector<HandlerSpec> handlers; // in registration order
    std::vector<std::string> expected; // for down, move, up
};

// Writes the handlers with their flags and the log that came out as text, so a failed row can be
// understood without looking it up in the table.
std::string describe(const RoutingCase& c, const std::vector<std::string>& got)
{
    std::ostringstream out;
    out << c.what << "\n  handlers (registration order):";
    for (const auto& h : c.handlers) {
        out << " " << h.name << "(prio " << h.priority << (h.swallows ? ", swallows" : "")
            << (h.claims ? ", claims" : "") << ")";
    }
    out << "\n  got:";
    for (const auto& s : got) {
        out << " " << s;
    }
    return out.str();
}

} // namespace

// Each row registers its handlers, sends one touch down, one move and one up, and compares the
// log. Priorities 0, -5 and 3 for a, b and c, for example, give b, a, c. As none of them claims,
// the move and the up add nothing.
TEST(TouchDispatcherTest, RoutesByPriorityClaimAndSwallow)
{
    const std::vector<RoutingCase> cases = {
        {"lower priority numbers are asked first",
         {{"a", 0, false, false}, {"b", -5, false, false}, {"c", 3, false, false}},
         {"b:began", "a:began", "c:began"}},
        {"among equal priorities the later registration is asked first",
         {{"first", 0, false, false}, {"second", 0, false, false}, {"third", 0, false, false}},
         {"third:began", "second:began", "first:began"}},
        {"a swallowing claimer hides the touch from later handlers",
         {{"below", 0, false, true}, {"dialog", -128, true, true}},
         {"dialog:began", "dialog:moved", "dialog:ended"}},
        {"a claimer that does not swallow shares the touch",
         {{"scene", 0, true, true}, {"sprite", 0, false, true}},
         {"sprite:began", "scene:began", "sprite:moved", "scene:moved", "sprite:ended", "scene:ended"}},
        {"a swallowing handler that does not claim hides nothing",
         {{"scene", 0, true, true}, {"menu", -128, true, false}},
         {"menu:began", "scene:began", "scene:moved", "scene:ended"}},
        {"only claimers get moved and ended",
         {{"a", 0, false, false}, {"b", 1, false, true}},
         {"a:began", "b:began", "b:moved", "b:ended"}},
    };
    for (const RoutingCase& c : cases) {
        HeadlessDriver driver;
        TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
        std::vector<std::string> log;
        // The dispatcher is given the address of each recorder; holding them by pointer keeps
        // those addresses fixed while the vector grows.
        std::vector<std::unique_ptr<Recorder>> recorders;
        // Registration has to follow the table order, because handlers of equal priority are asked
        // in the reverse of it.
        for (const auto& h : c.handlers) {
            recorders.push_back(std::make_unique<Recorder>(h.name, h.claims, &log));
            td->addTargetedDelegate(recorders.back().get(), h.priority, h.swallows);
        }
        driver.touchDown(Vec2(10, 10));
        driver.touchMove(Vec2(12, 10));
        driver.touchUp(Vec2(12, 10));
        EXPECT_EQ(log, c.expected) << describe(c, log);
        // The recorders are destroyed at the end of this round, so they are taken out of the
        // dispatcher first.
        for (auto& r : recorders) {
            td->removeDelegate(r.get());
        }
    }
}

TEST(TouchDispatcherTest, ChangesDuringADispatchTakeEffectAfterIt)
{
    HeadlessDriver driver;
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    std::vector<std::string> log;
    // None of the three claims the touch, so began is the only phase that can be logged.
    Recorder a("a", false, &log), b("b", false, &log), late("late", false, &log);
    td->addTargetedDelegate(&b, 0, false);
    td->addTargetedDelegate(&a, 0, false); // asked first
    // A has the same priority as b but was registered later, so this runs before b is asked. Late
    // gets priority -1000, which would put it ahead of both, yet it must wait for the next touch.
    a.onBegan = [&] {
        td->addTargetedDelegate(&late, -1000, false);
        td->removeDelegate(&b);
    };
    driver.touchDown(Vec2());
    driver.touchUp(Vec2());
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"})) << "b was removed, late not yet added";
    EXPECT_TRUE(td->isRegistered(&late));
    EXPECT_FALSE(td->isRegistered(&b));
    log.clear();
    // Otherwise the next touch would repeat the registration and the removal.
    a.onBegan = nullptr;
    driver.touchDown(Vec2());
    // Late at -1000 now comes before a at 0, and b stays out.
    EXPECT_EQ(log, (std::vector<std::string>{"late:began", "a:began"}));
    td->removeAllDelegates();
}

TEST(TouchDispatcherTest, TouchesKeepTheirLocationsAndEndCancelledWhileDispatchIsOff)
{
    HeadlessDriver driver;
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();
    std::vector<std::string> log;
    // Replaces the logging of moves with a record of the locations, so the log of this test holds
    // no moved lines.
    struct Tracker : Recorder {
        using Recorder::Recorder;
        Vec2 start, previous, location;
        void onTouchMoved(Touch* t) override
        {
            // The values are copied during the call, so the checks below do not depend on the
            // touch still existing.
            start = t->getStartLocation();
            previous = t->getPreviousLocation();
            location = t->getLocation();
        }
    } tracker("t", true, &log);
    td->addTargetedDelegate(&tracker, 0, true);
    driver.touchDown(Vec2(1, 2));
    driver.touchMove(Vec2(3, 4));
    driver.touchMove(Vec2(5, 6));
    // The touch went (1,2), (3,4), (5,6): the start stays at the first point, and previous is the
    // point before the latest one.
    EXPECT_EQ(tracker.start, Vec2(1, 2));
    EXPECT_EQ(tracker.previous, Vec2(3, 4));
    EXPECT_EQ(tracker.location, Vec2(5, 6));
    td->setDispatchEvents(false);
    driver.touchUp(Vec2(5, 6));
    driver.touchDown(Vec2(1, 1));
    // The claimed touch reaches its handler as cancelled and not as ended. The touch that went
    // down with dispatch off adds no line and is not counted as active.
    EXPECT_EQ(log, (std::vector<std::string>{"t:began", "t:cancelled"}));
    EXPECT_EQ(td->getActiveTouchCount(), 0u);
    td->removeAllDelegates();
}
