// Fault injection on the real program: the game is killed just before each of its settings commits
// lands in turn (a journal record's write or a whole write's rename), and again with each journal
// record half written, during a first run, a won round, a chapter end and a lost round. After every
// kill a restart must show the progress of one whole frame, before or after the one cut short:
// never a skipped level, a lost score or a missing first-run default.
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each scenario script first runs undisturbed, and the progress it prints becomes the ordered list
// of legal states; a restart on the same folder then gives the expected defaults. After that the
// program is spawned over and over in batches, each run with its own data folder and an
// environment variable naming the commit at which it is cut short. Each killed run's folder is
// restarted without a fault, and the progress printed there is looked up in the list. start() only
// spawns, so finish() must have reaped a run before its status or output is read with gets().
extern char** environ;

namespace {

// The slot's progress: what a kill between two of a step's writes would tear apart.
const std::vector<std::string> kProgressKeys = {"iStart_1", "currentlevle_1", "highest_level_1", "score_1",
                                                "old_score_1"};
// First-run defaults that none of the scenarios changes afterwards.
const std::vector<std::string> kDefaultKeys = {"first",
                                               "race_model",
                                               "race_level",
                                               "beginTime",
                                               "music",
                                               "key_start_cundang_index",
                                               "key_start_cundang_bool_1",
                                               "key_start_cundang_count",
                                               "key_of_login_bless",
                                               "key_of_time_bless",
                                               "updown_is_sucess",
                                               "QUAN_NUM",
                                               "Key_Bool_Mission",
                                               "mode_ballon",
                                               "mode_mhd",
                                               "tool_num_0_1",
                                               "tool_num_3_1",
                                               "tool_num_0_2",
                                               "tool_num_3_2",
                                               "tool_num_0_3",
                                               "tool_num_3_3"};

// Output lines follow the order of `keys`, and the test relies on that when it cuts the reference
// run's output into groups by position instead of by name.
std::string getLines(const std::vector<std::string>& keys)
{
    std::string lines;
    for (const std::string& key : keys) {
        lines += "get " + key + "\n";
    }
    return lines;
}

// The scripts print the progress at every point where one step is over and the next not begun.
const std::string kState = getLines(kProgressKeys);
const std::string kWinRound = "wait 4\nsolve\nwait 3\nexpect scene ResultScene\n";

// `args` go after the common arguments in start(). A script may print KEY=VALUE lines only as
// whole kState blocks, because the reference run's output is split into groups of that size.
struct Scenario {
    const char* what;
    std::vector<std::string> args;
    std::string script;
};

// Objects at namespace scope are constructed in the order written, so this table has to stay below
// kState and kWinRound; above them it would join strings not yet constructed.
const Scenario kScenarios[] = {
    {"first run, then level 1 won",
     {"--level", "1"},
     "wait 2\nexpect scene GameScene\n" + kState + kWinRound + kState},
    {"level 5 won: the end of chapter 0",
     {"--level", "5"},
     "wait 2\nexpect scene GameScene\n" + kState + kWinRound + kState},
    // No revive offered (a device without purchases): the lost round ends at once.
    {"level 6 won, then level 7 lost",
     {"--level", "6"},
     "wait 2\nexpect scene GameScene\n" + kState + kWinRound + kState +
         "tap 400 240\nwait 2\nexpect scene LevelScene\n" + kState +
         "tap 400 240\nwait 2\nexpect scene GameScene\nstate payType 0\n" + kState +
         "wait 100\nwait 12\nexpect scene ResultScene\n" + kState},
};

// One run of the program; its standard output and how it ended.
struct ProgramRun {
    // Stays -1 when the spawn failed, and finish() then waits for nothing.
    pid_t pid = -1;
    std::string outPath;
    // The raw waitpid() status, to be read through WIFEXITED, WIFSIGNALED and the like, and only
    // after finish().
    int status = 0;
};

// The two ways a commit is cut short (see docs/settings.md).
constexpr const char* kKillBefore = "KELVANE_SETTINGS_KILL_AT_COMMIT";
constexpr const char* kTearRecord = "KELVANE_SETTINGS_TEAR_AT_COMMIT";

// Returns as soon as the child is spawned, so several runs can overlap; each needs one finish(). A
// `faultAtCommit` of 0 means an undisturbed run, whatever `fault` says. The data folder outlives
// the process, which is how a restart given the same `dataDir` sees what a killed run left.
ProgramRun start(const std::string& dataDir, const std::vector<std::string>& extra, const std::string& script,
                 const std::string& outPath, long faultAtCommit, const char* fault = kKillBefore)
{
    // Seed and language are the same for every run, since the progress after a kill is compared
    // with states printed by a different process.
    std::vector<std::string> args = {KELVANE_EXECUTABLE, "--headless", "--classic", "--lang", "en", "--seed", "7",
                                     "--data-dir", dataDir, "--package", KELVANE_PACKAGE_DIR, "--script", script};
    args.insert(args.end(), extra.begin(), extra.end());
    // The pointers refer to the strings inside `args`, so nothing may be added to `args` from here
    // on: a reallocation would leave them dangling.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    // Both fault variables are dropped from the inherited environment, so one set in the calling
    // shell can't cut short a reference run or a restart. The "=" makes the prefix match the whole
    // variable name.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind(std::string(kKillBefore) + "=", 0) != 0 &&
            entry.rfind(std::string(kTearRecord) + "=", 0) != 0) {
            envText.push_back(entry);
        }
    }
    // For example, commit 3 with the default fault adds "KELVANE_SETTINGS_KILL_AT_COMMIT=3".
    if (faultAtCommit > 0) {
        envText.push_back(std::string(fault) + "=" + std::to_string(faultAtCommit));
    }
    // As with argv, these point into `envText`, which must be complete by now.
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Standard error is discarded so that diagnostics can't mix with the KEY=VALUE lines that
    // gets() reads.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ProgramRun run;
    run.outPath = outPath;
    // posix_spawn() returns an error number, not -1, and leaves the pid unspecified on failure,
    // hence the reset. The argument and environment strings need to live only until it returns.
    if (posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        run.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Blocks until the child has ended, after which its output file is complete. The pid is kept, so
// call this once per run.
void finish(ProgramRun& run)
{
    if (run.pid > 0) {
        ::waitpid(run.pid, &run.status, 0);
    }
}

// Every "KEY=VALUE" line of a run's output, in order.
std::vector<std::pair<std::string, std::string>> gets(const std::string& outPath)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(outPath);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // Keeps a line only if no space comes before the first "=". "score_1=50" has "=" at 7 and
        // no space, and npos is greater than 7, so it is kept; "round level=22" has a space at 5
        // before "=" at 11 and is dropped. Values may hold spaces, further "=" signs or nothing.
        if (eq != std::string::npos && line.find(' ') > eq) {
            out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return out;
}

// Pairs values with kProgressKeys by index, so `values` must be in that order and no longer than
// it. An empty value shows as "score_1=".
std::string describe(const std::vector<std::string>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        text += (i ? " " : "") + kProgressKeys[i] + "=" + values[i];
    }
    return text;
}

std::string writeFile(const ScopedTempDir& dir, const std::string& name, const std::string& text)
{
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // child process can be given the path.
    std::ofstream(dir.file(name)) << text;
    return dir.file(name);
}

TEST(SettingsCrashTest, AKillAtAnyCommitLeavesTheProgressOfAWholeFrame)
{
    ScopedTempDir dir("kelvane-crash");
    // The same script reads the undisturbed folder and every killed one, so the defaults are
    // compared under equal conditions.
    const std::string restartScript =
        writeFile(dir, "restart.kvs", "wait 2\n" + getLines(kProgressKeys) + getLines(kDefaultKeys));

    for (size_t s = 0; s < std::size(kScenarios); ++s) {
        const Scenario& scenario = kScenarios[s];
        SCOPED_TRACE(scenario.what);
        const std::string prefix = "s" + std::to_string(s);
        const std::string script = writeFile(dir, prefix + ".kvs", scenario.script);

        // The run without a kill: the states between steps, in order, after the fresh install's.
        ProgramRun reference =
            start(dir.file(prefix + "-ref"), scenario.args, script, dir.file(prefix + "-ref.out"), 0);
        finish(reference);
        ASSERT_TRUE(WIFEXITED(reference.status) && WEXITSTATUS(reference.status) == 0)
            << "the scenario fails without a kill, status " << reference.status;
        // The list opens with five empty strings, a slot without saved progress. A key absent from
        // a restart's output also reads as empty further down.
        std::vector<std::vector<std::string>> legal = {std::vector<std::string>(kProgressKeys.size())};
        const auto printed = gets(reference.outPath);
        // Without whole groups of five, the inner loop below would index past the end of
        // `printed`.
        ASSERT_EQ(printed.size() % kProgressKeys.size(), 0u);
        for (size_t i = 0; i < printed.size(); i += kProgressKeys.size()) {
            std::vector<std::string> state;
            for (size_t k = 0; k < kProgressKeys.size(); ++k) {
                state.push_back(printed[i + k].second);
            }
            // Only neighbouring repeats are merged: A, A, B, A becomes A, B, A. A state that
            // returns later keeps its own place, which the forward search needs.
            if (state != legal.back()) {
                legal.push_back(state);
            }
        }
        ASSERT_GE(legal.size(), 2u) << "the scenario changes no progress";
        ProgramRun fresh =
            start(dir.file(prefix + "-ref"), {}, restartScript, dir.file(prefix + "-defaults.out"), 0);
        finish(fresh);
        std::map<std::string, std::string> defaults;
        for (const auto& [key, value] : gets(fresh.outPath)) {
            defaults[key] = value;
        }
        // Looking up a missing key gives an empty string, so a run that printed nothing would make
        // every later comparison of defaults pass as empty against empty. This check rules that
        // out.
        ASSERT_EQ(defaults["first"], "1");

        for (const char* fault : {kKillBefore, kTearRecord}) {
            SCOPED_TRACE(fault);
            // Kill at commit 1, 2, ... (several at once) until a run gets through without a kill.
            constexpr int kBatch = 6;
            int position = 0; // index in `legal` of the last state seen: it never goes back
            int kills = 0;
            bool done = false;
            // Batches begin at commits 1, 7, 13 and so on; the last one the limit admits begins at
            // 397 and reaches commit 402.
            for (int first = 1; !done; first += kBatch) {
                ASSERT_LT(first, 400) << "the scenario never ends";
                std::vector<ProgramRun> runs;
                for (int n = first; n < first + kBatch; ++n) {
                    const std::string name = prefix + "-kill" + std::to_string(n);
                    // Both fault passes use the same folder names, so the second must clear what
                    // the first left or it would start from saved progress.
                    std::filesystem::remove_all(dir.file(name));
                    runs.push_back(
                        start(dir.file(name), scenario.args, script, dir.file(name + ".out"), n, fault));
                }
                std::vector<ProgramRun> restarts;
                for (int i = 0; i < kBatch; ++i) {
                    // A restart uses the folder of its killed run, so that run has to be over
                    // before the restart begins. The other runs of the batch carry on meanwhile.
                    finish(runs[i]);
                    const std::string name = prefix + "-kill" + std::to_string(first + i);
                    // One run that outlives its fault ends the search after this batch; the killed
                    // runs beside it are still checked.
                    if (!WIFSIGNALED(runs[i].status)) {
                        done = true;
                    }
                    restarts.push_back(
                        start(dir.file(name), {}, restartScript, dir.file(name + "-restart.out"), 0));
                }
                for (int i = 0; i < kBatch; ++i) {
                    finish(restarts[i]);
                    if (!WIFSIGNALED(runs[i].status)) {
                        continue;
                    }
                    const int n = first + i;
                    // Only SIGKILL counts as the injected cut; a death by another signal, such as
                    // a segmentation fault, fails the test.
                    ASSERT_EQ(WTERMSIG(runs[i].status), SIGKILL) << "commit " << n;
                    ++kills;
                    ASSERT_TRUE(WIFEXITED(restarts[i].status) && WEXITSTATUS(restarts[i].status) == 0)
                        << "the restart after a kill at commit " << n << " failed, status "
                        << restarts[i].status;
                    std::map<std::string, std::string> after;
                    for (const auto& [key, value] : gets(restarts[i].outPath)) {
                        after[key] = value;
                    }
                    std::vector<std::string> state;
                    for (const std::string& key : kProgressKeys) {
                        state.push_back(after[key]);
                    }
                    // The search starts at the last state seen, that one included, since several
                    // commits may fall within one frame. With `position` 1, legal[1] and legal[2]
                    // pass but legal[0] fails as a step back. This works because runs are judged
                    // in commit order.
                    auto found = std::find(legal.begin() + position, legal.end(), state);
                    ASSERT_TRUE(found != legal.end())
                        << "killed at commit " << n
                        << ", the restart shows a torn or older state: " << describe(state);
                    position = static_cast<int>(found - legal.begin());
                    for (const std::string& key : kDefaultKeys) {
                        EXPECT_EQ(after[key], defaults[key])
                            << "killed at commit " << n << ": default " << key;
                    }
                }
            }
            EXPECT_GE(kills, 3) << "too few commits to cut";
            // Comparing pointers is enough, as `fault` is a copy of one of the two constants. The
            // first scenario records "killed_s0" and "torn_s0".
            RecordProperty(std::string(fault == kKillBefore ? "killed_" : "torn_") + prefix, kills);
        }
    }
}

} // namespace
