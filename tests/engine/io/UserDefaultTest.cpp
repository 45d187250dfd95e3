// The settings store: round trips, its file format, damaged files set aside, failed flushes.
#include "engine/io/UserDefault.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/scene/Application.h"
#include "engine/scene/Director.h"

#include "support/LogCapture.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ke::UserDefault;

// Gives bare file names, which dir.read() takes as they are, not full paths. The listing is not
// recursive and its order is unspecified, so callers check the count or compare contents as a set.
std::vector<std::string> damagedCopies(const ScopedTempDir& dir)
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        // Starting rfind at position 0 lets it match only at the front, which makes this a prefix
        // test. A name such as "settings.plist.tmp.damaged-1" does not count, since ".tmp" comes
        // where ".damaged-" is expected.
        if (name.rfind("settings.plist.damaged-", 0) == 0) {
            out.push_back(name);
        }
    }
    return out;
}

// The writing store lives in an inner scope and is gone before the same path is opened again, so
// what the second store returns has come back from disk and not from the first one's memory.
TEST(UserDefaultTest, FlushedValuesSurviveAReopen)
{
    ScopedTempDir dir;
    {
        UserDefault store(dir.file("settings.plist"));
        store.setStringForKey("race_model", "100-100-100-100-100");
        // An empty string is a stored value and not a missing one: after the reopen hasKey() must
        // be true and the getter must return "" instead of the default it is given.
        store.setStringForKey("empty", "");
        store.setIntegerForKey("score_1", 120);
        store.setIntegerForKey("negative", -5);
        store.setBoolForKey("music", true);
        store.setBoolForKey("first", false);
        EXPECT_TRUE(store.isDirty());
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(store.isDirty());
    }
    UserDefault store(dir.file("settings.plist"));
    EXPECT_EQ(store.getStringForKey("race_model"), "100-100-100-100-100");
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getStringForKey("empty", "default"), "");
    EXPECT_EQ(store.getIntegerForKey("score_1"), 120);
    EXPECT_EQ(store.getIntegerForKey("negative"), -5);
    EXPECT_TRUE(store.getBoolForKey("music"));
    // The default is the opposite of the stored value, so a getter that failed to find or parse
    // the entry would return true and be noticed.
    EXPECT_FALSE(store.getBoolForKey("first", true));
    // Absent keys give the defaults.
    EXPECT_EQ(store.getStringForKey("absent", "d"), "d");
    EXPECT_EQ(store.getIntegerForKey("absent", 7), 7);
    EXPECT_TRUE(store.getBoolForKey("absent", true));
    // Six keys were set above. The count also shows that reading "absent" with a default does not
    // create an entry.
    EXPECT_EQ(store.keys().size(), 6u);
}

// Compares the file byte for byte, so it fixes the header, the tabs and the order of entries as
// well as the content. Numbers and booleans are not needed here; a boolean-like value is set as
// the text "1".
TEST(UserDefaultTest, FileIsAPlainXmlPropertyListOfStrings)
{
    ScopedTempDir dir;
    UserDefault store(dir.file("settings.plist"));
    store.setStringForKey("music", "1");
    // Set second but expected first in the file: entries are written in key order and not in the
    // order they were set. The markup characters must be escaped in the key as well as in the
    // value.
    store.setStringForKey("a&b", "<x>");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(dir.read("settings.plist"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                          "<plist version=\"1.0\">\n"
                                          "<dict>\n"
                                          "\t<key>a&amp;b</key>\n"
                                          "\t<string>&lt;x&gt;</string>\n"
                                          "\t<key>music</key>\n"
                                          "\t<string>1</string>\n"
                                          "</dict>\n"
                                          "</plist>\n");
    // No temporary file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("settings.plist.tmp")));
}

// Checks the file with an independent reader, since the engine's own writer and parser could agree
// on a mistake. It is skipped, not failed, on a machine without the interpreter.
TEST(UserDefaultTest, PythonPlistlibReadsTheStore)
{
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 with plistlib is not available";
    }
    ScopedTempDir dir;
    UserDefault store(dir.file("settings.plist"));
    store.setStringForKey("Tarvex_score_1", "0123456789abcdef0123456789abcdef01234567");
    store.setStringForKey("unicode", "\xe4\xb8\xad\xe6\x96\x87");
    store.setStringForKey("markup", "<&>\"'");
    // An XML parser turns a raw carriage return and line feed into a single line feed. The value
    // therefore comes back with its "\r" only if the writer stores that character as a reference.
    store.setStringForKey("lines", "a\r\nb");
    ASSERT_TRUE(store.flush());
    std::string script = "import plistlib,sys\n"
                         "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                         "ok=d=={'Tarvex_score_1':'0123456789abcdef0123456789abcdef01234567',"
                         "'unicode':'\\u4e2d\\u6587','markup':'<&>\"\\'','lines':'a\\r\\nb'}\n"
                         "sys.exit(0 if ok else 1)\n";
    ASSERT_TRUE(dir.write("check.py", script));
    EXPECT_EQ(std::system(("python3 " + dir.file("check.py") + " " + dir.file("settings.plist")).c_str()), 0)
        << dir.read("settings.plist");
}

TEST(UserDefaultTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty)
{
    struct Case {
        const char* what;
        std::string content;
    };
    // Damage is more than broken XML: the array case is well formed but has no dictionary at its
    // root. The noise case passes its length of 10 because it ends in two zero bytes, at which a
    // plain C string would stop.
    const Case cases[] = {
        {"garbage", "this is not xml at all"},
        {"zero bytes", ""},
        {"truncated",
         "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>score_1</key>\n\t<str"},
        {"array at the root", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
        {"binary noise", std::string("\x89PNG\r\n\x1a\n\x00\x00", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so that a copy set aside by one case is not counted in the
        // next.
        ScopedTempDir dir;
        ASSERT_TRUE(dir.write("settings.plist", c.content));
        LogCapture log;
        {
            UserDefault store(dir.file("settings.plist"));
            EXPECT_TRUE(store.keys().empty());
            EXPECT_TRUE(log.contains("moved aside", ke::Log::Level::Error)) << log.all();

            // Looked up before anything is saved, so it is the constructor that must have moved
            // the file. One copy with the old bytes, and nothing left under the old name, means a
            // rename that loses nothing.
            std::vector<std::string> aside = damagedCopies(dir);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(dir.read(aside[0]), c.content) << "the damaged file must be kept as it was";
            EXPECT_TRUE(log.contains(aside[0])) << "the log names where it went\n" << log.all();
            EXPECT_FALSE(std::filesystem::exists(dir.file("settings.plist")));

            // The game goes on: a new store is written next to the kept copy.
            store.setStringForKey("first", "1");
            ASSERT_TRUE(store.flush());
        }
        UserDefault reopened(dir.file("settings.plist"));
        EXPECT_EQ(reopened.getStringForKey("first"), "1");
        // Still one: the store written after the damage reads cleanly, so reopening it sets
        // nothing more aside.
        EXPECT_EQ(damagedCopies(dir).size(), 1u);
    }
}

// Opening a store is enough to move a damaged file away, hence the blocks that only construct one.
// The two openings normally fall within one second, where a name built from the time alone would
// be the same twice and the second move could replace the first copy.
TEST(UserDefaultTest, SecondDamagedFileInTheSameSecondGetsItsOwnName)
{
    ScopedTempDir dir;
    ASSERT_TRUE(dir.write("settings.plist", "first damage"));
    {
        UserDefault store(dir.file("settings.plist"));
    }
    ASSERT_TRUE(dir.write("settings.plist", "second damage"));
    {
        UserDefault store(dir.file("settings.plist"));
    }
    std::vector<std::string> aside = damagedCopies(dir);
    ASSERT_EQ(aside.size(), 2u);
    // A set, because the directory listing may give the two copies in either order.
    std::set<std::string> contents{dir.read(aside[0]), dir.read(aside[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first damage", "second damage"}));
}

// Scalars have a text form and are converted: the integer 12 reads as "12" and <true/> as a true
// boolean. An array has none, so its key is dropped and logged, and the complete original is kept
// in one copy from which it can be recovered.
TEST(UserDefaultTest, EntriesThatAreNotTextKeepTheirValueOrACopyOfTheFile)
{
    ScopedTempDir dir;
    const std::string original = "<plist version=\"1.0\"><dict>"
                                 "<key>level</key><integer>12</integer>"
                                 "<key>music</key><true/>"
                                 "<key>name</key><string>p</string>"
                                 "<key>list</key><array><string>a</string></array>"
                                 "</dict></plist>";
    ASSERT_TRUE(dir.write("settings.plist", original));
    LogCapture log;
    UserDefault store(dir.file("settings.plist"));
    EXPECT_EQ(store.getStringForKey("level"), "12");
    EXPECT_TRUE(store.getBoolForKey("music"));
    EXPECT_EQ(store.getStringForKey("name"), "p");
    EXPECT_FALSE(store.hasKey("list"));
    EXPECT_TRUE(log.contains("\"list\"", ke::Log::Level::Error)) << log.all();
    std::vector<std::string> kept = damagedCopies(dir);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(dir.read(kept[0]), original);
}

TEST(UserDefaultTest, TemporaryFileOfAnInterruptedFlushIsIgnoredAndRemoved)
{
    ScopedTempDir dir;
    {
        UserDefault store(dir.file("settings.plist"));
        store.setStringForKey("kept", "old");
        ASSERT_TRUE(store.flush());
    }
    ASSERT_TRUE(dir.write("settings.plist.tmp", "<?xml version=\"1.0\"?><plist><dict><key>kept</key><str"));
    // No flush follows, so the leftover must be removed while the store is opened. The value "old"
    // shows that the half-written text was not taken for the newer state, and the intact main file
    // must not be set aside because of it.
    UserDefault store(dir.file("settings.plist"));
    EXPECT_EQ(store.getStringForKey("kept"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.file("settings.plist.tmp")));
    EXPECT_TRUE(damagedCopies(dir).empty());
}

TEST(UserDefaultTest, FailedFlushReportsFailureAndLeavesTheOldFile)
{
    ScopedTempDir dir;
    {
        UserDefault store(dir.file("data/settings.plist"));
        store.setStringForKey("kept", "old");
        ASSERT_TRUE(store.flush());
    }
    std::string before = dir.read("data/settings.plist");
    {
        // A full disk, as a file-size limit makes it for this process whoever runs the test.
        LogCapture log;
        UserDefault store(dir.file("data/settings.plist"));
        store.setStringForKey("kept", "new");
        store.setStringForKey("padding", std::string(4096, 'x'));
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the
        // signal ignored the write returns an error instead. The 4096 bytes of padding make sure
        // the new content exceeds the limit of 512. Only the soft limit is lowered, because an
        // ordinary process may raise that again.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = saved;
        tiny.rlim_cur = 512;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // The result is kept and checked only after the limit and the handler are restored. The
        // limit holds for the whole process, so it would also hit test output going to a file.
        const bool flushed = store.flush();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(flushed);
        // A failed flush must leave the changes marked as unsaved; the later flush relies on that
        // to write the same values without their being set again.
        EXPECT_TRUE(store.isDirty());
        EXPECT_TRUE(log.contains("the previous file is unchanged", ke::Log::Level::Error)) << log.all();
        EXPECT_EQ(dir.read("data/settings.plist"), before);
        EXPECT_FALSE(std::filesystem::exists(dir.file("data/settings.plist.tmp")));
        // Once there is room again the same changes are saved.
        EXPECT_TRUE(store.flush());
    }
    UserDefault reread(dir.file("data/settings.plist"));
    EXPECT_EQ(reread.getStringForKey("kept"), "new");

    // A store whose folder cannot exist (a file is in the way) fails the same way.
    ASSERT_TRUE(dir.write("blocker", "x"));
    UserDefault blocked(dir.file("blocker/settings.plist"));
    blocked.setStringForKey("a", "b");
    EXPECT_FALSE(blocked.flush());
}

// What can lie under the store's names besides its own files: each is moved aside with a log line,
// nothing hangs, and the store saves again.
TEST(UserDefaultTest, EntriesInTheWayOfTheStoreAreMovedAsideAndSavingWorks)
{
    // The members without a capture let each lambda below convert to the plain function pointer in
    // make.
    struct Case {
        const char* what;
        const char* name; // what is put there
        bool afterLoad;   // put there while the game runs, before the next save
        void (*make)(const std::string& path);
    };
    // Opening a FIFO normally blocks until the other end is opened too, and nobody opens it here.
    // A store that opened the path without looking at its type first would hang the test.
    auto fifo = [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); };
    // The inner folder keeps the entry from being empty, so a plain remove cannot clear it out of
    // the way.
    auto folder = [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); };
    const Case cases[] = {
        {"FIFO as the store", "settings.plist", false, fifo},
        {"folder as the store", "settings.plist", false, folder},
        {"folder as the temporary file at start", "settings.plist.tmp", false, folder},
        {"folder as the temporary file before a save", "settings.plist.tmp", true, folder},
        {"FIFO as the temporary file before a save", "settings.plist.tmp", true, fifo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        LogCapture log;
        // Optional, so that construction can wait: an obstacle meant for the start has to exist
        // before the store opens, the others are placed between opening and saving.
        std::optional<UserDefault> store;
        if (!c.afterLoad) {
            c.make(dir.file(c.name));
        }
        store.emplace(dir.file("settings.plist"));
        if (c.afterLoad) {
            c.make(dir.file(c.name));
        }
        store->setStringForKey("score_1", "120");
        EXPECT_TRUE(store->flush()) << log.all();
        EXPECT_TRUE(log.contains("moved aside", ke::Log::Level::Error)) << log.all();
        bool setAside = false;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            // Matches on the obstacle's own name, which damagedCopies() cannot do: for the
            // temporary file the expected name starts with "settings.plist.tmp.damaged-".
            setAside |= entry.path().filename().string().rfind(std::string(c.name) + ".damaged-", 0) == 0;
        }
        EXPECT_TRUE(setAside);
        EXPECT_EQ(UserDefault(dir.file("settings.plist")).getStringForKey("score_1"), "120");
    }
}

// The entry after the deep one matters most: to find "first", the reader has to skip all 5000
// levels and resume at the right closing tag, not just stop where it gives up. The untouched
// original is kept because an entry was dropped.
TEST(UserDefaultTest, AnEntryNestedTooDeepIsDroppedAndTheOthersAreKept)
{
    ScopedTempDir dir;
    std::string original =
        "<plist version=\"1.0\"><dict><key>score_1</key><string>120</string><key>deep</key>";
    for (int i = 0; i < 5000; ++i) {
        original += "<array>";
    }
    for (int i = 0; i < 5000; ++i) {
        original += "</array>";
    }
    original += "<key>first</key><string>1</string></dict></plist>";
    ASSERT_TRUE(dir.write("settings.plist", original));
    LogCapture log;
    UserDefault store(dir.file("settings.plist"));
    EXPECT_EQ(store.getStringForKey("score_1"), "120");
    EXPECT_EQ(store.getStringForKey("first"), "1");
    EXPECT_FALSE(store.hasKey("deep"));
    std::vector<std::string> kept = damagedCopies(dir);
    ASSERT_EQ(kept.size(), 1u) << log.all();
    EXPECT_EQ(dir.read(kept[0]), original);
}

// The shared store is written once at the end of a frame, at once when the app goes to the
// background or the game ends, and a failing write is not retried until something changes.
TEST(UserDefaultTest, SharedStoreCommitsAtTheEndOfTheFrameAndBeforeLeaving)
{
    struct App : ke::Application {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override
        {
            // Set from inside the callback, so the commit for going to the background has to come
            // after the application's handler; otherwise "bg" would miss it.
            UserDefault::getInstance()->setStringForKey("bg", "1");
        }
    };
    ke::Director* director = ke::Director::getInstance();
    director->reset();
    ScopedTempDir dir;
    UserDefault::setDataDirectory(dir.path());
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey("iStart_1", "1");
    store->setStringForKey("currentlevle_1", "0");
    // Setters change only memory. Both changes above wait for the tick, which saves them together
    // as one commit.
    EXPECT_FALSE(std::filesystem::exists(dir.file("settings.plist")));
    director->tick(1.0 / 60);
    EXPECT_EQ(store->commitCount(), 1u);
    // A second store opened on the same path while the shared one is alive: the commit must be
    // readable by then, not only after the shared store is closed.
    EXPECT_EQ(UserDefault(dir.file("settings.plist")).getStringForKey("currentlevle_1"), "0");
    director->tick(1.0 / 60);
    EXPECT_EQ(store->commitCount(), 1u) << "a frame without changes writes nothing";

    {
        App app;
        app.enterBackground();
        EXPECT_EQ(store->commitCount(), 2u);
        EXPECT_EQ(UserDefault(dir.file("settings.plist")).getStringForKey("bg"), "1");
    }
    store->setStringForKey("quit", "1");
    director->end();
    EXPECT_EQ(store->commitCount(), 3u);
    // Commits and whole-file writes are counted separately. Three commits with no flush mean that
    // the values read back above were recovered from the journal.
    EXPECT_EQ(store->flushCount(), 0u) << "frames append to the journal";
    director->reset();
    // The end of the store leaves the whole file, holding every commit.
    UserDefault::destroyInstance();
    {
        LogCapture quiet;
        UserDefault reread(dir.file("settings.plist"));
        // No records left to replay: closing the store has folded the journal into the main file,
        // which now supplies both values by itself.
        EXPECT_EQ(reread.journalRecords(), 0u);
        EXPECT_EQ(reread.getStringForKey("quit"), "1");
        EXPECT_EQ(reread.getStringForKey("bg"), "1");
    }

    // A failing write is logged once with its reason (and the journal's), not once a frame nor once
    // a change; again when the reason changes, and once more when saving works again.
    ASSERT_TRUE(dir.write("blocker", "x"));
    UserDefault::setDataDirectory(dir.file("blocker"));
    // Called for its effect only: the store is opened before the capture starts, so anything
    // logged on opening stays out of the counts below.
    UserDefault::getInstance();
    LogCapture log;
    // Twenty changes over forty frames, the second frame of each pass having nothing new to save.
    // Together with the explicit commit after the loop, all this may produce one line.
    for (int i = 0; i < 20; ++i) {
        UserDefault::getInstance()->setStringForKey("a", std::to_string(i));
        director->tick(1.0 / 60);
        director->tick(1.0 / 60);
    }
    EXPECT_FALSE(UserDefault::commitNow());
    EXPECT_EQ(log.count("settings:"), 1) << log.all();
    EXPECT_TRUE(log.contains("not saved", ke::Log::Level::Error)) << log.all();
    EXPECT_TRUE(log.contains("cannot create the folder " + dir.file("blocker") + " (Not a directory)"))
        << log.all();
    EXPECT_TRUE(log.contains("the journal " + dir.file("blocker/settings.plist.journal") + " failed too"))
        << log.all();
    // The folder can be made again: saving works, and says so once.
    std::filesystem::remove(dir.file("blocker"));
    // The path and the store object stay the same; only the obstacle is gone. The new value set
    // next is needed, since an unchanged store would not try again.
    std::filesystem::create_directories(dir.file("blocker"));
    UserDefault::getInstance()->setStringForKey("a", "again");
    director->tick(1.0 / 60);
    EXPECT_TRUE(log.contains("saving to " + dir.file("blocker/settings.plist") + " works again"))
        << log.all();
    // Taken after the recovery message, as the baseline for the five successful frames that
    // follow.
    const int lines = log.count("settings:");
    for (int i = 0; i < 5; ++i) {
        UserDefault::getInstance()->setStringForKey("a", "more" + std::to_string(i));
        director->tick(1.0 / 60);
    }
    EXPECT_EQ(log.count("settings:"), lines) << "nothing to say while saving works\n" << log.all();
    UserDefault::destroyInstance();
    EXPECT_EQ(UserDefault(dir.file("blocker/settings.plist")).getStringForKey("a"), "more4");
    // The data directory is process-wide state. It is reset here because the folder it names
    // disappears with this test and later tests share the setting.
    UserDefault::setDataDirectory("");
    director->reset();
}

TEST(UserDefaultTest, SharedStoreLivesInTheDataDirectory)
{
    ScopedTempDir dir;
    UserDefault::setDataDirectory(dir.path());
    UserDefault::getInstance()->setStringForKey("current-version-code", "1.4.0");
    ASSERT_TRUE(UserDefault::getInstance()->flush());
    EXPECT_EQ(UserDefault::getInstance()->getFilePath(), dir.file("settings.plist"));
    UserDefault::destroyInstance();
    // The new instance has to load this from disk. It finds the file because destroying the
    // instance keeps the data directory setting.
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("current-version-code"), "1.4.0");

    // Without a data directory the store sits in the file loader's writable folder.
    ScopedTempDir writable;
    ke::FileUtils::getInstance()->setWritablePath(writable.path());
    UserDefault::setDataDirectory("");
    // An instance for the old folder still existed when the directory was changed, so the change
    // must take effect on the next getInstance() without an explicit destroy.
    EXPECT_EQ(UserDefault::getInstance()->getFilePath(), writable.file("settings.plist"));
    UserDefault::destroyInstance();
    // The loader is dropped too, so that its writable path does not outlive the temporary folder
    // it points to.
    ke::FileUtils::destroyInstance();
}

} // namespace
