// The store in one SQLite file ("kelvane.db" in the data folder), in WAL mode: one connection for
// the writes that the workers take in turn, first come first served (SQLite writes one transaction
// at a time anyway), and a few read-only connections for the ranking reads, which WAL lets run beside
// each other and beside the writer; statements prepared once per connection. The write-ahead log is
// copied back into the database file (a checkpoint, which waits for the disk) by a thread of its own
// on a connection of its own, never by a request.
#pragma once

#include "server/store/FairLock.h"
#include "server/store/Store.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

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
    /** The three reads of a page on one reading connection, in one read transaction. */
    bool rankPage(const std::string& game, int difficulty, int limit, const std::string& id,
                  std::vector<RankEntry>* top, int64_t* players, RankEntry* you, bool* found) override;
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
    struct Connection {
        sqlite3* db = nullptr;
        std::unordered_map<const char*, sqlite3_stmt*> statements;
        ~Connection();
    };
    class Reader;
    // The reads on a reading connection the caller holds.
    bool topScoresOn(Connection& c, const std::string& game, int difficulty, int limit, std::vector<RankEntry>* out);
    bool placeOfOn(Connection& c, const std::string& game, int difficulty, const std::string& id, RankEntry* out,
                   bool* found);
    bool playerCountOn(Connection& c, const std::string& game, int difficulty, int64_t* out);

    SqliteStore() = default;
    bool exec(const char* sql, std::string* error);
    bool migrate(std::string* error);
    // The prepared form of `sql` on `c` (kept for the store's life), reset and with its bindings cleared.
    static sqlite3_stmt* statement(Connection& c, const char* sql);
    sqlite3_stmt* statement(const char* sql) { return statement(m_writer, sql); }
    static void fail(sqlite3* db, const char* what);
    void fail(const char* what) { fail(m_writer.db, what); }
    // Steps a write to its end; false (logged as `what`) when it did not finish.
    bool stepDone(sqlite3_stmt* s, const char* what);
    // Steps a read of at most one row: *found tells whether the row came; false (logged) on failure.
    static bool stepOptionalRow(sqlite3_stmt* s, const char* what, bool* found);

    // Checkpoints every little while until the store closes.
    void checkpoints();

    FairLock m_mutex; // the writer
    Connection m_writer;
    sqlite3* m_checkpointDb = nullptr;
    std::thread m_checkpointer;
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_closing = false;
    std::string m_path;
    std::mutex m_readMutex;
    std::condition_variable m_readFreed;
    std::vector<std::unique_ptr<Connection>> m_readers;
    std::vector<Connection*> m_freeReaders;
};

} // namespace kserver
