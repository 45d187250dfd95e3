// The server's state behind one interface: rankings, mode clears, shared settings and the save
// slots kept for players moving to another device. SQLite and
// PostgreSQL implement it; every write is one statement in one transaction, safe when several
// server processes share the database.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kserver {

struct RankEntry {
    int64_t place = 0; // 1 + the number of players with a higher score (equal scores share a place)
    std::string id;
    std::string name;
    int64_t score = 0;
};

struct StoreOptions {
    /** "" or "sqlite": SQLite in `dataDir`; "postgresql://..." or "postgres://...": that database. */
    std::string db;
    std::string dataDir;
    /** SQLite: synchronous=FULL (every commit reaches the disk) instead of NORMAL. */
    bool sqliteFullSync = false;
    /** PostgreSQL: connections kept open (requests wait for a free one). */
    int pgConnections = 8;
};

class Store {
public:
    virtual ~Store() = default;

    /** "sqlite" or "postgresql". */
    virtual const char* kind() const = 0;
    /** Where the data lives, for the start-up log (never a password). */
    virtual std::string describe() const = 0;

    /**
     * Keeps the higher of the stored and the posted score of (game, difficulty, id) in one
     * statement; *best receives the best score stored afterwards. False when the database failed.
     */
    virtual bool postScore(const std::string& game, int difficulty, const std::string& id, const std::string& name,
                           int64_t score, int64_t nowMillis, int64_t* best) = 0;
    /** The best `limit` players, highest score first (earlier best first on equal scores). */
    virtual bool topScores(const std::string& game, int difficulty, int limit, std::vector<RankEntry>* out) = 0;
    /** The place and score of one player; *found is false when the player has no score yet. */
    virtual bool placeOf(const std::string& game, int difficulty, const std::string& id, RankEntry* out,
                         bool* found) = 0;
    /** Number of players with a score. */
    virtual bool playerCount(const std::string& game, int difficulty, int64_t* out) = 0;
    /**
     * What a ranking page shows: the best `limit`, the number of players and, when `id` is not
     * empty, that player's place (*found false when the player has no score yet). A store may read
     * them in one go; by default they are the three reads above.
     */
    virtual bool rankPage(const std::string& game, int difficulty, int limit, const std::string& id,
                          std::vector<RankEntry>* top, int64_t* players, RankEntry* you, bool* found)
    {
        *found = false;
        return topScores(game, difficulty, limit, top) && playerCount(game, difficulty, players) &&
               (id.empty() || placeOf(game, difficulty, id, you, found));
    }
    /** Every player's best score (checks and exports). */
    virtual bool allScores(const std::string& game, int difficulty, std::map<std::string, int64_t>* out) = 0;

    /** Records that `id` cleared `mode` in save slot `slot` at `at` (the later time wins). */
    virtual bool recordClear(const std::string& game, const std::string& id, int mode, int slot, int64_t at) = 0;
    /** The last clear of (game, id, mode, slot); *found is false when there is none. */
    virtual bool lastClear(const std::string& game, const std::string& id, int mode, int slot, int64_t* at,
                           bool* found) = 0;

    /** Stores `value` under `name` unless the stored version is the same or newer. */
    virtual bool publishSetting(const std::string& name, const std::string& value, int64_t version) = 0;
    /** Reads a setting; *found is false when it was never published. */
    virtual bool readSetting(const std::string& name, std::string* value, int64_t* version, bool* found) = 0;

    /**
     * Keeps the save slot `slot` under the keyed hash of its code until `expiresAt` (seconds since
     * the epoch), in one statement; *stored is false when that hash is taken already (nothing changed).
     */
    virtual bool putCloudSlot(const std::string& codeHash, const std::string& slot, int64_t createdAt,
                              int64_t expiresAt, bool* stored) = 0;
    /** The slot under `codeHash` unless it expired by `now`; *found is false when there is none. */
    virtual bool cloudSlot(const std::string& codeHash, int64_t now, std::string* slot, bool* found) = 0;
    /** Removes every slot expired by `now`; *removed receives how many. */
    virtual bool removeExpiredCloudSlots(int64_t now, int64_t* removed) = 0;
};

} // namespace kserver
