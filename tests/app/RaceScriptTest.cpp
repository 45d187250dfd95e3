// The weekly race played by the kelvane executable from headless scripts over the real
// kelvane-server: menu, race entry, a card, its help page, the download, rounds won with `solve`,
// back to the race with the mode cleared and locked by the server's clock, the lock notice, the pack
// saved and the local tab (race-online.kvs); then, with the server stopped, the saved pack played
// again from the same data folder (race-offline.kvs).
#include "server/load/ChildProcess.h"
#include "server/load/ServerFleet.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ScriptRun {
    int status = -1;
    std::string output;
};

// Runs a race script headless in `cwd` (its screenshots land there) against `server`.
ScriptRun runScript(const std::string& script, const std::string& cwd, const std::string& dataDir, const std::string& server)
{
    kserver::ChildProcess program;
    kserver::ChildProcess::Options o;
    o.argv = {KELVANE_EXECUTABLE, "--headless", "--classic", "--lang", "en", "--seed", "4",
              "--package", KELVANE_PACKAGE_DIR,
              "--data-dir", dataDir, "--server", server,
              "--script", std::string(KELVANE_SOURCE_DIR) + "/tests/app/scripts/" + script};
    o.stdoutFile = cwd + "/" + script + ".out";
    o.stderrFile = cwd + "/" + script + ".out";
    o.workDir = cwd;
    ScriptRun run;
    std::string error;
    if (!program.start(o, &error)) {
        run.output = "could not start kelvane: " + error;
        return run;
    }
    run.status = program.wait(240000);
    if (run.status == -1) {
        program.signal(9);
        program.wait(-1);
    }
    run.output = readText(o.stdoutFile);
    return run;
}

TEST(RaceScript, TheRaceOverTheServerThenTheSavedPackWithTheServerStopped)
{
    if (!std::filesystem::exists(std::string(KELVANE_SERVER_DIR) + "/quillbrook/png_qq_1_10.zip")) {
        GTEST_SKIP() << "no generated race packs at " KELVANE_SERVER_DIR;
    }
    ScopedTempDir temp("kelvane-race-script");
    kserver::ServerFleet::Options o;
    o.serverBin = KELVANE_SERVER_BIN;
    o.contentDir = KELVANE_SERVER_DIR;
    o.workDir = temp.file("server");
    o.env = {"TZ=UTC"};
    kserver::ServerFleet server(o);
    // This week's race: balloons package 0 first; a cleared mode rests ten minutes.
    std::filesystem::create_directories(server.dataDir(0));
    std::ofstream(server.dataDir(0) + "/activity.json")
        << R"({"modes": [0, 1, 5], "packages": {"qq": 0, "tq": 1, "qsg": 2}, "lock_seconds": 600})" << "\n";
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port(0));
    const std::string data = temp.file("data");
    const std::string cwd = temp.path();

    const ScriptRun online = runScript("race-online.kvs", cwd, data, url);
    ASSERT_EQ(online.status, 0) << online.output;
    // The card's title; the lock from the server (600 s less the few seconds since the clear), not
    // the result screen's own 41400 s; the notice following it; the saved pack in the local view.
    EXPECT_TRUE(std::regex_search(online.output, std::regex("\ntext Balloons\n")));
    EXPECT_TRUE(std::regex_search(online.output, std::regex("\ntext 00:(09:[0-5][0-9]|10:00)\n"))) << online.output;
    EXPECT_TRUE(std::regex_search(online.output, std::regex("\ntext Cleared! Play again in 0 h (9|10) min [0-9]+ s\n")));
    EXPECT_TRUE(std::regex_search(online.output, std::regex("\ntext Balloons0\n")));
    const std::string log = readText(server.logFile(0));
    EXPECT_NE(log.find(" GET /quillbrook/png_qq_1_10.zip 200 "), std::string::npos) << log;
    EXPECT_NE(log.find(" GET /quillbrook/game_qq.plist 200 "), std::string::npos);
    EXPECT_NE(log.find("mode=0 slot=1"), std::string::npos) << "the clear notice and the countdowns name the mode";
    for (const char* shot : {"race-online.png", "race-help.png", "race-locked.png", "race-lock-notice.png", "race-local.png"}) {
        EXPECT_GT(std::filesystem::file_size(temp.file(shot)), 10000u) << shot;
    }

    ASSERT_TRUE(server.stop());
    const ScriptRun offline = runScript("race-offline.kvs", cwd, data, url);
    EXPECT_EQ(offline.status, 0) << offline.output;
    EXPECT_TRUE(std::regex_search(offline.output, std::regex("\ntext Balloons0\n"))) << offline.output;
}

} // namespace
