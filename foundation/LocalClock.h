// Today's date on the device's local clock, with a replaceable source so that tests and
// automation scripts can play "the next day" without waiting for midnight.
#pragma once

#include <functional>

class LocalClock final {
public:
    /** A calendar date: four-digit year, month 1 to 12, day of month 1 to 31. */
    struct Date {
        int year = 0;
        int month = 0;
        int day = 0;
        friend bool operator==(const Date&, const Date&) = default;
    };

    using Source = std::function<Date()>;

    LocalClock() = delete;

    /** Today's local date: from the installed source, else from the device clock (localtime). */
    static Date today();

    /** Replaces the date source; an empty source goes back to the device clock. Main thread only. */
    static void setSource(Source source);

    /** Installs a source that always answers the given date (tests, scripts). */
    static void setFixedDate(Date date);
};
