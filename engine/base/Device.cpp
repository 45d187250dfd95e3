// The device language, from the locale or an override.
#include "engine/base/Device.h"

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace ke {

namespace {

// -1: no override; otherwise the LanguageType value.
std::atomic<int> g_override{-1};

bool startsWithLanguage(std::string_view locale, std::string_view code)
{
    if (locale.size() < code.size()) {
        return false;
    }
    for (size_t i = 0; i < code.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(locale[i])) != code[i]) {
            return false;
        }
    }
    // The language code must be the whole first part: "ja" or "ja_JP", not "jav".
    return locale.size() == code.size() || !std::isalpha(static_cast<unsigned char>(locale[code.size()]));
}

} // namespace

LanguageType Device::languageFromLocale(std::string_view locale)
{
    if (startsWithLanguage(locale, "zh")) {
        return LanguageType::Chinese;
    }
    if (startsWithLanguage(locale, "ja")) {
        return LanguageType::Japanese;
    }
    return LanguageType::Other;
}

LanguageType Device::getLanguage()
{
    int forced = g_override.load();
    if (forced >= 0) {
        return static_cast<LanguageType>(forced);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return languageFromLocale(value);
        }
    }
    return LanguageType::Other;
}

void Device::setLanguageOverride(std::optional<LanguageType> language)
{
    g_override.store(language ? static_cast<int>(*language) : -1);
}

} // namespace ke
