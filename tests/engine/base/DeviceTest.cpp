// The device language: locale names, the order of the locale variables, the override.
#include "engine/base/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using ke::Device;
using ke::LanguageType;

// Turns the enum into text so that a failed comparison prints a readable language name.
const char* name(LanguageType t)
{
    switch (t) {
    case LanguageType::Chinese: return "Chinese";
    case LanguageType::Japanese: return "Japanese";
    case LanguageType::Other: return "Other";
    }
    return "?";
}

TEST(DeviceTest, LocaleNamesMapToTheLanguagesTheGameTellsApart)
{
    struct Case {
        const char* locale;
        LanguageType expected;
    };
    // "zha" and "jav_ID" show that the language code must match as a whole, not by its first two
    // letters, while "ZH_cn" shows that case is ignored.
    const Case cases[] = {
        {"zh_CN.UTF-8", LanguageType::Chinese}, {"zh_TW", LanguageType::Chinese}, {"zh", LanguageType::Chinese},
        {"ZH_cn", LanguageType::Chinese},       {"ja_JP.UTF-8", LanguageType::Japanese},
        {"ja", LanguageType::Japanese},         {"en_US.UTF-8", LanguageType::Other},
        {"C", LanguageType::Other},             {"POSIX", LanguageType::Other},
        {"", LanguageType::Other},              {"jav_ID", LanguageType::Other},
        {"zha", LanguageType::Other},           {"de_DE@euro", LanguageType::Other},
    };
    for (const Case& c : cases) {
        // The std::string on one side makes this compare text; two const char* values would be
        // compared as pointers.
        EXPECT_EQ(name(Device::languageFromLocale(c.locale)), std::string(name(c.expected))) << c.locale;
    }
}

// The environment and the language override outlast a single test, so this fixture starts each
// test with the locale variables unset and puts the old values back afterwards.
class DeviceEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // nullopt keeps "was unset" apart from "was empty", so TearDown can restore either
            // state.
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(v);
        }
    }
    void TearDown() override
    {
        Device::setLanguageOverride(std::nullopt);
        for (const auto& [v, old] : saved) {
            if (old) {
                ::setenv(v, old->c_str(), 1);
            } else {
                ::unsetenv(v);
            }
        }
    }
    static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

// Variables are set from weakest to strongest, LANG, LC_MESSAGES, then LC_ALL, so each non-empty
// one must change the answer while the earlier ones stay set.
TEST_F(DeviceEnvironmentTest, FirstSetLocaleVariableDecidesAndTheOverrideWins)
{
    EXPECT_EQ(Device::getLanguage(), LanguageType::Other);
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Device::getLanguage(), LanguageType::Japanese);
    ::setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
    EXPECT_EQ(Device::getLanguage(), LanguageType::Chinese);
    ::setenv("LC_ALL", "", 1); // empty counts as unset
    EXPECT_EQ(Device::getLanguage(), LanguageType::Chinese);
    ::setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(Device::getLanguage(), LanguageType::Other);

    Device::setLanguageOverride(LanguageType::Japanese);
    EXPECT_EQ(Device::getLanguage(), LanguageType::Japanese);
    Device::setLanguageOverride(std::nullopt);
    // With the override gone, LC_ALL decides again: en_GB gives Other, although LC_MESSAGES still
    // says Chinese.
    EXPECT_EQ(Device::getLanguage(), LanguageType::Other);
}

} // namespace
