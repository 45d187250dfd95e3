// The server's clock and the local calendar (mktime handles daylight-saving changes inside a week).
#include "server/ServerClock.h"

#include <chrono>
#include <cstdio>

namespace kserver {

namespace {

std::tm localOf(int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm local{};
    localtime_r(&tt, &local);
    return local;
}

// Local midnight of the calendar day `dayOffset` days after the day in `tm`.
int64_t localMidnight(std::tm tm, int dayOffset)
{
    tm.tm_mday += dayOffset;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

} // namespace

int64_t ServerClock::now() const
{
    return static_cast<int64_t>(std::time(nullptr)) + m_offset;
}

int64_t ServerClock::nowMillis() const
{
    using namespace std::chrono;
    const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return ms + m_offset * 1000;
}

std::string ServerClock::localDate(int64_t t)
{
    const std::tm local = localOf(t);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string ServerClock::localDateTime(int64_t t)
{
    const std::tm local = localOf(t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

bool ServerClock::parseLocalDateTime(const std::string& text, int64_t* out)
{
    int y, mo, d, h, mi, s;
    char tail;
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) {
        return false;
    }
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59) {
        return false;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const std::time_t t = mktime(&tm);
    // mktime normalises 31 February into March: a date that moved was not a real date.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d || tm.tm_mon != mo - 1) {
        return false;
    }
    *out = static_cast<int64_t>(t);
    return true;
}

int64_t ServerClock::weekStart(int64_t t)
{
    const std::tm local = localOf(t);
    const int sinceMonday = (local.tm_wday + 6) % 7;
    return localMidnight(local, -sinceMonday);
}

int64_t ServerClock::weekEnd(int64_t t)
{
    const std::tm local = localOf(t);
    const int sinceMonday = (local.tm_wday + 6) % 7;
    return localMidnight(local, 7 - sinceMonday);
}

int64_t ServerClock::weekNumber(int64_t t)
{
    // Count calendar days rather than seconds, so daylight-saving hours do not shift the result.
    const std::tm local = localOf(t);
    std::tm day{};
    day.tm_year = local.tm_year;
    day.tm_mon = local.tm_mon;
    day.tm_mday = local.tm_mday;
    const int64_t days = static_cast<int64_t>(timegm(&day)) / 86400;
    const int64_t sinceFirstMonday = days - 4; // 1970-01-05 was a Monday
    return sinceFirstMonday >= 0 ? sinceFirstMonday / 7 : -((-sinceFirstMonday + 6) / 7);
}

} // namespace kserver
