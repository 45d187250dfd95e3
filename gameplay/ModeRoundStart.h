// A round of a special mode opened straight from the command line (--mode, --race-package,
// --level), for tests and QA: the race's pack fields as the weekly race would set them, the mode
// level as the slot's current one, and the mode's pack and difference list read from "tmpDir/".
#pragma once

class ModeRoundStart final {
public:
    ModeRoundStart() = delete;

    static constexpr int kLevelsPerPack = 10;

    /**
     * Makes level `levelNo` (1..10) of special mode `mode` (0..8) with race package `package` the
     * round the play scene builds: AppState's mode, package numbers, pack folder and difference list
     * (online keys), "tmpDir/" first in the search paths, and the mode's chapter and level of the
     * current slot (a saved round of another level is dropped). False, with a log line, for a mode
     * or level out of range; a pack that is not unpacked is logged and the round goes on without it.
     */
    static bool prepare(int mode, int package, int levelNo);
};
