// The store behind the server, run against SQLite and against PostgreSQL (a throwaway cluster):
// best scores and places, concurrent writers in several store instances (as several server
// processes), clears and settings, schema steps, and values that look like SQL.
#include "TestPostgres.h"
#include "server/store/StoreFactory.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <random>
#include <thread>

namespace {

using kserver::RankEntry;
using kserver::Store;

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (GetParam() == "postgresql") {
            std::string why;
            if (!TestPostgres::cluster(&why)) {
                GTEST_SKIP() << why;
            }
            options.db = TestPostgres::newDatabase("store");
            ASSERT_FALSE(options.db.empty());
        }
        options.dataDir = dir.path();
        options.pgConnections = 4;
        store = open();
        ASSERT_TRUE(store);
    }

    // Another instance on the same database, as a second server process would have.
    std::unique_ptr<Store> open(std::string* error = nullptr)
    {
        std::string e;
        auto s = kserver::StoreFactory::open(options, &e);
        if (error) {
            *error = e;
        } else {
            EXPECT_TRUE(s) << e;
        }
        return s;
    }

    // Runs SQL on the database directly, outside the store.
    bool execRaw(const std::string& sql)
    {
        if (GetParam() == "sqlite") {
            sqlite3* db = nullptr;
            bool ok = sqlite3_open((dir.path() + "/kelvane.db").c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            return ok;
        }
        PGconn* c = PQconnectdb(options.db.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        PQfinish(c);
        return ok;
    }

    ScopedTempDir dir{"kelvane-store"};
    kserver::StoreOptions options;
    std::unique_ptr<Store> store;
};

TEST_P(StoreTest, KeepsTheBestScoreAndRanksTies)
{
    struct Post {
        const char* game;
        int difficulty;
        const char* id;
        int64_t score;
        int64_t best;
    };
    const Post posts[] = {
        {"g", 0, "a", 120, 120}, {"g", 0, "a", 100, 120}, {"g", 0, "b", 130, 130}, {"g", 0, "a", 130, 130},
        {"g", 0, "c", 90, 90},   {"g", 1, "a", 5, 5},     {"h", 0, "a", 1, 1},     {"g", 0, "c", 0, 90},
    };
    int64_t t = 1000;
    for (const Post& p : posts) {
        int64_t best = -1;
        ASSERT_TRUE(store->postScore(p.game, p.difficulty, p.id, p.id, p.score, ++t, &best));
        EXPECT_EQ(best, p.best) << p.game << "/" << p.difficulty << "/" << p.id << " " << p.score;
    }
    std::vector<RankEntry> top;
    ASSERT_TRUE(store->topScores("g", 0, 10, &top));
    ASSERT_EQ(top.size(), 3u);
    // b reached 130 before a did.
    EXPECT_EQ(top[0].id, "b");
    EXPECT_EQ(top[0].place, 1);
    EXPECT_EQ(top[1].id, "a");
    EXPECT_EQ(top[1].place, 1);
    EXPECT_EQ(top[2].id, "c");
    EXPECT_EQ(top[2].place, 3);
    ASSERT_TRUE(store->topScores("g", 0, 1, &top));
    EXPECT_EQ(top.size(), 1u);

    RankEntry me;
    bool found = false;
    ASSERT_TRUE(store->placeOf("g", 0, "c", &me, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(me.place, 3);
    EXPECT_EQ(me.score, 90);
    ASSERT_TRUE(store->placeOf("g", 0, "zz", &me, &found));
    EXPECT_FALSE(found);
    int64_t players = 0;
    ASSERT_TRUE(store->playerCount("g", 0, &players));
    EXPECT_EQ(players, 3);
    std::map<std::string, int64_t> all;
    ASSERT_TRUE(store->allScores("g", 1, &all));
    EXPECT_EQ(all, (std::map<std::string, int64_t>{{"a", 5}}));
}

TEST_P(StoreTest, ConcurrentWritersKeepTheMaximum)
{
    // Two store instances (two processes) with four threads each, all on the same 40 players.
    auto second = open();
    ASSERT_TRUE(second);
    constexpr int kThreads = 8;
    constexpr int kPosts = 150;
    std::vector<std::map<std::string, int64_t>> sent(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Store& s = t % 2 ? *second : *store;
            std::mt19937 random(static_cast<unsigned>(t));
            for (int i = 0; i < kPosts; ++i) {
                const std::string id = "p" + std::to_string(random() % 40);
                const int64_t score = random() % 100000;
                int64_t best = 0;
                if (!s.postScore("g", 0, id, id, score, i, &best) || best < score) {
                    ++failures[t];
                }
                sent[t][id] = std::max(sent[t][id], score);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    std::map<std::string, int64_t> expected;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
        for (auto& [id, v] : sent[t]) {
            expected[id] = std::max(expected[id], v);
        }
    }
    std::map<std::string, int64_t> stored;
    ASSERT_TRUE(store->allScores("g", 0, &stored));
    EXPECT_EQ(stored, expected);
}

TEST_P(StoreTest, ClearsAndSettings)
{
    int64_t at = 0;
    bool found = true;
    ASSERT_TRUE(store->lastClear("g", "dev", 3, 1, &at, &found));
    EXPECT_FALSE(found);
    ASSERT_TRUE(store->recordClear("g", "dev", 3, 1, 5000));
    ASSERT_TRUE(store->recordClear("g", "dev", 3, 1, 4000)); // an older report (another server's clock) loses
    ASSERT_TRUE(store->lastClear("g", "dev", 3, 1, &at, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(at, 5000);
    ASSERT_TRUE(store->recordClear("g", "dev", 3, 1, 6000));
    ASSERT_TRUE(store->lastClear("g", "dev", 3, 1, &at, &found));
    EXPECT_EQ(at, 6000);
    ASSERT_TRUE(store->lastClear("g", "dev", 3, 2, &at, &found));
    EXPECT_FALSE(found);

    std::string value;
    int64_t version = 0;
    ASSERT_TRUE(store->readSetting("activity", &value, &version, &found));
    EXPECT_FALSE(found);
    ASSERT_TRUE(store->publishSetting("activity", "one", 10));
    ASSERT_TRUE(store->publishSetting("activity", "two", 20));
    ASSERT_TRUE(store->publishSetting("activity", "stale", 15));
    ASSERT_TRUE(store->publishSetting("activity", "same", 20));
    ASSERT_TRUE(store->readSetting("activity", &value, &version, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(value, "two");
    EXPECT_EQ(version, 20);
}

TEST_P(StoreTest, CloudSlotsAreKeptUntilTheyExpireAndAHashIsNeverTakenTwice)
{
    bool stored = false;
    ASSERT_TRUE(store->putCloudSlot("hash-a", "{\"slot\":1}", 100, 1000, &stored));
    EXPECT_TRUE(stored);
    // The same hash again (from another process too) changes nothing: the first slot stays whole.
    std::unique_ptr<Store> other = open();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->putCloudSlot("hash-a", "{\"slot\":2}", 200, 2000, &stored));
    EXPECT_FALSE(stored);
    ASSERT_TRUE(store->putCloudSlot("hash-b", std::string(64 * 1024, 'x'), 100, 500, &stored));
    EXPECT_TRUE(stored);

    struct Case {
        const char* hash;
        int64_t now;
        bool found;
        const char* slot;
    };
    const Case cases[] = {
        {"hash-a", 999, true, "{\"slot\":1}"},
        {"hash-a", 1000, false, ""}, // expired at expires_at
        {"hash-b", 499, true, nullptr},
        {"hash-c", 0, false, ""},
        {"HASH-A", 0, false, ""},
    };
    for (const Case& c : cases) {
        std::string slot;
        bool found = !c.found;
        ASSERT_TRUE(other->cloudSlot(c.hash, c.now, &slot, &found)) << c.hash;
        EXPECT_EQ(found, c.found) << c.hash << " at " << c.now;
        if (c.found && c.slot) {
            EXPECT_EQ(slot, c.slot);
        } else if (c.found) {
            EXPECT_EQ(slot.size(), 64u * 1024);
        }
    }
    int64_t removed = -1;
    ASSERT_TRUE(store->removeExpiredCloudSlots(500, &removed));
    EXPECT_EQ(removed, 1);
    ASSERT_TRUE(store->removeExpiredCloudSlots(500, &removed));
    EXPECT_EQ(removed, 0);
    std::string slot;
    bool found = false;
    ASSERT_TRUE(store->cloudSlot("hash-a", 600, &slot, &found));
    EXPECT_TRUE(found);
    ASSERT_TRUE(store->cloudSlot("hash-b", 0, &slot, &found));
    EXPECT_FALSE(found) << "removed, whatever the clock of the asker";
}

TEST_P(StoreTest, SchemaStepsRunOnceAndANewerSchemaIsRefused)
{
    // Opening again finds the schema in place (and a second instance migrates nothing).
    ASSERT_TRUE(open());
    int64_t best = 0;
    ASSERT_TRUE(store->postScore("g", 0, "a", "a", 7, 1, &best));
    store.reset();
    store = open();
    ASSERT_TRUE(store);
    std::map<std::string, int64_t> all;
    ASSERT_TRUE(store->allScores("g", 0, &all));
    EXPECT_EQ(all.at("a"), 7);

    ASSERT_TRUE(execRaw("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 0)"));
    std::string error;
    EXPECT_FALSE(open(&error));
    EXPECT_NE(error.find("schema version 99, newer than this server's"), std::string::npos) << error;
}

TEST_P(StoreTest, ValuesThatLookLikeSqlAreStoredAsTheyAre)
{
    const std::string tricky[] = {"'; DROP TABLE ranks; --", "a\"b", "50% off_", "\\x00\\", "名前", "$1 $2"};
    int64_t best = 0;
    for (const std::string& text : tricky) {
        ASSERT_TRUE(store->postScore(text, 0, text, text, 3, 1, &best)) << text;
        ASSERT_TRUE(store->recordClear(text, text, 1, 1, 9));
        ASSERT_TRUE(store->publishSetting(text, text, 1));
    }
    for (const std::string& text : tricky) {
        std::vector<RankEntry> top;
        ASSERT_TRUE(store->topScores(text, 0, 10, &top));
        ASSERT_EQ(top.size(), 1u) << text;
        EXPECT_EQ(top[0].id, text);
        EXPECT_EQ(top[0].name, text);
        std::string value;
        int64_t version = 0;
        bool found = false;
        ASSERT_TRUE(store->readSetting(text, &value, &version, &found));
        EXPECT_EQ(value, text);
    }
    // LIKE-style characters match nothing but themselves.
    std::vector<RankEntry> top;
    ASSERT_TRUE(store->topScores("50%", 0, 10, &top));
    EXPECT_TRUE(top.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(PostgresStoreTest, ReconnectsWhenTheDatabaseDropsTheConnection)
{
    std::string why;
    if (!TestPostgres::cluster(&why)) {
        GTEST_SKIP() << why;
    }
    kserver::StoreOptions o;
    o.db = TestPostgres::newDatabase("reconnect");
    o.pgConnections = 1;
    std::string error;
    auto store = kserver::StoreFactory::open(o, &error);
    ASSERT_TRUE(store) << error;
    int64_t best = 0;
    ASSERT_TRUE(store->postScore("g", 0, "a", "a", 10, 1, &best));
    // The database ends every other session (a restart or failover looks like this to the server).
    PGconn* admin = PQconnectdb(o.db.c_str());
    PGresult* r = PQexec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    ASSERT_TRUE(store->postScore("g", 0, "a", "a", 20, 2, &best));
    EXPECT_EQ(best, 20);
}

} // namespace
