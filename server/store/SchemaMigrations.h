// The schema, as numbered steps both databases run in order; a store records each step it applied
// in "schema_migrations", so a newer server brings an older database up to date at start.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kserver {

enum class SqlDialect { Sqlite, Postgresql };

struct SchemaMigration {
    int version;
    const char* what;
    /** Plain enough for SQLite and PostgreSQL alike; run first. */
    std::vector<std::string> statements;
    /** Then the statements of the database at hand (triggers differ between the two). */
    std::vector<std::string> sqlite = {};
    std::vector<std::string> postgresql = {};
};

class SchemaMigrations final {
public:
    /** Every step, oldest first. */
    static const std::vector<SchemaMigration>& all();
    /** The version after the last step. */
    static int latest();
    /**
     * Runs, inside the caller's transaction, every step not in `applied` (at most `upTo`; 0: all)
     * and records it with `nowSql` (the database's "seconds since the epoch") as its time. `exec`
     * runs one statement and leaves the database's words in its second argument when it fails.
     * False with *error when the database is newer than this server or a statement failed (the
     * caller rolls back).
     */
    static bool applyMissing(const std::set<int>& applied, SqlDialect dialect, const char* nowSql,
                             const std::function<bool(const std::string& sql, std::string* error)>& exec,
                             std::string* error, int upTo = 0);
};

} // namespace kserver
