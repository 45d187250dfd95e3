// The weekly race's clock texts and lock expiry (see RaceClock.h).
#include "menu/RaceClock.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"

#include <cstdio>

namespace {

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

} // namespace

std::string RaceClock::raceTimeText(long s)
{
    if (s < 0) s = 0;
    // For 93784 seconds this takes off 1 day, and the remaining 7384 give 2 hours, 3 minutes and 4
    // seconds: "01:02:03:04".
    const long days = s / 86400;
    const long hours = (s - days * 86400) / 3600;
    const long minutes = (s - days * 86400 - hours * 3600) / 60;
    char text[96];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", days, hours, minutes, s % 60);
    return text;
}

std::string RaceClock::cardTimeText(long s)
{
    if (s < 1) return "";
    char text[96];
    // There is no field for days, so the hours run past 24: 90061 seconds read "25:01:01".
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, (s - s / 3600 * 3600) / 60, s % 60);
    return text;
}

int RaceClock::lockSecondsLeft(int slot, int mode)
{
    // Slots count from 1 and the array from 0. Another slot would index outside the array, so it
    // reads as no lock, as does a mode that isSpecialMode() rejects.
    if (slot < 1 || slot > 3 || !KeyScheme::isSpecialMode(mode)) return 0;
    return AppState::shared().raceLvTime[static_cast<std::size_t>(slot - 1)][static_cast<std::size_t>(mode)];
}

bool RaceClock::isOver(int slot, int mode, bool online, int levelNum)
{
    return secure()->getSecureBoolForKey(KeyScheme::raceOver(slot, mode, online, levelNum));
}

void RaceClock::reopen(int slot, int mode, bool online, int levelNum)
{
    using F = KeyScheme::Family;
    secure()->setSecureBoolForKey(KeyScheme::raceOver(slot, mode, online, levelNum), false);
    // Only the keys of the given view are reset; the progress of the same mode in the other view
    // stays.
    for (F family : {F::currentlevle, F::iStart, F::score, F::highest_level}) {
        secure()->setSecureIntForKey(KeyScheme::progress(family, mode, slot, online, levelNum), 0);
    }
    const std::string last = KeyScheme::lastindex(slot, online, levelNum);
    const int index = secure()->getSecureIntForKey(last);
    // The key holds no mode, so reopening any mode of this slot in the same view advances one
    // shared index.
    secure()->setSecureIntForKey(last, index == 0 ? 1 : index == 1 ? 2 : 0);
}
