// A save slot carried between two data folders through the real server by the kelvane executable,
// as a player carries it between devices: --cloud-save on one, the server killed with SIGKILL and
// started again, --cloud-load on the other with every key equal; and every way a load must change
// nothing: a made-up code, a slot altered on its way, less progress without --force, the limit on
// wrong codes, no server.
#include "ServerUnderTest.h"
#include "server/load/ChildProcess.h"
#include "support/SettingsFile.h"

#include "foundation/KeyScheme.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace {

using kt::genuine;
using kt::settingsOf;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

class CloudSlotGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/RES_INFO"))
            GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        ASSERT_TRUE(m_server.start());
    }

    std::string serverUrl() const { return "http://127.0.0.1:" + std::to_string(m_server.port()); }

    // The executable on `data` with `args` (the game as designed, on the test's server unless `env`
    // names it instead).
    ProgramRun kelvane(const std::string& data, std::vector<std::string> args, std::vector<std::string> env = {})
    {
        kserver::ChildProcess p;
        kserver::ChildProcess::Options o;
        o.argv = {KELVANE_GAME_BIN, "--classic", "--data-dir", data};
        if (env.empty())
            o.argv.insert(o.argv.end(), {"--server", serverUrl()});
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = env;
        const std::string errName = "run-" + std::to_string(m_runs++) + ".err";
        o.stderrFile = m_server.temp().file(errName);
        std::string error;
        ProgramRun run;
        if (!p.start(o, &error)) {
            ADD_FAILURE() << error;
            return run;
        }
        std::string line;
        while (p.readLine(&line, 120000))
            run.out += line + "\n";
        run.status = p.wait(120000);
        run.err = m_server.temp().read(errName);
        return run;
    }

    void play(const std::string& data, const std::string& script, int level)
    {
        const std::string name = "script-" + std::to_string(m_runs) + ".kvs";
        std::ofstream(m_server.temp().file(name)) << script;
        const ProgramRun run = kelvane(data, {"--headless", "--lang", "en", "--seed", "5", "--package", KELVANE_PACKAGE_DIR,
                                       "--level", std::to_string(level), "--script", m_server.temp().file(name)});
        ASSERT_EQ(run.status, 0) << script << "\n" << run.err;
    }

    // Device A: slot 2 made and played to level 23 (an unfinished round), progress of every kind.
    void makeA()
    {
        play(m_a,
             "wait until round 1\nsolve 1\n"
             "set key_start_cundang_bool_2 1\nset key_start_cundang_count 2\nset key_start_cundang_index 2\n",
             3);
        play(m_a,
             "wait until round 1\nsolve 2\n"
             "set tool_num_0_2 7\nset collected_2_4 1\nset mission_2_35 1\nset game_manguan_120_2 1\n"
             "set score_mode_5_2 900\nset score_mode_5_2_7_local 300\nset user_2_key_race_3_over 1\n"
             "set score_2 4200\n",
             23);
    }
    // Device B: slot 1 of its own and slot 3 far ahead (chapter 9).
    void makeB()
    {
        play(m_b,
             "wait until round 1\nsolve 1\n"
             "set key_start_cundang_bool_3 1\nset key_start_cundang_count 2\n"
             "set score_3 999\nset iStart_3 9\nset mission_3_10 1\n",
             5);
    }

    std::string codeOf(const ProgramRun& saved)
    {
        std::smatch m;
        static const std::regex line("^code ([2-9A-HJKMNP-TV-Z]{4}-[2-9A-HJKMNP-TV-Z]{4}-[2-9A-HJKMNP-TV-Z]{4})\n$");
        EXPECT_TRUE(std::regex_match(saved.out, m, line)) << saved.out << saved.err;
        return m.size() > 1 ? m[1].str() : std::string();
    }

    ServerUnderTest m_server;
    const std::string m_a = m_server.temp().file("device-a");
    const std::string m_b = m_server.temp().file("device-b");
    int m_runs = 0;
};

TEST_F(CloudSlotGameTest, ASlotSavedOnOneDeviceOutlivesAKilledServerAndLoadsIntoAnotherWithEveryKeyEqual)
{
    makeA();
    makeB();
    const ProgramRun saved = kelvane(m_a, {"--cloud-save", "2"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string code = codeOf(saved);
    ASSERT_FALSE(code.empty());

    // Acknowledged, then the server is killed: the slot is there after the restart.
    m_server.kill();
    ASSERT_TRUE(m_server.start());

    const std::map<std::string, std::string> a = settingsOf(m_a);
    const std::map<std::string, std::string> before = settingsOf(m_b);
    // KELVANE_SERVER names the server, as for every web request of the game.
    const ProgramRun loaded = kelvane(m_b, {"--cloud-load", "2", code}, {"KELVANE_SERVER=" + serverUrl()});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("slot 2 is now Lv 23 (4200) from the cloud"), std::string::npos) << loaded.out;
    const std::map<std::string, std::string> after = settingsOf(m_b);

    int moved = 0;
    for (const auto& [key, value] : a) {
        if (KeyScheme::slotOfKey(key) != 2 || !genuine(a, key))
            continue;
        ASSERT_TRUE(after.count(key)) << key;
        EXPECT_EQ(after.at(key), value) << key;
        EXPECT_TRUE(genuine(after, key)) << key;
        ++moved;
    }
    EXPECT_GE(moved, 15);
    for (const auto& [key, value] : after) {
        const int slot = KeyScheme::slotOfKey(key);
        if (slot == 2) {
            EXPECT_TRUE(a.count(key) && a.at(key) == value) << key << " = " << value << " is not slot 2 of A";
        } else if (slot == 1 || slot == 3) {
            EXPECT_EQ(before.count(key) ? before.at(key) : "(none)", value) << key << ": another slot changed";
        }
    }
    EXPECT_EQ(after.at("key_start_cundang_count"), "3");
}

TEST_F(CloudSlotGameTest, LoadsThatMustNotHappenChangeNothing)
{
    makeA();
    makeB();
    const std::string code = codeOf(kelvane(m_a, {"--cloud-save", "2"}));
    ASSERT_FALSE(code.empty());

    // A slot altered on its way (the server keeps any save slot; the game checks it): score_2 raised.
    std::string exported;
    {
        const ProgramRun e = kelvane(m_a, {"--export-slot", "2", m_server.temp().file("a2.json")});
        ASSERT_EQ(e.status, 0) << e.err;
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(m_server.temp().read("a2.json"));
        doc["keys"]["score_2"]["value"] = "600000";
        exported = doc.dump();
    }
    const ServerUnderTest::Reply upload = m_server.post("/cloud/save", exported);
    ASSERT_EQ(upload.status, 200) << upload.body;
    const std::string tampered = nlohmann::json::parse(upload.body)["code"].get<std::string>();

    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a made-up code", {"--cloud-load", "1", "KF7M-3QXP-9TWD"}, "no save under this code"},
        {"not a code", {"--cloud-load", "1", "HELLO-WORLD"}, "\"HELLO-WORLD\" is not a code"},
        {"an altered slot", {"--cloud-load", "1", tampered}, "the value of \"score_2\" does not match its guard"},
        {"less progress", {"--cloud-load", "3", code}, "the cloud save has less progress: slot 3 is Lv 81 (999), "
                                                      "the cloud save Lv 23 (4200) (--force replaces it all the same)"},
        {"a slot not in use", {"--cloud-save", "2"}, nullptr},
    };
    const std::map<std::string, std::string> before = settingsOf(m_b);
    for (const Case& c : cases) {
        const ProgramRun run = kelvane(m_b, c.args);
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out << run.err;
        EXPECT_EQ(run.out, "") << c.what;
        if (c.reason)
            EXPECT_NE(run.err.find(std::string("nothing changed: ") + c.reason), std::string::npos) << c.what << ": " << run.err;
        else
            EXPECT_NE(run.err.find("slot 2 is not in use"), std::string::npos) << c.what << ": " << run.err;
        EXPECT_EQ(settingsOf(m_b), before) << c.what << " changed the settings";
    }
    // --force takes the slot with less progress all the same.
    const ProgramRun forced = kelvane(m_b, {"--cloud-load", "3", code, "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(forced.out.find("slot 3 Lv 81 (999) replaced by Lv 23 (4200)"), std::string::npos) << forced.out;
    EXPECT_EQ(settingsOf(m_b).at("score_3"), "4200");
}

TEST_F(CloudSlotGameTest, TenWrongCodesAndTheRightOneIsRefusedTooWithTooManyTries)
{
    makeA();
    const std::string code = codeOf(kelvane(m_a, {"--cloud-save", "1"}));
    ASSERT_FALSE(code.empty());
    const std::string fresh = m_server.temp().file("device-c");
    for (int i = 0; i < 10; ++i) {
        const ProgramRun run = kelvane(fresh, {"--cloud-load", "1", "KF7M-3QXP-9TW" + std::string(1, "23456789AB"[i])});
        ASSERT_EQ(run.status, 1) << run.err;
    }
    const ProgramRun right = kelvane(fresh, {"--cloud-load", "1", code});
    EXPECT_EQ(right.status, 1);
    EXPECT_NE(right.err.find("too many tries, try again later (in "), std::string::npos) << right.err;
    EXPECT_FALSE(std::filesystem::exists(fresh + "/settings.plist") && settingsOf(fresh).count("score_1"))
        << "nothing written";

    // No server at all: said so, nothing written.
    const std::string gone = serverUrl();
    m_server.kill();
    const ProgramRun none = kelvane(m_a, {"--cloud-save", "1"}, {"KELVANE_SERVER=" + gone});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("not saved to the cloud: the server did not answer"), std::string::npos) << none.err;
}

} // namespace
