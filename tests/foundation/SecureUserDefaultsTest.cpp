// The tamper check: what is stored, what reads back, and what a changed or missing guard does.
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "support/ScopedTempDir.h"

#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// SHA-1 of "score_1" + "120" + the default guard constant, computed with Python's hashlib:
//   hashlib.sha1(b"score_1" + b"120" + b"Kelvane:settings-guard#2015!").hexdigest()
constexpr const char* kDefaultGuard = "Kelvane:settings-guard#2015!";
// A literal and not a guardDigest() call, so that the expectation does not come from the code it
// checks. It fits only while the build's constant equals kDefaultGuard, which the score test makes
// sure of before using it.
constexpr const char* kScore120Digest = "90ff13d984072a2c2fbcd2f6789a4502b9a96123";

// Gives each test a settings store in its own temporary folder. The store and the secure layer are
// fetched on each use instead of being kept as members, because some tests destroy the instance
// midway and expect the next access to read the file again.
class SecureUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ke::UserDefault::setDataDirectory(m_dir.path()); }
    // Runs before m_dir is destroyed, so whatever the store still does with its files finds the
    // folder in place, and the next test opens an instance of its own.
    void TearDown() override { ke::UserDefault::destroyInstance(); }

    ke::UserDefault* store() { return ke::UserDefault::getInstance(); }
    SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

    ScopedTempDir m_dir{"kelvane-secure"};
};

TEST_F(SecureUserDefaultsTest, ScoreExampleStoresValueAndIndependentlyComputedDigest)
{
    // The literal digest covers the default constant, so a build with another one would fail the
    // comparison although it works as intended.
    if (SecureUserDefaults::guardConstant() != kDefaultGuard) {
        GTEST_SKIP() << "this build sets its own guard constant";
    }
    const std::string key = KeyScheme::slotProgress(KeyScheme::Family::score, 1);
    secure()->setSecureIntForKey(key, 120);
    EXPECT_EQ(store()->getStringForKey("score_1"), "120");
    EXPECT_EQ(store()->getStringForKey("Tarvex_score_1"), kScore120Digest);
    EXPECT_EQ(secure()->getSecureIntForKey(key), 120);

    // The write waits for the end of the frame; then a fresh store over the same file reads the pair.
    EXPECT_TRUE(store()->isDirty());
    ke::Director::getInstance()->tick(1.0 / 60);
    EXPECT_FALSE(store()->isDirty());
    ke::UserDefault reread(m_dir.file(ke::UserDefault::kFileName));
    EXPECT_EQ(reread.getStringForKey("score_1"), "120");
    EXPECT_EQ(reread.getStringForKey("Tarvex_score_1"), kScore120Digest);
}

TEST_F(SecureUserDefaultsTest, DigestIsLowercaseHexOfKeyValueAndGuard)
{
    const std::string d = SecureUserDefaults::guardDigest("score_1", "120");
    ASSERT_EQ(d.size(), 40u);
    // npos means that no character falls outside the set, so an upper-case A to F would fail here.
    EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos) << d;
    // Key and value are concatenated as bytes: moving a byte from one to the other keeps the text.
    EXPECT_EQ(SecureUserDefaults::guardDigest("score_11", "20"), d);
    EXPECT_NE(SecureUserDefaults::guardDigest("score_1", "121"), d);
    // A build that sets its own constant must keep it 28 characters long, since this test, unlike
    // the score test, is not skipped for it.
    EXPECT_EQ(SecureUserDefaults::guardConstant().size(), 28u);
}

// Writes a genuine pair, changes one half of it through the raw store, and expects each reading to
// fall back: empty text, 0 and false. The guard has to match exactly, in length, in case and in
// the key it was made for.
TEST_F(SecureUserDefaultsTest, DamagedOrMissingGuardsReadAsEmpty)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(ke::UserDefault*);
    };
    const Case cases[] = {
        {"value changed, guard kept", [](ke::UserDefault* s) { s->setStringForKey("score_1", "999"); }},
        {"guard deleted", [](ke::UserDefault* s) { s->deleteValueForKey("Tarvex_score_1"); }},
        {"guard emptied", [](ke::UserDefault* s) { s->setStringForKey("Tarvex_score_1", ""); }},
        {"guard one byte short",
         [](ke::UserDefault* s) {
             std::string g = s->getStringForKey("Tarvex_score_1");
             // Drops the last of the 40 digits, so a comparison by prefix would still accept this
             // guard.
             s->setStringForKey("Tarvex_score_1", g.substr(0, 39));
         }},
        {"guard one byte longer",
         [](ke::UserDefault* s) { s->setStringForKey("Tarvex_score_1", s->getStringForKey("Tarvex_score_1") + "0"); }},
        {"guard in upper case",
         [](ke::UserDefault* s) {
             std::string g = s->getStringForKey("Tarvex_score_1");
             for (char& c : g) {
                 // The cast to unsigned char is required: std::toupper is undefined for negative
                 // values other than EOF, and char may be signed.
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             }
             s->setStringForKey("Tarvex_score_1", g);
         }},
        {"guard of another key",
         [](ke::UserDefault* s) { s->setStringForKey("Tarvex_score_1", SecureUserDefaults::guardDigest("score_2", "120")); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a newly written pair, so the damage of one does not carry over to
        // the next although they share a store.
        secure()->setSecureIntForKey("score_1", 120);
        c.damage(store());
        EXPECT_EQ(secure()->getSecureDataForKey("score_1"), "") << c.what;
        EXPECT_EQ(secure()->getSecureIntForKey("score_1"), 0) << c.what;
        EXPECT_FALSE(secure()->getSecureBoolForKey("score_1")) << c.what;
        // The next write makes it genuine again.
        secure()->setSecureIntForKey("score_1", 7);
        // 7 differs both from the earlier 120 and from the fallback 0, so neither can pass for the
        // new value.
        EXPECT_EQ(secure()->getSecureIntForKey("score_1"), 7) << c.what;
    }
}

// Values of each type are kept as text, which is why a key written as one type can be read as
// another: true is stored as "1" and reads as the integer 1.
TEST_F(SecureUserDefaultsTest, TypedReadsOfWrittenValues)
{
    secure()->setSecureBoolForKey("music", true);
    EXPECT_EQ(store()->getStringForKey("music"), "1");
    EXPECT_EQ(secure()->getSecureIntForKey("music"), 1);
    secure()->setSecureBoolForKey("first", false);
    EXPECT_EQ(store()->getStringForKey("first"), "0");
    EXPECT_FALSE(secure()->getSecureBoolForKey("first"));
    secure()->setSecureStringForKey("flag", "false");
    EXPECT_FALSE(secure()->getSecureBoolForKey("flag"));
    secure()->setSecureStringForKey("flag", "yes");
    EXPECT_TRUE(secure()->getSecureBoolForKey("flag"));
    // A negative number has to survive the way through text and stay distinct from the 0 of a key
    // never written.
    secure()->setSecureIntForKey("bless_cur_limit_time", -1);
    EXPECT_EQ(secure()->getSecureIntForKey("bless_cur_limit_time"), -1);
    secure()->setSecureStringForKey("race_model", "100-100-100-100-100");
    EXPECT_EQ(secure()->getSecureStringForKey("race_model"), "100-100-100-100-100");
    // Never written: empty, 0, false.
    EXPECT_EQ(secure()->getSecureStringForKey("never"), "");
    EXPECT_EQ(secure()->getSecureIntForKey("never"), 0);
    EXPECT_FALSE(secure()->getSecureBoolForKey("never"));
}

// An empty value is stored, but the guard stays the one made for "42". The two no longer fit, and
// the reading that results is the empty text that was written.
TEST_F(SecureUserDefaultsTest, EmptyValueKeepsTheOldGuardAndReadsEmpty)
{
    secure()->setSecureStringForKey("beginTime", "42");
    const std::string guard = store()->getStringForKey("Tarvex_beginTime");
    secure()->setSecureStringForKey("beginTime", "");
    EXPECT_EQ(store()->getStringForKey("Tarvex_beginTime"), guard);
    EXPECT_EQ(store()->getStringForKey("beginTime"), "");
    EXPECT_EQ(secure()->getSecureStringForKey("beginTime"), "");
}

TEST(SecureUserDefaultsParseTest, IntAndBoolReadingsOfTexts)
{
    // Overflow is clamped to the nearest end of int and not wrapped. The smallest int is spelled
    // -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const std::pair<const char*, int> ints[] = {
        {"", 0},          {"120", 120},         {"-1", -1},       {"+5", 5},
        {"12abc", 12},    {"abc", 0},           {"  7", 7},       {"007", 7},
        {"99999999999", 2147483647},            {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, expected] : ints) {
        EXPECT_EQ(SecureUserDefaults::parseInt(text), expected) << "\"" << text << "\"";
    }
    // The comparison with "false" is exact, so "False" counts as true, and so does a number other
    // than 1 such as "2".
    const std::pair<const char*, bool> bools[] = {
        {"", false}, {"0", false}, {"false", false}, {"1", true}, {"true", true}, {"2", true}, {"False", true},
    };
    for (const auto& [text, expected] : bools) {
        EXPECT_EQ(SecureUserDefaults::parseBool(text), expected) << "\"" << text << "\"";
    }
}

// Entries whose guard no longer fits them: what tells a file damaged in place from one written whole.
TEST(SecureUserDefaultsDamageTest, EntriesWhoseGuardNoLongerFitsThemAreFound)
{
    // Works on its own copy of the map and adds guards for two keys only. "current-version-code"
    // stays without one, so the cases also show that an unguarded key is not reported.
    const auto guarded = [](std::map<std::string, std::string> values) {
        for (const std::string key : {"score_1", "music"}) {
            values[KeyScheme::guardKey(key)] = SecureUserDefaults::guardDigest(key, values[key]);
        }
        return values;
    };
    const std::map<std::string, std::string> clean =
        guarded({{"score_1", "120"}, {"music", "1"}, {"current-version-code", "1.4.0"}});
    struct Case {
        const char* what;
        std::function<void(std::map<std::string, std::string>&)> change;
        // Expected in the order damagedKeys() gives: a guard's key before the key it guards, and
        // the pairs sorted by guard key, so "Tarvex_music" comes before "Tarvex_score_1".
        std::vector<std::string> damaged;
    };
    const Case cases[] = {
        {"as written (a key without a guard is the downloader's)", [](auto&) {}, {}},
        {"a value changed", [](auto& v) { v["score_1"] = "130"; }, {"Tarvex_score_1", "score_1"}},
        {"a value emptied: it reads as empty anyway", [](auto& v) { v["score_1"] = ""; }, {}},
        {"a guard that is no digest", [](auto& v) { v["Tarvex_music"][3] = 'G'; }, {"Tarvex_music", "music"}},
        {"a key renamed: its guard guards nothing",
         [](auto& v) {
             // The old digest is left with no value to cover, so the guard is reported alone.
             // "scpre_1" has no guard of its own and passes as an unguarded key.
             v["scpre_1"] = v["score_1"];
             v.erase("score_1");
         },
         {"Tarvex_score_1"}},
        {"two values changed",
         [](auto& v) {
             v["score_1"] = "1";
             v["music"] = "0";
         },
         {"Tarvex_music", "music", "Tarvex_score_1", "score_1"}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> values = clean;
        c.change(values);
        EXPECT_EQ(SecureUserDefaults::damagedKeys(values), c.damaged) << c.what;
    }
}

// A file that cannot be opened gives an empty string, which the caller notices when its search for
// the value finds nothing.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are in
    // the file before the store opens it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Guarded writes committed by a process that then dies, as a kill leaves them.
void commitsOfAProcessThatDies(const std::string& plist, const std::function<bool(ke::UserDefault&)>& steps)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ke::Log::setLevel(ke::Log::Level::None);
        // With no delete and with _exit(), no destructor runs in the child, so the disk keeps just
        // what steps() wrote.
        auto* store = new ke::UserDefault(plist); // never ended
        ::_exit(steps(*store) ? 0 : 1);
    }
    int status = 0;
    // Waiting here means the child's writes are finished before the parent reads the files. A
    // child ended by a signal fails WIFEXITED, and one whose steps() returned false exits with 1.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

void setGuarded(ke::UserDefault& store, const std::string& key, const std::string& value)
{
    store.setStringForKey(KeyScheme::guardKey(key), SecureUserDefaults::guardDigest(key, value));
    store.setStringForKey(key, value);
}

// A flipped bit inside a value far from the slot's progress leaves the file well-formed: its guard
// tells the damage, so the journal's progress still applies and only that value is lost. A file
// written whole after the journal's records (a kill before the journal was emptied) has no such
// damage, and the records it already holds are not applied again over it.
TEST_F(SecureUserDefaultsTest, AValueDamagedInTheFileCostsOnlyThatValueNotTheJournal)
{
    const std::string plist = m_dir.file(ke::UserDefault::kFileName);
    secure()->setSecureStringForKey("race_model", "100-100-100-100-100");
    secure()->setSecureBoolForKey("music", true);
    secure()->setSecureIntForKey("score_1", 120);
    secure()->setSecureIntForKey("currentlevle_1", 2);
    // flush() puts the four values into the file, and ending the instance drops the parent's copy.
    // The child's commit then lands in the journal on top of that file, and the parent's later
    // reads come from disk.
    ASSERT_TRUE(store()->flush());
    ke::UserDefault::destroyInstance();
    commitsOfAProcessThatDies(plist, [](ke::UserDefault& s) {
        setGuarded(s, "score_1", "130");
        setGuarded(s, "currentlevle_1", "3");
        return s.commit();
    });
    std::string bytes = readBytes(plist);
    const size_t at = bytes.find("<string>100-100");
    ASSERT_NE(at, std::string::npos);
    // "<string>" is 8 characters long, so at + 8 is the first digit. Flipping its lowest bit turns
    // '1' (0x31) into '0' (0x30), which is still well-formed text that only the guard can tell
    // from the original.
    bytes[at + 8] ^= 0x01; // "100-..." becomes "000-..."
    writeBytes(plist, bytes);

    // 130 and 3 exist only in the journal, the file itself holds 120 and 2, so these two checks
    // prove that the journal was applied in spite of the damage.
    EXPECT_EQ(secure()->getSecureIntForKey("score_1"), 130);
    EXPECT_EQ(secure()->getSecureIntForKey("currentlevle_1"), 3);
    EXPECT_TRUE(secure()->getSecureBoolForKey("music"));
    EXPECT_EQ(secure()->getSecureStringForKey("race_model"), "") << "the damaged value reads as empty";
    EXPECT_FALSE(store()->hasKey("race_model")) << "and is left out of the file written again";
    ke::UserDefault::destroyInstance();

    // A kill between a whole write's rename and the emptying of the journal.
    const std::string journal = plist + ke::UserDefault::kJournalSuffix;
    commitsOfAProcessThatDies(plist, [&](ke::UserDefault& s) {
        setGuarded(s, "score_1", "140");
        const bool ok = s.commit();
        // Saves the journal while its newest score is 140, before flush() writes 150 into the
        // file. The result of commit() is kept in ok so that its failure still fails the child.
        std::filesystem::copy_file(journal, m_dir.file("stale.journal"));
        setGuarded(s, "score_1", "150");
        return s.flush() && ok;
    });
    // The old records now lie beside the newer file. copy_file() fails on an existing target by
    // default, so overwriting has to be asked for in case flush() left a journal behind.
    std::filesystem::copy_file(m_dir.file("stale.journal"), journal,
                               std::filesystem::copy_options::overwrite_existing);
    // Applying the old records again would set the score back to 140.
    EXPECT_EQ(secure()->getSecureIntForKey("score_1"), 150);
    EXPECT_EQ(secure()->getSecureIntForKey("currentlevle_1"), 3);
}

} // namespace
