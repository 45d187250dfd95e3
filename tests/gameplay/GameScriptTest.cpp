// The play scene's `wait until round STATE`: it waits through the count-in, and when the state
// never comes it says which state the round is in (or that no round is shown).
#include "GameStage.h"

#include "foundation/Assists.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameScript.h"

#include "engine/app/HeadlessScriptDriver.h"
#include "engine/app/ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(GameScript, WaitUntilRoundWaitsThroughTheCountInAndSaysWhereTheRoundIs)
{
    struct Case {
        const char* what;
        bool round; // a play scene is shown
        const char* script;
        int status;
        const char* err; // expected in standard error ("" : nothing)
    };
    const Case cases[] = {
        {"the count-in ends within the limit", true, "wait until round 1 4\nprint round\n", 0, ""},
        {"the count-in takes longer than 1 s", true, "wait until round 1 1\n", 1,
         "t.kvs:1: wait until: round 1 did not hold within 1 s of game time (round state 0)"},
        {"a state that does not come", true, "wait until round 1\nwait until round 5 0.5\n", 1,
         "t.kvs:2: wait until: round 5 did not hold within 0.5 s of game time (round state 1)"},
        {"no play scene", false, "wait until round 1 0.1\n", 1, "(the play scene is not shown)"},
        {"a state is a number", true, "wait until round playing\n", 2,
         "t.kvs:1: wait until the round state \"playing\" is not a whole number from 0"},
    };
    for (const Case& c : cases) {
        GameStage stage;
        if (c.round) {
            ASSERT_NE(stage.openRound(), nullptr) << c.what;
        } else {
            ke::Director::getInstance()->runWithScene(ke::Scene::create());
        }
        ke::HeadlessScriptDriver driver(stage.driver(), stage.harness().frames());
        std::ostringstream out, err;
        ke::ScriptRunner runner(driver, out, err);
        GameScript::registerCommands(runner);
        EXPECT_EQ(runner.run(c.script, "t.kvs"), c.status) << c.what << "\n" << err.str();
        if (*c.err) {
            EXPECT_NE(err.str().find(c.err), std::string::npos) << c.what << ": got\n" << err.str();
        } else {
            EXPECT_EQ(err.str(), "") << c.what;
        }
        if (c.status == 0) {
            EXPECT_NE(out.str().find(" state=1 "), std::string::npos) << c.what << ": " << out.str();
        }
    }
}

TEST(GameScript, PrintDifferencesAndSolveFollowTheZoomedPictures)
{
    // Zoomed twice around difference 0 (100, 50, 140, 90) of the fixture record: its centre stays
    // under the pointer, difference 4 (150, 120, 190, 160) is drawn at twice its offset from there,
    // and solving taps only what the zoomed view shows.
    GameStage stage;
    Assists::setClassicRun(false);
    GameScene* round = stage.startRound();
    ASSERT_NE(round, nullptr);
    ke::HeadlessScriptDriver driver(stage.driver(), stage.harness().frames());
    std::ostringstream out, err;
    ke::ScriptRunner runner(driver, out, err);
    GameScript::registerCommands(runner);
    EXPECT_EQ(
        runner.run("print differences\nwheel 143 318 4\nprint differences\nsolve\nprint round\n", "t.kvs"), 0)
        << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("difference 0 rect=100,50,140,90 found=0 x=143 y=318\n"), std::string::npos) << text;
    EXPECT_NE(text.find("difference 4 rect=150,120,190,160 found=0 x=193 y=248\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("difference 4 rect=150,120,190,160 found=0 x=243 y=178\n"), std::string::npos)
        << text;
    // In view at 2x: differences 0, 1 and 4 of the left picture; 2 and 3 lie outside it.
    EXPECT_EQ(round->foundIdxVec(), (std::vector<int>{0, 1, 4}));
    EXPECT_NE(text.find(" found=3 "), std::string::npos) << text;
}
