// Everything kelvane-pack writes: the level pack of the accepted pairs (the unpacked folder, its
// archive and version file in a server tree), the artist's report and a contact sheet per pair.
#pragma once

#include "tools/pack/PairJudge.h"

#include <string>
#include <vector>

namespace pack {

class PackOutput final {
public:
    /** File names inside the pack folder. */
    static constexpr const char* kRecordList = "game.plist";
    static constexpr const char* kLevelList = "levels.txt";

    /**
     * Writes under out: "<folder>/" (the pack as the game's download folder holds it),
     * "server/quillbrook/<folder>.zip", "server/kelvane/file.txt" and "sheets/<pair>.png".
     * Accepted pairs become levels 1.. in the order given. False with a reason when a file cannot be
     * written.
     */
    static bool write(const std::string& out, const std::string& folder, const std::vector<PairVerdict>& pairs,
                      std::string* error);
    /** The JSON report of every pair. */
    static std::string report(const std::vector<PairVerdict>& pairs);
    /** Draws the contact sheet of one pair as PNG. */
    static bool writeSheet(const PairVerdict& pair, const std::string& path);
};

} // namespace pack
