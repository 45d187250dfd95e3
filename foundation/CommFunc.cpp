// Stateless helpers shared by every screen (see CommFunc.h).
#include "foundation/CommFunc.h"

#include "foundation/GameClock.h"
#include "foundation/SecureUserDefaults.h"

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/PlistReader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// A stored or received date, split at "-" and read as three integers.
struct DayParts {
    int year;
    int month;
    int day;
    bool operator==(const DayParts&) const = default;
};

// Today's local date (month 1-12).
DayParts today()
{
    const std::tm local = GameClock::localNow();
    return DayParts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Leading-digits read of a field, like atoi: "07" -> 7, "7 12:00" -> 7, "x" -> 0.
int leadingInt(const std::string& field) { return std::atoi(field.c_str()); }

// The first three "-" fields of a text as a date, or the fallback when there are fewer.
DayParts splitDate(const std::string& text, DayParts fallback)
{
    std::vector<std::string> fields = CommFunc::stringSplit(text, "-");
    if (fields.size() < 3) {
        return fallback;
    }
    return DayParts{leadingInt(fields[0]), leadingInt(fields[1]), leadingInt(fields[2])};
}

// Three "-" fields that start with digits, a month 1-12 and a day 1-31.
bool looksLikeDate(const std::string& text)
{
    std::vector<std::string> fields = CommFunc::stringSplit(text, "-");
    if (fields.size() < 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(fields[i][0]))) {
            return false;
        }
    }
    const int month = leadingInt(fields[1]);
    const int day = leadingInt(fields[2]);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The non-empty string under the key in the table of a language code, or "".
std::string lookUpText(const char* code, const std::string& key)
{
    char name[64];
    std::snprintf(name, sizeof name, "data/Localizable_%s.plist", code);
    std::optional<ke::ValueMap> table = ke::PlistReader::dictionaryFromFile(name);
    if (!table) {
        return {};
    }
    auto it = table->find(key);
    if (it == table->end() || !it->second.isString()) {
        return {};
    }
    return it->second.asString();
}

std::string formatDate(int year, int month, int day)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", year, month, day);
    return text;
}

} // namespace

std::vector<std::string> CommFunc::stringSplit(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> fields;
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        std::string::size_type end = text.find_first_of(delimiters, start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return fields;
}

void CommFunc::saveCurData(const char* key)
{
    const DayParts now = today();
    SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(key, formatDate(now.year, now.month, now.day));
}

bool CommFunc::isTheSameDay(const char* key, bool saveIfDifferent)
{
    const DayParts stored =
        splitDate(SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(key), DayParts{2000, 2, 21});
    if (stored == today()) {
        return true;
    }
    if (saveIfDifferent) {
        saveCurData(key);
    }
    return false;
}

bool CommFunc::isTheSameServerDate(const char* key, const std::string& serverDate, bool saveIfDifferent)
{
    const DayParts kNoDate{1999, 1, 1};
    const DayParts stored =
        splitDate(SecureUserDefaults::sharedUserDefault()->getSecureStringForKey(key), kNoDate);
    // A reply that is no date must neither count as a new day nor replace the stored one: it
    // would hand out the daily allowances again and again.
    if (!looksLikeDate(serverDate)) {
        ke::Log::warning("server date \"%s\" is not a date; %s kept", serverDate.c_str(), key);
        return true;
    }
    const DayParts server = splitDate(serverDate, kNoDate);
    if (stored == server) {
        return true;
    }
    if (saveIfDifferent) {
        SecureUserDefaults::sharedUserDefault()->setSecureStringForKey(
            key, formatDate(server.year, server.month, server.day));
    }
    return false;
}

const char* CommFunc::getLanguageCode()
{
    switch (ke::Device::getLanguage()) {
    case ke::LanguageType::Chinese:
        return "cn";
    case ke::LanguageType::Japanese:
        return "ja";
    default:
        return "en";
    }
}

std::string CommFunc::getLocalizable(const std::string& key)
{
    const char* code = getLanguageCode();
    std::string text = lookUpText(code, key);
    if (text.empty() && std::string_view(code) != "en") {
        text = lookUpText("en", key);
    }
    return text.empty() ? key : text;
}

const char* CommFunc::getLocalizableFont()
{
    return ke::Device::getLanguage() == ke::LanguageType::Japanese ? "fonts/rw.fnt" : "fonts/zy.fnt";
}
