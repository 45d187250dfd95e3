// Fills a ranking board with many players at once, straight into the database the servers use
// (one transaction; PostgreSQL by COPY), and reads the database directly for checks that must not
// go through the store under test.
#pragma once

#include <cstdint>
#include <string>

namespace kserver {

class BulkLoad final {
public:
    struct Options {
        std::string db;      // "" : SQLite in `dataDir`; else a PostgreSQL address
        std::string dataDir; // SQLite: the folder of kelvane.db
        std::string game = "loadtest";
        int difficulty = 0;
        int64_t players = 0;
        int64_t maxScore = 600000;
        unsigned seed = 1;
    };

    /** Id of bulk-loaded player n. */
    static std::string playerId(int64_t n);

    /**
     * Creates the schema (through the store) and adds `players` players with random best scores
     * (0..maxScore, so many share a score) and distinct times. False with *error on failure.
     */
    static bool load(const Options& options, std::string* error);

    /**
     * The number of players of the board with a best above `score`, counted over the players
     * themselves (a full scan: the reference the store's places are checked against).
     */
    static bool countAbove(const Options& options, int64_t score, int64_t* out, std::string* error);
};

} // namespace kserver
