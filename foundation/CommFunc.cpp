// Stateless helpers shared by every screen (see CommFunc.h).
#include "foundation/CommFunc.h"

#include "foundation/LocalClock.h"
#include "foundation/SecureUserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A stored or received date, split at "-" and read as three integers.
struct DayParts {
    int year;
    int month;
    int day;
    bool operator==(const DayParts&) const = default;
};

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
