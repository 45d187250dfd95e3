// PostgreSQL store: prepared statements with every value sent as a parameter, one statement per
// write (INSERT ... ON CONFLICT keeps the best score, the latest clear and the newest setting
// atomically, whatever the number of server processes writing at once).
#include "server/store/PostgresStore.h"

#include "server/ServerLog.h"
#include "server/store/SchemaMigrations.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <set>

namespace kserver {

namespace {

// Turns each store operation into a named prepared statement run on a pooled libpq connection.
// Opening the store connects the first slot, brings the schema up to date and prepares the
// statements; the other slots connect when first borrowed. Most calls go through run, which
// borrows a slot, repairs its connection if needed, executes and gives the slot back, while the
// ranking page drives its own slot in pipeline mode. Threads share only the list of free slots,
// guarded by a mutex, and a borrowed slot belongs to one caller until its release. Methods return
// false when the database failed; a missing row is reported separately through found or stored.
struct StatementText {
    const char* name;
    const char* sql;
};

// The order of $1, $2 and so on is the order in which the callers list their values. In post_score
// the SET expressions all see the old row, so posting 480 over 500 replaces the name but keeps 500
// and its time. In place_of a score of 5000 adds level 0 buckets 5001 to 5055, level 1 buckets 79
// to 127 (scores 5056 to 8191) and level 2 buckets from 2 up (8192 and more). player_count reads
// level 2 alone because a player is counted once on each level.
const StatementText kStatements[] = {
    {"post_score",
     "INSERT INTO ranks (game, difficulty, id, name, score, updated_at) VALUES ($1, $2, $3, $4, $5, $6) "
     "ON CONFLICT (game, difficulty, id) DO UPDATE SET name = EXCLUDED.name, "
     "updated_at = CASE WHEN EXCLUDED.score > ranks.score THEN EXCLUDED.updated_at ELSE ranks.updated_at END, "
     "score = GREATEST(ranks.score, EXCLUDED.score) RETURNING score"},
    {"top_scores",
     "SELECT id, name, score FROM ranks WHERE game = $1 AND difficulty = $2 "
     "ORDER BY score DESC, updated_at ASC, id ASC LIMIT $3"},
    // The players above are summed from the score-range counts (see the schema), not counted.
    {"place_of",
     "SELECT r.name, r.score, "
     "(SELECT COALESCE(SUM(c.players), 0) FROM rank_counts c WHERE c.game = r.game AND c.difficulty = r.difficulty "
     "AND c.level = 0 AND c.bucket > r.score AND c.bucket <= (r.score | 63)) + "
     "(SELECT COALESCE(SUM(c.players), 0) FROM rank_counts c WHERE c.game = r.game AND c.difficulty = r.difficulty "
     "AND c.level = 1 AND c.bucket > (r.score >> 6) AND c.bucket <= ((r.score >> 6) | 63)) + "
     "(SELECT COALESCE(SUM(c.players), 0) FROM rank_counts c WHERE c.game = r.game AND c.difficulty = r.difficulty "
     "AND c.level = 2 AND c.bucket > (r.score >> 12)) "
     "FROM ranks r WHERE r.game = $1 AND r.difficulty = $2 AND r.id = $3"},
    {"player_count",
     "SELECT COALESCE(SUM(players), 0) FROM rank_counts WHERE game = $1 AND difficulty = $2 AND level = 2"},
    {"all_scores", "SELECT id, score FROM ranks WHERE game = $1 AND difficulty = $2"},
    {"record_clear",
     "INSERT INTO clears (game, id, mode, slot, cleared_at) VALUES ($1, $2, $3, $4, $5) "
     "ON CONFLICT (game, id, mode, slot) DO UPDATE SET cleared_at = GREATEST(clears.cleared_at, EXCLUDED.cleared_at)"},
    {"last_clear", "SELECT cleared_at FROM clears WHERE game = $1 AND id = $2 AND mode = $3 AND slot = $4"},
    {"publish_setting",
     "INSERT INTO settings (name, value, version) VALUES ($1, $2, $3) "
     "ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value, version = EXCLUDED.version "
     "WHERE EXCLUDED.version > settings.version"},
    {"read_setting", "SELECT value, version FROM settings WHERE name = $1"},
    {"put_cloud_slot",
     "INSERT INTO cloud_slots (code_hash, slot, created_at, expires_at) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (code_hash) DO NOTHING RETURNING 1"},
    {"cloud_slot", "SELECT slot FROM cloud_slots WHERE code_hash = $1 AND expires_at > $2"},
    {"remove_expired_cloud_slots", "DELETE FROM cloud_slots WHERE expires_at <= $1"},
};

// Any number will do as long as no other program on the same database takes this advisory lock.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(72701515)";

// libpq messages end in a newline and may span lines, which would split a log entry: "a\nb\n"
// becomes "a b". A null message gives an empty string.
std::string oneLine(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    return text;
}

// Results are requested in text format, so numbers arrive as decimal digits. Null or empty text
// gives 0.
int64_t toInt(const char* text)
{
    return text ? std::strtoll(text, nullptr, 10) : 0;
}

} // namespace

// Owns one PGresult and clears it on destruction or replacement. Copying is disabled because two
// owners would clear the same result twice.
class PostgresStore::Result {
public:
    Result() = default;
    ~Result() { reset(nullptr); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    // Takes ownership of r and frees the result held before, which lets one Result serve several
    // statements in a row.
    void reset(PGresult* r)
    {
        if (m_r) {
            PQclear(m_r);
        }
        m_r = r;
    }
    PGresult* get() const { return m_r; }
    // Zero without a result, so loops over rows and row-count checks need no null test of their
    // own.
    int rows() const { return m_r ? PQntuples(m_r) : 0; }
    // An SQL NULL has length 0 and so reads as an empty string.
    std::string text(int row, int column) const
    {
        return std::string(PQgetvalue(m_r, row, column), static_cast<size_t>(PQgetlength(m_r, row, column)));
    }
    int64_t integer(int row, int column) const { return toInt(PQgetvalue(m_r, row, column)); }

private:
    PGresult* m_r = nullptr;
};

// Slots that were never used, or whose connection failed, hold null and are skipped.
PostgresStore::~PostgresStore()
{
    for (Connection& c : m_connections) {
        if (c.pg) {
            PQfinish(c.pg);
        }
    }
}

// Only slot 0 is connected here, so a wrong address or a failed migration shows at startup; the
// returned store is null in that case and *error says why.
std::unique_ptr<PostgresStore> PostgresStore::open(const std::string& url, int connections, std::string* error)
{
    std::unique_ptr<PostgresStore> store(new PostgresStore());
    store->m_url = url;
    store->m_capacity = connections < 1 ? 1 : connections;
    // Sized once and not resized afterwards: run and rankPage keep references to elements while
    // other threads use other slots.
    store->m_connections.resize(static_cast<size_t>(store->m_capacity));
    // Filled downwards because acquire takes from the back: with 3 slots the list is 2, 1, 0 and
    // the already connected slot 0 goes out first.
    for (int i = store->m_capacity - 1; i >= 0; --i) {
        store->m_free.push_back(i);
    }

    // Parsed here only to reject a malformed address and to look for a password; connect hands the
    // original text to libpq again.
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &parseError);
    if (!options) {
        *error = "the database address is not valid: " + oneLine(parseError);
        PQfreemem(parseError);
        return nullptr;
    }
    // libpq ends the option array with an entry whose keyword is null.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (std::string(o->keyword) == "password" && o->val && *o->val) {
            ServerLog::warning("store: the database address holds a password, which every user of this machine can "
                               "read in the process list; keep it in a password file (PGPASSFILE) instead");
        }
    }
    PQconninfoFree(options);

    Connection& first = store->m_connections[0];
    // The order matters: preparing a statement fails if its tables do not exist yet, so the
    // migration comes first. On failure the unique_ptr destroys the store, which closes the
    // connection.
    if (!store->connect(&first, error) || !store->migrate(&first, error) || !store->prepare(&first, error)) {
        return nullptr;
    }
    // The description is put together from what the live connection reports, not from the address,
    // so a password in the address does not end up in it.
    const char* host = PQhost(first.pg);
    store->m_describe = std::string("postgresql database \"") + PQdb(first.pg) + "\" as \"" + PQuser(first.pg) +
                        "\" on " + (host && *host ? host : "the default socket") + " port " + PQport(first.pg) +
                        ", up to " + std::to_string(store->m_capacity) + " connections";
    return store;
}

// Serves both the first connection of a slot and a reconnection. On success the slot is connected
// but has no statements; the caller must still run prepare.
bool PostgresStore::connect(Connection* c, std::string* error)
{
    if (c->pg) {
        PQfinish(c->pg);
    }
    // Prepared statements live in the database session, so a new session starts without them.
    c->prepared = false;
    // A database that does not answer must not hold a worker for minutes: connecting gives up after
    // 5 s and a statement after 10 s, unless the address says otherwise (its values come later and win).
    const char* keys[] = {"connect_timeout", "options", "dbname", nullptr};
    // The final 1 lets libpq expand dbname as a full connection string, which is how the whole
    // address fits in one value.
    const char* values[] = {"5", "-c statement_timeout=10000", m_url.c_str(), nullptr};
    c->pg = PQconnectdbParams(keys, values, 1);
    // A failed attempt still returns an object that must be finished; null comes back only when
    // memory ran out.
    if (!c->pg || PQstatus(c->pg) != CONNECTION_OK) {
        *error = "cannot connect to the database: " + oneLine(c->pg ? PQerrorMessage(c->pg) : "out of memory");
        if (c->pg) {
            PQfinish(c->pg);
            // Null marks the slot as unconnected, so its next user tries again and the destructor
            // does not finish it twice.
            c->pg = nullptr;
        }
        return false;
    }
    // Notices (e.g. "relation already exists") are not the server's business.
    PQsetNoticeProcessor(c->pg, [](void*, const char*) {}, nullptr);
    return true;
}

// No parameter types are given, so the server infers each from its place in the SQL and converts
// the text values itself.
bool PostgresStore::prepare(Connection* c, std::string* error)
{
    for (const StatementText& s : kStatements) {
        Result r;
        r.reset(PQprepare(c->pg, s.name, s.sql, 0, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            *error = std::string("cannot prepare ") + s.name + ": " + oneLine(PQerrorMessage(c->pg));
            return false;
        }
    }
    // Set only once the whole list is prepared, because callers take the flag as leave to execute
    // any name.
    c->prepared = true;
    return true;
}

// Runs everything in one transaction on c: either all missing steps and their version records are
// committed, or none are.
bool PostgresStore::migrate(Connection* c, std::string* error)
{
    // Accepts both kinds of success since the statements include SELECTs as well as commands. The
    // database's message goes to *error, which the failure branches then prefix.
    auto exec = [&](const std::string& sql, Result* r) {
        r->reset(PQexec(c->pg, sql.c_str()));
        const ExecStatusType st = PQresultStatus(r->get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            *error = oneLine(PQerrorMessage(c->pg));
            return false;
        }
        return true;
    };
    // Ends the transaction so the connection is not left in an aborted one. The outcome of
    // ROLLBACK is ignored so that the first cause is the one reported.
    auto rollback = [&](const std::string& why) {
        Result ignored;
        ignored.reset(PQexec(c->pg, "ROLLBACK"));
        *error = why;
        return false;
    };
    Result r;
    if (!exec("BEGIN", &r)) {
        return rollback("cannot start the schema update: " + *error);
    }
    // Processes starting together migrate in turn: the lock is held until the transaction ends.
    if (!exec(kMigrationLock, &r)) {
        return rollback("cannot lock the schema: " + *error);
    }
    if (!exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)",
              &r)) {
        return rollback("cannot create schema_migrations: " + *error);
    }
    if (!exec("SELECT version FROM schema_migrations", &r)) {
        return rollback("cannot read schema_migrations: " + *error);
    }
    // Copied out of r before the steps run, because each step's exec replaces that result.
    std::set<int> applied;
    for (int i = 0; i < r.rows(); ++i) {
        applied.insert(static_cast<int>(r.integer(i, 0)));
    }
    std::string why;
    // Adapts exec to the callback applyMissing expects, with the message handed over through
    // dbError so the step number can be added to it.
    const auto run = [&](const std::string& sql, std::string* dbError) {
        if (exec(sql, &r)) {
            return true;
        }
        *dbError = *error;
        return false;
    };
    if (!SchemaMigrations::applyMissing(applied, SqlDialect::Postgresql, "CAST(EXTRACT(EPOCH FROM now()) AS BIGINT)", run, &why)) {
        return rollback(why);
    }
    if (!exec("COMMIT", &r)) {
        return rollback("cannot commit the schema update: " + *error);
    }
    return true;
}

// Returns a slot index that the caller must give back through release, or -1 after 10 s without
// one.
int PostgresStore::acquire()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before waiting and after each wake-up, so a free slot is taken at
    // once and a spurious wake-up does no harm.
    if (!m_freed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_free.empty(); })) {
        return -1;
    }
    // The slot released last is reused first, so requests that do not overlap keep to one
    // connection and the rest stay unopened.
    const int index = m_free.back();
    m_free.pop_back();
    return index;
}

// One slot came back, so one waiter is woken, after the mutex is unlocked so that it need not
// block on it again.
void PostgresStore::release(int index)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(index);
    }
    m_freed.notify_one();
}

// Returns true with the answer in out, whose rows may be none; false means the failure has been
// logged.
bool PostgresStore::run(const char* name, std::initializer_list<std::string> params, Result* out)
{
    const int index = acquire();
    if (index < 0) {
        ServerLog::error(std::string("store: no free database connection for ") + name + " within 10 s");
        return false;
    }
    // Gives the slot back on every way out of the function, including the early returns below.
    struct Back {
        PostgresStore* store;
        int index;
        ~Back() { store->release(index); }
    } back{this, index};
    // Used without the mutex: while the index is off the free list no other thread touches this
    // slot.
    Connection& c = m_connections[static_cast<size_t>(index)];

    // These point into the strings of params, which live until the caller's full expression ends,
    // so nothing is copied. With no formats passed the values are text, for which libpq reads up
    // to the terminating zero and ignores the lengths.
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& p : params) {
        values.push_back(p.c_str());
        lengths.push_back(static_cast<int>(p.size()));
    }
    // The second pass exists for a connection that turns out to be dead only when used: the first
    // execution marks it bad, and the check at the top of the loop then reconnects.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        if (!c.pg || PQstatus(c.pg) != CONNECTION_OK) {
            if (!connect(&c, &error)) {
                ServerLog::error("store: " + error);
                return false;
            }
        }
        // True for a slot's first use and after each reconnection.
        if (!c.prepared && !prepare(&c, &error)) {
            ServerLog::error("store: " + error);
            return false;
        }
        out->reset(PQexecPrepared(c.pg, name, static_cast<int>(values.size()), values.data(), lengths.data(), nullptr, 0));
        const ExecStatusType st = PQresultStatus(out->get());
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
            return true;
        }
        // The connection still works, so the database itself refused or cancelled the statement;
        // it is logged and not repeated.
        if (PQstatus(c.pg) == CONNECTION_OK) {
            ServerLog::error(std::string("store: ") + name + " failed: " + oneLine(PQresultErrorMessage(out->get())));
            return false;
        }
        ServerLog::warning(std::string("store: the database connection broke during ") + name + ", reconnecting");
    }
    ServerLog::error(std::string("store: ") + name + " failed after reconnecting");
    return false;
}

// *best is the stored best after the write, which may be higher than the score just posted:
// posting 480 over 500 gives 500.
bool PostgresStore::postScore(const std::string& game, int difficulty, const std::string& id, const std::string& name,
                              int64_t score, int64_t nowMillis, int64_t* best)
{
    Result r;
    // RETURNING yields a row for an insert and for an update alike, so any other count is treated
    // as a failure.
    if (!run("post_score", {game, std::to_string(difficulty), id, name, std::to_string(score), std::to_string(nowMillis)},
             &r) ||
        r.rows() != 1) {
        return false;
    }
    *best = r.integer(0, 0);
    return true;
}

namespace {

// The answers of the page's statements, read the same whether they came alone or together.
template <typename R> void readTop(const R& r, std::vector<RankEntry>* out)
{
    out->clear();
    for (int i = 0; i < r.rows(); ++i) {
        RankEntry e;
        e.id = r.text(i, 0);
        e.name = r.text(i, 1);
        e.score = r.integer(i, 2);
        // Equal scores share a place and the next lower one skips ahead: 900, 800, 800, 700 get
        // places 1, 2, 2, 4. This matches place_of, which counts only strictly higher scores.
        e.place = (!out->empty() && out->back().score == e.score) ? out->back().place
                                                                   : static_cast<int64_t>(out->size()) + 1;
        out->push_back(std::move(e));
    }
}

// A template because Result is a private nested class that a free function cannot name; the type
// is deduced instead. The key is unique, so there is one row or none, and without a row *out is
// left as it was.
template <typename R> void readPlace(const R& r, const std::string& id, RankEntry* out, bool* found)
{
    *found = r.rows() == 1;
    if (*found) {
        out->id = id;
        out->name = r.text(0, 0);
        out->score = r.integer(0, 1);
        // The third column is the number of players above, so the leader's 0 becomes place 1.
        out->place = r.integer(0, 2) + 1;
    }
}

} // namespace

// With an empty id only the board and its player count are read, and *found is false. The outputs
// are written by this method only when all its reads succeeded.
bool PostgresStore::rankPage(const std::string& game, int difficulty, int limit, const std::string& id,
                             std::vector<RankEntry>* top, int64_t* players, RankEntry* you, bool* found)
{
    // A page is three reads; one after the other they are three round trips, each a wake-up of the
    // database's process and of this worker. Sent together (libpq's pipeline) they are one, and one
    // implicit transaction: the count and the place agree with each other.
    const int index = acquire();
    if (index < 0) {
        ServerLog::error("store: no free database connection for the ranking page within 10 s");
        return false;
    }
    // Both flags outlive the block below, which exists so that the slot is released before any
    // fallback: the separate reads borrow a slot themselves, and in a pool of one they would wait
    // for the slot held here.
    bool fallBack = false;
    bool ok = false;
    {
        struct Back {
            PostgresStore* store;
            int index;
            ~Back() { store->release(index); }
        } back{this, index};
        Connection& c = m_connections[static_cast<size_t>(index)];
        std::string error;
        if ((!c.pg || PQstatus(c.pg) != CONNECTION_OK) && !connect(&c, &error)) {
            ServerLog::error("store: " + error);
            return false;
        }
        if (!c.prepared && !prepare(&c, &error)) {
            ServerLog::error("store: " + error);
            return false;
        }
        const std::string board = std::to_string(difficulty);
        const std::string count = std::to_string(limit);
        // Also serves player_count, which is told to take 2 parameters and so uses just the game
        // and the difficulty.
        const char* topValues[] = {game.c_str(), board.c_str(), count.c_str()};
        const char* placeValues[] = {game.c_str(), board.c_str(), id.c_str()};
        const int statements = id.empty() ? 2 : 3;
        // The chain stops at the first call that fails. Without the final sync no sync result
        // would ever arrive, so the reading loop runs only if everything was sent.
        bool sent = PQenterPipelineMode(c.pg) == 1 &&
                    PQsendQueryPrepared(c.pg, "top_scores", 3, topValues, nullptr, nullptr, 0) == 1 &&
                    PQsendQueryPrepared(c.pg, "player_count", 2, topValues, nullptr, nullptr, 0) == 1 &&
                    (id.empty() || PQsendQueryPrepared(c.pg, "place_of", 3, placeValues, nullptr, nullptr, 0) == 1) &&
                    PQpipelineSync(c.pg) == 1;
        // The results in order: each statement's, ended by a null, then the sync point's.
        Result results[3];
        int got = 0;
        bool failed = !sent;
        while (sent) {
            PGresult* r = PQgetResult(c.pg);
            // In a pipeline a null only ends one statement's results, so reading goes on. On a
            // broken connection nulls would keep coming without a sync point, hence the status
            // check.
            if (!r) {
                if (PQstatus(c.pg) != CONNECTION_OK) {
                    failed = true;
                    break;
                }
                continue;
            }
            const ExecStatusType st = PQresultStatus(r);
            // The sync result comes even when a statement failed, which makes it the one reliable
            // end of the loop on a working connection.
            if (st == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            if (st != PGRES_TUPLES_OK) {
                // Once a statement fails, the server skips the others up to the sync point and
                // they report as aborted; only the first failure is logged, as it carries the
                // cause.
                if (!failed && PQstatus(c.pg) == CONNECTION_OK) {
                    ServerLog::error("store: ranking page failed: " + oneLine(PQresultErrorMessage(r)));
                }
                failed = true;
            }
            // Each result has one owner: the array takes the expected ones, and any surplus is
            // cleared on the spot.
            if (got < statements) {
                results[got++].reset(r);
            } else {
                PQclear(r);
            }
        }
        // libpq refuses to leave pipeline mode while results are pending, and a slot still in that
        // mode could not serve run, which executes synchronously.
        if (PQpipelineStatus(c.pg) != PQ_PIPELINE_OFF && PQexitPipelineMode(c.pg) != 1) {
            // Something is left unread: the connection is started afresh the next time.
            PQfinish(c.pg);
            c.pg = nullptr;
            c.prepared = false;
        }
        // player_count is an aggregate and gives one row even for an empty board.
        ok = !failed && got == statements && results[1].rows() == 1;
        // A connection that broke on the way: the reads go again one by one, which reconnect.
        fallBack = !ok && (!c.pg || PQstatus(c.pg) != CONNECTION_OK);
        if (ok) {
            readTop(results[0], top);
            *players = results[1].integer(0, 0);
            *found = false;
            // results[2] was filled only if an id was given.
            if (!id.empty()) {
                readPlace(results[2], id, you, found);
            }
        }
    }
    if (fallBack) {
        ServerLog::warning("store: the database connection broke during the ranking page, reading again");
        return Store::rankPage(game, difficulty, limit, id, top, players, you, found);
    }
    // False without a fallback means the database refused a read on a working connection, where
    // reading again would gain nothing.
    return ok;
}

// out is emptied first, so a failure leaves an empty list and not an earlier answer.
bool PostgresStore::topScores(const std::string& game, int difficulty, int limit, std::vector<RankEntry>* out)
{
    out->clear();
    Result r;
    if (!run("top_scores", {game, std::to_string(difficulty), std::to_string(limit)}, &r)) {
        return false;
    }
    readTop(r, out);
    return true;
}

// A player without a score on this board is a success with *found false.
bool PostgresStore::placeOf(const std::string& game, int difficulty, const std::string& id, RankEntry* out,
                            bool* found)
{
    Result r;
    if (!run("place_of", {game, std::to_string(difficulty), id}, &r)) {
        return false;
    }
    readPlace(r, id, out, found);
    return true;
}

// A board without players gives 0 and true, since the sum is coalesced to 0.
bool PostgresStore::playerCount(const std::string& game, int difficulty, int64_t* out)
{
    Result r;
    if (!run("player_count", {game, std::to_string(difficulty)}, &r) || r.rows() != 1) {
        return false;
    }
    *out = r.integer(0, 0);
    return true;
}

// Reads the whole board without limit or order; the map sorts by id. On failure out is left empty.
bool PostgresStore::allScores(const std::string& game, int difficulty, std::map<std::string, int64_t>* out)
{
    out->clear();
    Result r;
    if (!run("all_scores", {game, std::to_string(difficulty)}, &r)) {
        return false;
    }
    for (int i = 0; i < r.rows(); ++i) {
        (*out)[r.text(i, 0)] = r.integer(i, 1);
    }
    return true;
}

// Also true when the stored clear is later than at and therefore stays: recording 100 over 200
// keeps 200.
bool PostgresStore::recordClear(const std::string& game, const std::string& id, int mode, int slot, int64_t at)
{
    Result r;
    return run("record_clear", {game, id, std::to_string(mode), std::to_string(slot), std::to_string(at)}, &r);
}

// *at is written only when a clear was found.
bool PostgresStore::lastClear(const std::string& game, const std::string& id, int mode, int slot, int64_t* at,
                              bool* found)
{
    Result r;
    if (!run("last_clear", {game, id, std::to_string(mode), std::to_string(slot)}, &r)) {
        return false;
    }
    *found = r.rows() == 1;
    if (*found) {
        *at = r.integer(0, 0);
    }
    return true;
}

// True means the statement ran, not that the value was taken: with version 7 stored, publishing 7
// or 6 changes nothing and still returns true.
bool PostgresStore::publishSetting(const std::string& name, const std::string& value, int64_t version)
{
    Result r;
    return run("publish_setting", {name, value, std::to_string(version)}, &r);
}

// *value and *version keep their former contents when the name is unknown.
bool PostgresStore::readSetting(const std::string& name, std::string* value, int64_t* version, bool* found)
{
    Result r;
    if (!run("read_setting", {name}, &r)) {
        return false;
    }
    *found = r.rows() == 1;
    if (*found) {
        *value = r.text(0, 0);
        *version = r.integer(0, 1);
    }
    return true;
}

// The insert returns a row only if it took place, so *stored false means the hash is already
// present. An expired slot counts as present until removeExpiredCloudSlots deletes it.
bool PostgresStore::putCloudSlot(const std::string& codeHash, const std::string& slot, int64_t createdAt,
                                 int64_t expiresAt, bool* stored)
{
    // Run twice after a broken connection, the second run finds its own row and reports the hash
    // taken: the caller then keeps the slot under a fresh code (the first one expires unused).
    Result r;
    if (!run("put_cloud_slot", {codeHash, slot, std::to_string(createdAt), std::to_string(expiresAt)}, &r)) {
        return false;
    }
    *stored = r.rows() == 1;
    return true;
}

// A slot is readable strictly before its expiry: with expires_at 100 it is found at 99 and not at
// 100. A slot that expired but is not yet deleted is therefore already hidden.
bool PostgresStore::cloudSlot(const std::string& codeHash, int64_t now, std::string* slot, bool* found)
{
    Result r;
    if (!run("cloud_slot", {codeHash, std::to_string(now)}, &r)) {
        return false;
    }
    *found = r.rows() == 1;
    if (*found) {
        *slot = r.text(0, 0);
    }
    return true;
}

// Deletes from the very moment at which cloudSlot stops finding a slot, so no readable slot is
// removed. The count comes from the command's status, which libpq gives as decimal text.
bool PostgresStore::removeExpiredCloudSlots(int64_t now, int64_t* removed)
{
    Result r;
    if (!run("remove_expired_cloud_slots", {std::to_string(now)}, &r)) {
        return false;
    }
    *removed = std::strtoll(PQcmdTuples(r.get()), nullptr, 10);
    return true;
}

} // namespace kserver
