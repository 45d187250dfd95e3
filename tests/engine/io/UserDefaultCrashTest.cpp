// Fault injection: a child process writes and commits the settings store in a loop and is killed at
// random moments; after every kill the store must read back every value committed before it. Once
// with whole writes of the file, once with commits to a small journal (records, and a whole write
// each time it is full).
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"
#include "engine/io/UserDefault.h"

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kKeys = 300;
constexpr int kKills = 200;

std::string keyFor(int j)
{
    return "k" + std::to_string(j);
}
// A value long enough that a write of the whole store takes a while.
std::string valueFor(int i)
{
    return "v" + std::to_string(i) + "-0123456789abcdef0123456789abcdef";
}

enum class Commit { WholeFile, Journal };
// A journal that fills every few commits, so that kills also land in its whole writes and resets.
constexpr size_t kSmallJournal = 4096;

// The child: continue the loop from the counter found in the store, report each completed commit.
[[noreturn]] void writerLoop(const std::string& path, Commit how, int reportFd)
{
    ke::Log::setLevel(ke::Log::Level::None);
    ke::UserDefault store(path, kSmallJournal);
    int i = store.getIntegerForKey("counter", 0);
    // Tell the parent the loop starts now (0 is never a counter value).
    int ready = 0;
    if (::write(reportFd, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready)) {
        _exit(4);
    }
    for (;;) {
        ++i;
        store.setIntegerForKey("counter", i);
        store.setStringForKey(keyFor(i % kKeys), valueFor(i));
        if (!(how == Commit::WholeFile ? store.flush() : store.commit())) {
            _exit(3);
        }
        if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
            _exit(4);
        }
    }
}

// What key j must hold once the store's counter is c.
std::string expectedValue(int j, int c)
{
    int last = c - ((c - j) % kKeys + kKeys) % kKeys; // the largest i <= c with i % kKeys == j
    return last >= 1 ? valueFor(last) : "init";
}

// One store and the child process writing it.
struct Writer {
    std::string path;
    int confirmed = 0; // the last counter value a child reported as flushed
    pid_t pid = -1;
    int reportFd = -1;
};

// Reads the store as the next start would: it must hold the last confirmed commit or the one after
// it, with every key as that commit left it. With whole writes the file alone must parse and do so.
void checkStore(Writer& w, Commit how, int kill)
{
    std::map<std::string, std::string> values;
    if (how == Commit::WholeFile) {
        std::ifstream in(w.path, std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::optional<ke::ValueMap> parsed = ke::PlistReader::dictionaryFromBuffer(xml.data(), xml.size());
        ASSERT_TRUE(parsed.has_value()) << "kill " << kill << ": torn file\n" << xml;
        for (const auto& [key, value] : *parsed) {
            values[key] = value.asString();
        }
    } else {
        ke::UserDefault store(w.path);
        for (const std::string& key : store.keys()) {
            values[key] = store.getStringForKey(key);
        }
    }
    int counter = std::atoi(values["counter"].c_str());
    ASSERT_GE(counter, w.confirmed) << "kill " << kill << ": a confirmed commit is missing";
    ASSERT_LE(counter, w.confirmed + 1) << "kill " << kill;
    ASSERT_EQ(values.size(), static_cast<size_t>(kKeys + 1)) << "kill " << kill;
    for (int j = 0; j < kKeys; ++j) {
        ASSERT_EQ(values[keyFor(j)], expectedValue(j, counter))
            << "kill " << kill << ", key " << keyFor(j) << ", counter " << counter;
    }
    w.confirmed = counter;
}

class UserDefaultCrashTest : public ::testing::TestWithParam<Commit> {};

TEST_P(UserDefaultCrashTest, KillsAtRandomPointsNeverTearTheStoreNorLoseACommittedValue)
{
    const Commit how = GetParam();
    // Several stores side by side, each with its own writer, so that the kills of one round overlap
    // (starting and ending processes is slow under the sanitizers).
    constexpr int kWriters = 4;
    ScopedTempDir dir;
    std::vector<Writer> writers(kWriters);
    for (int n = 0; n < kWriters; ++n) {
        writers[n].path = dir.file("store" + std::to_string(n) + "/settings.plist");
        ke::UserDefault store(writers[n].path);
        for (int j = 0; j < kKeys; ++j) {
            store.setStringForKey(keyFor(j), "init");
        }
        store.setIntegerForKey("counter", 0);
        ASSERT_TRUE(store.flush());
    }

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    // Kill anywhere from before the first flush to a few flushes in.
    std::uniform_int_distribution<int> delayMicros(0, 6000);
    SCOPED_TRACE("seed " + std::to_string(seed));

    int kills = 0;
    while (kills < kKills) {
        for (Writer& w : writers) {
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            w.pid = ::fork();
            ASSERT_GE(w.pid, 0);
            if (w.pid == 0) {
                ::close(fds[0]);
                writerLoop(w.path, how, fds[1]);
            }
            ::close(fds[1]);
            w.reportFd = fds[0];
        }
        // Start the clock when the loops run: a kill before the loop would test nothing.
        for (Writer& w : writers) {
            int ready = -1;
            ASSERT_EQ(::read(w.reportFd, &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
            ASSERT_EQ(ready, 0);
        }
        std::vector<std::pair<int, Writer*>> schedule;
        for (Writer& w : writers) {
            schedule.emplace_back(delayMicros(rng), &w);
        }
        std::sort(schedule.begin(), schedule.end());
        auto start = std::chrono::steady_clock::now();
        for (auto& [micros, w] : schedule) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(micros));
            ::kill(w->pid, SIGKILL);
        }
        for (Writer& w : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
            int reported = 0;
            while (::read(w.reportFd, &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) {
                w.confirmed = reported;
            }
            ::close(w.reportFd);
            checkStore(w, how, kills);
            if (HasFatalFailure()) {
                return;
            }
            ++kills;
        }
    }
    int flushes = 0;
    for (const Writer& w : writers) {
        flushes += w.confirmed;
    }
    EXPECT_GT(flushes, 0) << "no writer ever completed a commit";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
    RecordProperty("kills", kills);
    RecordProperty("commits", flushes);
}

INSTANTIATE_TEST_SUITE_P(Commits, UserDefaultCrashTest, ::testing::Values(Commit::WholeFile, Commit::Journal),
                         [](const auto& info) {
                             return info.param == Commit::WholeFile ? "WholeFile" : "Journal";
                         });

} // namespace
