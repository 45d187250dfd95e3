// The settings journal under the store: commits as records, the whole write when it is full or the
// store ends, and what a restart reads from a journal cut short, damaged, stale or in the way.
#include "engine/io/SettingsJournal.h"
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"
#include "engine/io/UserDefault.h"

#include "support/LogCapture.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ke::SettingsJournal;
using ke::UserDefault;

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs `steps` on a store of `plist` in a child process that then dies without ending the store, as
// a kill would leave it: what the steps committed is on disk, nothing more.
void inAProcessThatDies(const std::string& plist, const std::function<bool(UserDefault&)>& steps)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ke::Log::setLevel(ke::Log::Level::None);
        auto* store = new UserDefault(plist); // never ended
        ::_exit(steps(*store) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the steps failed, status " << status;
}

// A settings file holding one key, written whole, and an empty journal.
void fileWith(const std::string& plist, const std::string& key, const std::string& value)
{
    UserDefault store(plist);
    store.setStringForKey(key, value);
    ASSERT_TRUE(store.flush());
}

// Where each record of a journal file begins, and where the last one ends.
std::vector<size_t> recordStarts(const std::string& bytes)
{
    std::vector<size_t> starts;
    size_t at = SettingsJournal::kHeaderSize;
    while (at + SettingsJournal::kRecordHeaderSize <= bytes.size()) {
        const size_t length = static_cast<unsigned char>(bytes[at]) |
                              static_cast<unsigned char>(bytes[at + 1]) << 8 |
                              static_cast<unsigned char>(bytes[at + 2]) << 16;
        if (length == 0) {
            break;
        }
        starts.push_back(at);
        at += SettingsJournal::kRecordHeaderSize + length;
    }
    starts.push_back(at);
    return starts;
}

bool anyNamed(const ScopedTempDir& dir, const std::string& prefix)
{
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

TEST(SettingsJournalTest, CommitsAreRecordsAndTheEndOfTheStoreLeavesTheWholeFile)
{
    ScopedTempDir dir;
    const std::string plist = dir.file("settings.plist");
    {
        LogCapture quiet;
        UserDefault store(plist);
        store.setStringForKey("first", "1");
        store.setStringForKey("score_1", "120");
        ASSERT_TRUE(store.commit());
        store.setStringForKey("score_1", "250");
        store.deleteValueForKey("first");
        ASSERT_TRUE(store.commit());
        EXPECT_TRUE(store.commit()) << "nothing pending";
        EXPECT_EQ(store.commitCount(), 2u);
        EXPECT_EQ(store.flushCount(), 0u);
        EXPECT_EQ(store.journalRecords(), 2u);
        EXPECT_FALSE(std::filesystem::exists(plist)) << "a commit does not write the whole file";

        // What a restart after a kill here reads: the file (none yet) and the journal.
        UserDefault restart(plist);
        EXPECT_EQ(restart.getStringForKey("score_1"), "250");
        EXPECT_FALSE(restart.hasKey("first"));
        EXPECT_EQ(restart.journalRecords(), 2u);
    }
    // The store ended: settings.plist alone holds everything, the journal is empty.
    const std::string xml = readBytes(plist);
    std::optional<ke::ValueMap> values = ke::PlistReader::dictionaryFromBuffer(xml.data(), xml.size());
    ASSERT_TRUE(values.has_value()) << xml;
    EXPECT_EQ((*values)["score_1"].asString(), "250");
    EXPECT_EQ(values->count("first"), 0u);
    UserDefault reopened(plist);
    EXPECT_EQ(reopened.journalRecords(), 0u);
    EXPECT_EQ(reopened.getStringForKey("score_1"), "250");
    struct stat st {};
    ASSERT_EQ(::stat((plist + UserDefault::kJournalSuffix).c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), SettingsJournal::kDefaultCapacity)
        << "filled once, never grown";
}

TEST(SettingsJournalTest, AFullJournalIsFoldedIntoTheFileAndCommitsGoOn)
{
    ScopedTempDir dir;
    const std::string plist = dir.file("settings.plist");
    LogCapture quiet;
    UserDefault store(plist, 1024);
    for (int i = 1; i <= 40; ++i) {
        store.setIntegerForKey("counter", i);
        store.setStringForKey("k" + std::to_string(i % 7), std::string(30, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(store.commit());
        UserDefault restart(plist);
        ASSERT_EQ(restart.getIntegerForKey("counter"), i);
        ASSERT_EQ(restart.getStringForKey("k" + std::to_string(i % 7)),
                  std::string(30, static_cast<char>('a' + i % 26)));
    }
    EXPECT_EQ(store.commitCount(), 40u);
    EXPECT_GE(store.flushCount(), 3u) << "a 1 KB journal holds about ten of these records";
    EXPECT_LT(store.flushCount(), 10u);
    EXPECT_LT(store.journalRecords(), 12u);

    // One change too large for the journal at all is written whole at once.
    store.setStringForKey("big", std::string(4000, 'x'));
    const auto flushes = store.flushCount();
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(store.flushCount(), flushes + 1);
    EXPECT_EQ(UserDefault(plist).getStringForKey("big").size(), 4000u);
}

// Three commits (a=1; a=2, b=2; a=3, b deleted), then the journal as a crash or damage left it.
TEST(SettingsJournalTest, ARestartReadsTheCommitsUpToTheFirstOneCutShortOrDamaged)
{
    // at: where records 1, 2 and 3 begin and where the third ends.
    using Damage = std::function<void(std::string & bytes, const std::vector<size_t>& at)>;
    auto zero = [](std::string& j, size_t from, size_t to) {
        std::fill(j.begin() + static_cast<long>(from), j.begin() + static_cast<long>(to), '\0');
    };
    struct Case {
        const char* what;
        Damage damage;
        std::string a; // what a restart reads
        std::string b;
    };
    const Case cases[] = {
        {"untouched", [](std::string&, const std::vector<size_t>&) {}, "3", ""},
        {"the last record half written",
         [&](std::string& j, const auto& at) { zero(j, (at[2] + at[3]) / 2, at[3]); }, "2", "2"},
        {"the last record not written at all", [&](std::string& j, const auto& at) { zero(j, at[2], at[3]); },
         "2", "2"},
        {"a flipped bit in the last record", [](std::string& j, const auto& at) { j[at[3] - 1] ^= 0x10; },
         "2", "2"},
        {"a flipped bit in the second record: the third is not read either",
         [](std::string& j, const auto& at) { j[at[2] - 2] ^= 0x01; }, "1", ""},
        {"the file cut inside the first record", [](std::string& j, const auto& at) { j.resize(at[0] + 5); },
         "0", ""},
        {"the second and third records swapped",
         [](std::string& j, const auto& at) {
             const std::string second = j.substr(at[1], at[2] - at[1]);
             const std::string third = j.substr(at[2], at[3] - at[2]);
             j.replace(at[1], second.size() + third.size(), third + second);
         },
         "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        const std::string plist = dir.file("settings.plist");
        const std::string journal = plist + UserDefault::kJournalSuffix;
        LogCapture log;
        fileWith(plist, "a", "0");
        inAProcessThatDies(plist, [](UserDefault& store) {
            store.setStringForKey("a", "1");
            bool ok = store.commit();
            store.setStringForKey("a", "2");
            store.setStringForKey("b", "2");
            ok = store.commit() && ok;
            store.setStringForKey("a", "3");
            store.deleteValueForKey("b");
            return store.commit() && ok;
        });
        std::string bytes = readBytes(journal);
        const std::vector<size_t> at = recordStarts(bytes);
        ASSERT_EQ(at.size(), 4u);
        c.damage(bytes, at);
        writeBytes(journal, bytes);

        UserDefault restart(plist);
        EXPECT_EQ(restart.getStringForKey("a"), c.a) << log.all();
        EXPECT_EQ(restart.getStringForKey("b"), c.b);
        EXPECT_FALSE(anyNamed(dir, "settings.plist.journal.damaged")) << "a cut-short record is no damage";
        // The next commit goes on from what was read, and reads back.
        restart.setStringForKey("a", "9");
        ASSERT_TRUE(restart.commit());
        EXPECT_EQ(restart.flushCount(), 0u);
        UserDefault again(plist);
        EXPECT_EQ(again.getStringForKey("a"), "9");
        EXPECT_EQ(again.getStringForKey("b"), c.b);
    }
}

// Records that belong to another state of settings.plist are never applied to it.
TEST(SettingsJournalTest, AJournalOfAnotherFileOrAnEarlierGenerationIsNotApplied)
{
    ScopedTempDir dir;
    const std::string plist = dir.file("settings.plist");
    const std::string journal = plist + UserDefault::kJournalSuffix;
    LogCapture log;

    // k=1, k=2, k=3 as records, a whole write that empties the journal, one record k=4 of the same
    // size and a kill: the old records 2 and 3 still lie right after it, where this journal's
    // records 2 and 3 would be.
    std::string beforeReset;
    inAProcessThatDies(plist, [&](UserDefault& store) {
        bool ok = true;
        for (const char* v : {"1", "2", "3"}) {
            store.setStringForKey("k", v);
            ok = store.commit() && ok;
        }
        beforeReset = readBytes(journal);
        ok = store.flush() && ok;
        store.setStringForKey("k", "4");
        return store.commit() && ok && recordStarts(beforeReset).size() == 4 &&
               readBytes(journal).substr(recordStarts(beforeReset)[1], 40) ==
                   beforeReset.substr(recordStarts(beforeReset)[1], 40);
    });
    {
        UserDefault restart(plist);
        EXPECT_EQ(restart.getStringForKey("k"), "4") << "records of the journal before the last whole write";
        EXPECT_EQ(restart.journalRecords(), 1u);
    }

    // A kill between the whole write's rename and the journal's reset: the journal names the file
    // as it was before, and that file is gone.
    std::string stale;
    inAProcessThatDies(plist, [&](UserDefault& store) {
        store.setStringForKey("k", "5");
        bool ok = store.commit();
        stale = readBytes(journal);
        writeBytes(dir.file("stale.journal"), stale);
        store.setStringForKey("k", "6");
        return store.flush() && ok;
    });
    std::filesystem::copy_file(dir.file("stale.journal"), journal,
                               std::filesystem::copy_options::overwrite_existing);
    {
        UserDefault restart(plist);
        EXPECT_EQ(restart.getStringForKey("k"), "6");
        EXPECT_EQ(restart.journalRecords(), 0u);
        EXPECT_TRUE(log.contains("continues another state")) << log.all();
    }

    // A copy of settings.plist put back from elsewhere: the journal holds nothing for it.
    inAProcessThatDies(plist, [](UserDefault& store) {
        store.setStringForKey("k", "7");
        return store.commit();
    });
    {
        UserDefault other(dir.file("other/settings.plist"));
        other.setStringForKey("k", "copied");
        ASSERT_TRUE(other.flush());
    }
    std::filesystem::copy_file(dir.file("other/settings.plist"), plist,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(UserDefault(plist).getStringForKey("k"), "copied");
    EXPECT_FALSE(anyNamed(dir, "settings.plist.journal.damaged"));
}

// What can lie under the journal's name: set aside (never deleted), the store goes on from the file.
TEST(SettingsJournalTest, ADamagedJournalOrOneInTheWayIsMovedAsideAndCommitsWork)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"a damaged header",
         [](const std::string& path) {
             std::string bytes = readBytes(path);
             bytes[3] ^= 0x20;
             writeBytes(path, bytes);
         }},
        {"a folder",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directories(path + "/inside");
         }},
        {"a FIFO",
         [](const std::string& path) {
             std::filesystem::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        const std::string plist = dir.file("settings.plist");
        const std::string journal = plist + UserDefault::kJournalSuffix;
        LogCapture log;
        fileWith(plist, "score_1", "120");
        inAProcessThatDies(plist, [](UserDefault& store) {
            store.setStringForKey("score_1", "130");
            return store.commit();
        });
        c.make(journal);

        UserDefault restart(plist);
        EXPECT_EQ(restart.getStringForKey("score_1"), "120");
        EXPECT_TRUE(log.contains("moved aside", ke::Log::Level::Error)) << log.all();
        EXPECT_TRUE(anyNamed(dir, "settings.plist.journal.damaged-"));
        restart.setStringForKey("score_1", "140");
        ASSERT_TRUE(restart.commit()) << log.all();
        EXPECT_EQ(restart.flushCount(), 0u) << "the journal works again";
        EXPECT_EQ(UserDefault(plist).getStringForKey("score_1"), "140");
    }
}

// A settings file set aside at start (damaged, a FIFO, a folder): the store starts empty, and the
// frames committed after it must come back after a kill, before any whole write.
TEST(SettingsJournalTest, CommitsAfterTheFileWasSetAsideSurviveAKill)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    const Case cases[] = {
        {"damaged", [](const std::string& path) { writeBytes(path, "<plist><dict><key>a</key>"); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        const std::string plist = dir.file("settings.plist");
        LogCapture log;
        c.make(plist);
        inAProcessThatDies(plist, [](UserDefault& store) {
            store.setStringForKey("first", "1");
            bool ok = store.commit();
            store.setStringForKey("score_1", "120");
            return store.commit() && ok;
        });
        UserDefault restart(plist);
        EXPECT_EQ(restart.getStringForKey("first"), "1") << log.all();
        EXPECT_EQ(restart.getStringForKey("score_1"), "120");
        EXPECT_TRUE(anyNamed(dir, "settings.plist.damaged-"));
    }
}

TEST(SettingsJournalTest, EncodedRecordsReadBackWithEveryKindOfText)
{
    const SettingsJournal::Base base = SettingsJournal::Base::of(nullptr);
    std::string file;
    SettingsJournal::encodeHeader(77, base, file);
    SettingsJournal::Changes first = {{"", std::string("empty key")},
                                      {"nul", std::string("a\0b", 3)},
                                      {"utf8 \xe9\x81\x8a", std::string(70000, 'v')},
                                      {"gone", std::nullopt}};
    SettingsJournal::Changes second = {{"nul", std::nullopt}, {"x", std::string()}};
    std::string record;
    SettingsJournal::encodeRecord(77, 1, first, record);
    file += record;
    SettingsJournal::encodeRecord(77, 2, second, record);
    file += record;
    file += std::string(100, '\0');

    std::vector<std::pair<std::string, std::optional<std::string>>> seen;
    auto apply = [&](const std::string& k, const std::optional<std::string>& v) { seen.emplace_back(k, v); };
    SettingsJournal::Contents contents = SettingsJournal::read(file.data(), file.size(), base, apply);
    EXPECT_EQ(contents.header, SettingsJournal::Contents::Header::Valid);
    EXPECT_EQ(contents.records, 2u);
    EXPECT_EQ(contents.end, file.size() - 100);
    EXPECT_EQ(contents.stop, "");
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1], std::make_pair(std::string("gone"), std::optional<std::string>()));
    EXPECT_EQ(seen[2].second, std::string("a\0b", 3));
    EXPECT_EQ(seen[3].second->size(), 70000u);

    // The same bytes continue no other file.
    seen.clear();
    const std::string other = "<plist/>";
    contents = SettingsJournal::read(file.data(), file.size(), SettingsJournal::Base::of(&other), apply);
    EXPECT_FALSE(contents.matchesBase);
    EXPECT_TRUE(seen.empty());
}

} // namespace

namespace {

// One flipped bit in settings.plist, in the markup of an entry away from the progress, while the
// journal holds the progress of the frames since: the journal still applies over what was read of
// the file, the damaged file is kept as it was, and a clean file replaces it at once.
TEST(SettingsJournalTest, AJournalGoesOnOverItsFileDamagedInPlace)
{
    struct Case {
        const char* what;
        const char* near; // the flipped byte is the first of this text in the file
        std::vector<std::string> lost;
    };
    const Case cases[] = {
        {"the <string> of an entry", "<string>100-100", {"race_model"}},
        {"the </key> of an entry", "</key>\n\t<string>1</string>\n\t<key>race", {"music"}},
        {"the '<' of a </string>", "</string>\n\t<key>music", {"first"}},
        {"the DOCTYPE line", "DOCTYPE", {}},
        {"the </dict>", "</dict>", {}},
    };
    const std::map<std::string, std::string> before = {
        {"currentlevle_1", "2"}, {"first", "1"},       {"music", "1"}, {"race_model", "100-100-100-100-100"},
        {"score_1", "120"},      {"tool_num_0_1", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        const std::string plist = dir.file("settings.plist");
        LogCapture log;
        {
            UserDefault store(plist);
            for (const auto& [key, value] : before) {
                store.setStringForKey(key, value);
            }
            ASSERT_TRUE(store.flush());
        }
        inAProcessThatDies(plist, [](UserDefault& store) {
            store.setStringForKey("score_1", "130");
            store.setStringForKey("currentlevle_1", "3");
            bool ok = store.commit();
            store.setStringForKey("score_1", "140");
            store.deleteValueForKey("tool_num_0_1");
            return store.commit() && ok;
        });
        std::string bytes = readBytes(plist);
        const size_t at = bytes.find(c.near);
        ASSERT_NE(at, std::string::npos);
        bytes[at] ^= 0x02;
        writeBytes(plist, bytes);

        std::map<std::string, std::string> expected = before;
        expected["score_1"] = "140";
        expected["currentlevle_1"] = "3";
        expected.erase("tool_num_0_1");
        for (const std::string& key : c.lost) {
            expected.erase(key);
        }
        const auto contents = [](const UserDefault& store) {
            std::map<std::string, std::string> out;
            for (const std::string& key : store.keys()) {
                out[key] = store.getStringForKey(key);
            }
            return out;
        };
        {
            UserDefault restart(plist);
            EXPECT_EQ(contents(restart), expected) << log.all();
            EXPECT_EQ(restart.journalRecords(), 0u) << "the file was written again";
        }
        // The damaged file is kept aside as it was; the file there now is whole and complete.
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().rfind("settings.plist.damaged-", 0) == 0) {
                aside.push_back(entry.path().string());
            }
        }
        ASSERT_EQ(aside.size(), 1u) << log.all();
        EXPECT_EQ(readBytes(aside[0]), bytes);
        const std::string now = readBytes(plist);
        EXPECT_TRUE(ke::PlistReader::dictionaryFromBuffer(now.data(), now.size()).has_value()) << now;
        EXPECT_FALSE(anyNamed(dir, "settings.plist.journal.damaged"));
        UserDefault again(plist);
        EXPECT_EQ(contents(again), expected);
    }
}

} // namespace
