// The game's requests against the real server: server date, activity and test activity, countdowns
// before and after a clear and after the lock ran out, rank posts and the ranking page.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

namespace {

using nlohmann::json;

// Wednesday 10:00 of a known week: Monday 2030-01-07 to Sunday 2030-01-13.
const int64_t kWednesday = ServerUnderTest::utc("2030-01-09 10:00:00");

// Both activities must send all nine fields, even the weekly one that lists only eight modes in
// mode_num.
const char* const kPackageFields[9] = {"mode_ballon", "mode_tanqiu", "mode_xpc", "mode_mirror", "mode_tzd",
                                       "mode_fruite", "mode_ddg",    "mode_zxt", "mode_mhd"};

// With exceptions switched off, bad input gives a discarded value. The failure is recorded but the
// test goes on, and indexing that value by key then throws, so the "not JSON" message is the one
// to read first.
json parse(const ServerUnderTest::Reply& r)
{
    json j = json::parse(r.body, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << r.body;
    return j;
}

// Serves both the countdown query and the clear notice, so a clear and its later query name the
// same device, mode and slot. Nothing is percent-encoded here: ids must be plain URL characters.
std::string countdownPath(const std::string& action, const std::string& id, int mode, int slot)
{
    return "/index.php?action=" + action + "&game=kelvanehd&id=" + id + "&level=" + std::to_string(mode) +
           "&cundang=" + std::to_string(slot);
}

// The generated content holds race packages 0-3 of every mode; the week decides which one is offered.
int expectedPackage(int64_t mondayUtc)
{
    // Day 0 of the epoch was a Thursday, so the first Monday is day 4. For 2030-01-07 that is day
    // 21921: (21921 - 4) / 7 = 3131 weeks, and 3131 % 4 = 3. The Monday after gives 3132 and
    // package 0.
    const int64_t weeks = (mondayUtc / 86400 - 4) / 7;
    return static_cast<int>(weeks % 4);
}

class ServerEndpointTest : public ::testing::Test {
protected:
    // Must be called before any other helper, as server is null until then. A second call replaces
    // the previous server object. A failed ASSERT leaves only this function, not the calling test.
    void startAt(int64_t when)
    {
        ServerUnderTest::Options o;
        // The offset shifts the clock but does not freeze it: time runs on from the given moment,
        // which is why the tests on seconds allow a tolerance.
        o.clockOffset = ServerUnderTest::offsetFor(when);
        server = std::make_unique<ServerUnderTest>(o);
        ASSERT_TRUE(server->start());
    }
    json activity(bool test = false)
    {
        const auto r = server->post(std::string("/activity/kelvanehd/") + (test ? "newyeartest" : "newyear"));
        EXPECT_EQ(r.status, 200) << r.body;
        return parse(r);
    }
    json countdown(const std::string& id, int mode, int slot)
    {
        const auto r = server->post(countdownPath("Kelvane.getCoundown", id, mode, slot));
        EXPECT_EQ(r.status, 200) << r.body;
        return parse(r);
    }
    // Replaces a configuration file under a running server. The text goes to a second file in the
    // same directory and is renamed over the old one, so a reader finds either the old or the new
    // content, never half of it.
    void writeConfig(const std::string& file, const std::string& text)
    {
        // A later modification time than the file the server wrote, even on coarse clocks.
        std::ofstream(server->dataDir() + "/" + file + ".new") << text;
        // The temporary stream above is destroyed at the end of its statement, so the text is
        // flushed and closed before the rename.
        std::rename((server->dataDir() + "/" + file + ".new").c_str(), (server->dataDir() + "/" + file).c_str());
        struct timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec += 2;
        // Entry 0 is the access time and entry 1 the modification time. The nanoseconds stay as
        // read from the clock, so files written in quick succession still get different stamps.
        times[1] = times[0];
        utimensat(AT_FDCWD, (server->dataDir() + "/" + file).c_str(), times, 0);
    }

    std::unique_ptr<ServerUnderTest> server;
};

TEST_F(ServerEndpointTest, ServerDateIsTheLocalDate)
{
    // Thirty seconds before midnight at the end of a 28-day February: a clock even one hour ahead
    // would answer 2030-03-01.
    startAt(ServerUnderTest::utc("2030-02-28 23:59:30"));
    const auto r = server->get("/app/nowtime.php");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "2030-02-28");
    // Not a POST endpoint.
    EXPECT_EQ(server->post("/app/nowtime.php").status, 405);
}

TEST_F(ServerEndpointTest, ActivityHasEveryFieldWithItsType)
{
    startAt(kWednesday);
    for (bool test : {false, true}) {
        SCOPED_TRACE(test ? "newyeartest" : "newyear");
        const json j = activity(test);
        for (const char* field : {"beginTime", "endTime", "title", "mode_count", "mode_num", "content", "desc", "id"}) {
            // The order of the two checks matters: operator[] on a const json is undefined for a
            // missing key, so contains must fail first. ASSERT then keeps the comparisons below
            // from reading an absent field.
            ASSERT_TRUE(j.contains(field) && j[field].is_string()) << field << " in " << j.dump();
        }
        for (const char* field : kPackageFields) {
            ASSERT_TRUE(j.contains(field) && j[field].is_string()) << field << " in " << j.dump();
            // Package numbers travel as strings. The week of 2030-01-07 gives "3" for every mode.
            EXPECT_EQ(j[field], std::to_string(expectedPackage(ServerUnderTest::utc("2030-01-07 00:00:00"))))
                << field;
        }
        ASSERT_TRUE(j.contains("inTime") && j["inTime"].is_number_integer()) << j.dump();
        EXPECT_EQ(j["inTime"], 1);
        EXPECT_EQ(j["beginTime"], "2030-01-07 00:00:00");
        // The end is exclusive: it is the first second of the next week, not Sunday 23:59:59.
        EXPECT_EQ(j["endTime"], "2030-01-14 00:00:00");
        EXPECT_EQ(j["mode_count"], test ? "9" : "8");
        EXPECT_EQ(j["mode_num"], test ? "0,1,2,3,4,5,6,7,8" : "0,1,2,3,4,5,6,7");
        EXPECT_EQ(j["id"], "20300107");
    }
    EXPECT_EQ(server->get("/activity/kelvanehd/newyear").status, 405);
}

TEST_F(ServerEndpointTest, WeekBoundariesAndRotation)
{
    // The last seconds of a Sunday still belong to its week; Monday starts the next package.
    struct Case {
        const char* now;
        const char* begin;
        // Seconds from now to the exclusive end of the week; one second into Monday leaves 604800
        // - 1 = 604799.
        int64_t leftSeconds;
    };
    const Case cases[] = {
        {"2030-01-13 23:59:58", "2030-01-07 00:00:00", 2},
        {"2030-01-14 00:00:01", "2030-01-14 00:00:00", 7 * 86400 - 1},
        {"2030-01-07 00:00:00", "2030-01-07 00:00:00", 7 * 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        startAt(ServerUnderTest::utc(c.now));
        const json a = activity();
        EXPECT_EQ(a["beginTime"], c.begin);
        EXPECT_EQ(a["inTime"], 1);
        // The package follows the week's Monday, not the current day: 3 for the first and third
        // case, 0 for the second.
        EXPECT_EQ(a["mode_ballon"], std::to_string(expectedPackage(ServerUnderTest::utc(c.begin))));
        // leftTime is a number sent as a string, so it is converted before the comparison.
        const int64_t left = std::stoll(countdown("dev-1", 0, 1)["data"]["leftTime"].get<std::string>());
        // The server and the test read the clock a moment apart.
        EXPECT_NEAR(static_cast<double>(left), static_cast<double>(c.leftSeconds), 2.0);
        server->stop();
    }
}

TEST_F(ServerEndpointTest, CountdownBeforeAfterClearAndAfterTheLock)
{
    startAt(kWednesday);
    // Never cleared: no wait.
    json c = countdown("dev-7", 3, 2);
    ASSERT_TRUE(c["data"]["countdown"].is_number_integer()) << c.dump();
    ASSERT_TRUE(c["data"]["leftTime"].is_string()) << c.dump();
    EXPECT_EQ(c["data"]["countdown"], 0);

    const auto notify = server->post(countdownPath("Kelvane.notify", "dev-7", 3, 2));
    ASSERT_EQ(notify.status, 200) << notify.body;
    // The default lock is 41400 s, eleven and a half hours, counted from the clear. The tolerance
    // covers the time between the two requests.
    EXPECT_NEAR(countdown("dev-7", 3, 2)["data"]["countdown"].get<double>(), 41400, 2);
    // Another mode, slot or device is not locked.
    EXPECT_EQ(countdown("dev-7", 4, 2)["data"]["countdown"], 0);
    // Each of these three queries changes just one part of the key, so a lock stored without its
    // mode, slot or device would show up here.
    EXPECT_EQ(countdown("dev-7", 3, 1)["data"]["countdown"], 0);
    EXPECT_EQ(countdown("dev-8", 3, 2)["data"]["countdown"], 0);

    // 41300 s later (the state survives the restart): 100 s left; 41401 s later: free again.
    ASSERT_TRUE(server->restart(ServerUnderTest::offsetFor(kWednesday + 41300)));
    EXPECT_NEAR(countdown("dev-7", 3, 2)["data"]["countdown"].get<double>(), 100, 2);
    ASSERT_TRUE(server->restart(ServerUnderTest::offsetFor(kWednesday + 41401)));
    // One second past the lock the answer is 0, not 41400 - 41401 = -1.
    EXPECT_EQ(countdown("dev-7", 3, 2)["data"]["countdown"], 0);

    // A new clear locks it again, for the configured lock.
    writeConfig("activity.json", R"({"lock_seconds": 600})");
    ASSERT_EQ(server->post(countdownPath("Kelvane.notify", "dev-7", 3, 2)).status, 200);
    // The first lock has already run out, so about 600 can only come from the new clear and the
    // new file.
    EXPECT_NEAR(countdown("dev-7", 3, 2)["data"]["countdown"].get<double>(), 600, 2);
}

TEST_F(ServerEndpointTest, ActivityConfigurationFiles)
{
    startAt(kWednesday);
    // The defaults were written on first start.
    std::ifstream written(server->dataDir() + "/activity.json");
    ASSERT_TRUE(written.good());
    ASSERT_TRUE(std::ifstream(server->dataDir() + "/activity-test.json").good());

    writeConfig("activity.json", R"({"title": "Spring race", "modes": [3, 1], "packages": {"qq": 2, "mhd": 7}})");
    json a = activity();
    EXPECT_EQ(a["title"], "Spring race");
    EXPECT_EQ(a["mode_count"], "2");
    // The modes keep the order of the file and are not sorted; mode_count is the length of that
    // list.
    EXPECT_EQ(a["mode_num"], "3,1");
    // The keys in the file are not the reply's field names: "qq" sets mode_ballon. Package 7 is
    // passed on although the generated content ends at 3.
    EXPECT_EQ(a["mode_ballon"], "2");
    EXPECT_EQ(a["mode_mhd"], "7");
    // The test activity keeps its own configuration.
    EXPECT_EQ(activity(true)["mode_count"], "9");

    // A window that ended: not in time, and the race has no time left.
    writeConfig("activity.json", R"({"begin": "2030-01-01 00:00:00", "end": "2030-01-08 12:00:00"})");
    a = activity();
    // The clock stands at 2030-01-09 10:00, almost two days after this window's end. The time left
    // stops at 0 instead of going negative.
    EXPECT_EQ(a["inTime"], 0);
    EXPECT_EQ(a["beginTime"], "2030-01-01 00:00:00");
    EXPECT_EQ(countdown("dev-1", 0, 1)["data"]["leftTime"], "0");

    // Broken files are reported and change nothing.
    const char* broken[] = {R"({"title": )", R"({"titel": "typo"})", R"({"modes": [1, 1]})", R"({"modes": [9]})",
                            R"({"lock_seconds": -5})", R"({"begin": "2030-01-08 00:00:00", "end": ""})"};
    size_t reported = 0;
    // In turn: cut-off JSON, an unknown key, a mode listed twice, a mode above 8, a negative lock,
    // and a begin with an empty end.
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        writeConfig("activity.json", text);
        // The last good file must stay in force. Falling back to the defaults would answer
        // 2030-01-07 instead.
        EXPECT_EQ(activity()["beginTime"], "2030-01-01 00:00:00");
        const std::string log = server->log();
        size_t count = 0;
        for (size_t at = log.find("activity.json is not used"); at != std::string::npos;
             at = log.find("activity.json is not used", at + 1)) {
            ++count;
        }
        // The log keeps the earlier reports, so the expected count grows by one per file, from 1
        // to 6. A missing report or a repeated one fails the test.
        EXPECT_EQ(count, ++reported) << log;
    }
}

TEST_F(ServerEndpointTest, RankPostsKeepTheBestScore)
{
    startAt(kWednesday);
    struct Post {
        const char* id;
        int difficulty;
        int score;
        int64_t best; // answered and stored afterwards
    };
    // The order matters, as each expected best builds on the posts before it. On difficulty 0
    // alpha goes 120, stays at 120 after 100, rises to 130 and keeps it after 0; its 50 on
    // difficulty 1 is a separate board. Bravo reaches 130 after alpha, which sets up the tie.
    const Post posts[] = {
        {"alpha-7f3a91c2", 0, 120, 120}, {"alpha-7f3a91c2", 0, 100, 120}, {"alpha-7f3a91c2", 0, 130, 130},
        {"alpha-7f3a91c2", 1, 50, 50},   {"bravo-0d44e1b9", 0, 130, 130}, {"charlie-a9b8c7d6", 0, 90, 90},
        {"alpha-7f3a91c2", 0, 0, 130},
    };
    for (const Post& p : posts) {
        const std::string path = std::string("/service/setusernews.php?id=") + p.id + "&name=" + p.id +
                                 "&top=" + std::to_string(p.score) + "&difficulty=" + std::to_string(p.difficulty) +
                                 "&game=kelvanehd&sort=desc";
        const auto r = server->post(path);
        ASSERT_EQ(r.status, 200) << path << ": " << r.body;
        EXPECT_EQ(parse(r)["best"], p.best) << path;
    }
    // Ties share a place; the one that reached the score first is listed first.
    const auto page = server->get("/rank?game=kelvanehd&difficulty=0&id=charlie-a9b8c7d6&format=json");
    ASSERT_EQ(page.status, 200) << page.body;
    const json j = parse(page);
    ASSERT_EQ(j["top"].size(), 3u) << j.dump();
    EXPECT_EQ(j["top"][0]["score"], 130);
    EXPECT_EQ(j["top"][0]["place"], 1);
    EXPECT_EQ(j["top"][1]["score"], 130);
    EXPECT_EQ(j["top"][1]["place"], 1);
    // Two players share place 1, so place 2 is skipped and the third entry is place 3.
    EXPECT_EQ(j["top"][2]["place"], 3);
    EXPECT_EQ(j["top"][2]["you"], true);
    EXPECT_EQ(j["you"]["place"], 3);
    EXPECT_EQ(j["you"]["score"], 90);
    EXPECT_EQ(j["players"], 3);
    // Device ids are not shown to other players, only their end.
    EXPECT_EQ(page.body.find("alpha-7f3a91c2"), std::string::npos) << page.body;
    // The first entry is alpha, who reached 130 before bravo. Its name was posted equal to its id,
    // so only an ellipsis and the last six characters are shown.
    EXPECT_EQ(j["top"][0]["name"], "player \u20263a91c2");
    EXPECT_EQ(parse(server->get("/rank?game=kelvanehd&difficulty=1&format=json"))["top"][0]["score"], 50);
}

TEST_F(ServerEndpointTest, RankingPageListsTheTopHundredAndTheAskersPlace)
{
    startAt(kWednesday);
    // Scores rise with i from 1000 to 1149, all different, so the best arrives last and no ties
    // blur the places.
    for (int i = 0; i < 150; ++i) {
        const std::string id = "dev-" + std::to_string(i);
        ASSERT_EQ(server->post("/service/setusernews.php?id=" + id + "&name=" + id + "&top=" + std::to_string(1000 + i) +
                               "&difficulty=0&game=kelvanehd&sort=desc")
                      .status,
                  200);
    }
    // A name that would be markup in the page.
    ASSERT_EQ(server->post("/service/setusernews.php?id=dev-x&name=%3Cb%3Eme%3C%2Fb%3E%20%26%20co&top=5"
                           "&difficulty=0&game=kelvanehd")
                  .status,
              200);
    const json j = parse(server->get("/rank?game=kelvanehd&difficulty=0&id=dev-x&format=json"));
    ASSERT_EQ(j["top"].size(), 100u);
    EXPECT_EQ(j["top"][0]["score"], 1149);
    EXPECT_EQ(j["top"][99]["place"], 100);
    // The asker's 5 points rank below all 150 others, outside the hundred listed, yet the place is
    // still counted over the whole board.
    EXPECT_EQ(j["you"]["place"], 151);
    EXPECT_EQ(j["players"], 151);

    const auto html = server->get("/rank?game=kelvanehd&difficulty=0&id=dev-x");
    ASSERT_EQ(html.status, 200);
    EXPECT_EQ(html.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(html.body.find("Your place: 151 of 151"), std::string::npos) << html.body;
    // The posted name decodes to text inside a bold tag; that tag must not reach the page
    // unescaped.
    EXPECT_EQ(html.body.find("<b>me"), std::string::npos);
    const auto unknown = server->get("/rank?game=kelvanehd&difficulty=0&id=nobody-here");
    EXPECT_NE(unknown.body.find("no score on this board"), std::string::npos);
    EXPECT_NE(server->get("/rank?game=kelvanehd&difficulty=1").body.find("No scores yet"), std::string::npos);
}

TEST_F(ServerEndpointTest, OneLogLinePerRequestWithoutDeviceIds)
{
    startAt(kWednesday);
    server->post("/service/setusernews.php?id=secret-device-42&name=secret-device-42&top=7&difficulty=0&game=kelvanehd");
    server->post(countdownPath("Kelvane.notify", "secret-device-42", 1, 1));
    // The same post without its name, which must be refused with 400.
    server->post("/service/setusernews.php?id=secret-device-42&top=7&difficulty=0&game=kelvanehd");
    server->get("/app/nowtime.php");
    // The server is stopped before its log is read, so that the lines of all four requests are in
    // it.
    ASSERT_TRUE(server->stop());
    const std::string log = server->log();
    EXPECT_EQ(log.find("secret-device-42"), std::string::npos) << log;
    size_t lines = 0;
    for (const char* path : {"POST /service/setusernews.php 200", "POST /index.php 200",
                             "POST /service/setusernews.php 400", "GET /app/nowtime.php 200"}) {
        EXPECT_NE(log.find(path), std::string::npos) << path << "\n" << log;
    }
    // The client address between spaces marks a request line, so counting it gives the number of
    // requests logged: four sent, four expected.
    for (size_t at = log.find(" 127.0.0.1 "); at != std::string::npos; at = log.find(" 127.0.0.1 ", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 4u) << log;
    // The reason for a refusal is logged by parameter name, while the id sent in the same request
    // stays out.
    EXPECT_NE(log.find("missing parameter \"name\""), std::string::npos) << log;
}

} // namespace
