// The script language: checking before running, exit statuses, built-in and added commands.
#include "support/RenderHarness.h"

#include "engine/app/AppOptions.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessScriptDriver.h"
#include "engine/app/ScriptDriver.h"
#include "engine/app/ScriptRunner.h"
#include "tools/engine-demo/DemoLayer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct ScriptRun {
    int status;
    std::string out;
    std::string err;
    int taps;
};

ScriptRun runOnDemo(const std::string& script, const std::function<void(ke::ScriptRunner&)>& extend = {})
{
    kt::RenderHarness h;
    ke::Director::getInstance()->runWithScene(ke::demo::DemoLayer::scene());
    ke::HeadlessScriptDriver driver(h.driver(), h.frames());
    std::ostringstream out, err;
    ke::ScriptRunner runner(driver, out, err);
    if (extend)
        extend(runner);
    int status = runner.run(script, "t.kvs");
    auto* layer = dynamic_cast<ke::demo::DemoLayer*>(h.driver().find("1"));
    return ScriptRun{status, out.str(), err.str(), layer ? layer->taps() : -1};
}

} // namespace

TEST(ScriptRunner, ExitStatusesAndMessages)
{
    struct Case {
        const char* what;
        const char* script;
        int status;
        int taps;
        const char* out; // expected standard output
        const char* err; // expected to appear in standard error ("" : nothing)
    };
    const Case cases[] = {
        {"all expects hold", "# comment\n\nexpect scene DemoLayer\ntap 145 50\nexpect text 1/11 taps: 1\n", 0, 1, "",
         ""},
        {"print commands", "print scene\nprint text 1/11\n", 0, 0, "scene DemoLayer\ntext taps: 0\n", ""},
        {"a failed expect goes on", "expect text 1/11 taps: 5\ntap 145 50\nexpect scene Other\n", 1, 1, "",
         "t.kvs:1: expect text: expected text \"taps: 5\" at 1/11, found \"taps: 0\""},
        {"the failure names its line", "tap 145 50\n\nexpect scene Other\n", 1, 1, "", "t.kvs:3: expect scene"},
        {"a missing node fails", "print text 1/99\n", 1, 0, "", "t.kvs:1: print text: no node at 1/99"},
        {"unknown command: nothing runs", "tap 145 50\nbogus 1\n", 2, 0, "", "t.kvs:2: unknown command \"bogus\""},
        {"bad number", "tap 230 fifty\n", 2, 0, "", "t.kvs:1: tap \"fifty\" is not a number"},
        {"wrong count", "wait\n", 2, 0, "", "t.kvs:1: wait takes 1 number"},
        {"negative wait", "wait -1\n", 2, 0, "", "t.kvs:1: wait \"-1\" is negative"},
        {"quit stops the script", "tap 145 50\nquit\ntap 145 50\n", 0, 1, "", ""},
        {"quoted text", "expect text 1/11 \"taps: 0\"\n", 0, 0, "", ""},
        {"back ends the demo, the rest is skipped", "back\ntap 145 50\n", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        ScriptRun r = runOnDemo(c.script);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(r.taps, c.taps) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": got\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(ScriptRunner, AddedCommandsTakeTheLongestMatchingName)
{
    std::vector<std::string> seen;
    auto extend = [&](ke::ScriptRunner& runner) {
        runner.registerSimpleCommand("expect taps", [&](const ke::ScriptRunner::Words& a, std::string& message) {
            seen.push_back("expect taps " + a.at(0));
            auto* layer = dynamic_cast<ke::demo::DemoLayer*>(ke::ScriptRunner::findNode("1"));
            if (layer && std::to_string(layer->taps()) == a.at(0))
                return true;
            message = "taps differ";
            return false;
        });
        runner.registerCommand(
            "solve",
            [&](ke::ScriptRunner&, const ke::ScriptRunner::Words&, std::string& message) {
                message = "solved";
                return ke::ScriptRunner::Result::Ok;
            },
            [](const ke::ScriptRunner::Words& a, std::string& error) {
                error = "takes no words";
                return a.empty();
            });
    };
    ScriptRun ok = runOnDemo("tap 145 50\nexpect taps 1\nsolve\nexpect scene DemoLayer\n", extend);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "solved\n");
    ScriptRun failed = runOnDemo("expect taps 3\n", extend);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("t.kvs:1: expect taps: taps differ"), std::string::npos) << failed.err;
    ScriptRun malformed = runOnDemo("solve now\n", extend);
    EXPECT_EQ(malformed.status, 2);
}

TEST(AppOptions, ParsesTheListedOptionsAndRejectsTheRest)
{
    std::string error;
    auto o = ke::AppOptions::parse({"--headless", "--script", "a.kvs", "--data-dir=/tmp/d", "--package", "pkg",
                                    "--lang", "ja", "--size", "1024x600", "--seed", "42"},
                                   error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->script, "a.kvs");
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->package, "pkg");
    EXPECT_EQ(o->lang, "ja");
    EXPECT_EQ(o->size.width, 1024);
    EXPECT_EQ(o->size.height, 600);
    EXPECT_EQ(o->seed.value_or(0), 42u);
    const std::vector<std::vector<std::string>> bad = {
        {"--lang", "fr"}, {"--size", "800"}, {"--size", "0x480"}, {"--size", "800x480x2"}, {"--size", "16x16"},
        {"--size", "319x240"}, {"--size", "320x239"}, {"--seed", "-1"},
        {"--seed", "99999999999"}, {"--script"}, {"--bogus"}, {"--headless=1"},
    };
    for (const auto& args : bad) {
        std::string e;
        EXPECT_FALSE(ke::AppOptions::parse(args, e).has_value()) << args[0] << (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(e.empty());
    }
}

namespace {

// Records what the runner asks of the driver, without a stage.
class RecordingDriver final : public ke::ScriptDriver {
public:
    void wait(double seconds) override { waits.push_back(seconds); }
    void frame() override { ++frames; }
    void touchDown(const ke::Vec2&) override {}
    void touchMove(const ke::Vec2&) override {}
    void touchUp(const ke::Vec2&) override {}
    void back() override {}
    bool screenshot(const std::string&, std::string&) override { return false; }
    bool finished() const override { return false; }
    std::vector<double> waits;
    long long frames = 0;
};

} // namespace

TEST(ScriptRunner, WaitsAndDragsLastAtMostADayAndAFolderIsNoScript)
{
    RecordingDriver driver;
    std::ostringstream out, err;
    ke::ScriptRunner runner(driver, out, err);
    EXPECT_EQ(runner.run("wait 1e300\nwait 2.5\ndrag 0 0 10 10 1e300\n", "t.kvs"), 0) << err.str();
    EXPECT_EQ(driver.waits, (std::vector<double>{86400.0, 2.5}));
    EXPECT_EQ(driver.frames, static_cast<long long>(86400 * 60));

    kt::RenderHarness h;
    EXPECT_EQ(runner.runFile(h.tempDir()), ke::ScriptRunner::kMalformed);
    EXPECT_NE(err.str().find("cannot read the script"), std::string::npos) << err.str();
}

TEST(AppOptions, TheSmallestVisibleSizeIs320By240)
{
    std::string error;
    auto o = ke::AppOptions::parse({"--size", "320x240"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->size.width, 320);
}
