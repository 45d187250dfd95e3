// The game itself, headless, against the real server on a free port whose clock stands on a known
// moment: what the game stores from the server date and the weekly activity must be exactly what
// the server said, the race asks for its countdowns, and nothing the game sends is refused.
#include "ServerUnderTest.h"
#include "server/load/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ServerGameTest, TheGameStoresTheServersDateAndActivity)
{
    ServerUnderTest::Options o;
    o.clockOffset = ServerUnderTest::offsetFor(ServerUnderTest::utc("2030-01-09 10:00:00"));
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());

    // Start-up stores the server date; the race entry stores the activity's start.
    const std::string script = server.temp().file("game.kvs");
    std::ofstream(script) << "wait until scene StartScene 5\n"
                             "wait until shown btn_start_play.png 2\n"
                             "wait 1\n"
                             "expect KEY_DATE_SERVER 2030-01-09\n"
                             "press Start/btn_race.png\n"
                             "wait 3\n"
                             "expect beginTime \"2030-01-07 00:00:00\"\n";
    kserver::ChildProcess game;
    kserver::ChildProcess::Options g;
    g.argv = {KELVANE_GAME_BIN,
              "--headless",
              "--classic",
              "--lang",
              "en",
              "--seed",
              "5",
              "--package",
              KELVANE_PACKAGE_DIR,
              "--data-dir",
              server.temp().file("game-data"),
              "--server",
              "http://127.0.0.1:" + std::to_string(server.port()),
              "--script",
              script};
    g.stderrFile = server.temp().file("game.log");
    std::string error;
    ASSERT_TRUE(game.start(g, &error)) << error;
    std::string line;
    while (game.readLine(&line, 60000)) {
    }
    const int status = game.wait(60000);
    const std::string gameLog = server.temp().read("game.log");
    EXPECT_EQ(status, 0) << gameLog;
    ASSERT_TRUE(server.stop());
    const std::string log = server.log();
    for (const char* request : {"GET /app/nowtime.php 200", "POST /activity/kelvanehd/newyear 200"}) {
        EXPECT_NE(log.find(request), std::string::npos) << request << "\n" << log;
    }
    // The race asks for the countdown of each of the activity's eight modes.
    for (int mode = 0; mode < 8; ++mode) {
        const std::string what = "countdown game=kelvanehd mode=" + std::to_string(mode) + " slot=1";
        EXPECT_NE(log.find(what), std::string::npos) << what << "\n" << log;
    }
    // Nothing the game sent was refused.
    EXPECT_EQ(log.find(" 400 "), std::string::npos) << log;
    EXPECT_EQ(log.find(" 404 "), std::string::npos) << log;
}

} // namespace
