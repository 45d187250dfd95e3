// The store behind the server, run against SQLite and against PostgreSQL (a throwaway cluster):
// best scores and places, concurrent writers in several store instances (as several server
// processes), clears and settings, schema steps, and values that look like SQL.
#include "TestPostgres.h"
#include "server/store/SchemaMigrations.h"
#include "server/store/StoreFactory.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

namespace {

using kserver::RankEntry;
using kserver::Store;

// A player's best and when it was reached, as the reference the store's answers are checked against.
struct Best {
    int64_t score = 0;
    int64_t at = 0;
};

// Checks every answer of the ranking against a count over `players`: each place is one more than
// the number of players with a higher best, the best `limit` come by score, then earlier best, then
// id, and the player count is the number of players.
void expectRankingMatches(Store& store, const std::string& game, int difficulty,
                          const std::map<std::string, Best>& players, int limit = 100)
{
    int64_t count = -1;
    ASSERT_TRUE(store.playerCount(game, difficulty, &count));
    EXPECT_EQ(count, static_cast<int64_t>(players.size()));
    std::vector<std::string> order;
    for (const auto& [id, best] : players) {
        order.push_back(id);
        int64_t above = 0;
        for (const auto& [other, theirs] : players) {
            above += theirs.score > best.score ? 1 : 0;
        }
        RankEntry e;
        bool found = false;
        ASSERT_TRUE(store.placeOf(game, difficulty, id, &e, &found));
        ASSERT_TRUE(found) << id;
        EXPECT_EQ(e.score, best.score) << id;
        EXPECT_EQ(e.place, above + 1) << id << " with " << best.score;
    }
    std::sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        const Best& x = players.at(a);
        const Best& y = players.at(b);
        return x.score != y.score ? x.score > y.score : x.at != y.at ? x.at < y.at : a < b;
    });
    order.resize(std::min(order.size(), static_cast<size_t>(limit)));
    std::vector<RankEntry> top;
    ASSERT_TRUE(store.topScores(game, difficulty, limit, &top));
    ASSERT_EQ(top.size(), order.size());
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].id, order[i]) << "row " << i;
        RankEntry e;
        bool found = false;
        ASSERT_TRUE(store.placeOf(game, difficulty, top[i].id, &e, &found));
        EXPECT_EQ(top[i].place, e.place) << top[i].id;
    }
    // The page's reads together (one round trip on PostgreSQL) answer as the reads one by one.
    std::vector<std::string> asking = {"", "nobody"};
    if (!players.empty()) {
        asking.push_back(players.begin()->first);
        asking.push_back(players.rbegin()->first);
    }
    for (const std::string& id : asking) {
        std::vector<RankEntry> pageTop;
        int64_t pagePlayers = -1;
        RankEntry you;
        bool found = true;
        ASSERT_TRUE(store.rankPage(game, difficulty, limit, id, &pageTop, &pagePlayers, &you, &found)) << id;
        EXPECT_EQ(pagePlayers, count) << id;
        ASSERT_EQ(pageTop.size(), top.size()) << id;
        for (size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(pageTop[i].id, top[i].id) << id << " row " << i;
            EXPECT_EQ(pageTop[i].place, top[i].place) << id << " row " << i;
        }
        EXPECT_EQ(found, players.count(id) == 1) << id;
        if (found) {
            RankEntry alone;
            bool aloneFound = false;
            ASSERT_TRUE(store.placeOf(game, difficulty, id, &alone, &aloneFound));
            EXPECT_EQ(you.place, alone.place) << id;
            EXPECT_EQ(you.score, alone.score) << id;
        }
    }
}

// Every test here runs once for each parameter, on a database of its own: a SQLite file in a
// temporary folder, or a new database in the shared PostgreSQL cluster. SetUp opens the main
// instance into store. Tests that need a second server call open again, which uses the same
// options and so reaches the same data, and execRaw changes the database behind the store's back.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (GetParam() == "postgresql") {
            std::string why;
            if (!TestPostgres::cluster(&why)) {
                // This returns from SetUp while store is still null; googletest then leaves out
                // the test body, which would use it.
                GTEST_SKIP() << why;
            }
            // The cluster outlives the single test, so a new database keeps rows of earlier tests
            // out of the counts and rankings.
            options.db = TestPostgres::newDatabase("store");
            ASSERT_FALSE(options.db.empty());
        }
        // For SQLite this folder holds the database, kelvane.db, which execRaw opens by the same
        // path.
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
        // A caller that passes error expects that opening may fail and judges the null result
        // itself. Without it, a failed open is a test failure here, with the reason.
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
            // SQLite usually hands out a handle even when opening fails, so it is closed on both
            // paths; closing a null handle does nothing.
            sqlite3_close(db);
            return ok;
        }
        PGconn* c = PQconnectdb(options.db.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        // Statements without a result set end in COMMAND_OK, queries in TUPLES_OK. A failed
        // connection needs no check of its own, since PQresultStatus reports a null result as an
        // error.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        PQfinish(c);
        return ok;
    }

    // Declared before store and so destroyed after it: the store is closed while its folder still
    // exists.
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
        // What postScore must report after this post, which is not always the score just sent.
        int64_t best;
    };
    // The order matters. The 100 of "a" after its 120 must report 120, and the 0 of "c" after its
    // 90 must report 90. The posts to "g" at difficulty 1 and to "h" show that each game and
    // difficulty ranks by itself.
    const Post posts[] = {
        {"g", 0, "a", 120, 120}, {"g", 0, "a", 100, 120}, {"g", 0, "b", 130, 130}, {"g", 0, "a", 130, 130},
        {"g", 0, "c", 90, 90},   {"g", 1, "a", 5, 5},     {"h", 0, "a", 1, 1},     {"g", 0, "c", 0, 90},
    };
    // Each post is one tick later than the last, so "b" reaches 130 at 1003 and "a" at 1004, which
    // settles the order of the tie.
    int64_t t = 1000;
    for (const Post& p : posts) {
        // No post expects -1, so a call that leaves best unwritten is noticed.
        int64_t best = -1;
        ASSERT_TRUE(store->postScore(p.game, p.difficulty, p.id, p.id, p.score, ++t, &best));
        EXPECT_EQ(best, p.best) << p.game << "/" << p.difficulty << "/" << p.id << " " << p.score;
    }
    std::vector<RankEntry> top;
    ASSERT_TRUE(store->topScores("g", 0, 10, &top));
    ASSERT_EQ(top.size(), 3u);
    // b reached 130 before a did.
    EXPECT_EQ(top[0].id, "b");
    // Equal scores share a place and the next player is counted past them: 130, 130 and 90 give
    // places 1, 1 and 3.
    EXPECT_EQ(top[0].place, 1);
    EXPECT_EQ(top[1].id, "a");
    EXPECT_EQ(top[1].place, 1);
    EXPECT_EQ(top[2].id, "c");
    EXPECT_EQ(top[2].place, 3);
    // top still holds three entries here, so a size of 1 shows both that the limit works and that
    // the list is replaced, not added to.
    ASSERT_TRUE(store->topScores("g", 0, 1, &top));
    EXPECT_EQ(top.size(), 1u);

    RankEntry me;
    bool found = false;
    ASSERT_TRUE(store->placeOf("g", 0, "c", &me, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(me.place, 3);
    EXPECT_EQ(me.score, 90);
    // An unknown player is no error: the call succeeds and found alone tells.
    ASSERT_TRUE(store->placeOf("g", 0, "zz", &me, &found));
    EXPECT_FALSE(found);
    int64_t players = 0;
    ASSERT_TRUE(store->playerCount("g", 0, &players));
    EXPECT_EQ(players, 3);
    std::map<std::string, int64_t> all;
    ASSERT_TRUE(store->allScores("g", 1, &all));
    // The 130 that "a" has at difficulty 0 must not show up here.
    EXPECT_EQ(all, (std::map<std::string, int64_t>{{"a", 5}}));
}

TEST_P(StoreTest, PlacesMatchACountOverThePlayers)
{
    // Each case is a board: a list of posts (player, score) in time order. Scores sit on and around
    // the edges of the counted ranges (64 and 4096 wide), tie in groups, and rise across ranges.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> posts;
    };
    std::vector<Case> cases = {
        {"one player", {{"a", 0}}},
        {"everyone on one score", {{"a", 500}, {"b", 500}, {"c", 500}, {"d", 500}}},
        {"range edges",
         {{"a", 0}, {"b", 63}, {"c", 64}, {"d", 65}, {"e", 4095}, {"f", 4096}, {"g", 4097}, {"h", 262143},
          {"i", 262144}, {"j", 599999}, {"k", 600000}, {"l", 127}, {"m", 128}, {"n", 8191}, {"o", 8192}}},
        {"rises across ranges and repeats",
         {{"a", 10}, {"b", 70}, {"a", 63}, {"a", 64}, {"c", 64}, {"b", 60}, {"a", 4200}, {"b", 4200}, {"c", 4199},
          {"a", 4200}, {"d", 0}, {"d", 600000}, {"c", 5}}},
        {"rises that stay inside their ranges",
         {{"a", 1}, {"b", 2}, {"a", 5}, {"a", 62}, {"b", 63}, {"c", 100}, {"c", 4000}, {"d", 4096}, {"d", 8191},
          {"e", 4032}, {"e", 4095}, {"b", 64}, {"f", 0}, {"f", 1}}},
    };
    // Many ties: 300 players drawn on 40 scores spread over the whole range, with rises.
    std::mt19937 random(7);
    Case tied{"300 players on 40 scores", {}};
    std::vector<int64_t> scores;
    for (int i = 0; i < 40; ++i) {
        scores.push_back(static_cast<int64_t>(random() % 600001));
    }
    for (int i = 0; i < 900; ++i) {
        tied.posts.push_back({"p" + std::to_string(random() % 300), scores[random() % scores.size()]});
    }
    cases.push_back(tied);

    int board = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string game = "board" + std::to_string(board++);
        std::map<std::string, Best> players;
        int64_t t = 1000;
        for (const auto& [id, score] : c.posts) {
            int64_t best = 0;
            ASSERT_TRUE(store->postScore(game, 1, id, id, score, ++t, &best));
            Best& b = players[id];
            if (b.at == 0 || score > b.score) {
                b = {score, t};
            }
        }
        expectRankingMatches(*store, game, 1, players);
        // The other difficulty of the same game is a board of its own.
        int64_t none = -1;
        ASSERT_TRUE(store->playerCount(game, 0, &none));
        EXPECT_EQ(none, 0);
    }

    // A player removed by hand (a cheater, by the operator) leaves the places of the others right.
    std::map<std::string, Best> edges;
    int64_t t = 5000;
    for (int64_t score : {64, 64, 4096, 100, 4096, 70}) {
        const std::string id = "e" + std::to_string(t);
        int64_t best = 0;
        ASSERT_TRUE(store->postScore("edges", 0, id, id, score, ++t, &best));
        edges[id] = {score, t};
    }
    ASSERT_TRUE(execRaw("DELETE FROM ranks WHERE game = 'edges' AND id = 'e5003'"));
    edges.erase("e5003");
    expectRankingMatches(*store, "edges", 0, edges);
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
    // The counts behind the places were kept by every writer at once (none lost, none twice).
    std::map<std::string, Best> players;
    for (const auto& [id, score] : stored) {
        players[id] = {score, 0};
    }
    int64_t count = 0;
    ASSERT_TRUE(store->playerCount("g", 0, &count));
    EXPECT_EQ(count, static_cast<int64_t>(players.size()));
    for (const auto& [id, best] : players) {
        int64_t above = 0;
        for (const auto& [other, theirs] : players) {
            above += theirs.score > best.score ? 1 : 0;
        }
        RankEntry e;
        bool found = false;
        ASSERT_TRUE(second->placeOf("g", 0, id, &e, &found));
        EXPECT_EQ(e.place, above + 1) << id;
    }
}

TEST_P(StoreTest, ClearsAndSettings)
{
    int64_t at = 0;
    // Starts as true so that the first lookup has to set it to false itself.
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
    // Only the last number differs from the clears recorded above, so it must be part of what
    // identifies a clear.
    ASSERT_TRUE(store->lastClear("g", "dev", 3, 2, &at, &found));
    EXPECT_FALSE(found);

    std::string value;
    int64_t version = 0;
    ASSERT_TRUE(store->readSetting("activity", &value, &version, &found));
    EXPECT_FALSE(found);
    ASSERT_TRUE(store->publishSetting("activity", "one", 10));
    ASSERT_TRUE(store->publishSetting("activity", "two", 20));
    // The version decides, not the order of the calls. After 20, both the 15 and the second 20 are
    // accepted without an error, yet "two" stays; only a higher version replaces a value.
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
    // The first instance is closed before the next one opens, so the 7 read below must come from
    // the database and not from anything the old instance held.
    store.reset();
    store = open();
    ASSERT_TRUE(store);
    std::map<std::string, int64_t> all;
    ASSERT_TRUE(store->allScores("g", 0, &all));
    EXPECT_EQ(all.at("a"), 7);

    // Makes the database look as if a later server had already migrated it. Opening must then fail
    // with a reason, rather than go on with a schema this server does not know.
    ASSERT_TRUE(execRaw("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 0)"));
    std::string error;
    EXPECT_FALSE(open(&error));
    EXPECT_NE(error.find("schema version 99, newer than this server's"), std::string::npos) << error;
}

TEST_P(StoreTest, AStoreOfTheFirstSchemaKeepsItsPlacesAfterTheUpgrade)
{
    // A database as the first schema left it, players and ties already in it, written outside the
    // store; opening it with this server adds the counts and finds every place where it was.
    store.reset();
    if (GetParam() == "postgresql") {
        options.db = TestPostgres::newDatabase("upgrade");
        ASSERT_FALSE(options.db.empty());
    } else {
        std::filesystem::remove(dir.path() + "/kelvane.db");
    }
    ASSERT_TRUE(execRaw("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)"));
    std::string error;
    ASSERT_TRUE(kserver::SchemaMigrations::applyMissing(
        {}, GetParam() == "sqlite" ? kserver::SqlDialect::Sqlite : kserver::SqlDialect::Postgresql, "0",
        [&](const std::string& sql, std::string* why) {
            *why = "failed: " + sql;
            return execRaw(sql);
        },
        &error, 1))
        << error;
    std::map<std::string, Best> players;
    std::string values;
    const int64_t scores[] = {4096, 63, 64, 4096, 0, 600000, 64, 4095, 130000, 64};
    for (int i = 0; i < 10; ++i) {
        const std::string id = "old" + std::to_string(i);
        players[id] = {scores[i], 100 + i};
        values += std::string(values.empty() ? "" : ", ") + "('g', 0, '" + id + "', '" + id + "', " +
                  std::to_string(scores[i]) + ", " + std::to_string(100 + i) + ")";
    }
    ASSERT_TRUE(execRaw("INSERT INTO ranks (game, difficulty, id, name, score, updated_at) VALUES " + values));

    store = open();
    ASSERT_TRUE(store);
    expectRankingMatches(*store, "g", 0, players);
    // And the counts go on from there.
    int64_t best = 0;
    ASSERT_TRUE(store->postScore("g", 0, "old4", "old4", 4096, 500, &best));
    ASSERT_TRUE(store->postScore("g", 0, "new", "new", 65, 501, &best));
    players["old4"] = {4096, 500};
    players["new"] = {65, 501};
    expectRankingMatches(*store, "g", 0, players);
}

TEST_P(StoreTest, ValuesThatLookLikeSqlAreStoredAsTheyAre)
{
    // These hold a quote that would end a literal, the LIKE wildcards % and _, backslashes, text
    // outside ASCII, and $1 as PostgreSQL writes its parameters. Each is used both as a key and as
    // a stored value.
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
        // Exactly one row also shows that no two of the texts were taken for the same game.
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
    // As a LIKE pattern "50%" would match the stored "50% off_".
    ASSERT_TRUE(store->topScores("50%", 0, 10, &top));
    EXPECT_TRUE(top.empty());
}

// The function names each run after its parameter, so results read as sqlite or postgresql instead
// of 0 or 1.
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
    // The page's reads sent together meet a dropped connection too, and read again.
    admin = PQconnectdb(o.db.c_str());
    r = PQexec(admin, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                      "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(admin);
    PQclear(r);
    PQfinish(admin);
    std::vector<RankEntry> top;
    int64_t players = 0;
    RankEntry you;
    bool found = false;
    ASSERT_TRUE(store->rankPage("g", 0, 10, "a", &top, &players, &you, &found));
    EXPECT_EQ(players, 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(found);
    EXPECT_EQ(you.place, 1);
    EXPECT_EQ(you.score, 20);
}

} // namespace

// The store's own thread copies committed posts from SQLite's log into the database file while it
// runs (the requests never do). A checkpoint connection that had read nothing did nothing at all:
// the file stayed empty and the log grew for as long as the server ran.
TEST(SqliteStoreTest, CommittedPostsReachTheDatabaseFileWhileTheStoreIsOpen)
{
    ScopedTempDir dir("kelvane-sqlite-checkpoint");
    kserver::StoreOptions o;
    o.dataDir = dir.path();
    std::string error;
    auto store = kserver::StoreFactory::open(o, &error);
    ASSERT_TRUE(store) << error;
    int64_t best = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(store->postScore("g", 0, "p" + std::to_string(i), "n", 1000 + i, i, &best));
    }
    const std::filesystem::path file = std::filesystem::path(dir.path()) / "kelvane.db";
    // A generous bound: the thread looks every quarter of a second.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(file) <= 4096 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(std::filesystem::file_size(file), 4096u) << "nothing was copied out of the log";
    // What the file holds is the posts: read it on its own, without the log.
    store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ranks", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(s, 0), 200);
    sqlite3_finalize(s);
    sqlite3_close(db);
}
