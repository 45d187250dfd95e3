// The saved-pack operations of the weekly race: a pack joins the packs kept for offline play, or a
// saved one is forgotten (its files stay). The race scene says what came of it.
#pragma once

class RaceSaves final {
public:
    RaceSaves() = delete;

    enum class Saved {
        /** The pair is saved already; nothing changes. */
        Repeat,
        /** The pack joined the saved packs. */
        Done,
        /** The pack is not on the device; nothing is stored. */
        NotDownloaded,
    };

    /**
     * Sets AppState's pack fields for (mode, package) and puts the pair first in the saved packs
     * when its pack is on the device. `listMissing` tells whether the pack's difference list still
     * has to be fetched (only for Done).
     */
    static Saved save(int mode, int package, bool& listMissing);

    /** Forgets saved entry `index`; false (with a log line) when there is no such entry. */
    static bool remove(int index);
};
