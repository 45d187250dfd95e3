// The settings file in the real program, headless: progress written by one run, the file damaged
// by a flipped bit (with the progress of a killed run still in the journal), and what the next
// run reads; and a data folder that cannot be written, which must cost one log line, not one a
// frame.
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct ProgramRun {
    pid_t pid = -1;
    std::string out;
    std::string err;
    int status = 0;
};

ProgramRun start(const ScopedTempDir& dir, const std::string& name, const std::string& script,
                 const std::vector<std::string>& extra = {})
{
    const std::string scriptPath = dir.file(name + ".kvs");
    std::ofstream(scriptPath) << script;
    std::vector<std::string> args = {KELVANE_PROGRAM,
                                     "--headless",
                                     "--classic",
                                     "--lang",
                                     "en",
                                     "--seed",
                                     "7",
                                     "--data-dir",
                                     dir.file("data"),
                                     "--package",
                                     KELVANE_PACKAGE_DIR,
                                     "--script",
                                     scriptPath};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ProgramRun run;
    run.out = dir.file(name + ".out");
    run.err = dir.file(name + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        run.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool ended(ProgramRun& run)
{
    if (run.pid <= 0) {
        return false;
    }
    ::waitpid(run.pid, &run.status, 0);
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

// Kills the run (as a crash or a power cut would) once `file` holds `text`.
bool killOnceWritten(ProgramRun& run, const std::string& file, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readFile(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || ::waitpid(run.pid, &run.status, WNOHANG) != 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(run.pid, SIGKILL);
    ::waitpid(run.pid, &run.status, 0);
    return WIFSIGNALED(run.status);
}

// Every "KEY=VALUE" line of a run's output.
std::map<std::string, std::string> gets(const std::string& outPath)
{
    std::map<std::string, std::string> out;
    std::istringstream in(readFile(outPath));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line.find(' ') > eq) {
            out[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return out;
}

const std::vector<std::string> kReadBack = {"first",    "music",          "key_start_cundang_index",
                                            "iStart_1", "currentlevle_1", "highest_level_1",
                                            "score_1",  "race_model"};

std::string getLines()
{
    std::string lines;
    for (const std::string& key : kReadBack) {
        lines += "get " + key + "\n";
    }
    return lines;
}

TEST(SettingsFileRunTest, AFlippedBitCostsOnlyTheEntryItTouchesAndTheJournalStillApplies)
{
    struct Case {
        const char* what;
        const char* near; // the bit flipped is in the first byte of this text in settings.plist
        size_t offset;
        unsigned char bit;
    };
    const Case cases[] = {
        {"in the markup of an entry", "<string>100-100", 0, 0x02},
        {"in the text of an entry", "<string>100-100", 8, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir("kelvane-settings-run");
        // A first run that ends normally: settings.plist holds its progress.
        ProgramRun first =
            start(dir, "first", "wait 2\nset iStart_1 3\nset currentlevle_1 7\nset score_1 4321\nwait 1\n");
        ASSERT_TRUE(ended(first)) << readFile(first.err);
        // A second run killed after more progress: that progress is only in the journal.
        const std::string plist = dir.file("data/settings.plist");
        ProgramRun second =
            start(dir, "second", "wait 2\nset score_1 5555\nset highest_level_1 9\nwait 86400\n");
        ASSERT_TRUE(killOnceWritten(second, plist + ".journal", "5555")) << readFile(second.err);

        std::string bytes = readFile(plist);
        const size_t at = bytes.find(c.near);
        ASSERT_NE(at, std::string::npos) << bytes;
        bytes[at + c.offset] = static_cast<char>(bytes[at + c.offset] ^ c.bit);
        std::ofstream(plist, std::ios::binary | std::ios::trunc) << bytes;

        ProgramRun third = start(dir, "third", "wait 2\n" + getLines());
        ASSERT_TRUE(ended(third)) << readFile(third.err);
        const std::map<std::string, std::string> read = gets(third.out);
        const std::map<std::string, std::string> expected = {
            {"first", "1"},      {"music", "1"},          {"key_start_cundang_index", "1"},
            {"iStart_1", "3"},   {"currentlevle_1", "7"}, {"highest_level_1", "9"},
            {"score_1", "5555"}, {"race_model", ""}};
        EXPECT_EQ(read, expected) << readFile(third.err);

        // The damaged file is kept beside the one written again.
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("data"))) {
            if (entry.path().filename().string().rfind("settings.plist.damaged-", 0) == 0) {
                ++aside;
                EXPECT_EQ(readFile(entry.path().string()), bytes);
            }
        }
        EXPECT_EQ(aside, 1);
    }
}

// Sets or clears the immutable flag of a file or folder; false when this machine does not let it.
bool setImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// The data folder and its files made immutable, undone on leaving (or nothing could remove them).
class ImmutableFolder final {
public:
    explicit ImmutableFolder(const std::string& folder)
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            m_paths.push_back(entry.path().string());
        }
        m_paths.push_back(folder);
        for (const std::string& path : m_paths) {
            m_ok = setImmutable(path, true) && m_ok;
        }
    }
    ~ImmutableFolder()
    {
        for (const std::string& path : m_paths) {
            setImmutable(path, false);
        }
    }
    bool ok() const { return m_ok; }

private:
    std::vector<std::string> m_paths;
    bool m_ok = true;
};

TEST(SettingsFileRunTest, AnUnwritableDataFolderCostsOneLogLineWithItsRealReason)
{
    ScopedTempDir dir("kelvane-settings-run");
    ProgramRun first = start(dir, "first", "wait 2\n");
    ASSERT_TRUE(ended(first)) << readFile(first.err);

    // Four seconds of play in which something changes every tenth of a second.
    std::string script = "wait 2\nexpect scene GameScene\n";
    for (int i = 0; i < 40; ++i) {
        script += "set score_1 " + std::to_string(100 + i) + "\nwait 0.1\n";
    }
    script += "get score_1\n";
    {
        ImmutableFolder locked(dir.file("data"));
        if (!locked.ok()) {
            GTEST_SKIP()
                << "this machine cannot make files immutable (needs CAP_LINUX_IMMUTABLE and ext4 or alike)";
        }
        ProgramRun play = start(dir, "play", script, {"--level", "1"});
        ASSERT_TRUE(ended(play)) << readFile(play.err);
        EXPECT_EQ(gets(play.out)["score_1"], "139") << "the changes stay in memory";

        std::vector<std::string> lines;
        std::istringstream err(readFile(play.err));
        for (std::string line; std::getline(err, line);) {
            if (line.find("settings:") != std::string::npos) {
                lines.push_back(line);
            }
        }
        ASSERT_EQ(lines.size(), 1u) << readFile(play.err);
        EXPECT_NE(lines[0].find("(Operation not permitted)"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("No such file"), std::string::npos) << lines[0];
    }
    // Writable again: the next run saves, and what the locked run changed was never on disk.
    ProgramRun after = start(dir, "after", "wait 2\nget score_1\nset score_1 77\nwait 0.5\n");
    ASSERT_TRUE(ended(after)) << readFile(after.err);
    EXPECT_EQ(gets(after.out)["score_1"], "");
    ProgramRun last = start(dir, "last", "wait 2\nget score_1\n");
    ASSERT_TRUE(ended(last)) << readFile(last.err);
    EXPECT_EQ(gets(last.out)["score_1"], "77");
}

} // namespace
