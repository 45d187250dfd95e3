// The tamper check: what is stored, what reads back, and what a changed or missing guard does.
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include "support/ScopedTempDir.h"
#include "engine/io/UserDefault.h"

#include "engine/scene/Director.h"

#include <gtest/gtest.h>

namespace {

// SHA-1 of "score_1" + "120" + the default guard constant, computed with Python's hashlib:
//   hashlib.sha1(b"score_1" + b"120" + b"Kelvane:settings-guard#2015!").hexdigest()
constexpr const char* kDefaultGuard = "Kelvane:settings-guard#2015!";
constexpr const char* kScore120Digest = "90ff13d984072a2c2fbcd2f6789a4502b9a96123";

// Each test works on a directory of its own. m_dir is built before SetUp() and destroyed after
// TearDown(), so the directory object outlives the store opened over it.
class SecureUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ke::UserDefault::setDataDirectory(m_dir.path()); }
    // The store is a singleton, so it is dropped here; otherwise the next test would go on with
    // the instance of this one.
    void TearDown() override { ke::UserDefault::destroyInstance(); }

    ke::UserDefault* store() { return ke::UserDefault::getInstance(); }
    SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

    ScopedTempDir m_dir{"kelvane-secure"};
};

TEST_F(SecureUserDefaultsTest, ScoreExampleStoresValueAndIndependentlyComputedDigest)
{
    // The expected digest holds for the default constant only. With another constant the digest
    // changes, and the comparison below would fail although the class works.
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
    // A second object built straight from the file's path, so the values come from the file and
    // not from the singleton's memory.
    ke::UserDefault reread(m_dir.file(ke::UserDefault::kFileName));
    EXPECT_EQ(reread.getStringForKey("score_1"), "120");
    EXPECT_EQ(reread.getStringForKey("Tarvex_score_1"), kScore120Digest);
}

TEST_F(SecureUserDefaultsTest, DigestIsLowercaseHexOfKeyValueAndGuard)
{
    // 40 digits are the 20 bytes of a SHA-1 in hex. "score_1" + "120" and "score_11" + "20" both
    // join to "score_1120", which is why the two share one digest below.
    const std::string d = SecureUserDefaults::guardDigest("score_1", "120");
    ASSERT_EQ(d.size(), 40u);
    EXPECT_EQ(d.find_first_not_of("0123456789abcdef"), std::string::npos) << d;
    // Key and value are concatenated as bytes: moving a byte from one to the other keeps the text.
    EXPECT_EQ(SecureUserDefaults::guardDigest("score_11", "20"), d);
    EXPECT_NE(SecureUserDefaults::guardDigest("score_1", "121"), d);
    // Nothing is skipped in this test, so a build with its own constant must also keep it at 28
    // bytes to pass.
    EXPECT_EQ(SecureUserDefaults::guardConstant().size(), 28u);
}

TEST_F(SecureUserDefaultsTest, DamagedOrMissingGuardsReadAsEmpty)
{
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so a damage step works on
        // the store it is handed and on no local of the test.
        void (*damage)(ke::UserDefault*);
    };
    const Case cases[] = {
        {"value changed, guard kept", [](ke::UserDefault* s) { s->setStringForKey("score_1", "999"); }},
        {"guard deleted", [](ke::UserDefault* s) { s->deleteValueForKey("Tarvex_score_1"); }},
        {"guard emptied", [](ke::UserDefault* s) { s->setStringForKey("Tarvex_score_1", ""); }},
        {"guard one byte short",
         [](ke::UserDefault* s) {
             std::string g = s->getStringForKey("Tarvex_score_1");
             s->setStringForKey("Tarvex_score_1", g.substr(0, 39));
         }},
        {"guard one byte longer",
         [](ke::UserDefault* s) { s->setStringForKey("Tarvex_score_1", s->getStringForKey("Tarvex_score_1") + "0"); }},
        {"guard in upper case",
         [](ke::UserDefault* s) {
             std::string g = s->getStringForKey("Tarvex_score_1");
             for (char& c : g) {
                 // toupper() is undefined for a negative char, hence the cast to unsigned char
                 // first. Digits stay as they are and only a to f change, so the case shows that
                 // guards are compared with regard to case.
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             }
             s->setStringForKey("Tarvex_score_1", g);
         }},
        {"guard of another key",
         [](ke::UserDefault* s) { s->setStringForKey("Tarvex_score_1", SecureUserDefaults::guardDigest("score_2", "120")); }},
    };
    for (const Case& c : cases) {
        // Writes a genuine pair first, so each case damages a fresh state and does not build on
        // the damage of the case before.
        secure()->setSecureIntForKey("score_1", 120);
        c.damage(store());
        EXPECT_EQ(secure()->getSecureDataForKey("score_1"), "") << c.what;
        EXPECT_EQ(secure()->getSecureIntForKey("score_1"), 0) << c.what;
        EXPECT_FALSE(secure()->getSecureBoolForKey("score_1")) << c.what;
        // The next write makes it genuine again.
        secure()->setSecureIntForKey("score_1", 7);
        EXPECT_EQ(secure()->getSecureIntForKey("score_1"), 7) << c.what;
    }
}

TEST_F(SecureUserDefaultsTest, TypedReadsOfWrittenValues)
{
    // Booleans are stored as "1" and "0", which is why the integer read of the same key gives 1.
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
    secure()->setSecureIntForKey("bless_cur_limit_time", -1);
    EXPECT_EQ(secure()->getSecureIntForKey("bless_cur_limit_time"), -1);
    secure()->setSecureStringForKey("race_model", "100-100-100-100-100");
    EXPECT_EQ(secure()->getSecureStringForKey("race_model"), "100-100-100-100-100");
    // Never written: empty, 0, false.
    EXPECT_EQ(secure()->getSecureStringForKey("never"), "");
    EXPECT_EQ(secure()->getSecureIntForKey("never"), 0);
    EXPECT_FALSE(secure()->getSecureBoolForKey("never"));
}

TEST_F(SecureUserDefaultsTest, EmptyValueKeepsTheOldGuardAndReadsEmpty)
{
    secure()->setSecureStringForKey("beginTime", "42");
    const std::string guard = store()->getStringForKey("Tarvex_beginTime");
    // An empty write replaces the value but leaves the guard that was made for "42". The stored
    // pair no longer belongs together, and the read gives the empty text.
    secure()->setSecureStringForKey("beginTime", "");
    EXPECT_EQ(store()->getStringForKey("Tarvex_beginTime"), guard);
    EXPECT_EQ(store()->getStringForKey("beginTime"), "");
    EXPECT_EQ(secure()->getSecureStringForKey("beginTime"), "");
}

TEST(SecureUserDefaultsParseTest, IntAndBoolReadingsOfTexts)
{
    // Digits count up to the first other character, and a text without any gives 0. Values out of
    // range are clamped: 99999999999 becomes 2147483647. The lowest int is written as -2147483647
    // - 1 because 2147483648 does not fit an int before the minus is applied.
    const std::pair<const char*, int> ints[] = {
        {"", 0},          {"120", 120},         {"-1", -1},       {"+5", 5},
        {"12abc", 12},    {"abc", 0},           {"  7", 7},       {"007", 7},
        {"99999999999", 2147483647},            {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, expected] : ints) {
        EXPECT_EQ(SecureUserDefaults::parseInt(text), expected) << "\"" << text << "\"";
    }
    // The match with "false" is exact: "False" differs in case and so reads as true.
    const std::pair<const char*, bool> bools[] = {
        {"", false}, {"0", false}, {"false", false}, {"1", true}, {"true", true}, {"2", true}, {"False", true},
    };
    for (const auto& [text, expected] : bools) {
        EXPECT_EQ(SecureUserDefaults::parseBool(text), expected) << "\"" << text << "\"";
    }
}

} // namespace
