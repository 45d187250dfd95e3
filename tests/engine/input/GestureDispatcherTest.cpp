// The zoom gestures: the dispatcher's order and taking, changes during a dispatch, values it drops,
// and the script commands `wheel` and `pinch` that drive it headless.
#include "support/RenderHarness.h"

#include "engine/app/HeadlessScriptDriver.h"
#include "engine/app/ScriptRunner.h"
#include "engine/base/Vec2.h"
#include "engine/input/GestureDelegate.h"
#include "engine/input/GestureDispatcher.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

// Registers logging handlers with the zoom-gesture dispatcher and compares the whole log, so who
// was asked and in what order are checked together. Two tests call a local dispatcher directly.
// The third sends script text through the runner and the headless driver to the dispatcher that
// the Director hands out. Each handler writes its line into a log owned by the test, may then run
// a hook that changes the registrations, and finally answers whether it takes the gesture.
// Handlers are registered by address, so one given to the Director's dispatcher has to be removed
// before it goes out of scope.
struct Recorder final : ke::GestureDelegate {
    explicit Recorder(std::string name, std::vector<std::string>& log, bool takes = false)
        : m_name(std::move(name)), m_log(log), m_takes(takes)
    {
    }
    bool onWheel(const ke::Vec2& at, float steps) override
    {
        std::ostringstream line;
        // Default stream formatting drops trailing zeros, so 2.0f is written as "2" and 1.5f as
        // "1.5"; the expected strings rely on this.
        line << m_name << " wheel " << at.x << "," << at.y << " " << steps;
        m_log.push_back(line.str());
        // The hook runs after the line is logged, so a handler that changes the registrations
        // still shows up as asked.
        if (onGesture)
            onGesture();
        return m_takes;
    }
    bool onPinch(const ke::Vec2& at, float factor) override
    {
        std::ostringstream line;
        line << m_name << " pinch " << at.x << "," << at.y << " " << factor;
        m_log.push_back(line.str());
        return m_takes;
    }
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_takes;
    std::function<void()> onGesture;
};

TEST(GestureDispatcherTest, TheLatestHandlerIsAskedFirstAndOneThatTakesTheGestureEndsIt)
{
    ke::GestureDispatcher dispatcher;
    std::vector<std::string> log;
    Recorder screen("screen", log);
    Recorder dialog("dialog", log);
    dispatcher.addDelegate(&screen);
    dispatcher.addDelegate(&dialog);
    dispatcher.addDelegate(&dialog); // once only
    EXPECT_FALSE(dispatcher.handleWheel(ke::Vec2(10, 20), 2));
    EXPECT_EQ(log, (std::vector<std::string>{"dialog wheel 10,20 2", "screen wheel 10,20 2"}));

    log.clear();
    Recorder taker("taker", log, true);
    dispatcher.addDelegate(&taker);
    EXPECT_TRUE(dispatcher.handlePinch(ke::Vec2(1, 2), 1.5f));
    // The taker was registered last, is asked first and returns true, so dialog and screen leave
    // no line.
    EXPECT_EQ(log, std::vector<std::string>{"taker pinch 1,2 1.5"});

    // Nothing that is no gesture reaches a handler.
    log.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The taker is still registered, so a value that got through would return true and add a line.
    EXPECT_FALSE(dispatcher.handleWheel(ke::Vec2(), 0));
    EXPECT_FALSE(dispatcher.handleWheel(ke::Vec2(), nan));
    EXPECT_FALSE(dispatcher.handlePinch(ke::Vec2(), 0));
    EXPECT_FALSE(dispatcher.handlePinch(ke::Vec2(), -1));
    EXPECT_FALSE(dispatcher.handlePinch(ke::Vec2(), std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(log.empty());
}

TEST(GestureDispatcherTest, HandlersRemovedOrAddedDuringADispatchCountFromTheNextOne)
{
    ke::GestureDispatcher dispatcher;
    std::vector<std::string> log;
    Recorder first("first", log);
    Recorder second("second", log);
    Recorder late("late", log);
    dispatcher.addDelegate(&first);
    dispatcher.addDelegate(&second);
    // Second is asked before first, so the removal hits a handler still waiting for its turn in
    // this same dispatch.
    second.onGesture = [&] {
        dispatcher.removeDelegate(&first);
        dispatcher.addDelegate(&late);
    };
    dispatcher.handleWheel(ke::Vec2(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"second wheel 0,0 1"});
    EXPECT_FALSE(dispatcher.isRegistered(&first));
    log.clear();
    // Without the hook, the next dispatch shows just the effect of the earlier changes.
    second.onGesture = nullptr;
    dispatcher.handleWheel(ke::Vec2(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"late wheel 0,0 1", "second wheel 0,0 1"}));
}

TEST(GestureDispatcherTest, ScriptsTurnTheWheelAndPinchThroughTheDirectorsDispatcher)
{
    kt::RenderHarness h;
    std::vector<std::string> log;
    Recorder handler("game", log);
    ke::Director::getInstance()->getGestureDispatcher()->addDelegate(&handler);
    ke::HeadlessScriptDriver driver(h.driver(), h.frames());
    std::ostringstream out, err;
    ke::ScriptRunner runner(driver, out, err);
    EXPECT_EQ(runner.run("wheel 100 200 -1.5\npinch 300 40 2\n", "t.kvs"), ke::ScriptRunner::kOk)
        << err.str();
    EXPECT_EQ(log, (std::vector<std::string>{"game wheel 100,200 -1.5", "game pinch 300,40 2"}));

    // The bad lines are a zero factor, a negative factor, a missing argument and a word in place
    // of a number.
    for (const char* bad : {"pinch 1 2 0\n", "pinch 1 2 -2\n", "wheel 1 2\n", "wheel a 2 3\n"}) {
        std::ostringstream e;
        ke::ScriptRunner checked(driver, out, e);
        EXPECT_EQ(checked.run(bad, "t.kvs"), ke::ScriptRunner::kMalformed) << bad;
    }
    EXPECT_EQ(log.size(), 2u) << "a malformed script ran";
    ke::Director::getInstance()->getGestureDispatcher()->removeDelegate(&handler);
}

} // namespace
