// Fault injection: a child process writes and flushes the settings store in a loop and is killed at
// random moments; after every kill the file must parse and hold every value flushed before it.
#include "engine/Log.h"
#include "engine/PlistReader.h"
#include "engine/UserDefault.h"

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kKeys = 300;
constexpr int kKills = 200;

std::string keyFor(int j) { return "k" + std::to_string(j); }
// A value long enough that a write of the whole store takes a while.
std::string valueFor(int i) { return "v" + std::to_string(i) + "-0123456789abcdef0123456789abcdef"; }

// The child: continue the loop from the counter found in the store, report each completed flush.
[[noreturn]] void writerLoop(const std::string& path, int reportFd)
{
    ke::Log::setLevel(ke::Log::Level::None);
    ke::UserDefault store(path);
    int i = store.getIntegerForKey("counter", 0);
    for (;;) {
        ++i;
        store.setIntegerForKey("counter", i);
        store.setStringForKey(keyFor(i % kKeys), valueFor(i));
        if (!store.flush()) {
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

TEST(UserDefaultCrashTest, KillsAtRandomPointsNeverTearTheFileNorLoseAFlushedValue)
{
    ScopedTempDir dir;
    const std::string path = dir.file("settings.plist");
    {
        ke::UserDefault store(path);
        for (int j = 0; j < kKeys; ++j) {
            store.setStringForKey(keyFor(j), "init");
        }
        store.setIntegerForKey("counter", 0);
        ASSERT_TRUE(store.flush());
    }

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    // Kill anywhere from before the first flush to several flushes in.
    std::uniform_int_distribution<int> delayMicros(0, 6000);
    SCOPED_TRACE("seed " + std::to_string(seed));

    int confirmed = 0; // the last counter value a child reported as flushed
    int killedMidRun = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writerLoop(path, fds[1]);
        }
        ::close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
        int reported = 0;
        int before = confirmed;
        while (::read(fds[0], &reported, sizeof reported) == static_cast<ssize_t>(sizeof reported)) {
            confirmed = reported;
        }
        ::close(fds[0]);
        killedMidRun += confirmed > before ? 1 : 0;

        // Read the file as the next start would: it must parse and hold the last flush or the one after.
        std::string xml = dir.read("settings.plist");
        std::optional<ke::ValueMap> values = ke::PlistReader::dictionaryFromBuffer(xml.data(), xml.size());
        ASSERT_TRUE(values.has_value()) << "kill " << kill << ": torn file\n" << xml;
        int counter = (*values)["counter"].asInt();
        ASSERT_GE(counter, confirmed) << "kill " << kill << ": a confirmed flush is missing";
        ASSERT_LE(counter, confirmed + 1) << "kill " << kill;
        ASSERT_EQ(values->size(), static_cast<size_t>(kKeys + 1)) << "kill " << kill;
        for (int j = 0; j < kKeys; ++j) {
            ASSERT_EQ((*values)[keyFor(j)].asString(), expectedValue(j, counter))
                << "kill " << kill << ", key " << keyFor(j) << ", counter " << counter;
        }
        confirmed = counter;
    }
    // The kills must have hit running loops, not only children that had not started yet.
    EXPECT_GT(killedMidRun, kKills / 4) << "only " << killedMidRun << " kills came after a flush";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
    RecordProperty("flushes", confirmed);
}

} // namespace
