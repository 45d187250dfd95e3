// Common helpers without nodes: string splitting, stored dates against the local and the server
// clock, localized texts and fonts.
#include "foundation/CommFunc.h"
#include "foundation/GameClock.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/base/Device.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks CommFunc's helpers through tables of cases, each row giving the inputs and the result to
// expect. Split results are turned into one printable text, so a failing row shows the whole list.
// The date tests put a stored value in place, fix the clock or pass a server reply, then look at
// both the returned answer and the raw text left in the store. The text tests override the device
// language and read small localization tables. Clock, settings store, search paths and language
// are shared by the whole process, so the fixtures put them back after each test.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text = "[";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i ? "|" : "") + parts[i];
    }
    return text + "]";
}

// The second argument is a set of single characters, not one separator text: "|," cuts "1|2,3" at
// both signs and gives [1|2|3]. Empty pieces vanish wherever they arise, so "---" gives an empty
// list just as "" does. With no delimiters at all the text comes back as one field.
TEST(CommFuncSplit, DropsEmptyFields)
{
    struct Case {
        std::string text;
        std::string delimiters;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"2015-03-07", "-", {"2015", "03", "07"}},
        {"a--b-", "-", {"a", "b"}},
        {"-a", "-", {"a"}},
        {"", "-", {}},
        {"---", "-", {}},
        {"1|2,3", "|,", {"1", "2", "3"}},
        {"no delimiter", "-", {"no delimiter"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joined(CommFunc::stringSplit(c.text, c.delimiters)), joined(c.fields))
            << "text \"" << c.text << "\" delimiters \"" << c.delimiters << "\"";
    }
}

// A fresh settings store in a folder of its own, and a fixed local date.
class CommFuncStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The six X characters are a template that mkdtemp overwrites in place, which is why the
        // text must be a modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "commfunc-XXXXXX").string();
        // A failure here ends SetUp at once, so no test body runs against a settings folder that
        // was never made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ke::UserDefault::setDataDirectory(m_dir);
    }
    void TearDown() override
    {
        // A clock left fixed would hand this test's date to whatever test runs next.
        GameClock::setOverride(nullptr);
        // The store is dropped while its folder still exists; the folder goes afterwards.
        ke::UserDefault::destroyInstance();
        std::filesystem::remove_all(m_dir);
    }

    // Fixes the game clock at noon of a local date, with month and day counted from 1 as people
    // write them.
    static void setToday(int year, int month, int day)
    {
        std::tm local{};
        // std::tm counts years from 1900 and months from 0, so 2015-03-07 becomes 115, 2 and 7.
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        // Noon is far from both midnights, so a shift of an hour for summer time cannot move the
        // date.
        local.tm_hour = 12;
        // A negative value lets mktime work out whether summer time applies on that date.
        local.tm_isdst = -1;
        GameClock::setFixed(std::mktime(&local));
    }

    // Puts a stored date in place: a genuine value, no value (nullopt) or a value with a broken guard.
    static void store(const char* key, const std::optional<std::string>& value, bool genuine = true)
    {
        ke::UserDefault* plain = ke::UserDefault::getInstance();
        // Value and guard entry both go first, so nothing of the previous table row can reach this
        // one.
        plain->deleteValueForKey(key);
        plain->deleteValueForKey(std::string("Tarvex_") + key);
        // A missing value means no entry and no guard; the genuine flag plays no part then.
        if (!value) {
            return;
        }
        SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(key, *value);
        if (!genuine) {
            // Only the plain entry changes, to "2015-03-070" for example, while the guard still
            // belongs to the text without the extra 0.
            plain->setStringForKey(key, *value + "0");
        }
    }

    static std::string raw(const char* key) { return ke::UserDefault::getInstance()->getStringForKey(key, "<none>"); }

    std::string m_dir;
};

// A save happens only when the days differ and the flag is set. That is why "2015-3-7" keeps its
// form on 2015-03-07, while "2015-03-08" is replaced by today's date.
TEST_F(CommFuncStoreTest, LocalDayComparesWithTodayAndSavesWhenAsked)
{
    struct Case {
        std::optional<std::string> stored;
        bool genuine;
        bool save;
        bool same;
        std::string after; // raw stored text afterwards
    };
    const Case cases[] = {
        {"2015-03-07", true, true, true, "2015-03-07"},
        {"2015-3-7", true, true, true, "2015-3-7"},       // no leading zeros: same day, not rewritten
        {"2015-03-08", true, false, false, "2015-03-08"}, // different day, no save flag
        {"2015-03-08", true, true, false, "2015-03-07"},
        {"2014-03-07", true, true, false, "2015-03-07"},
        {std::nullopt, true, true, false, "2015-03-07"},  // never written: 2000-2-21
        {std::nullopt, true, false, false, "<none>"},
        {"2015-03", true, true, false, "2015-03-07"},     // short value: 2000-2-21
        {"2015-03-07", false, true, false, "2015-03-07"}, // broken guard reads as missing
    };
    setToday(2015, 3, 7);
    for (const Case& c : cases) {
        store("year_month_day", c.stored, c.genuine);
        const bool same = CommFunc::isTheSameDay("year_month_day", c.save);
        const std::string context = "stored " + c.stored.value_or("<none>") + (c.genuine ? "" : " (tampered)") +
                                    " save " + (c.save ? "yes" : "no");
        EXPECT_EQ(same, c.same) << context;
        EXPECT_EQ(raw("year_month_day"), c.after) << context;
        // The second call shows what the first one left behind. With "2015-03-08" stored and
        // saving on, the first answer is false but this one is true; with saving off it stays
        // false.
        EXPECT_EQ(CommFunc::isTheSameDay("year_month_day", false), c.same || c.save) << context;
    }
}

// Pins the fallback date by making it today. The entry is missing, yet the days agree, so nothing
// is written even though saving is on.
TEST_F(CommFuncStoreTest, NeverWrittenLocalDateIsTheTwentyFirstOfFebruary2000)
{
    setToday(2000, 2, 21);
    store("year_month_day", std::nullopt);
    EXPECT_TRUE(CommFunc::isTheSameDay("year_month_day", true));
    EXPECT_EQ(raw("year_month_day"), "<none>");

    setToday(2016, 12, 31);
    // Unlike the check above, this writes the date without comparing first, with month and day as
    // two digits.
    CommFunc::saveCurData("year_month_day");
    // Read through the guarded getter, so the guard has to match the new text too.
    EXPECT_EQ(SecureUserDefaults::sharedUserDefault()->getSecureStringForKey("year_month_day"), "2016-12-31");
}

// The reply text is compared by its date, not letter by letter: "2015-3-7" equals "2015-03-07",
// and a time of day after the date is ignored. The clock is not set here because the day comes
// from the reply.
TEST_F(CommFuncStoreTest, ServerDayComparesWithTheReplyAndSavesWhenAsked)
{
    struct Case {
        std::optional<std::string> stored;
        std::string server;
        bool save;
        bool same;
        std::string after;
    };
    const Case cases[] = {
        {"2015-03-07", "2015-3-7", true, true, "2015-03-07"},
        {"2015-3-7", "2015-03-07", true, true, "2015-3-7"},
        {"2015-03-07", "2015-03-08", false, false, "2015-03-07"},
        {"2015-03-07", "2015-3-8", true, false, "2015-03-08"},   // stored re-formatted
        {"2015-03-07", "2015-03-08 00:00:01", true, false, "2015-03-08"},
        {std::nullopt, "2015-03-08", true, false, "2015-03-08"},
        {std::nullopt, "1999-1-1", true, true, "<none>"},        // never written: 1999-1-1
        {std::nullopt, "garbage", true, true, "<none>"},         // both count as 1999-1-1
        // A reply that is no date keeps the stored day instead of counting as a new day.
        {"2015-03-07", "<html>502</html>", true, true, "2015-03-07"},
        {"2015-03-07", "2015-13-01", true, true, "2015-03-07"},
        {"2015-03-07", "a-b-c", true, true, "2015-03-07"},
        {"2015-03-07", "", true, true, "2015-03-07"},
    };
    for (const Case& c : cases) {
        store("KEY_DATE_SERVER", c.stored);
        const std::string context = "stored " + c.stored.value_or("<none>") + " server \"" + c.server + "\" save " +
                                    (c.save ? "yes" : "no");
        // True for a reply that is no date, so callers do not take a server error for the start of
        // a new day.
        EXPECT_EQ(CommFunc::isTheSameServerDate("KEY_DATE_SERVER", c.server, c.save), c.same) << context;
        // The text must be untouched when the days agree; a new day is stored with two-digit month
        // and day, so "2015-3-8" ends as "2015-03-08".
        EXPECT_EQ(raw("KEY_DATE_SERVER"), c.after) << context;
    }
}

// The entry with the broken guard counts as missing, that is as 1999-1-1, so the day differs from
// the reply. Saving then writes value and guard anew, and the guarded getter returns the date
// again.
TEST_F(CommFuncStoreTest, StoredServerDateIsGuarded)
{
    store("KEY_DATE_SERVER", "2015-03-07", false);
    EXPECT_FALSE(CommFunc::isTheSameServerDate("KEY_DATE_SERVER", "2015-03-07", true));
    EXPECT_EQ(SecureUserDefaults::sharedUserDefault()->getSecureStringForKey("KEY_DATE_SERVER"), "2015-03-07");
}

// Localization tables of a small package: "greet" everywhere, holes and non-string values here and there.
class CommFuncTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ke::FileUtils* files = ke::FileUtils::getInstance();
        // Copied before the test folder is added, so TearDown can restore exactly the earlier
        // list.
        m_savedPaths = files->getSearchPaths();
        files->addSearchPath(KELVANE_SOURCE_DIR "/tests/foundation/data/loc", true);
    }
    void TearDown() override
    {
        // The FileUtils object lives on after the test, so without this the test tables would stay
        // visible to later ones.
        ke::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        ke::Device::setLanguageOverride(std::nullopt);
    }
    std::vector<std::string> m_savedPaths;
};

// Each step of the search has a row that stops there. For "empty_cn" the Chinese text is empty, so
// the English "Not empty" is used; "only_cn_ja" under French finds nothing in the English table
// and comes back as the key.
TEST_F(CommFuncTextTest, LooksUpTheDeviceLanguageThenEnglishThenTheKey)
{
    using ke::LanguageType;
    struct Case {
        const char* locale;
        std::string key;
        std::string text;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "greet", "你好"},
        {"ja_JP.UTF-8", "greet", "こんにちは"},
        {"en_US.UTF-8", "greet", "Hello"},
        {"fr_FR.UTF-8", "greet", "Hello"},
        {"zh_CN.UTF-8", "empty_cn", "Not empty"},     // empty text falls back to English
        {"ja_JP.UTF-8", "empty_cn", "空じゃない"},
        {"ja_JP.UTF-8", "number_here", "A number"},   // a number is no text
        {"zh_CN.UTF-8", "en_only", "English only"},
        {"fr_FR.UTF-8", "only_cn_ja", "only_cn_ja"},  // not in the English table: the key itself
        {"ja_JP.UTF-8", "missing", "missing"},
        {"en_US.UTF-8", "game_hour", "game_hour"},
    };
    for (const Case& c : cases) {
        // The locale name goes through the real conversion, so these rows also cover the step from
        // "fr_FR.UTF-8" to a language without its own table.
        ke::Device::setLanguageOverride(ke::Device::languageFromLocale(c.locale));
        EXPECT_EQ(CommFunc::getLocalizable(c.key), c.text) << c.locale << " key " << c.key;
    }
}

// Chinese has the code "cn", and languages other than Chinese and Japanese share "en". Only
// Japanese gets a font of its own here.
TEST_F(CommFuncTextTest, LanguageCodeAndFontFollowTheDevice)
{
    struct Case {
        const char* locale;
        std::string code;
        std::string font;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "cn", "fonts/zy.fnt"},
        {"ja_JP.UTF-8", "ja", "fonts/rw.fnt"},
        {"en_GB.UTF-8", "en", "fonts/zy.fnt"},
        {"fr_FR.UTF-8", "en", "fonts/zy.fnt"},
    };
    for (const Case& c : cases) {
        ke::Device::setLanguageOverride(ke::Device::languageFromLocale(c.locale));
        EXPECT_EQ(CommFunc::getLanguageCode(), c.code) << c.locale;
        EXPECT_EQ(CommFunc::getLocalizableFont(), c.font) << c.locale;
    }
}

} // namespace

namespace {

// A localized format is filled only when its conversions fit the values; otherwise English.
TEST_F(CommFuncTextTest, LocalizedFormatsAreFilledOnlyWhenTheyFitTheValues)
{
    struct Case {
        const char* locale;
        const char* key;
        std::string text;
        // True when a format was turned down on the way, even if the English one then filled in
        // correctly.
        bool logged;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "fmt_result", "得分 120 ・ 第7关完成", false},
        {"ja_JP.UTF-8", "fmt_result", "スコア 120 ・ レベル7", false},
        {"zh_CN.UTF-8", "fmt_hostile", "Score 120 - level 7", true}, // "%s%s%n%n" would crash printf
        {"ja_JP.UTF-8", "fmt_hostile", "Score 120 - level 7", true}, // one conversion for two values
        {"en_US.UTF-8", "fmt_broken", "%d%%n %x", true},            // English does not fit: shown as it is
        {"en_US.UTF-8", "missing_format", "missing_format", true},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so a message from an earlier row cannot satisfy this one.
        LogCapture log;
        ke::Device::setLanguageOverride(ke::Device::languageFromLocale(c.locale));
        // Both values must find a fitting conversion. In the "fmt_broken" row the doubled percent
        // sign is still doubled in the result, which shows that the text was never run through the
        // formatter. A missing key yields the key itself, which has no conversions and so does not
        // fit either.
        EXPECT_EQ(CommFunc::getLocalizableFormat(c.key, {120, 7}), c.text) << c.locale << " key " << c.key;
        EXPECT_EQ(log.contains("does not fit", ke::Log::Level::Error), c.logged) << c.locale << " key " << c.key
                                                                                 << "\n" << log.all();
    }
}

} // namespace
