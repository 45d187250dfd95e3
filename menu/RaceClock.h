// The weekly race's clocks as the race scene shows them: the race countdown and each mode's lock
// after it was cleared, their texts, and a mode opened again once its lock ran out.
#pragma once

#include <string>

class RaceClock final {
public:
    RaceClock() = delete;

    /** "%02ld:%02ld:%02ld:%02ld": days, hours, minutes, seconds (a negative time reads 0). */
    static std::string raceTimeText(long seconds);
    /** "%02ld:%02ld:%02ld": hours, minutes, seconds; "" when no time is left. */
    static std::string cardTimeText(long seconds);

    /** Seconds the lock of `mode` still runs for save slot `slot` (AppState::raceLvTime); 0 outside them. */
    static int lockSecondsLeft(int slot, int mode);

    /**
     * Whether `mode` was cleared in the key form of the view (online: plain keys; local: the
     * "_local" keys of package `levelNum`).
     */
    static bool isOver(int slot, int mode, bool online, int levelNum);

    /**
     * The lock of a cleared mode ran out: the mode opens again for a fresh run of its ten levels.
     * Clears its over flag, sets its level, chapter, score and highest level to 0 and advances the
     * slot's rotating picture index (0 to 1, 1 to 2, anything else to 0), all in the key form of
     * the view.
     */
    static void reopen(int slot, int mode, bool online, int levelNum);
};
