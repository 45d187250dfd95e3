// The schema steps. Never edit a step that has shipped: add a new one.
#include "server/store/SchemaMigrations.h"

#include "server/ServerLog.h"

namespace kserver {

const std::vector<SchemaMigration>& SchemaMigrations::all()
{
    static const std::vector<SchemaMigration> steps = {
        {1,
         "rankings, mode clears and settings",
         {
             // Best score per game, difficulty and device; updated_at is when that best was reached
             // (earlier reaches rank first on equal scores).
             "CREATE TABLE ranks (game TEXT NOT NULL, difficulty INTEGER NOT NULL, id TEXT NOT NULL, "
             "name TEXT NOT NULL, score BIGINT NOT NULL, updated_at BIGINT NOT NULL, "
             "PRIMARY KEY (game, difficulty, id))",
             "CREATE INDEX ranks_by_score ON ranks (game, difficulty, score DESC, updated_at)",
             // Last clear of a race mode per device and save slot (seconds since the epoch).
             "CREATE TABLE clears (game TEXT NOT NULL, id TEXT NOT NULL, mode INTEGER NOT NULL, "
             "slot INTEGER NOT NULL, cleared_at BIGINT NOT NULL, PRIMARY KEY (game, id, mode, slot))",
             // Configuration shared by every server process (the activity files), newest version wins.
             "CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT NOT NULL, version BIGINT NOT NULL)",
         }},
        {2,
         "save slots kept under a code",
         {
             // A save slot (the game's export text) under the keyed hash of its code, never the
             // code itself; entries past expires_at (seconds since the epoch) are removed.
             "CREATE TABLE cloud_slots (code_hash TEXT PRIMARY KEY, slot TEXT NOT NULL, "
             "created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL)",
             "CREATE INDEX cloud_slots_by_expiry ON cloud_slots (expires_at)",
         }},
    };
    return steps;
}

int SchemaMigrations::latest()
{
    return all().empty() ? 0 : all().back().version;
}

bool SchemaMigrations::applyMissing(const std::set<int>& applied, const char* nowSql,
                                    const std::function<bool(const std::string& sql, std::string* error)>& exec,
                                    std::string* error)
{
    if (!applied.empty() && *applied.rbegin() > latest()) {
        *error = "the database has schema version " + std::to_string(*applied.rbegin()) + ", newer than this server's " +
                 std::to_string(latest());
        return false;
    }
    std::string why;
    for (const SchemaMigration& step : all()) {
        if (applied.count(step.version)) {
            continue;
        }
        for (const std::string& sql : step.statements) {
            if (!exec(sql, &why)) {
                *error = "schema step " + std::to_string(step.version) + " failed: " + why;
                return false;
            }
        }
        const std::string record = "INSERT INTO schema_migrations (version, applied_at) VALUES (" +
                                   std::to_string(step.version) + ", " + nowSql + ")";
        if (!exec(record, &why)) {
            *error = "cannot record schema step " + std::to_string(step.version) + ": " + why;
            return false;
        }
        ServerLog::info("store: applied schema step " + std::to_string(step.version) + " (" + step.what + ")");
    }
    return true;
}

} // namespace kserver
