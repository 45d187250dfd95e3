// A throwaway PostgreSQL cluster for tests and load runs: initdb into a temporary folder as an
// unprivileged user (PostgreSQL refuses to run as root), reachable only through a socket in that
// folder, stopped and removed at the end.
#pragma once

#include <string>
#include <vector>

namespace kserver {

class PgCluster final {
public:
    struct Options {
        bool fsync = false;      // durability against power loss is not what tests measure
        int maxConnections = 300;
        int sharedBuffersMb = 64; // the ranking run at millions of players gives a database-sized cache
        int maxWalSizeMb = 1024;  // and room for a bulk load's WAL between checkpoints
    };

    PgCluster() = default;
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    /**
     * The folder holding initdb and pg_ctl ($KELVANE_PG_BIN, else the newest
     * /usr/lib/postgresql/N/bin), or "" when PostgreSQL is not installed.
     */
    static std::string findBinaries();

    bool start(const Options& options, std::string* error);
    void stop();
    bool running() const { return m_running; }

    /** libpq address of database `name` in the cluster. */
    std::string url(const std::string& name = "postgres") const;
    /** Creates an empty database (`name`: letters, digits and '_'). */
    bool createDatabase(const std::string& name, std::string* error) const;
    /** The server's log, for failure messages. */
    std::string logTail() const;

private:
    // Runs a PostgreSQL program as the cluster's user; its output goes to the log file.
    bool runTool(const std::string& tool, const std::vector<std::string>& args, std::string* error) const;

    std::string m_bin;
    std::string m_dir;
    int m_port = 0;
    bool m_running = false;
    bool m_asUser = false;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
};

} // namespace kserver
