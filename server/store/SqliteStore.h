// The store in one SQLite file ("kelvane.db" in the data folder), in WAL mode: one connection that
// the workers take in turn (SQLite writes one transaction at a time anyway), statements prepared once.
#pragma once

#include "server/store/Store.h"

#include <mutex>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace kserver {

class SqliteStore final : public Store {
public:
    ~SqliteStore() override;

    /** Opens (creating) `path` and migrates it; null with *error on failure. */
    static std::unique_ptr<SqliteStore> open(const std::string& path, bool fullSync, std::string* error);

    const char* kind() const override { return "sqlite"; }
    std::string describe() const override;

    bool postScore(const std::string& game, int difficulty, const std::string& id, const std::string& name,
                   int64_t score, int64_t nowMillis, int64_t* best) override;
    bool topScores(const std::string& game, int difficulty, int limit, std::vector<RankEntry>* out) override;
    bool placeOf(const std::string& game, int difficulty, const std::string& id, RankEntry* out, bool* found) override;
    bool playerCount(const std::string& game, int difficulty, int64_t* out) override;
    bool allScores(const std::string& game, int difficulty, std::map<std::string, int64_t>* out) override;
    bool recordClear(const std::string& game, const std::string& id, int mode, int slot, int64_t at) override;
    bool lastClear(const std::string& game, const std::string& id, int mode, int slot, int64_t* at,
                   bool* found) override;
    bool publishSetting(const std::string& name, const std::string& value, int64_t version) override;
    bool readSetting(const std::string& name, std::string* value, int64_t* version, bool* found) override;
    bool putCloudSlot(const std::string& codeHash, const std::string& slot, int64_t createdAt, int64_t expiresAt,
                      bool* stored) override;
    bool cloudSlot(const std::string& codeHash, int64_t now, std::string* slot, bool* found) override;
    bool removeExpiredCloudSlots(int64_t now, int64_t* removed) override;

private:
    SqliteStore() = default;
    bool exec(const char* sql, std::string* error);
    bool migrate(std::string* error);
    // The prepared form of `sql` (kept for the store's life), reset and with its bindings cleared.
    sqlite3_stmt* statement(const char* sql);
    void fail(const char* what);
    // Steps a write to its end; false (logged as `what`) when it did not finish.
    bool stepDone(sqlite3_stmt* s, const char* what);
    // Steps a read of at most one row: *found tells whether the row came; false (logged) on failure.
    bool stepOptionalRow(sqlite3_stmt* s, const char* what, bool* found);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::string m_path;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

} // namespace kserver
