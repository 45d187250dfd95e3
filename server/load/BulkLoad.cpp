// Bulk loading and direct reads, on SQLite and PostgreSQL.
#include "server/load/BulkLoad.h"

#include "server/store/SchemaMigrations.h"
#include "server/store/StoreFactory.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <random>

namespace kserver {

namespace {

constexpr int64_t kFirstTime = 1700000000000; // the bulk players reached their bests one ms apart from here

struct Sqlite {
    sqlite3* db = nullptr;
    ~Sqlite()
    {
        if (db) {
            sqlite3_close(db);
        }
    }
    bool open(const std::string& dataDir, std::string* error)
    {
        const std::string path = dataDir + "/kelvane.db";
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            *error = "cannot open " + path;
            return false;
        }
        sqlite3_busy_timeout(db, 5000);
        return true;
    }
    bool exec(const std::string& sql, std::string* error)
    {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            *error = sql.substr(0, 40) + ": " + (message ? message : sqlite3_errmsg(db));
            sqlite3_free(message);
            return false;
        }
        return true;
    }
};

struct Postgres {
    PGconn* c = nullptr;
    ~Postgres()
    {
        if (c) {
            PQfinish(c);
        }
    }
    bool open(const std::string& url, std::string* error)
    {
        c = PQconnectdb(url.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            *error = std::string("cannot connect: ") + PQerrorMessage(c);
            return false;
        }
        PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        return true;
    }
    bool exec(const std::string& sql, std::string* error, std::string* firstValue = nullptr)
    {
        PGresult* r = PQexec(c, sql.c_str());
        const ExecStatusType st = PQresultStatus(r);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok) {
            *error = sql.substr(0, 40) + ": " + PQerrorMessage(c);
        } else if (firstValue && PQntuples(r) > 0) {
            *firstValue = PQgetvalue(r, 0, 0);
        }
        PQclear(r);
        return ok;
    }
};

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char ch : text) {
        out += ch;
        if (ch == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

// Counting the loaded players one row at a time would take the count trigger's work 3 times per
// player; the load suspends the insert trigger and counts the whole board afterwards instead, in
// the same transaction (nothing else writes meanwhile: the load holds the write lock).
std::string recountBoard(const std::string& game, int difficulty)
{
    const std::string board = "game = " + quoted(game) + " AND difficulty = " + std::to_string(difficulty);
    std::string sql = "DELETE FROM rank_counts WHERE " + board + ";";
    const char* buckets[] = {"score", "score >> 6", "score >> 12"};
    for (int level = 0; level < 3; ++level) {
        sql += " INSERT INTO rank_counts (game, difficulty, level, bucket, players) SELECT game, difficulty, " +
               std::to_string(level) + ", " + buckets[level] + ", COUNT(*) FROM ranks WHERE " + board +
               " GROUP BY game, difficulty, " + buckets[level] + ";";
    }
    return sql;
}

// The schema's SQLite statement that creates the insert count trigger.
std::string sqliteInsertTrigger()
{
    for (const SchemaMigration& step : SchemaMigrations::all()) {
        for (const std::string& sql : step.sqlite) {
            if (sql.rfind("CREATE TRIGGER ranks_count_insert ", 0) == 0) {
                return sql;
            }
        }
    }
    return "";
}

} // namespace

std::string BulkLoad::playerId(int64_t n)
{
    return "bulk-" + std::to_string(n);
}

bool BulkLoad::load(const Options& o, std::string* error)
{
    {
        // The store creates (or brings up to date) the schema, triggers included.
        StoreOptions so;
        so.db = o.db;
        so.dataDir = o.dataDir;
        so.pgConnections = 1;
        if (!StoreFactory::open(so, error)) {
            return false;
        }
    }
    std::mt19937_64 random(o.seed);
    std::uniform_int_distribution<int64_t> pickScore(0, o.maxScore);

    if (o.db.empty()) {
        Sqlite s;
        if (!s.open(o.dataDir, error)) {
            return false;
        }
        // One transaction; the rollback journal instead of the WAL for it (a WAL would grow to the
        // size of the whole load), and a large page cache for the indexes' random inserts.
        const std::string trigger = sqliteInsertTrigger();
        if (trigger.empty()) {
            *error = "the schema has no insert count trigger";
            return false;
        }
        if (!s.exec("PRAGMA journal_mode=DELETE; PRAGMA cache_size=-1000000; BEGIN IMMEDIATE; "
                    "DROP TRIGGER ranks_count_insert",
                    error)) {
            return false;
        }
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(s.db,
                               "INSERT INTO ranks (game, difficulty, id, name, score, updated_at) "
                               "VALUES (?1, ?2, ?3, ?3, ?4, ?5)",
                               -1, &insert, nullptr) != SQLITE_OK) {
            *error = sqlite3_errmsg(s.db);
            return false;
        }
        for (int64_t n = 0; n < o.players; ++n) {
            const std::string id = playerId(n);
            sqlite3_bind_text(insert, 1, o.game.data(), static_cast<int>(o.game.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, o.difficulty);
            sqlite3_bind_text(insert, 3, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 4, pickScore(random));
            sqlite3_bind_int64(insert, 5, kFirstTime + n);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                *error = std::string("insert: ") + sqlite3_errmsg(s.db);
                sqlite3_finalize(insert);
                return false;
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        return s.exec(trigger, error) && s.exec(recountBoard(o.game, o.difficulty), error) &&
               s.exec("COMMIT; PRAGMA journal_mode=WAL", error);
    }

    Postgres p;
    if (!p.open(o.db, error) || !p.exec("SET synchronous_commit = off", error) || !p.exec("BEGIN", error) ||
        !p.exec("ALTER TABLE ranks DISABLE TRIGGER ranks_count_insert", error)) {
        return false;
    }
    // COPY in chunks, each one round of the client's buffer.
    constexpr int64_t kChunk = 100000;
    std::string rows;
    for (int64_t first = 0; first < o.players; first += kChunk) {
        PGresult* start = PQexec(p.c, "COPY ranks (game, difficulty, id, name, score, updated_at) FROM STDIN");
        const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
        PQclear(start);
        if (!copying) {
            *error = std::string("copy: ") + PQerrorMessage(p.c);
            return false;
        }
        const int64_t last = std::min(o.players, first + kChunk);
        rows.clear();
        const std::string prefix = o.game + "\t" + std::to_string(o.difficulty) + "\t";
        for (int64_t n = first; n < last; ++n) {
            const std::string id = playerId(n);
            rows += prefix + id + "\t" + id + "\t" + std::to_string(pickScore(random)) + "\t" +
                    std::to_string(kFirstTime + n) + "\n";
        }
        if (PQputCopyData(p.c, rows.data(), static_cast<int>(rows.size())) != 1 || PQputCopyEnd(p.c, nullptr) != 1) {
            *error = std::string("copy: ") + PQerrorMessage(p.c);
            return false;
        }
        bool ok = true;
        while (PGresult* r = PQgetResult(p.c)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                *error = std::string("copy: ") + PQresultErrorMessage(r);
                ok = false;
            }
            PQclear(r);
        }
        if (!ok) {
            return false;
        }
    }
    // Then as a store in service would be: vacuumed (the visibility map lets the count sums and the
    // best 100 read the indexes alone), its statistics taken, and the load's writes checkpointed, so
    // the measurements after it do not run beside the database catching up on a load of gigabytes.
    return p.exec("ALTER TABLE ranks ENABLE TRIGGER ranks_count_insert", error) &&
           p.exec(recountBoard(o.game, o.difficulty), error) && p.exec("COMMIT", error) &&
           p.exec("VACUUM ANALYZE ranks", error) && p.exec("VACUUM ANALYZE rank_counts", error) &&
           p.exec("CHECKPOINT", error);
}

bool BulkLoad::countAbove(const Options& o, int64_t score, int64_t* out, std::string* error)
{
    const std::string sql = "SELECT COUNT(*) FROM ranks WHERE game = " + quoted(o.game) +
                            " AND difficulty = " + std::to_string(o.difficulty) +
                            " AND score > " + std::to_string(score);
    if (o.db.empty()) {
        Sqlite s;
        if (!s.open(o.dataDir, error)) {
            return false;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(s.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW) {
            *error = sqlite3_errmsg(s.db);
            sqlite3_finalize(st);
            return false;
        }
        *out = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return true;
    }
    Postgres p;
    std::string value;
    if (!p.open(o.db, error) || !p.exec(sql, error, &value)) {
        return false;
    }
    *out = std::strtoll(value.c_str(), nullptr, 10);
    return true;
}

} // namespace kserver
