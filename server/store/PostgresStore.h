// The store in a PostgreSQL database through libpq, for several server processes sharing one
// state: a small pool of connections, each with the statements prepared, reconnecting when the
// database went away.
#pragma once

#include "server/store/Store.h"

#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kserver {

class PostgresStore final : public Store {
public:
    ~PostgresStore() override;

    /** Connects to `url`, migrates the schema; null with *error on failure. */
    static std::unique_ptr<PostgresStore> open(const std::string& url, int connections, std::string* error);

    const char* kind() const override { return "postgresql"; }
    std::string describe() const override { return m_describe; }

    bool postScore(const std::string& game, int difficulty, const std::string& id, const std::string& name,
                   int64_t score, int64_t nowMillis, int64_t* best) override;
    bool topScores(const std::string& game, int difficulty, int limit, std::vector<RankEntry>* out) override;
    bool placeOf(const std::string& game, int difficulty, const std::string& id, RankEntry* out, bool* found) override;
    bool playerCount(const std::string& game, int difficulty, int64_t* out) override;
    /** The three reads of a page sent together (one round trip, one snapshot). */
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
        pg_conn* pg = nullptr;
        bool prepared = false;
    };
    class Result;

    PostgresStore() = default;
    bool connect(Connection* c, std::string* error);
    bool prepare(Connection* c, std::string* error);
    bool migrate(Connection* c, std::string* error);
    // Takes a free connection (connecting a new one while the pool is not full); -1 when none came.
    int acquire();
    void release(int index);
    // Runs the prepared statement `name`; on a broken connection it reconnects and tries once more
    // (every statement here may run twice without harm).
    bool run(const char* name, std::initializer_list<std::string> params, Result* out);

    std::string m_url;
    std::string m_describe;
    int m_capacity = 1;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<Connection> m_connections;
    std::vector<int> m_free;
};

} // namespace kserver
