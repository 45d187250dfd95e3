// The server on PostgreSQL when the database goes away and comes back: requests in between are
// answered 503 and store nothing, the health check says so, and the server recovers by itself.
#include "ServerUnderTest.h"
#include "TestPostgres.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

namespace {

bool adminExec(const std::string& sql)
{
    std::string why;
    kserver::PgCluster* cluster = TestPostgres::cluster(&why);
    PGconn* c = PQconnectdb(cluster->url("postgres").c_str());
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    EXPECT_TRUE(ok) << sql << ": " << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    return ok;
}

std::string rankPath(int score)
{
    return "/service/setusernews.php?id=dev-pg&name=dev-pg&top=" + std::to_string(score) +
           "&difficulty=0&game=kelvanehd&sort=desc";
}

TEST(ServerPostgresTest, ADatabaseOutageIsAnswered503AndTheServerRecovers)
{
    std::string why;
    if (!TestPostgres::cluster(&why)) {
        GTEST_SKIP() << why;
    }
    std::string name;
    ServerUnderTest::Options o;
    o.db = TestPostgres::newDatabase("outage", &name);
    ASSERT_FALSE(o.db.empty());
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.post(rankPath(100)).status, 200);
    EXPECT_EQ(server.get("/healthz").status, 200);

    // The database refuses connections and ends the server's sessions.
    ASSERT_TRUE(adminExec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false"));
    ASSERT_TRUE(adminExec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'"));
    const auto during = server.post(rankPath(500));
    EXPECT_EQ(during.status, 503) << during.body;
    EXPECT_EQ(during.body, "the database is not available\n");
    EXPECT_EQ(server.get("/rank?game=kelvanehd&difficulty=0").status, 503);
    EXPECT_EQ(server.get("/healthz").status, 503);
    EXPECT_NE(server.get("/metrics").body.find("\nkelvane_store_errors_total 3\n"), std::string::npos);

    ASSERT_TRUE(adminExec("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true"));
    const auto after = server.post(rankPath(200));
    ASSERT_EQ(after.status, 200) << after.body;
    EXPECT_EQ(server.get("/healthz").body, "ok\n");
    // The score of the refused post was not kept.
    EXPECT_EQ(nlohmann::json::parse(after.body)["best"], 200);
    EXPECT_NE(server.log().find("store: cannot connect to the database"), std::string::npos) << server.log();
    EXPECT_TRUE(server.stop());
}

} // namespace
