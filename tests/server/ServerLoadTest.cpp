// Bounded forms of the load, crash and multi-process runs (loopback only); the full sizes and the
// figures come from `kelvane-load all` (docs/server.md).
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
    rank.updatesPerClient = 50;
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
    rank.updatesPerClient = 50;
    rank.players = 300;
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
    rank.clients = 64;
    rank.updatesPerClient = 20;
    rank.players = 500;
    const LoadScenarios::Report report =
        LoadScenarios::scale(setupIn(dir), rank, {4}, [](const std::string& name, std::string*) {
            return TestPostgres::newDatabase(name);
        });
    std::cout << report.text();
    EXPECT_TRUE(report.ok()) << report.text();
}

} // namespace
