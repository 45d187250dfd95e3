// The calendar clock with its optional override.
#include "foundation/GameClock.h"

#include <utility>

namespace {

std::function<std::time_t()>& clockOverride()
{
    // Built on first use, so an override may be set from any static initializer. An empty function
    // means the system clock.
    static std::function<std::time_t()> clock;
    return clock;
}

} // namespace

std::time_t GameClock::now()
{
    const auto& clock = clockOverride();
    return clock ? clock() : std::time(nullptr);
}

std::tm GameClock::localNow()
{
    const std::time_t t = now();
    std::tm local{};
    // The _r form fills the caller's struct instead of a shared static buffer, so a later call
    // cannot change the result.
    localtime_r(&t, &local);
    return local;
}

void GameClock::setOverride(std::function<std::time_t()> clock)
{
    clockOverride() = std::move(clock);
}

void GameClock::setFixed(std::time_t t)
{
    clockOverride() = [t] { return t; };
}
