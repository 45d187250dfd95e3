// The load and crash runs at their full sizes (a few seconds each), and a bounded form of the
// multi-process run on PostgreSQL (its full size and every figure come from `kelvane-load all`,
// docs/server.md). Loopback only.
#include "ServerUnderTest.h"
#include "TestPostgres.h"
#include "server/load/LoadScenarios.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

using kserver::LoadScenarios;
using kserver::RankLoad;

LoadScenarios::Setup setupIn(const ScopedTempDir& dir)
{
    LoadScenarios::Setup s;
    s.serverBin = KELVANE_SERVER_BIN;
    s.contentDir = KELVANE_SERVER_DIR;
    s.workDir = dir.path();
    return s;
}

TEST(ServerLoadTest, RankUpdatesAndPackDownloadsAtOnce)
{
    ScopedTempDir dir("kelvane-load");
    RankLoad::Options rank;
    rank.clients = 64;
    rank.updatesPerClient = 200;
    rank.players = 500;
    const LoadScenarios::Report report = LoadScenarios::rankAndDownload(setupIn(dir), rank, 16);
    std::cout << report.text();
    EXPECT_TRUE(report.ok()) << report.text();
}

TEST(ServerLoadTest, EveryConfirmedUpdateSurvivesKills)
{
    ScopedTempDir dir("kelvane-crash");
    RankLoad::Options rank;
    rank.clients = 64;
    rank.updatesPerClient = 200;
    rank.players = 500;
    const LoadScenarios::Report report = LoadScenarios::crash(setupIn(dir), rank, 20, 20151);
    std::cout << report.text();
    EXPECT_TRUE(report.ok()) << report.text();
}

TEST(ServerLoadTest, FourProcessesOnPostgresOneKilled)
{
    std::string why;
    if (!TestPostgres::cluster(&why)) {
        GTEST_SKIP() << why;
    }
    ScopedTempDir dir("kelvane-scale");
    RankLoad::Options rank;
    // 64 clients and 2,000 players as at full size, 25 instead of 500 updates each.
    rank.clients = 64;
    rank.updatesPerClient = 25;
    rank.players = 2000;
    const LoadScenarios::Report report =
        LoadScenarios::scale(setupIn(dir), rank, {4}, [](const std::string& name, std::string*) {
            return TestPostgres::newDatabase(name);
        });
    std::cout << report.text();
    EXPECT_TRUE(report.ok()) << report.text();
}

} // namespace

TEST(ServerLoadTest, PlacesOnABulkLoadedBoardMatchACountOverThePlayers)
{
    // The ranking run at a small size on both stores: 50,000 players loaded in bulk, the page with an
    // id, then posts; sampled places before and after the posts must equal a count over the players.
    // Its timings come from `kelvane-load ranking` (docs/performance.md).
    std::string why;
    const bool postgres = TestPostgres::cluster(&why) != nullptr;
    if (!postgres) {
        std::cout << why << " (SQLite only)\n";
    }
    ScopedTempDir dir("kelvane-ranking");
    LoadScenarios::RankingOptions o;
    o.sizes = {50000};
    o.pageClients = 4;
    o.pagesPerClient = 50;
    o.checks = 10;
    o.posts.clients = 16;
    o.posts.updatesPerClient = 50;
    o.posts.players = 300;
    const LoadScenarios::Report report = LoadScenarios::ranking(
        setupIn(dir), o,
        postgres ? std::function<std::string(const std::string&, std::string*)>(
                       [](const std::string& name, std::string*) { return TestPostgres::newDatabase(name); })
                 : nullptr);
    std::cout << report.text();
    EXPECT_TRUE(report.ok()) << report.text();
    EXPECT_EQ(report.lines.size(), postgres ? 2u : 1u) << report.text();
}
