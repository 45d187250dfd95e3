// The load and crash runs at their full sizes (a few seconds each), and a bounded form of the
// multi-process run on PostgreSQL (its full size and every figure come from `kelvane-load all`,
// docs/server.md). Loopback only.
#include "ServerUnderTest.h"
#include "TestPostgres.h"
#include "server/load/LoadScenarios.h"
#include "server/load/NginxFront.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using kserver::LoadScenarios;
using kserver::RankLoad;

LoadScenarios::Setup setupIn(const ScopedTempDir& dir)
{
    LoadScenarios::Setup s;
    s.serverBin = KELVANE_SERVER_BIN;
    s.contentDir = KELVANE_SERVER_DIR;
    s.workDir = dir.path();
    s.nginxTemplate = KELVANE_NGINX_TEMPLATE;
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

// The many-machine layout of docs/deployment.md on loopback: nginx from the shipped configuration,
// three processes on one PostgreSQL database, one killed half-way; the clients retry only as the
// game does, and none of them may see an error.
TEST(ServerLoadTest, ThreeProcessesBehindNginxOneKilled)
{
    if (kserver::NginxFront::findBinary().empty()) {
        const char* why =
            "nginx is not installed (Debian package nginx-light): the layout behind nginx is not tested";
        // CI installs it: there a missing nginx is a failure, not a reason to skip.
        if (std::getenv("KELVANE_REQUIRE_NGINX")) {
            FAIL() << why << " (KELVANE_REQUIRE_NGINX is set)";
        }
        GTEST_SKIP() << why;
    }
    std::string why;
    if (!TestPostgres::cluster(&why)) {
        GTEST_SKIP() << why;
    }
    ScopedTempDir dir("kelvane-cluster");
    RankLoad::Options rank;
    rank.clients = 32;
    rank.updatesPerClient = 100;
    rank.players = 1000;
    const std::string db = TestPostgres::newDatabase("cluster");
    ASSERT_FALSE(db.empty());
    const LoadScenarios::Report report = LoadScenarios::cluster(setupIn(dir), rank, db);
    std::cout << report.text();
    EXPECT_TRUE(report.ok()) << report.text();
}

} // namespace

TEST(ServerLoadTest, PlacesOnABulkLoadedBoardMatchACountOverThePlayers)
{
    // The ranking run at a small size on both stores: an empty board and one of 50,000 players loaded
    // in bulk, measured in turn for two rounds (the page with an id, then posts of new players); sampled
    // places before and after the posts must equal a count over the players.
    // Its timings come from `kelvane-load ranking` (docs/performance.md).
    std::string why;
    const bool postgres = TestPostgres::cluster(&why) != nullptr;
    if (!postgres) {
        std::cout << why << " (SQLite only)\n";
    }
    ScopedTempDir dir("kelvane-ranking");
    LoadScenarios::RankingOptions o;
    o.sizes = {0, 50000};
    o.rounds = 2;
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
    EXPECT_EQ(report.lines.size(), postgres ? 4u : 2u) << report.text();
    for (const std::string& line : report.lines) {
        // The loaded board's posts are set against the empty board's of the same round.
        EXPECT_EQ(line.find("50,000 players") != std::string::npos, line.find("% of the empty store's") != std::string::npos)
            << line;
    }
}

// The comparison's nginx with its access log: the shipped configuration with the log switched on
// must still start, and its lines hold the path only (queries carry device ids).
TEST(ServerLoadTest, NginxAccessLogHoldsPathsWithoutQueries)
{
    if (kserver::NginxFront::findBinary().empty()) {
        if (std::getenv("KELVANE_REQUIRE_NGINX")) {
            FAIL() << "nginx is not installed (KELVANE_REQUIRE_NGINX is set)";
        }
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    }
    ScopedTempDir dir("kelvane-nginx-log");
    kserver::NginxFront nginx;
    kserver::NginxFront::Options o;
    o.templateFile = KELVANE_NGINX_TEMPLATE;
    o.contentDir = KELVANE_SERVER_DIR;
    o.upstreamPorts = {1};
    o.workDir = dir.path();
    o.workers = 1;
    o.accessLog = true;
    std::string error;
    ASSERT_TRUE(nginx.start(o, &error)) << error;
    httplib::Client client("127.0.0.1", nginx.port());
    const auto reply = client.Get("/kelvane/file.txt?id=device-secret-42");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    const auto missing = client.Get("/no/such/file.zip");
    ASSERT_TRUE(missing);
    nginx.stop();
    std::ifstream in(dir.path() + "/access.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("GET /kelvane/file.txt 200 " + std::to_string(reply->body.size()) + "B"), std::string::npos)
        << log;
    EXPECT_NE(log.find("GET /no/such/file.zip 404"), std::string::npos) << log;
    EXPECT_EQ(log.find("device-secret"), std::string::npos) << log;
}
