// What an operator runs the server with: the post limits (429 with Retry-After, nothing stored),
// the metrics page in the Prometheus text format, and the health check.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

namespace {

std::string rank(const std::string& id, int top)
{
    return "/service/setusernews.php?id=" + id + "&name=" + id + "&top=" + std::to_string(top) +
           "&difficulty=0&game=kelvanehd";
}

std::string clear(const std::string& id)
{
    return "/index.php?action=Kelvane.notify&game=kelvanehd&id=" + id + "&level=1&cundang=1";
}

// The value of one series of the metrics page, or -1 when it is not there.
double series(const std::string& page, const std::string& name)
{
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ' ') {
            return std::stod(line.substr(name.size() + 1));
        }
    }
    return -1;
}

TEST(ServerLimitsTest, PostsOverALimitAre429WithRetryAfterAndStoreNothing)
{
    ServerUnderTest::Options o;
    o.extraArgs = {"--posts-per-device", "3", "--posts-per-address", "8", "--ids-per-address", "4"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    struct Step {
        std::string path;
        int status;
        const char* reason; // of a 429
        int retryMin, retryMax;
    };
    const std::vector<Step> steps = {
        {rank("dev-a", 1), 200, "", 0, 0},
        {rank("dev-a", 2), 200, "", 0, 0},
        {clear("dev-a"), 200, "", 0, 0}, // clear notices count as posts too
        {rank("dev-a", 4), 429, "too many posts for this device", 1, 20},
        {clear("dev-a"), 429, "too many posts for this device", 1, 20},
        // Other devices of the same address: four ids in all, then no new one for an hour.
        {rank("dev-b", 10), 200, "", 0, 0},
        {rank("dev-c", 10), 200, "", 0, 0},
        {rank("dev-d", 10), 200, "", 0, 0},
        {rank("dev-e", 10), 429, "too many new ids from this address", 3000, 3600},
        {rank("dev-b", 11), 200, "", 0, 0}, // a known id still posts
        {rank("dev-c", 11), 200, "", 0, 0},
        // Eight posts from the address within the minute.
        {rank("dev-d", 11), 429, "too many posts from this address", 1, 8},
        // Reads are not limited.
        {"/rank?game=kelvanehd&difficulty=0&id=dev-a", 200, "", 0, 0},
    };
    for (const Step& s : steps) {
        const auto r = s.path.rfind("/rank?", 0) == 0 ? server.get(s.path) : server.post(s.path);
        ASSERT_EQ(r.status, s.status) << s.path << ": " << r.body;
        if (s.status == 429) {
            EXPECT_NE(r.body.find(s.reason), std::string::npos) << s.path << ": " << r.body;
            const int retry = std::stoi(r.header("Retry-After"));
            EXPECT_GE(retry, s.retryMin) << s.path;
            EXPECT_LE(retry, s.retryMax) << s.path;
        }
    }
    const auto page = nlohmann::json::parse(server.get("/rank?game=kelvanehd&difficulty=0&format=json").body);
    EXPECT_EQ(page["players"], 4); // not dev-e
    for (const auto& entry : page["top"]) {
        EXPECT_NE(entry["score"], 4) << "a refused post was stored";
    }
    const std::string metrics = server.get("/metrics").body;
    EXPECT_EQ(series(metrics, "kelvane_rate_limited_total{limit=\"posts_per_device\"}"), 2) << metrics;
    EXPECT_EQ(series(metrics, "kelvane_rate_limited_total{limit=\"ids_per_address\"}"), 1) << metrics;
    EXPECT_EQ(series(metrics, "kelvane_rate_limited_total{limit=\"posts_per_address\"}"), 1) << metrics;
    EXPECT_TRUE(server.stop());
}

TEST(ServerLimitsTest, ADeviceThatWaitsTheRetryAfterPostsAgain)
{
    ServerUnderTest::Options o;
    o.extraArgs = {"--posts-per-device", "120", "--posts-per-address", "0", "--ids-per-address", "0"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    int posted = 0;
    int status = 0;
    std::string retryAfter;
    for (; posted < 300; ++posted) {
        const auto r = client.Post(rank("dev-busy", posted).c_str());
        ASSERT_TRUE(r);
        status = r->status;
        retryAfter = r->get_header_value("Retry-After");
        if (status != 200) {
            break;
        }
    }
    ASSERT_EQ(status, 429);
    EXPECT_GE(posted, 120);
    EXPECT_EQ(retryAfter, "1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(client.Post(rank("dev-busy", 1000).c_str())->status, 200);
    EXPECT_TRUE(server.stop());
}

TEST(ServerLimitsTest, MetricsCountRepliesByEndpointAndStatus)
{
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.get("/app/nowtime.php").status, 200);
    ASSERT_EQ(server.get("/app/nowtime.php").status, 200);
    ASSERT_EQ(server.post(rank("dev-m", 5)).status, 200);
    ASSERT_EQ(server.post(rank("dev-m", 100000000)).status, 400);
    ASSERT_EQ(server.get("/kelvane/file.txt").status, 200);
    ASSERT_EQ(server.get("/no-such-file").status, 404);
    const auto health = server.get("/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");

    // A reply is counted as its worker finishes it, which may be just after the client has it.
    const std::vector<std::pair<std::string, double>> replies = {
        {"kelvane_http_requests_total{endpoint=\"date\",status=\"200\"}", 2},
        {"kelvane_http_requests_total{endpoint=\"rank_post\",status=\"200\"}", 1},
        {"kelvane_http_requests_total{endpoint=\"rank_post\",status=\"400\"}", 1},
        {"kelvane_http_requests_total{endpoint=\"content\",status=\"200\"}", 1},
        {"kelvane_http_requests_total{endpoint=\"content\",status=\"404\"}", 1},
        {"kelvane_http_requests_total{endpoint=\"healthz\",status=\"200\"}", 1},
    };
    auto allCounted = [&](const std::string& page) {
        return std::all_of(replies.begin(), replies.end(), [&](const auto& c) { return series(page, c.first) == c.second; });
    };
    ServerUnderTest::Reply r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        r = server.get("/metrics");
        ASSERT_EQ(r.status, 200);
    } while (!allCounted(r.body) && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(r.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::string& m = r.body;
    for (const auto& [name, value] : replies) {
        EXPECT_EQ(series(m, name), value) << name << "\n" << m << server.log();
    }
    // A histogram per endpoint: cumulative buckets ending in +Inf, which equals the count.
    EXPECT_EQ(series(m, "kelvane_http_request_duration_seconds_bucket{endpoint=\"date\",le=\"+Inf\"}"), 2) << m;
    EXPECT_EQ(series(m, "kelvane_http_request_duration_seconds_count{endpoint=\"date\"}"), 2) << m;
    EXPECT_GE(series(m, "kelvane_http_request_duration_seconds_sum{endpoint=\"date\"}"), 0) << m;
    EXPECT_LE(series(m, "kelvane_http_request_duration_seconds_bucket{endpoint=\"date\",le=\"0.001\"}"),
              series(m, "kelvane_http_request_duration_seconds_bucket{endpoint=\"date\",le=\"10\"}"));
    EXPECT_EQ(series(m, "kelvane_store_errors_total"), 0) << m;
    EXPECT_EQ(series(m, "kelvane_slow_heads_refused_total"), 0) << m;
    EXPECT_GE(series(m, "kelvane_open_connections"), 1) << m; // this request's
    EXPECT_EQ(series(m, "kelvane_workers"), 64) << m;

    // Every line is a comment or "name{labels} value", and each family is typed.
    const std::regex sample(R"(^[a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? -?[0-9.e+-]+$)");
    std::istringstream lines(m);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# ", 0) == 0) {
            EXPECT_TRUE(line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) << line;
            continue;
        }
        EXPECT_TRUE(std::regex_match(line, sample)) << line;
        const std::string name = line.substr(0, line.find_first_of("{ "));
        const std::string family = std::regex_replace(name, std::regex("_(bucket|sum|count)$"), "");
        EXPECT_TRUE(m.find("# TYPE " + name + " ") != std::string::npos ||
                    m.find("# TYPE " + family + " histogram") != std::string::npos)
            << line;
    }
    EXPECT_EQ(server.post("/metrics").status, 405);
    EXPECT_TRUE(server.stop());
}

} // namespace

// Behind a proxy the post limits count the client the proxy names, and only a trusted proxy may
// name one: anyone else's X-Real-IP or X-Forwarded-For is ignored, so a client cannot shed its
// limit by inventing addresses.
TEST(ServerLimitsTest, OnlyATrustedProxyNamesTheClientAddress)
{
    struct Post {
        httplib::Headers headers;
        int trusted;   // status with 127.0.0.1 trusted
        int untrusted; // status with another proxy trusted
    };
    const std::vector<Post> posts = {
        {{{"X-Real-IP", "10.0.0.1"}}, 200, 200},
        {{{"X-Real-IP", "10.0.0.1"}}, 200, 200},
        {{{"X-Real-IP", "10.0.0.1"}}, 429, 429},   // the client's two posts are spent
        {{{"X-Real-IP", " 10.0.0.2 "}}, 200, 429}, // another client behind the same proxy
        // X-Forwarded-For: only the entry the proxy added (the last) counts, not what the client wrote.
        {{{"X-Forwarded-For", "10.0.0.9, 10.0.0.1"}}, 429, 429},
        {{{"X-Forwarded-For", "10.0.0.1, 10.0.0.3"}}, 200, 429},
        {{{"X-Real-IP", "not-an-address"}}, 200, 429}, // no usable header: the proxy itself is the client
        {{{"X-Real-IP", "10.0.0.4"}, {"X-Real-IP", "10.0.0.5"}}, 200, 429}, // two: neither is believed
        {{{"X-Real-IP", "::ffff:10.0.0.2"}}, 200, 429}, // 10.0.0.2 in another spelling: its second post
        {{{"X-Real-IP", "10.0.0.2"}}, 429, 429},
    };
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "127.0.0.1 trusted" : "another proxy trusted");
        ServerUnderTest::Options o;
        o.extraArgs = {"--posts-per-device", "0", "--posts-per-address", "2",
                       "--ids-per-address",  "0", "--trusted-proxy",     trusted ? "127.0.0.1" : "10.1.1.1"};
        ServerUnderTest server(o);
        ASSERT_TRUE(server.start());
        httplib::Client client("127.0.0.1", server.port());
        for (size_t i = 0; i < posts.size(); ++i) {
            auto r =
                client.Post(rank("dev-" + std::to_string(i), 5).c_str(), posts[i].headers, "", "text/plain");
            ASSERT_TRUE(r) << i;
            EXPECT_EQ(r->status, trusted ? posts[i].trusted : posts[i].untrusted)
                << "post " << i << ": " << r->body;
        }
        // The log names the client the trusted proxy named (read once the server stopped: a line
        // is written just after its reply has left).
        EXPECT_TRUE(server.stop());
        const std::string log = server.log();
        EXPECT_EQ(log.find(" 10.0.0.2 POST /service/setusernews.php 200") != std::string::npos, trusted)
            << log;
    }
}
