// The calendar clock of the game (day checks, stored dates): the system clock unless a test or a
// script sets the time.
#pragma once

#include <ctime>
#include <functional>

/** Calendar time only; game time (countdowns, animations) comes from the director's virtual clock. */
class GameClock final {
public:
    GameClock() = delete;

    /** Seconds since the epoch: the override when one is set, else the system clock. */
    static std::time_t now();
    /** now() broken down in the local time zone. */
    static std::tm localNow();
    /** Replaces the system clock (tests, scripts); an empty function restores it. */
    static void setOverride(std::function<std::time_t()> clock);
    /** Shorthand: a clock that always reports the given time. */
    static void setFixed(std::time_t t);
};
