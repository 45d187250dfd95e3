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
         "player counts per score range, for places without a scan",
         {
             // How many players of a board have a best score in each range, on three levels: level 0
             // counts one score (bucket = score), level 1 a range of 64 scores (score >> 6), level 2
             // one of 4096 (score >> 12). The number of players above score s is the sum of the
             // level-0 buckets above s in its range of 64, the level-1 buckets above it in its range
             // of 4096 and the level-2 buckets above that: at most 63 + 63 + 147 rows for the levels'
             // 600,000, whatever the number of players. Kept by triggers on ranks in the writing
             // transaction, so every writer (several server processes, an older server, a manual
             // DELETE) keeps the counts exact. The table and the triggers are each database's own, below.
             //
             // The ranking page's order in full (the id settles equal times), so the best 100 are
             // read off the index without sorting the players of a tie.
             "DROP INDEX ranks_by_score",
             "CREATE INDEX ranks_by_place ON ranks (game, difficulty, score DESC, updated_at, id)",
         },
         {
             // The rows stored in the key's order (one B-tree, no separate index to keep).
             "CREATE TABLE rank_counts (game TEXT NOT NULL, difficulty INTEGER NOT NULL, level INTEGER NOT NULL, "
             "bucket BIGINT NOT NULL, players BIGINT NOT NULL, PRIMARY KEY (game, difficulty, level, bucket)) "
             "WITHOUT ROWID",
             // One statement per row to change: an OR of the three would read the whole board's counts.
             "CREATE TRIGGER ranks_count_insert AFTER INSERT ON ranks BEGIN "
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) VALUES "
             "(new.game, new.difficulty, 0, new.score, 1), (new.game, new.difficulty, 1, new.score >> 6, 1), "
             "(new.game, new.difficulty, 2, new.score >> 12, 1) "
             "ON CONFLICT (game, difficulty, level, bucket) DO UPDATE SET players = players + 1; END",
             "CREATE TRIGGER ranks_count_update AFTER UPDATE OF score ON ranks WHEN new.score <> old.score BEGIN "
             "UPDATE rank_counts SET players = players - 1 WHERE game = old.game AND difficulty = old.difficulty "
             "AND level = 0 AND bucket = old.score; "
             "UPDATE rank_counts SET players = players - 1 WHERE game = old.game AND difficulty = old.difficulty "
             "AND level = 1 AND bucket = old.score >> 6; "
             "UPDATE rank_counts SET players = players - 1 WHERE game = old.game AND difficulty = old.difficulty "
             "AND level = 2 AND bucket = old.score >> 12; "
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) VALUES "
             "(new.game, new.difficulty, 0, new.score, 1), (new.game, new.difficulty, 1, new.score >> 6, 1), "
             "(new.game, new.difficulty, 2, new.score >> 12, 1) "
             "ON CONFLICT (game, difficulty, level, bucket) DO UPDATE SET players = players + 1; END",
             "CREATE TRIGGER ranks_count_delete AFTER DELETE ON ranks BEGIN "
             "UPDATE rank_counts SET players = players - 1 WHERE game = old.game AND difficulty = old.difficulty "
             "AND level = 0 AND bucket = old.score; "
             "UPDATE rank_counts SET players = players - 1 WHERE game = old.game AND difficulty = old.difficulty "
             "AND level = 1 AND bucket = old.score >> 6; "
             "UPDATE rank_counts SET players = players - 1 WHERE game = old.game AND difficulty = old.difficulty "
             "AND level = 2 AND bucket = old.score >> 12; END",
             // The players already stored (the write lock of the migration keeps writers out meanwhile).
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) "
             "SELECT game, difficulty, 0, score, COUNT(*) FROM ranks GROUP BY game, difficulty, score",
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) "
             "SELECT game, difficulty, 1, score >> 6, COUNT(*) FROM ranks GROUP BY game, difficulty, score >> 6",
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) "
             "SELECT game, difficulty, 2, score >> 12, COUNT(*) FROM ranks GROUP BY game, difficulty, score >> 12",
         },
         {
             "CREATE TABLE rank_counts (game TEXT NOT NULL, difficulty INTEGER NOT NULL, level INTEGER NOT NULL, "
             "bucket BIGINT NOT NULL, players BIGINT NOT NULL, PRIMARY KEY (game, difficulty, level, bucket))",
             // Rows are locked in one order by every writer, (level, bucket) ascending (a best only
             // rises: the old bucket is never above the new one), so two posts never deadlock; a
             // level whose bucket stays the same is not touched, which keeps the wide buckets of
             // level 2 from being a point every post waits at.
             "CREATE FUNCTION ranks_count() RETURNS trigger LANGUAGE plpgsql AS $$ "
             "DECLARE lvl INTEGER; shift INTEGER; "
             "BEGIN "
             "FOR lvl IN 0..2 LOOP "
             "shift := lvl * 6; "
             "IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND (OLD.score >> shift) <> (NEW.score >> shift)) THEN "
             "UPDATE rank_counts SET players = players - 1 WHERE game = OLD.game AND difficulty = OLD.difficulty "
             "AND level = lvl AND bucket = OLD.score >> shift; "
             "END IF; "
             "IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND (OLD.score >> shift) <> (NEW.score >> shift)) THEN "
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) "
             "VALUES (NEW.game, NEW.difficulty, lvl, NEW.score >> shift, 1) "
             "ON CONFLICT (game, difficulty, level, bucket) DO UPDATE SET players = rank_counts.players + 1; "
             "END IF; "
             "END LOOP; "
             "RETURN NULL; "
             "END $$",
             // Creating the triggers locks ranks against writers until the migration commits, so the
             // counts below see every player and miss no post.
             "CREATE TRIGGER ranks_count_insert AFTER INSERT ON ranks FOR EACH ROW EXECUTE FUNCTION ranks_count()",
             "CREATE TRIGGER ranks_count_update AFTER UPDATE OF score ON ranks FOR EACH ROW "
             "WHEN (OLD.score <> NEW.score) EXECUTE FUNCTION ranks_count()",
             "CREATE TRIGGER ranks_count_delete AFTER DELETE ON ranks FOR EACH ROW EXECUTE FUNCTION ranks_count()",
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) "
             "SELECT game, difficulty, 0, score, COUNT(*) FROM ranks GROUP BY game, difficulty, score",
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) "
             "SELECT game, difficulty, 1, score >> 6, COUNT(*) FROM ranks GROUP BY game, difficulty, score >> 6",
             "INSERT INTO rank_counts (game, difficulty, level, bucket, players) "
             "SELECT game, difficulty, 2, score >> 12, COUNT(*) FROM ranks GROUP BY game, difficulty, score >> 12",
         }},
    };
    return steps;
}

int SchemaMigrations::latest()
{
    return all().empty() ? 0 : all().back().version;
}

bool SchemaMigrations::applyMissing(const std::set<int>& applied, SqlDialect dialect, const char* nowSql,
                                    const std::function<bool(const std::string& sql, std::string* error)>& exec,
                                    std::string* error, int upTo)
{
    if (!applied.empty() && *applied.rbegin() > latest()) {
        *error = "the database has schema version " + std::to_string(*applied.rbegin()) + ", newer than this server's " +
                 std::to_string(latest());
        return false;
    }
    std::string why;
    for (const SchemaMigration& step : all()) {
        if (applied.count(step.version) || (upTo > 0 && step.version > upTo)) {
            continue;
        }
        for (const auto* list : {&step.statements, dialect == SqlDialect::Sqlite ? &step.sqlite : &step.postgresql}) {
            for (const std::string& sql : *list) {
                if (!exec(sql, &why)) {
                    *error = "schema step " + std::to_string(step.version) + " failed: " + why;
                    return false;
                }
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
