// The script language: checking before running, exit statuses, built-in and added commands.
#include "support/RenderHarness.h"

#include "engine/app/AppOptions.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessScriptDriver.h"
#include "engine/app/ScriptDriver.h"
#include "engine/app/ScriptRunner.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/scene/TransitionScene.h"
#include "tools/engine-demo/DemoLayer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

namespace {

// Runs small scripts against the demo scene and checks the exit status, the text on both streams
// and the taps the demo counted; further tests cover added commands and wait conditions,
// line-by-line sessions and the options a program starts with. runOnDemo builds a fresh stage,
// lets the caller's hook register extra commands, runs the script and packs the results into a
// ScriptRun, so the scripts of a table do not share a stage. stageCommands supplies a command that
// changes that stage in mid-script. RecordingDriver takes the stage's place where a script would
// last a day of game time.
struct ScriptRun {
    int status;
    std::string out;
    std::string err;
    int taps;
};

// The hook has to run before the script: the whole script is checked against the registered
// commands before its first line is executed, and a name not known by then is refused with status
// 2. The stage lives only as long as this call, so whatever a test wants to look at is copied into
// the result before returning.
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
    // Read while the harness still exists. The cast gives null when node 1 is missing or is no
    // DemoLayer, and the -1 returned then stands apart from a demo that was there and counted 0
    // taps.
    auto* layer = dynamic_cast<ke::demo::DemoLayer*>(h.driver().find("1"));
    return ScriptRun{status, out.str(), err.str(), layer ? layer->taps() : -1};
}

} // namespace

// Status 0 means that everything held, 1 that a command failed while running, 2 that the script
// was refused before it ran. The tap count backs this up: a refused script leaves it at 0 even
// when a valid tap comes before the bad line.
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
        // An empty expectation is strict: nothing at all may be written to standard error.
        // Otherwise a part of the text is enough, because a script with two failures writes more
        // than the one message the table names.
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": got\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.what;
    }
}

// The script line "expect taps 1" starts with the same word as the built-in expect commands. The
// two-word name registered here has to win, and the handler is given only the words after the
// name, here "1".
TEST(ScriptRunner, AddedCommandsTakeTheLongestMatchingName)
{
    std::vector<std::string> seen;
    auto extend = [&](ke::ScriptRunner& runner) {
        runner.registerSimpleCommand("expect taps", [&](const ke::ScriptRunner::Words& a, std::string& message) {
            seen.push_back("expect taps " + a.at(0));
            auto* layer = dynamic_cast<ke::demo::DemoLayer*>(ke::ScriptRunner::findNode("1"));
            // Compared as text: a count of 1 matches the word "1" but would not match "01".
            if (layer && std::to_string(layer->taps()) == a.at(0))
                return true;
            // The handler supplies only the reason. The runner puts the script name, the line and
            // the command in front, which gives "t.kvs:1: expect taps: taps differ".
            message = "taps differ";
            return false;
        });
        // This form of registration takes a checker besides the handler. The checker sees the
        // words before the script runs, so "solve now" ends with status 2 rather than with a
        // failure at run time.
        runner.registerCommand(
            "solve",
            [&](ke::ScriptRunner&, const ke::ScriptRunner::Words&, std::string& message) {
                // With Ok the message is no error: the runner prints it on standard output as a
                // line of its own, hence the "solved" and newline expected below.
                message = "solved";
                return ke::ScriptRunner::Result::Ok;
            },
            [](const ke::ScriptRunner::Words& a, std::string& error) {
                // Set before the words are judged; the text matters only when the checker returns
                // false.
                error = "takes no words";
                return a.empty();
            });
    };
    ScriptRun ok = runOnDemo("tap 145 50\nexpect taps 1\nsolve\nexpect scene DemoLayer\n", extend);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "solved\n");
    // A new demo starts at 0 taps, so asking for 3 is well formed but fails while running.
    ScriptRun failed = runOnDemo("expect taps 3\n", extend);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("t.kvs:1: expect taps: taps differ"), std::string::npos) << failed.err;
    ScriptRun malformed = runOnDemo("solve now\n", extend);
    EXPECT_EQ(malformed.status, 2);
}

namespace {

// Test commands that change the demo's stage the way screens do: hide or fade a node, move it off
// screen, lay a dialog (a menu with one button) over the Tap button, name the scene, start a scene
// change.
void stageCommands(ke::ScriptRunner& runner, int& coverTaps)
{
    // One command whose first word picks the change. As a script line it takes its turn among the
    // others, so the line after "stage hide" already meets the changed stage.
    runner.registerSimpleCommand("stage", [&coverTaps](const ke::ScriptRunner::Words& a, std::string& message) {
        // Looked up on each call instead of being kept, since "slide" brings in another demo scene
        // with a layer of its own.
        ke::Node* layer = ke::ScriptRunner::findNode("1");
        if (!layer) {
            message = "no demo layer";
            return false;
        }
        // Tag 30 is the node that shows demo/picture_left.png. The first three words are different
        // ways to make it count as not visible: the visible flag, opacity 0 and a place off the
        // stage. The picture is 252 points wide, so at x = -400 it ends left of 0 even if its
        // anchor is its left edge.
        if (a.at(0) == "hide")
            layer->getChildByTag(30)->setVisible(false);
        else if (a.at(0) == "fade")
            layer->getChildByTag(30)->setOpacity(0);
        else if (a.at(0) == "away")
            layer->getChildByTag(30)->setPosition(-400, 240);
        else if (a.at(0) == "cover") {
            // The cover shows btn_grey.png while the script presses btn_blue.png. The press
            // therefore still finds the demo's button by its picture, but the touch at that spot
            // goes to whatever lies on top.
            ke::MenuItemImage* cover = ke::MenuItemImage::create("demo/btn_grey.png", "", [&coverTaps](ke::Ref*) {
                ++coverTaps;
            });
            cover->setPosition(145, 50);
            ke::Menu* dialog = ke::Menu::create({cover});
            // With the menu at the origin, the item's 145, 50 is also its place in the layer,
            // right over the Tap button.
            dialog->setPosition(0, 0);
            // The z order of 50 puts the dialog above the demo's own menu so that it gets the
            // touch: coverTaps becomes 1 and the demo's count stays 0.
            layer->addChild(dialog, 50);
        } else if (a.at(0) == "name")
            ke::Director::getInstance()->getRunningScene()->setName("DemoScreen");
        else if (a.at(0) == "slide")
            ke::Director::getInstance()->replaceScene(ke::TransitionSlideInR::create(1.0f, ke::demo::DemoLayer::scene()));
        return true;
    });
}

} // namespace

TEST(ScriptRunner, PressAndPrintNodesFindVisiblePicturesByName)
{
    // A press that matches nothing reports this list. It has one entry per picture, not per node:
    // the two orange buttons share the entry marked "x2".
    const std::string visible = "visible pictures: demo/picture_left.png, demo/picture_right.png, demo/bar_track.png, "
                                "demo/bar.png, demo/dot.png, demo/btn_blue.png, demo/btn_orange.png x2, demo/btn_grey.png";
    struct Case {
        const char* what;
        const char* script;
        int status;
        int taps;        // the demo's Tap button
        int coverTaps;   // the button of the dialog laid over it
        const char* out; // expected standard output
        const char* err; // expected to appear in standard error ("" : nothing)
    };
    // Kept in a named string because the table below stores only a pointer to its characters,
    // which has to stay valid while the cases run.
    const std::string noMatch = "t.kvs:1: press: no visible node shows \"nothing.png\"; " + visible;
    // The number after a picture counts its matches from 1. So "0" is malformed and gives status
    // 2, while asking for the second blue button is well formed and fails only at run time with
    // status 1. In the transition case the slide takes 1 s and the press comes at 0.1 s, so it
    // fails; "wait 2" then carries the game past the end of the slide before the taps are read.
    const Case cases[] = {
        {"whole name", "press demo/btn_blue.png\nwait 0.1\n", 0, 1, 0, "", ""},
        {"base name", "press btn_blue.png\n", 0, 1, 0, "", ""},
        {"base name without extension", "press btn_blue\n", 0, 1, 0, "", ""},
        {"the second of two", "press btn_orange.png 2\n", 0, 0, 0, "", ""},
        {"no match lists what is visible", "press nothing.png\n", 1, 0, 0, "", noMatch.c_str()},
        {"a part of a name is no match", "press btn_blu\n", 1, 0, 0, "", "no visible node shows \"btn_blu\""},
        {"fewer matches than asked", "press btn_blue.png 2\n", 1, 0, 0, "",
         "t.kvs:1: press: only 1 visible node show \"btn_blue.png\", not 2"},
        {"a dialog over the button takes the press", "stage cover\npress btn_blue.png\n", 0, 0, 1, "", ""},
        {"a hidden node is not pressed", "stage hide\npress picture_left.png\n", 1, 0, 0, "",
         "no visible node shows \"picture_left.png\"; visible pictures: demo/picture_right.png,"},
        {"no press during a transition", "stage slide\nwait 0.1\npress btn_blue.png\nwait 2\n", 1, 0, 0, "",
         "t.kvs:3: press: the scene is changing"},
        {"print nodes of one picture", "print nodes btn_orange.png\n", 0, 0, 0,
         "node demo/btn_orange.png tag=22 x=315 y=50 w=150 h=56 item\n"
         "node demo/btn_orange.png tag=24 x=655 y=50 w=150 h=56 item\n",
         ""},
        {"print nodes: scale applied, disabled items marked", "print nodes picture_left\nprint nodes btn_grey\n", 0, 0, 0,
         "node demo/picture_left.png tag=30 x=268 y=280 w=252 h=238\n"
         "node demo/btn_grey.png tag=23 x=485 y=50 w=150 h=56 item disabled\n",
         ""},
        {"faded and off-screen nodes are not listed", "stage fade\nprint nodes picture_left.png\n", 1, 0, 0, "",
         "t.kvs:2: print nodes: no visible node shows \"picture_left.png\""},
        {"off screen", "stage away\nprint nodes picture_left.png\n", 1, 0, 0, "", "no visible node shows"},
        {"malformed: no picture", "press\n", 2, 0, 0, "", "t.kvs:1: press usage: press PICTURE [N]"},
        {"malformed: count 0", "press a.png 0\n", 2, 0, 0, "", "t.kvs:1: press \"0\" is not a whole number from 1"},
        {"malformed: two filters", "print nodes a.png b.png\n", 2, 0, 0, "", "t.kvs:1: print nodes takes"},
    };
    for (const Case& c : cases) {
        // Owned by the loop and not by the stage: the button's callback adds to it while the
        // script runs, and it is read after runOnDemo has taken the stage down. A new one for each
        // case keeps the counts apart.
        int coverTaps = 0;
        ScriptRun r = runOnDemo(c.script, [&](ke::ScriptRunner& runner) { stageCommands(runner, coverTaps); });
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_EQ(r.taps, c.taps) << c.what;
        EXPECT_EQ(coverTaps, c.coverTaps) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": got\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(ScriptRunner, WaitUntilRunsFramesUntilTheConditionOrTheLimit)
{
    // A condition of the test's own: holds once the demo's counter shows the number given.
    int looks = 0;
    auto extend = [&looks](ke::ScriptRunner& runner) {
        ke::ScriptRunner::WaitCondition taps;
        // Judges the words before the script runs, so "wait until taps x" is refused with status
        // 2. The test for an empty word has to come first because the second one reads the first
        // character. The cast is needed since std::isdigit is undefined for negative char values.
        taps.checker = [](const ke::ScriptRunner::Words& a, std::string& error) {
            error = "takes a number";
            return !a[0].empty() && std::isdigit(static_cast<unsigned char>(a[0][0]));
        };
        // Called once per look, which is what lets the test count the looks. The present state is
        // written each time, whether the condition holds or not, and the runner shows it in
        // brackets when the limit runs out.
        taps.holds = [&looks](const ke::ScriptRunner::Words& a, std::string& now) {
            ++looks;
            std::string text = ke::ScriptRunner::findNode("1/11")->getString();
            now = "the counter shows \"" + text + "\"";
            return text == "taps: " + a[0];
        };
        // From here on the name counts as known: the refusal of an unknown condition lists it
        // after the built-in gone, scene and shown.
        runner.registerWaitCondition("taps", std::move(taps));
        int unused = 0;
        stageCommands(runner, unused);
    };
    struct Case {
        const char* what;
        const char* script;
        int status;
        int looks; // how often the condition was looked at (-1: not checked)
        const char* err;
    };
    // The condition is looked at once before any frame and again after each frame. At 60 frames a
    // second, 0.5 s is 30 frames and so 31 looks, the default 30 s is 1800 frames and 1801 looks,
    // and a limit of 0 leaves just the first look. The slide takes 1 s: a limit of 0.5 s that
    // starts 0.1 s into it runs out before the end, one of 2 s does not.
    const Case cases[] = {
        {"holds at once: no frame runs", "tap 145 50\nwait until taps 1\n", 0, 1, ""},
        {"never holds: one look per frame, then the failure says how things stand", "wait until taps 3 0.5\n", 1, 31,
         "t.kvs:1: wait until: taps 3 did not hold within 0.5 s of game time (the counter shows \"taps: 0\")"},
        {"the default limit is 30 s", "wait until taps 3\n", 1, 1801, "within 30 s of game time"},
        {"a limit of 0 only looks", "wait until taps 3 0\n", 1, 1, "within 0 s"},
        {"scene: holds", "wait until scene DemoLayer 0\n", 0, 0, ""},
        {"scene: not while the new one slides in", "stage slide\nwait 0.1\nwait until scene DemoLayer 0.5\n", 1, 0,
         "t.kvs:3: wait until: scene DemoLayer did not hold within 0.5 s of game time (the scene is changing)"},
        {"scene: holds once the slide ends", "stage slide\nwait until scene DemoLayer 2\ntap 145 50\nexpect text 1/11 "
                                             "taps: 1\n",
         0, 0, ""},
        {"scene: the wrong scene", "wait until scene GameScene 0.1\n", 1, 0, "(the scene is DemoLayer)"},
        {"scene: a scene's own name comes first", "stage name\nwait until scene DemoScreen 0\nexpect scene DemoScreen\n",
         0, 0, ""},
        {"the game ends first", "back\nwait until taps 3\n", 0, 0, ""},
        {"shown: a visible picture", "wait until shown picture_left.png 0\n", 0, 0, ""},
        {"shown: a hidden one is not", "stage hide\nwait until shown picture_left.png 0.1\n", 1, 0,
         "t.kvs:2: wait until: shown picture_left.png did not hold within 0.1 s of game time (no visible node shows it)"},
        {"gone: still there", "wait until gone btn_orange 0.1\n", 1, 0,
         "gone btn_orange did not hold within 0.1 s of game time (2 visible nodes show it)"},
        {"gone: hidden", "stage hide\nwait until gone picture_left 0\n", 0, 0, ""},
        {"unknown condition", "wait until weather sunny\n", 2, 0,
         "t.kvs:1: wait until knows no condition \"weather\" (known: gone, scene, shown, taps)"},
        {"too many words", "wait until scene A 1 2\n", 2, 0, "scene takes 1 word and an optional time limit"},
        {"bad limit", "wait until scene A soon\n", 2, 0, "the time limit \"soon\" is not a number of seconds"},
        {"negative limit", "wait until scene A -1\n", 2, 0, "the time limit \"-1\""},
        {"the condition's own check", "wait until taps x\n", 2, 0, "t.kvs:1: wait until takes a number"},
    };
    for (const Case& c : cases) {
        // The hook is shared by the cases and adds to this one variable, so the count has to start
        // again before each script.
        looks = 0;
        ScriptRun r = runOnDemo(c.script, extend);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        // Compared only where the case gives a positive count. The conditions scene, shown and
        // gone do not go through the test's own condition, so there is nothing to count for them.
        if (c.looks > 0) {
            EXPECT_EQ(looks, c.looks) << c.what;
        }
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": got\n" << r.err;
        else
            EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(AppOptions, ParsesTheListedOptionsAndRejectsTheRest)
{
    std::string error;
    // Mixes both ways of giving a value, after an equals sign (--data-dir) and as the next word
    // (the others).
    auto o = ke::AppOptions::parse({"--headless", "--script", "a.kvs", "--data-dir=/tmp/d", "--package", "pkg",
                                    "--lang", "ja", "--size", "1024x600", "--seed", "42", "--server",
                                    "http://127.0.0.1:9001/"},
                                   error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->script, "a.kvs");
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->package, "pkg");
    EXPECT_EQ(o->lang, "ja");
    EXPECT_EQ(o->size.width, 1024);
    EXPECT_EQ(o->size.height, 600);
    // The seed is optional; with value_or an absent one shows up as a plain mismatch, 0 against
    // 42.
    EXPECT_EQ(o->seed.value_or(0), 42u);
    // The slash that closed the address on the command line is dropped.
    EXPECT_EQ(o->server, "http://127.0.0.1:9001");
    EXPECT_FALSE(o->classic);
    EXPECT_TRUE(o->slotCommand.empty());
    // The option takes two words, the slot and the file. The arguments are already split, so the
    // space in "slot 2.json" does not cut the name in two. The command is stored without the
    // "-slot" ending.
    auto slot =
        ke::AppOptions::parse({"--classic", "--data-dir", "d", "--import-slot", "3", "slot 2.json"}, error);
    ASSERT_TRUE(slot.has_value()) << error;
    EXPECT_TRUE(slot->classic);
    EXPECT_EQ(slot->slotCommand, "import");
    EXPECT_EQ(slot->slotCommandSlot, 3);
    EXPECT_EQ(slot->slotCommandFile, "slot 2.json");
    // --force is taken beside --cloud-load; alone or beside --cloud-save it is among the refused
    // lists below.
    auto cloud = ke::AppOptions::parse({"--cloud-load", "2", "kf7m-3qxp-9twd", "--force"}, error);
    ASSERT_TRUE(cloud.has_value()) << error;
    EXPECT_EQ(cloud->slotCommand, "cloud-load");
    EXPECT_EQ(cloud->slotCommandSlot, 2);
    EXPECT_EQ(cloud->slotCommandCode, "kf7m-3qxp-9twd") << "the code is read as typed; the command checks it";
    EXPECT_TRUE(cloud->force);
    auto cloudSave = ke::AppOptions::parse({"--cloud-save", "3"}, error);
    ASSERT_TRUE(cloudSave.has_value()) << error;
    EXPECT_EQ(cloudSave->slotCommand, "cloud-save");
    EXPECT_FALSE(cloudSave->force);
    // Several entries sit right at a limit: 319x240 and 320x239 each miss the smallest size by one
    // in a single direction, and slots 0 and 4 are refused while 2 and 3 are taken above. Others
    // break a rule on combinations, such as two slot commands at once, or give a slot after an
    // equals sign where the option wants its values as separate words.
    const std::vector<std::vector<std::string>> bad = {
        {"--lang", "fr"},
        {"--size", "800"},
        {"--size", "0x480"},
        {"--size", "800x480x2"},
        {"--size", "16x16"},
        {"--size", "319x240"},
        {"--size", "320x239"},
        {"--seed", "-1"},
        {"--seed", "99999999999"},
        {"--script"},
        {"--bogus"},
        {"--headless=1"},
        {"--server", "127.0.0.1:8470"},
        {"--server=http://u:p@host"},
        {"--classic=1"},
        {"--export-slot", "2"},
        {"--export-slot", "4", "f.json"},
        {"--import-slot", "0", "f.json"},
        {"--import-slot", "x", "f.json"},
        {"--export-slot=2", "f.json"},
        {"--export-slot", "1", "a.json", "--import-slot", "2", "b.json"},
        {"--cloud-save", "0"},
        {"--cloud-save"},
        {"--cloud-load", "2"},
        {"--cloud-load", "4", "KF7M-3QXP-9TWD"},
        {"--cloud-load", "2", ""},
        {"--cloud-save", "1", "--cloud-load", "2", "KF7M-3QXP-9TWD"},
        {"--cloud-save", "1", "--export-slot", "1", "a.json"},
        {"--force"},
        {"--cloud-save", "1", "--force"},
    };
    for (const auto& args : bad) {
        // A new string for each list, so that a reason left by the list before cannot satisfy the
        // check that one was given.
        std::string e;
        EXPECT_FALSE(ke::AppOptions::parse(args, e).has_value()) << args[0] << (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(e.empty());
    }
}

namespace {

// Records what the runner asks of the driver, without a stage.
class RecordingDriver final : public ke::ScriptDriver {
public:
    // Receives a whole wait in one call, so the recorded number is the length the runner settled
    // on after applying its limit.
    void wait(double seconds) override { waits.push_back(seconds); }
    // Drags and "wait until" advance by single frames. Merely counting them lets a day of game
    // time pass without drawing anything.
    void frame() override { ++frames; }
    void touchDown(const ke::Vec2&) override {}
    void touchMove(const ke::Vec2&) override {}
    void touchUp(const ke::Vec2&) override {}
    void back() override {}
    bool screenshot(const std::string&, std::string&) override { return false; }
    // The game never ends here, so a drag or a wait stops because of the runner's own limit and
    // for no other reason.
    bool finished() const override { return false; }
    std::vector<double> waits;
    long long frames = 0;
};

} // namespace

// A day is 24 x 60 x 60 = 86400 s. The wait of 1e300 reaches the driver as 86400 while 2.5 passes
// unchanged, and the drag is cut to 86400 x 60 = 5184000 frames. Uncut, 1e300 s would come to more
// frames than a long long can hold.
TEST(ScriptRunner, WaitsAndDragsLastAtMostADayAndAFolderIsNoScript)
{
    RecordingDriver driver;
    std::ostringstream out, err;
    ke::ScriptRunner runner(driver, out, err);
    EXPECT_EQ(runner.run("wait 1e300\nwait 2.5\ndrag 0 0 10 10 1e300\n", "t.kvs"), 0) << err.str();
    EXPECT_EQ(driver.waits, (std::vector<double>{86400.0, 2.5}));
    // Only the drag adds to this count: the two waits go through wait(), which runs no frames in
    // this driver.
    EXPECT_EQ(driver.frames, static_cast<long long>(86400 * 60));
    // The counter adds up over the runs of one driver, so it is cleared before the next one is
    // measured.
    driver.frames = 0;
    // The condition cannot come true, so the full day of frames passes and the line then fails
    // with status 1.
    EXPECT_EQ(runner.run("wait until scene Nothing 1e300\n", "t.kvs"), 1);
    EXPECT_EQ(driver.frames, static_cast<long long>(86400 * 60));

    // Made for its temporary folder: a path that exists but cannot be read as a script. The error
    // stream still holds the failure of the run before, which is why the message is searched for
    // and not compared whole.
    kt::RenderHarness h;
    EXPECT_EQ(runner.runFile(h.tempDir()), ke::ScriptRunner::kMalformed);
    EXPECT_NE(err.str().find("cannot read the script"), std::string::npos) << err.str();
}

TEST(AppOptions, TheSmallestVisibleSizeIs320By240)
{
    std::string error;
    // The accepted side of the limit; the refused list above holds the sizes one narrower and one
    // lower.
    auto o = ke::AppOptions::parse({"--size", "320x240"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->size.width, 320);
}

// A steering program writes one command at a time and reads up to its reply line: what the command
// printed comes first; a failure and a line that does not parse are answered and the session goes on.
TEST(ScriptRunner, InteractiveSessionsAnswerEveryLine)
{
    struct Case {
        const char* what;
        const char* input;
        int status;
        int taps;
        const char* out;
        const char* err; // expected to appear in standard error ("" : nothing)
    };
    // A blank line gets no reply but is counted: in the third case four lines give three replies,
    // and the bad number is reported at stdin:3. A malformed line leads to a final status of 1
    // here, not the 2 of a refused script, because the lines around it do run. The lines "quit"
    // and "back" are answered before the session ends.
    const Case cases[] = {
        {"prints, then replies", "print scene\ntap 145 50\nprint text 1/11\n", 0, 1,
         "scene DemoLayer\n> ok\n> ok\ntext taps: 1\n> ok\n", ""},
        {"a failure is answered and the next line runs", "expect scene Other\ntap 145 50\n", 1, 1,
         "> failed expected scene Other, the scene is DemoLayer\n> ok\n", "stdin:1: expect scene"},
        {"a line that does not parse does not run", "bogus 1\n\ntap 145 fifty\ntap 145 50\n", 1, 1,
         "> malformed\n> malformed\n> ok\n", "stdin:3: tap \"fifty\" is not a number"},
        {"quit ends the session", "quit\ntap 145 50\n", 0, 0, "> ok\n", ""},
        {"the game's end ends it", "back\ntap 145 50\n", 0, 0, "> ok\n", ""},
    };
    for (const Case& c : cases) {
        // The same stage as in runOnDemo, set up here because a session reads its lines from a
        // stream instead of taking a whole script.
        kt::RenderHarness h;
        ke::Director::getInstance()->runWithScene(ke::demo::DemoLayer::scene());
        ke::HeadlessScriptDriver driver(h.driver(), h.frames());
        std::ostringstream out, err;
        ke::ScriptRunner runner(driver, out, err);
        std::istringstream in(c.input);
        const int status = runner.runInteractive(in);
        auto* layer = dynamic_cast<ke::demo::DemoLayer*>(h.driver().find("1"));
        EXPECT_EQ(status, c.status) << c.what << "\n" << err.str();
        EXPECT_EQ(layer ? layer->taps() : -1, c.taps) << c.what;
        EXPECT_EQ(out.str(), c.out) << c.what;
        if (*c.err)
            EXPECT_NE(err.str().find(c.err), std::string::npos) << c.what << ": got\n" << err.str();
        else
            EXPECT_EQ(err.str(), "") << c.what;
    }
}

// `print memory` and `print textures` say what the process holds and which pictures the cache keeps.
TEST(ScriptRunner, MemoryAndTexturesArePrinted)
{
    ScriptRun r = runOnDemo("print memory\nprint textures\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string memory;
    std::getline(lines, memory);
    long rss = -1, peak = -1, textures = -1, sheets = -1;
    // sscanf returns how many fields it stored, which is 4 only if the labels match in this order
    // too. The test stops here otherwise, since fields not read would still be -1.
    ASSERT_EQ(std::sscanf(memory.c_str(), "memory rss=%ld peak=%ld textures=%ld sheets=%ld", &rss, &peak, &textures, &sheets), 4)
        << memory;
    EXPECT_GT(rss, 0);
    EXPECT_GE(peak, rss);
    std::string line;
    long listed = 0;
    // The memory line has been taken off, so the rest of the output belongs to "print textures",
    // one line for each texture.
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        EXPECT_EQ(line.rfind("texture ", 0), 0u) << line;
        EXPECT_NE(line.find(" refs="), std::string::npos) << line;
        ++listed;
    }
    // The count in the memory line and the list come from two commands run one after the other
    // with nothing between them to change the stage, so they have to agree.
    EXPECT_EQ(listed, textures);
    EXPECT_GT(listed, 0) << "the demo shows pictures";
}
