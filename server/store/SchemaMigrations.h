// The schema, as numbered steps both databases run in order; a store records each step it applied
// in "schema_migrations", so a newer server brings an older database up to date at start.
#pragma once

#include <string>
#include <vector>

namespace kserver {

struct SchemaMigration {
    int version;
    const char* what;
    std::vector<std::string> statements;
};

class SchemaMigrations final {
public:
    /** Every step, oldest first. The SQL is plain enough for SQLite and PostgreSQL alike. */
    static const std::vector<SchemaMigration>& all();
    /** The version after the last step. */
    static int latest();
};

} // namespace kserver
