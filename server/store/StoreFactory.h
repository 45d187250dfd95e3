// Chooses and opens the store named by the --db option.
#pragma once

#include "server/store/Store.h"

#include <memory>
#include <string>

namespace kserver {

class StoreFactory final {
public:
    /**
     * Opens the store `options` name ("" or "sqlite": SQLite in the data folder; a postgresql://
     * address: that database) and brings its schema to the current version. Null (with the
     * reason in *error) when it cannot be opened or migrated.
     */
    static std::unique_ptr<Store> open(const StoreOptions& options, std::string* error);
    /** True when `db` names a PostgreSQL database. */
    static bool isPostgresUrl(const std::string& db);
};

} // namespace kserver
