// The throwaway PostgreSQL cluster of this test process, started on first use and stopped when the
// tests end; skipped tests say why when PostgreSQL is not installed.
#pragma once

#include "server/load/PgCluster.h"

#include <string>

class TestPostgres final {
public:
    /** The cluster, or null when PostgreSQL is not installed (*why says so; a failed start fails the test). */
    static kserver::PgCluster* cluster(std::string* why);
    /** A new empty database in the cluster; its address, or "" (with a test failure). *name gets its name. */
    static std::string newDatabase(const std::string& prefix, std::string* name = nullptr);
    /** The reason the PostgreSQL tests are skipped. */
    static std::string skipMessage();
};
