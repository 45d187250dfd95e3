// SQLite store: every write is one autocommit statement; values only ever reach SQL as bound
// parameters.
#include "server/store/SqliteStore.h"

#include "server/ServerLog.h"
#include "server/store/SchemaMigrations.h"

#include <chrono>
#include <sqlite3.h>

#include <set>

namespace kserver {

namespace {

// The three overloads let Bound pick the SQLite bind call from the C++ type of each value, so an
// int64_t score is never narrowed to int. SQLITE_TRANSIENT makes SQLite copy the text at once, so
// the string need not outlive the call, and the explicit length keeps text with embedded zero
// bytes whole.
void bindValue(sqlite3_stmt* s, int index, const std::string& text)
{
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void bindValue(sqlite3_stmt* s, int index, int value)
{
    sqlite3_bind_int(s, index, value);
}

void bindValue(sqlite3_stmt* s, int index, int64_t value)
{
    sqlite3_bind_int64(s, index, value);
}

// Asks for the text before its byte count, because sqlite3_column_bytes then counts the UTF-8 form
// just produced. A NULL column becomes an empty string. The copy is needed because SQLite's buffer
// ends with the next step or reset.
std::string columnText(sqlite3_stmt* s, int column)
{
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// One use of a prepared statement: binds the values in order to ?1, ?2, ... and resets the
// statement when the scope ends, so an early return never leaves it holding a read lock.
class Bound {
public:
    // The fold over the comma operator runs left to right, so the first value gets index 1, the
    // second 2, and so on. Arguments must therefore follow the ?N order of the SQL, which differs
    // between statements: ranks queries take the difficulty before the id, clears queries take the
    // id right after the game.
    template <typename... Values>
    explicit Bound(sqlite3_stmt* s, const Values&... values) : m_s(s)
    {
        int index = 0;
        (bindValue(m_s, ++index, values), ...);
    }
    ~Bound()
    {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
    // A copy would reset the shared statement while the original was still reading from it.
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

private:
    // Borrowed: the statement belongs to m_statements and outlives this object.
    sqlite3_stmt* m_s;
};

constexpr const char* kPostScore =
    "INSERT INTO ranks (game, difficulty, id, name, score, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT (game, difficulty, id) DO UPDATE SET name = excluded.name, "
    "updated_at = CASE WHEN excluded.score > ranks.score THEN excluded.updated_at ELSE ranks.updated_at END, "
    "score = max(ranks.score, excluded.score) RETURNING score";
constexpr const char* kTopScores =
    "SELECT id, name, score FROM ranks WHERE game = ?1 AND difficulty = ?2 "
    "ORDER BY score DESC, updated_at ASC, id ASC LIMIT ?3";
// The players above are summed from the score-range counts (see the schema), not counted.
constexpr const char* kPlaceOf =
    "SELECT r.name, r.score, "
    "(SELECT COALESCE(SUM(c.players), 0) FROM rank_counts c WHERE c.game = r.game AND c.difficulty = r.difficulty "
    "AND c.level = 0 AND c.bucket > r.score AND c.bucket <= (r.score | 63)) + "
    "(SELECT COALESCE(SUM(c.players), 0) FROM rank_counts c WHERE c.game = r.game AND c.difficulty = r.difficulty "
    "AND c.level = 1 AND c.bucket > (r.score >> 6) AND c.bucket <= ((r.score >> 6) | 63)) + "
    "(SELECT COALESCE(SUM(c.players), 0) FROM rank_counts c WHERE c.game = r.game AND c.difficulty = r.difficulty "
    "AND c.level = 2 AND c.bucket > (r.score >> 12)) "
    "FROM ranks r WHERE r.game = ?1 AND r.difficulty = ?2 AND r.id = ?3";
constexpr const char* kPlayerCount =
    "SELECT COALESCE(SUM(players), 0) FROM rank_counts WHERE game = ?1 AND difficulty = ?2 AND level = 2";
constexpr const char* kAllScores = "SELECT id, score FROM ranks WHERE game = ?1 AND difficulty = ?2";
constexpr const char* kRecordClear =
    "INSERT INTO clears (game, id, mode, slot, cleared_at) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (game, id, mode, slot) DO UPDATE SET cleared_at = max(clears.cleared_at, excluded.cleared_at)";
constexpr const char* kLastClear =
    "SELECT cleared_at FROM clears WHERE game = ?1 AND id = ?2 AND mode = ?3 AND slot = ?4";
constexpr const char* kPublishSetting =
    "INSERT INTO settings (name, value, version) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (name) DO UPDATE SET value = excluded.value, version = excluded.version "
    "WHERE excluded.version > settings.version";
constexpr const char* kReadSetting = "SELECT value, version FROM settings WHERE name = ?1";
constexpr const char* kPutCloudSlot =
    "INSERT INTO cloud_slots (code_hash, slot, created_at, expires_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (code_hash) DO NOTHING";
constexpr const char* kCloudSlot = "SELECT slot FROM cloud_slots WHERE code_hash = ?1 AND expires_at > ?2";
constexpr const char* kRemoveExpiredCloudSlots = "DELETE FROM cloud_slots WHERE expires_at <= ?1";

// Ranking pages are read by this many connections at once, beside the writer.
constexpr int kReaders = 4;
// A map of up to 4 GB of the file (pages are shared with the system's cache, not copied) and a page
// cache of 64 MB per connection.
// The log's length (frames of one page) past which a checkpoint makes it start over.
constexpr int kWalRestartFrames = 16384;
// ... once a pass finds fewer new frames than this, the writer is held for the last one.
constexpr int kWalTailFrames = 2048;

constexpr const char* kCachePragmas = "PRAGMA mmap_size=4294967296; PRAGMA cache_size=-65536;";

} // namespace

// A free read-only connection for as long as the scope lasts.
class SqliteStore::Reader {
public:
    explicit Reader(SqliteStore& store) : m_store(store)
    {
        std::unique_lock<std::mutex> lock(store.m_readMutex);
        store.m_readFreed.wait(lock, [&] { return !store.m_freeReaders.empty(); });
        m_c = store.m_freeReaders.back();
        store.m_freeReaders.pop_back();
    }
    ~Reader()
    {
        {
            std::lock_guard<std::mutex> lock(m_store.m_readMutex);
            m_store.m_freeReaders.push_back(m_c);
        }
        m_store.m_readFreed.notify_one();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    Connection& connection() { return *m_c; }

private:
    SqliteStore& m_store;
    Connection* m_c = nullptr;
};

SqliteStore::Connection::~Connection()
{
    for (auto& entry : statements) {
        sqlite3_finalize(entry.second);
    }
    if (db) {
        sqlite3_close(db);
    }
}

SqliteStore::~SqliteStore()
{
    if (m_checkpointer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_checkpointMutex);
            m_closing = true;
        }
        m_checkpointWake.notify_all();
        m_checkpointer.join();
    }
    if (m_checkpointDb) {
        sqlite3_close(m_checkpointDb);
    }
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, bool fullSync, std::string* error)
{
    std::unique_ptr<SqliteStore> store(new SqliteStore());
    store->m_path = path;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &store->m_writer.db, flags, nullptr) != SQLITE_OK) {
        *error = "cannot open " + path + ": " +
                 (store->m_writer.db ? sqlite3_errmsg(store->m_writer.db) : "out of memory");
        return nullptr;
    }
    // Another process on the same file (a second server, a backup) waits instead of failing.
    sqlite3_busy_timeout(store->m_writer.db, 5000);
    // WAL: readers never block the writer. NORMAL: a commit is in the file (the operating system's
    // cache) before the reply goes out, so a killed process loses nothing; FULL also waits for the disk.
    // The file is read through a memory map and the writer keeps a large cache: with millions of
    // players a post touches pages of four B-trees, which must not each cost a read from the system.
    const std::string pragmas = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") +
                                (fullSync ? "FULL" : "NORMAL") + "; PRAGMA foreign_keys=ON; " +
                                kCachePragmas;
    if (!store->exec(pragmas.c_str(), error) || !store->migrate(error)) {
        return nullptr;
    }
    for (int i = 0; i < kReaders; ++i) {
        auto reader = std::make_unique<Connection>();
        if (sqlite3_open_v2(path.c_str(), &reader->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(reader->db, (std::string("PRAGMA query_only=ON; ") + kCachePragmas).c_str(), nullptr, nullptr,
                         nullptr) != SQLITE_OK) {
            *error = "cannot open " + path + " for reading: " +
                     (reader->db ? sqlite3_errmsg(reader->db) : "out of memory");
            return nullptr;
        }
        sqlite3_busy_timeout(reader->db, 5000);
        store->m_freeReaders.push_back(reader.get());
        store->m_readers.push_back(std::move(reader));
    }
    // A checkpoint on the committing connection makes every few hundredth request wait for the
    // disk (milliseconds); the thread below does them instead, beside the writes (WAL allows it).
    // Without its connection the requests checkpoint as SQLite does by default.
    if (sqlite3_open_v2(path.c_str(), &store->m_checkpointDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(store->m_checkpointDb, 5000);
        std::string ignored;
        // A connection that has read nothing yet does not know the file is in WAL mode, and a
        // checkpoint on it does nothing at all: it reads the schema first.
        if (sqlite3_exec(store->m_checkpointDb, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
                SQLITE_OK &&
            store->exec("PRAGMA wal_autocheckpoint=0;", &ignored)) {
            store->m_checkpointer = std::thread([s = store.get()] { s->checkpoints(); });
        }
    }
    return store;
}

void SqliteStore::checkpoints()
{
    std::unique_lock<std::mutex> lock(m_checkpointMutex);
    int settled = -1; // the log's length after the last complete copy under the writer
    while (!m_closing) {
        m_checkpointWake.wait_for(lock, std::chrono::milliseconds(250));
        lock.unlock();
        // PASSIVE: copies what no reader still needs, without waiting for anyone.
        int frames = 0;
        int copied = 0;
        sqlite3_wal_checkpoint_v2(m_checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
        // A log copied completely and not written since starts over at the next commit anyway.
        if (frames > kWalRestartFrames && !(frames == settled && copied == frames)) {
            // Under posts that never pause the copy never catches up with the end of the log, and
            // SQLite starts the log over only when it has: the log would grow for as long as the
            // posts go on (gigabytes in minutes). Passes right after each other copy less and less
            // (what came during the one before); the last one holds the writer for a moment (ahead
            // of the posts waiting for it: 5-15 ms), so the copy is complete and the next commit
            // writes at the start of the log again. The file keeps its length (cutting a file of
            // hundreds of megabytes stalled that commit for a quarter of a second).
            int before = frames;
            for (int pass = 0; pass < 4; ++pass) {
                sqlite3_wal_checkpoint_v2(m_checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
                const bool small = frames - before < kWalTailFrames;
                before = frames;
                if (small) {
                    break;
                }
            }
            m_mutex.lockFirst();
            std::lock_guard<FairLock> writer(m_mutex, std::adopt_lock);
            sqlite3_wal_checkpoint_v2(m_checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
            settled = copied == frames ? frames : -1;
        }
        lock.lock();
    }
}

std::string SqliteStore::describe() const
{
    return "sqlite " + m_path;
}

bool SqliteStore::exec(const char* sql, std::string* error)
{
    char* message = nullptr;
    if (sqlite3_exec(m_writer.db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = std::string(message ? message : sqlite3_errmsg(m_writer.db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteStore::migrate(std::string* error)
{
    // IMMEDIATE takes the write lock first, so two servers starting on one file migrate in turn.
    if (!exec("BEGIN IMMEDIATE", error)) {
        *error = "cannot start the schema update: " + *error;
        return false;
    }
    auto rollback = [&](const std::string& why) {
        std::string ignored;
        exec("ROLLBACK", &ignored);
        *error = why;
        return false;
    };
    if (!exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)",
              error)) {
        return rollback("cannot create schema_migrations: " + *error);
    }
    std::set<int> applied;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_writer.db, "SELECT version FROM schema_migrations", -1, &s, nullptr) != SQLITE_OK) {
        return rollback(std::string("cannot read schema_migrations: ") + sqlite3_errmsg(m_writer.db));
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
        applied.insert(sqlite3_column_int(s, 0));
    }
    sqlite3_finalize(s);
    std::string why;
    if (!SchemaMigrations::applyMissing(
            applied, SqlDialect::Sqlite, "strftime('%s','now')",
            [this](const std::string& sql, std::string* dbError) { return exec(sql.c_str(), dbError); }, &why)) {
        return rollback(why);
    }
    if (!exec("COMMIT", error)) {
        return rollback("cannot commit the schema update: " + *error);
    }
    return true;
}

sqlite3_stmt* SqliteStore::statement(Connection& c, const char* sql)
{
    auto it = c.statements.find(sql);
    if (it != c.statements.end()) {
        return it->second;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        fail(c.db, "prepare");
        return nullptr;
    }
    c.statements.emplace(sql, s);
    return s;
}

void SqliteStore::fail(sqlite3* db, const char* what)
{
    ServerLog::error(std::string("store: sqlite ") + what + " failed: " + sqlite3_errmsg(db));
}

// A row counts as failure here, so a statement that returns rows must have them stepped over
// first, as postScore does.
bool SqliteStore::stepDone(sqlite3_stmt* s, const char* what)
{
    if (sqlite3_step(s) != SQLITE_DONE) {
        fail(what);
        return false;
    }
    return true;
}

bool SqliteStore::stepOptionalRow(sqlite3_stmt* s, const char* what, bool* found)
{
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        fail(sqlite3_db_handle(s), what);
        return false;
    }
    *found = rc == SQLITE_ROW;
    return true;
}

bool SqliteStore::postScore(const std::string& game, int difficulty, const std::string& id, const std::string& name,
                            int64_t score, int64_t nowMillis, int64_t* best)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kPostScore);
    if (!s) {
        return false;
    }
    Bound bound(s, game, difficulty, id, name, score, nowMillis);
    if (sqlite3_step(s) != SQLITE_ROW) {
        fail("rank update");
        return false;
    }
    *best = sqlite3_column_int64(s, 0);
    // The statement commits when it is stepped to its end.
    return stepDone(s, "rank update");
}

bool SqliteStore::rankPage(const std::string& game, int difficulty, int limit, const std::string& id,
                           std::vector<RankEntry>* top, int64_t* players, RankEntry* you, bool* found)
{
    Reader reader(*this);
    Connection& c = reader.connection();
    // One snapshot for the three: the count and the place agree even while posts commit.
    if (sqlite3_exec(c.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(c.db, "ranking page");
        return false;
    }
    *found = false;
    const bool ok = topScoresOn(c, game, difficulty, limit, top) && playerCountOn(c, game, difficulty, players) &&
                    (id.empty() || placeOfOn(c, game, difficulty, id, you, found));
    sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
    return ok;
}

bool SqliteStore::topScores(const std::string& game, int difficulty, int limit, std::vector<RankEntry>* out)
{
    Reader reader(*this);
    return topScoresOn(reader.connection(), game, difficulty, limit, out);
}

bool SqliteStore::placeOf(const std::string& game, int difficulty, const std::string& id, RankEntry* out, bool* found)
{
    Reader reader(*this);
    return placeOfOn(reader.connection(), game, difficulty, id, out, found);
}

bool SqliteStore::playerCount(const std::string& game, int difficulty, int64_t* out)
{
    Reader reader(*this);
    return playerCountOn(reader.connection(), game, difficulty, out);
}

bool SqliteStore::topScoresOn(Connection& c, const std::string& game, int difficulty, int limit,
                              std::vector<RankEntry>* out)
{
    out->clear();
    sqlite3_stmt* s = statement(c, kTopScores);
    if (!s) {
        return false;
    }
    Bound bound(s, game, difficulty, limit);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        RankEntry e;
        e.id = columnText(s, 0);
        e.name = columnText(s, 1);
        e.score = sqlite3_column_int64(s, 2);
        // Sorted by score: a player's place is one more than the number of rows before the first equal score.
        e.place = (!out->empty() && out->back().score == e.score) ? out->back().place
                                                                   : static_cast<int64_t>(out->size()) + 1;
        out->push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) {
        fail(c.db, "ranking read");
        return false;
    }
    return true;
}

bool SqliteStore::placeOfOn(Connection& c, const std::string& game, int difficulty, const std::string& id,
                            RankEntry* out, bool* found)
{
    sqlite3_stmt* s = statement(c, kPlaceOf);
    if (!s) {
        return false;
    }
    Bound bound(s, game, difficulty, id);
    if (!stepOptionalRow(s, "place read", found)) {
        return false;
    }
    if (*found) {
        out->id = id;
        out->name = columnText(s, 0);
        out->score = sqlite3_column_int64(s, 1);
        out->place = sqlite3_column_int64(s, 2) + 1;
    }
    return true;
}

bool SqliteStore::playerCountOn(Connection& c, const std::string& game, int difficulty, int64_t* out)
{
    sqlite3_stmt* s = statement(c, kPlayerCount);
    if (!s) {
        return false;
    }
    Bound bound(s, game, difficulty);
    if (sqlite3_step(s) != SQLITE_ROW) {
        fail(c.db, "player count");
        return false;
    }
    *out = sqlite3_column_int64(s, 0);
    return true;
}

bool SqliteStore::allScores(const std::string& game, int difficulty, std::map<std::string, int64_t>* out)
{
    Reader reader(*this);
    out->clear();
    sqlite3_stmt* s = statement(reader.connection(), kAllScores);
    if (!s) {
        return false;
    }
    Bound bound(s, game, difficulty);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        (*out)[columnText(s, 0)] = sqlite3_column_int64(s, 1);
    }
    if (rc != SQLITE_DONE) {
        fail(reader.connection().db, "score export");
        return false;
    }
    return true;
}

bool SqliteStore::recordClear(const std::string& game, const std::string& id, int mode, int slot, int64_t at)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kRecordClear);
    if (!s) {
        return false;
    }
    Bound bound(s, game, id, mode, slot, at);
    return stepDone(s, "clear record");
}

bool SqliteStore::lastClear(const std::string& game, const std::string& id, int mode, int slot, int64_t* at,
                            bool* found)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kLastClear);
    if (!s) {
        return false;
    }
    Bound bound(s, game, id, mode, slot);
    if (!stepOptionalRow(s, "clear read", found)) {
        return false;
    }
    if (*found) {
        *at = sqlite3_column_int64(s, 0);
    }
    return true;
}

bool SqliteStore::publishSetting(const std::string& name, const std::string& value, int64_t version)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kPublishSetting);
    if (!s) {
        return false;
    }
    Bound bound(s, name, value, version);
    return stepDone(s, "setting write");
}

bool SqliteStore::readSetting(const std::string& name, std::string* value, int64_t* version, bool* found)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kReadSetting);
    if (!s) {
        return false;
    }
    Bound bound(s, name);
    if (!stepOptionalRow(s, "setting read", found)) {
        return false;
    }
    if (*found) {
        *value = columnText(s, 0);
        *version = sqlite3_column_int64(s, 1);
    }
    return true;
}

bool SqliteStore::putCloudSlot(const std::string& codeHash, const std::string& slot, int64_t createdAt,
                               int64_t expiresAt, bool* stored)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kPutCloudSlot);
    if (!s) {
        return false;
    }
    Bound bound(s, codeHash, slot, createdAt, expiresAt);
    if (!stepDone(s, "cloud slot write")) {
        return false;
    }
    *stored = sqlite3_changes(m_writer.db) == 1;
    return true;
}

bool SqliteStore::cloudSlot(const std::string& codeHash, int64_t now, std::string* slot, bool* found)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kCloudSlot);
    if (!s) {
        return false;
    }
    Bound bound(s, codeHash, now);
    if (!stepOptionalRow(s, "cloud slot read", found)) {
        return false;
    }
    if (*found) {
        *slot = columnText(s, 0);
    }
    return true;
}

bool SqliteStore::removeExpiredCloudSlots(int64_t now, int64_t* removed)
{
    std::lock_guard<FairLock> lock(m_mutex);
    sqlite3_stmt* s = statement(kRemoveExpiredCloudSlots);
    if (!s) {
        return false;
    }
    Bound bound(s, now);
    if (!stepDone(s, "cloud slot expiry")) {
        return false;
    }
    *removed = sqlite3_changes(m_writer.db);
    return true;
}

} // namespace kserver
