// One throwaway cluster per test process.
#include "TestPostgres.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// Guards the cluster state below. cluster fills it on first use, later calls reuse it, and
// StopCluster empties it under the same lock when the tests end.
std::mutex g_mutex;
std::unique_ptr<kserver::PgCluster> g_cluster;
// Set before the one attempt to start, so a cluster that fails is not tried again for every test;
// g_failure keeps the reason for later callers.
bool g_tried = false;
std::string g_failure;

class StopCluster final : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // g_tried stays true, so nothing starts a second cluster after this.
        g_cluster.reset();
    }
};

// Registered before main runs the tests, so the cluster stops with them.
[[maybe_unused]] const bool g_registered = [] {
    ::testing::AddGlobalTestEnvironment(new StopCluster());
    // The value itself is not used: initialising it is what runs the registration. googletest
    // takes ownership of the environment and deletes it.
    return true;
}();

} // namespace

std::string TestPostgres::skipMessage()
{
    return "PostgreSQL is not installed here (no initdb under /usr/lib/postgresql/*/bin or $KELVANE_PG_BIN): the "
           "PostgreSQL store is not tested. Install the Debian packages postgresql and libpq-dev.";
}

// The pointer stays owned here, so callers must not delete it. After a failed start every call
// fails the test that makes it, not only the first.
kserver::PgCluster* TestPostgres::cluster(std::string* why)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (kserver::PgCluster::findBinaries().empty()) {
        *why = skipMessage();
        // CI installs PostgreSQL: there a missing one is a failure, not a reason to skip.
        if (std::getenv("KELVANE_REQUIRE_POSTGRES")) {
            ADD_FAILURE() << *why << " (KELVANE_REQUIRE_POSTGRES is set)";
        }
        return nullptr;
    }
    if (!g_tried) {
        g_tried = true;
        auto c = std::make_unique<kserver::PgCluster>();
        if (c->start(kserver::PgCluster::Options(), &g_failure)) {
            g_cluster = std::move(c);
        }
    }
    if (!g_cluster) {
        ADD_FAILURE() << "PostgreSQL is installed but the test cluster did not start: " << g_failure;
        *why = g_failure;
    }
    return g_cluster.get();
}

std::string TestPostgres::newDatabase(const std::string& prefix, std::string* nameOut)
{
    static std::atomic<int> counter{0};
    std::string why;
    kserver::PgCluster* c = cluster(&why);
    // The reason is not passed on from here, so a test that wants to skip calls cluster itself
    // beforehand.
    if (!c) {
        return "";
    }
    // One counter serves all prefixes, so names do not repeat within the process: "store_1" may be
    // followed by "reconnect_2". It is atomic because the lock taken in cluster is already
    // released.
    const std::string name = prefix + "_" + std::to_string(++counter);
    if (nameOut) {
        *nameOut = name;
    }
    std::string error;
    if (!c->createDatabase(name, &error)) {
        ADD_FAILURE() << "cannot create database " << name << ": " << error;
        return "";
    }
    return c->url(name);
}
