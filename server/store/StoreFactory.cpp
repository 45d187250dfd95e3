// Chooses the store from the --db value: SQLite in the data folder unless a PostgreSQL address is given.
#include "server/store/StoreFactory.h"

#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"

namespace kserver {

bool StoreFactory::isPostgresUrl(const std::string& db)
{
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> StoreFactory::open(const StoreOptions& options, std::string* error)
{
    if (isPostgresUrl(options.db)) {
        return PostgresStore::open(options.db, options.pgConnections, error);
    }
    if (!options.db.empty() && options.db != "sqlite") {
        *error = "--db takes \"sqlite\" or a postgresql:// address";
        return nullptr;
    }
    return SqliteStore::open(options.dataDir + "/kelvane.db", options.sqliteFullSync, error);
}

} // namespace kserver
