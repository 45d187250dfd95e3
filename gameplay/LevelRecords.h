// The difference records of the levels: one text per "game_%d_%d" key of a record list. The parsed
// list is kept while its bytes stay the same, so building a round does not parse 1800 records again.
#pragma once

#include <string>

class LevelRecords final {
public:
    LevelRecords() = delete;

    /**
     * The record text under `key` in the property list `file`; "" when the file or key is missing.
     * Coordinates outside the 360 x 340 picture are clamped to it (with a log line), so no hit test
     * works with numbers near the ends of int.
     */
    static std::string record(const std::string& file, const std::string& key);
    /** Forgets the kept list (tests, and a pack that was replaced). */
    static void forget();
};
