// A save slot moved between two data folders with the kelvane executable, as a player moves it
// between devices: slot 2 of one exported (--export-slot) and imported into slot 3 of the other
// (--import-slot), then played there; and every kind of altered file refused with nothing changed.
#include "support/ScopedTempDir.h"
#include "support/SettingsFile.h"
#include "support/UnusedPort.h"

#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SlotTransfer.h"

#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kt::genuine;
using kt::settingsOf;

struct ProgramRun {
    int status = -1;
    std::string output;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The executable with `args`, its standard output and error together. The game as designed, on a
// server that does not answer.
ProgramRun kelvane(std::vector<std::string> args, const std::string& log)
{
    std::vector<std::string> all = {KELVANE_EXECUTABLE, "--classic", "--server",
                                    "http://127.0.0.1:" + std::to_string(kt::unusedLoopbackPort())};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ProgramRun run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            ::_exit(126);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readFile(log);
    return run;
}

class SlotTransferRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(KELVANE_PACKAGE_DIR) + "/RES_INFO"))
            GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
    }

    // Plays a script on a data folder (`level` opens its play scene in the current slot).
    void play(const std::string& data, const std::string& script, int level = 0)
    {
        const std::string name = "script-" + std::to_string(m_scripts++) + ".kvs";
        ASSERT_TRUE(m_temp.write(name, script));
        std::vector<std::string> args = {"--headless",
                                         "--lang",
                                         "en",
                                         "--seed",
                                         "5",
                                         "--data-dir",
                                         data,
                                         "--package",
                                         KELVANE_PACKAGE_DIR,
                                         "--script",
                                         m_temp.file(name)};
        if (level > 0) {
            args.push_back("--level");
            args.push_back(std::to_string(level));
        }
        const ProgramRun run = kelvane(args, m_temp.file(name + ".log"));
        ASSERT_EQ(run.status, 0) << script << "\n" << run.output;
    }
    ProgramRun transfer(const char* option, const std::string& data, int slot, const std::string& file)
    {
        return kelvane({"--data-dir", data, option, std::to_string(slot), file}, m_temp.file("transfer.log"));
    }

    // Data folder A: slot 1 played a little, slot 2 made and played (an unfinished round of level
    // 23 with two finds) with progress of every kind set on top.
    void makeA()
    {
        play(m_a,
             "wait until round 1\nsolve 1\n"
             "set key_start_cundang_bool_2 1\nset key_start_cundang_count 2\nset key_start_cundang_index 2\n"
             "set score_1 50\n",
             3);
        play(m_a,
             "wait until round 1\nsolve 2\n"
             "set tool_num_0_2 7\nset collected_2_4 1\nset mission_2_35 1\nset game_manguan_120_2 1\n"
             "set score_mode_5_2 900\nset score_mode_5_2_7_local 300\nset user_2_key_race_3_over 1\n"
             "set race_model 5-100-100-100-100\nset race_level 7-0-0-0-0\n",
             23);
    }
    // Data folder B: its own slot 1 and an old slot 3 (progress that the import must replace).
    void makeB()
    {
        play(m_b,
             "wait until round 1\nsolve 1\n"
             "set key_start_cundang_bool_3 1\nset key_start_cundang_count 2\n"
             "set score_3 999\nset mission_3_10 1\nset tool_num_1_3 0\nset iStart_3 9\n",
             5);
    }

    ScopedTempDir m_temp{"kelvane-slot-transfer"};
    const std::string m_a = m_temp.file("device-a");
    const std::string m_b = m_temp.file("device-b");
    int m_scripts = 0;
};

TEST_F(SlotTransferRunTest, SlotTwoOfOneDataFolderBecomesSlotThreeOfAnotherAndPlaysOn)
{
    makeA();
    makeB();
    const std::string file = m_temp.file("slot2.json");
    const ProgramRun exported = transfer("--export-slot", m_a, 2, file);
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find("slot 2: "), std::string::npos) << exported.output;

    // Readable JSON with its version, the slot's keys and the shared ones, each with its guard.
    const std::string text = readFile(file);
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"score_mode_5_2_7_local\": {\n      \"value\": \"300\",\n      \"guard\": \""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"race_model\""), std::string::npos) << text;
    EXPECT_EQ(text.find("score_1\""), std::string::npos) << "slot 1 in the file:\n" << text;

    const std::map<std::string, std::string> a = settingsOf(m_a);
    const std::map<std::string, std::string> before = settingsOf(m_b);
    const ProgramRun imported = transfer("--import-slot", m_b, 3, file);
    ASSERT_EQ(imported.status, 0) << imported.output;
    const std::map<std::string, std::string> after = settingsOf(m_b);

    // Every genuine key of A's slot 2 is in B's slot 3 under its new name, with a fresh guard.
    int moved = 0;
    for (const auto& [key, value] : a) {
        if (KeyScheme::slotOfKey(key) != 2 || value.empty() || !genuine(a, key))
            continue;
        const std::string target = KeyScheme::withSlot(key, 3);
        ASSERT_TRUE(after.count(target)) << key << " -> " << target;
        EXPECT_EQ(after.at(target), value) << target;
        EXPECT_TRUE(genuine(after, target)) << target;
        ++moved;
    }
    EXPECT_GE(moved, 15);
    // B's old slot 3 is gone: nothing of it that the file does not bring.
    for (const auto& [key, value] : after) {
        if (KeyScheme::slotOfKey(key) != 3)
            continue;
        const std::string source = KeyScheme::withSlot(key, 2);
        EXPECT_TRUE(a.count(source) && a.at(source) == value)
            << key << " = " << value << " is not slot 2 of A";
    }
    EXPECT_EQ(after.count("mission_3_10"), 0u);
    // Everything else of B is as it was, the shared keys included; the count of slots in use holds.
    for (const auto& [key, value] : before) {
        const std::string logical = key.rfind("Tarvex_", 0) == 0 ? key.substr(7) : key;
        if (KeyScheme::slotOfKey(logical) == 3)
            continue;
        EXPECT_EQ(after.count(key) ? after.at(key) : "<missing>", value) << key;
    }
    for (const auto& [key, value] : after) {
        const std::string logical = key.rfind("Tarvex_", 0) == 0 ? key.substr(7) : key;
        if (KeyScheme::slotOfKey(logical) != 3) {
            EXPECT_TRUE(before.count(key)) << key << " is new outside slot 3";
        }
    }

    // B plays on in slot 3: the main menu's play resumes A's round of level 23 with its two finds.
    {
        ke::UserDefault store(m_b + "/settings.plist");
        store.setStringForKey(KeyScheme::kStartCundangIndex, "3");
        store.setStringForKey(KeyScheme::guardKey(KeyScheme::kStartCundangIndex),
                              SecureUserDefaults::guardDigest(KeyScheme::kStartCundangIndex, "3"));
    }
    const std::string script =
        "wait until scene StartScene 5\npress btn_start_play.png\nwait until round 1 10\nprint round\n";
    ASSERT_TRUE(m_temp.write("resume.kvs", script));
    const ProgramRun resumed =
        kelvane({"--headless", "--lang", "en", "--seed", "5", "--data-dir", m_b, "--package",
                 KELVANE_PACKAGE_DIR, "--script", m_temp.file("resume.kvs")},
                m_temp.file("resume.log"));
    EXPECT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_TRUE(
        std::regex_search(resumed.output, std::regex("round level=22 variant=[0-2] state=1 found=2 ")))
        << resumed.output;
}

TEST_F(SlotTransferRunTest, EveryAlteredFileIsRefusedWholeAndChangesNothing)
{
    makeA();
    makeB();
    const std::string file = m_temp.file("slot2.json");
    ASSERT_EQ(transfer("--export-slot", m_a, 2, file).status, 0);
    const std::string good = readFile(file);
    const std::string settingsBefore = readFile(m_b + "/settings.plist");

    // Each alteration of the good file, made on its text.
    auto replaceOnce = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    auto withoutLineOf = [](std::string text, const std::string& marker) {
        // The "guard" line after `marker`, and the comma before it.
        const std::size_t key = text.find(marker);
        const std::size_t guard = text.find(",\n", key);
        const std::size_t end = text.find('\n', guard + 2);
        return key == std::string::npos ? std::string() : text.erase(guard, end - guard);
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> alter;
        const char* why; // in the refusal
    };
    const Case cases[] = {
        {"one digit of a value changed",
         [&](const std::string& t) { return replaceOnce(t, "\"value\": \"7\"", "\"value\": \"8\""); },
         "does not match its guard"},
        {"one digit of a guard changed",
         [&](const std::string& t) {
             const std::size_t at = t.find("\"guard\": \"") + 10;
             std::string out = t;
             out[at] = out[at] == '0' ? '1' : '0';
             return out;
         },
         "does not match its guard"},
        {"a guard removed", [&](const std::string& t) { return withoutLineOf(t, "\"tool_num_0_2\""); },
         "is not {"},
        {"a whole key removed",
         [&](const std::string& t) {
             const std::size_t key = t.find("    \"mission_2_35\"");
             const std::size_t end = t.find("    },\n", key) + 7;
             std::string out = t;
             return key == std::string::npos ? std::string() : out.erase(key, end - key);
         },
         "file's guard does not match"},
        {"the slot number changed",
         [&](const std::string& t) { return replaceOnce(t, "\"slot\": 2", "\"slot\": 1"); },
         "no key of slot 1"},
        {"cut short", [](const std::string& t) { return t.substr(0, t.size() / 2); }, "not JSON"},
        {"an unknown version",
         [&](const std::string& t) { return replaceOnce(t, "\"version\": 1", "\"version\": 2"); },
         "unknown format version 2"},
        {"not JSON", [](const std::string&) { return std::string("slot 2, score 4500\n"); }, "not JSON"},
        {"empty", [](const std::string&) { return std::string(); }, "not JSON"},
    };
    for (const Case& c : cases) {
        const std::string altered = c.alter(good);
        if (std::string(c.name) != "empty") {
            ASSERT_FALSE(altered.empty()) << c.name << ": the fixture did not apply";
        }
        ASSERT_TRUE(m_temp.write("altered.json", altered)) << c.name;
        const ProgramRun run = transfer("--import-slot", m_b, 3, m_temp.file("altered.json"));
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("refused, nothing changed"), std::string::npos) << c.name << "\n"
                                                                                  << run.output;
        EXPECT_NE(run.output.find(c.why), std::string::npos)
            << c.name << ": the reason is not \"" << c.why << "\"\n"
            << run.output;
        EXPECT_EQ(readFile(m_b + "/settings.plist"), settingsBefore) << c.name << ": the settings changed";
    }
    // The good file still goes in after all of them.
    EXPECT_EQ(transfer("--import-slot", m_b, 3, file).status, 0);
    EXPECT_NE(readFile(m_b + "/settings.plist"), settingsBefore);
}

TEST_F(SlotTransferRunTest, ASlotNotInUseIsNotExportedAndAFreshFolderTakesAnImportWhole)
{
    makeA();
    const ProgramRun empty = transfer("--export-slot", m_a, 3, m_temp.file("slot3.json"));
    EXPECT_EQ(empty.status, 1) << empty.output;
    EXPECT_NE(empty.output.find("slot 3 is not in use"), std::string::npos) << empty.output;
    EXPECT_FALSE(std::filesystem::exists(m_temp.file("slot3.json")));

    // A folder that never ran the game gets the first-run defaults first; the game's first start
    // then keeps the imported slot (its tools are not seeded over).
    ASSERT_EQ(transfer("--export-slot", m_a, 2, m_temp.file("slot2.json")).status, 0);
    const std::string fresh = m_temp.file("device-c");
    ASSERT_EQ(transfer("--import-slot", fresh, 2, m_temp.file("slot2.json")).status, 0);
    play(fresh, "wait until scene StartScene 5\nexpect tool_num_0_2 7\nexpect key_start_cundang_count 2\n"
                "expect first 1\nexpect tool_num_0_1 3\n");
}

} // namespace
