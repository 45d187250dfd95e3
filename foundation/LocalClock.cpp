// The device's local calendar date, or a date installed by a test or a script.
#include "foundation/LocalClock.h"

#include <ctime>

namespace {

LocalClock::Source& installedSource()
{
    static LocalClock::Source source;
    return source;
}

} // namespace

LocalClock::Date LocalClock::today()
{
    if (const Source& source = installedSource()) {
        return source();
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void LocalClock::setSource(Source source) { installedSource() = std::move(source); }

void LocalClock::setFixedDate(Date date)
{
    setSource([date] { return date; });
}
