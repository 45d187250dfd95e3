// Hostile and odd clients: a body carrying a second request, endless headers, huge range lists,
// garbage, requests hidden behind refused heads, idle and slow sockets, one address opening too
// many connections. The server must answer each sanely and keep serving everyone else.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

int connectTo(int port) { return ServerUnderTest::connectLoopback(port); }

// Sends `first`, waits `pauseMs`, sends `second` (if the server still listens), and returns all that
// comes back until the server closes the connection or 5 s pass.
std::string exchange(int port, const std::string& first, int pauseMs, const std::string& second)
{
    const int fd = connectTo(port);
    if (fd < 0) {
        return "<no connection>";
    }
    ServerUnderTest::sendAll(fd, first);
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    ServerUnderTest::sendAll(fd, second);
    std::string out = ServerUnderTest::readToEnd(fd, 5000);
    ::close(fd);
    return out;
}

std::string rankPost(const std::string& id)
{
    return "POST /service/setusernews.php?id=" + id + "&name=" + id +
           "&top=777&difficulty=0&game=kelvanehd HTTP/1.1\r\nHost: x\r\n\r\n";
}

// Players on the levels' ranking.
int64_t players(ServerUnderTest& server)
{
    const auto page = server.get("/rank?game=kelvanehd&difficulty=0&format=json");
    return page.status == 200 ? nlohmann::json::parse(page.body)["players"].get<int64_t>() : -1;
}

TEST(ServerRobustnessTest, NothingBehindARefusedHeadIsRun)
{
    ServerUnderTest::Options o;
    o.extraArgs = {"--head-timeout", "1"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    // Header lines up to exactly 64 KB, so that the post starts where the head's limit ends.
    std::string oversized = "GET /app/nowtime.php HTTP/1.1\r\n";
    while (oversized.size() + 200 < 65536) {
        oversized += "X-Pad: " + std::string(91, 'p') + "\r\n";
    }
    oversized += "X-End: " + std::string(65536 - oversized.size() - 9, 'e') + "\r\n";
    ASSERT_EQ(oversized.size(), 65536u);
    struct Case {
        const char* what;
        std::string first;
        int pauseMs;
        std::string second;
        const char* reply; // how the one reply starts
    };
    const Case cases[] = {
        {"a head over 64 KB", oversized + rankPost("dev-big"), 0, "", "HTTP/1.1 400"},
        {"a head that takes too long", "GET /app/nowtime.php HTTP/1.1\r\nX-Slow: 1\r\n", 1600,
         "\r\n" + rankPost("dev-slow"), "HTTP/1.1 408"},
        {"a body behind a Range the library refuses",
         "GET /kelvane/file.txt HTTP/1.1\r\nRange: bytes=99999999999999999999999-\r\nContent-Length: " +
             std::to_string(rankPost("dev-range").size()) + "\r\n\r\n" + rankPost("dev-range"),
         0, "", "HTTP/1.1 416"},
        {"a header line over 8 KB", "GET /app/nowtime.php HTTP/1.1\r\nX-Long: " + std::string(9000, 'l') +
                                        "\r\n\r\n" + rankPost("dev-line"),
         0, "", "HTTP/1.1 400"},
        {"an address over 8 KB", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n" + rankPost("dev-uri"), 0, "",
         "HTTP/1.1 414"},
    };
    for (const Case& c : cases) {
        const std::string reply = exchange(server.port(), c.first, c.pauseMs, c.second);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << c.what << "\n" << reply.substr(0, 300);
        EXPECT_EQ(count(reply, "HTTP/1.1 "), 1u) << c.what << "\n" << reply.substr(0, 300);
        EXPECT_NE(reply.find("<closed>"), std::string::npos) << c.what << ": the connection stayed open";
    }
    EXPECT_EQ(players(server), 0) << server.log();
    EXPECT_EQ(server.log().find("rank game="), std::string::npos) << server.log();
    // The same post behind a good request is run: it is the refusal that stops it.
    const std::string reply = exchange(server.port(), "GET /app/nowtime.php HTTP/1.1\r\n\r\n" + rankPost("dev-ok") +
                                                          "GET /app/nowtime.php HTTP/1.1\r\nConnection: close\r\n\r\n",
                                       0, "");
    EXPECT_EQ(count(reply, "HTTP/1.1 200"), 3u) << reply;
    EXPECT_EQ(players(server), 1);
    EXPECT_TRUE(server.stop());
}

TEST(ServerRobustnessTest, SlowHeadsHoldNoWorker)
{
    // 300 clients that send one header line at a time and never finish, on 4 workers.
    ServerUnderTest::Options o;
    o.extraArgs = {"--threads", "4", "--head-timeout", "3", "--connections-per-address", "0"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    std::vector<int> slow;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectTo(server.port());
        ASSERT_GE(fd, 0);
        const std::string line = "GET /app/nowtime.php HTTP/1.1\r\n";
        ASSERT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
        slow.push_back(fd);
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        for (int round = 0; trickling; ++round) {
            const std::string line = "X-Slow-" + std::to_string(round) + ": 1\r\n";
            for (int fd : slow) {
                ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // Meanwhile a normal client is served at once, again and again.
    double worst = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2000)) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(server.get("/app/nowtime.php").status, 200);
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(worst, 2.0) << "a normal request waited behind slow heads";
    // Past their time every slow head is refused and its connection closed.
    size_t refused = 0;
    for (int fd : slow) {
        const std::string reply = ServerUnderTest::readToEnd(fd, 8000);
        refused += reply.rfind("HTTP/1.1 408", 0) == 0 ? 1 : 0;
    }
    trickling = false;
    trickle.join();
    for (int fd : slow) {
        ::close(fd);
    }
    EXPECT_EQ(refused, slow.size());
    EXPECT_NE(server.get("/metrics").body.find("\nkelvane_slow_heads_refused_total 300\n"), std::string::npos);
    EXPECT_TRUE(server.stop());
}

TEST(ServerRobustnessTest, ARefusedBodyHoldsNoWorker)
{
    // Clients that announce a body too large, send part of it and then wait, on one worker.
    ServerUnderTest::Options o;
    o.extraArgs = {"--threads", "1"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    std::vector<int> waiting;
    for (int i = 0; i < 5; ++i) {
        waiting.push_back(connectTo(server.port()));
        ASSERT_GE(waiting.back(), 0);
        const std::string bytes =
            "POST /service/setusernews.php HTTP/1.1\r\nContent-Length: 5000\r\n\r\n" + std::string(100, 'x');
        ::send(waiting.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.get("/app/nowtime.php").status, 200);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.5)
        << "a refused body held the worker";
    for (int fd : waiting) {
        char reply[64] = "";
        EXPECT_GT(::recv(fd, reply, sizeof reply - 1, 0), 0);
        EXPECT_EQ(std::string(reply).rfind("HTTP/1.1 400", 0), 0u) << reply;
        ::close(fd);
    }
    EXPECT_TRUE(server.stop());
}

TEST(ServerRobustnessTest, OneAddressOpensOnlySoManyConnections)
{
    ServerUnderTest::Options o;
    o.extraArgs = {"--connections-per-address", "4"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(connectTo(server.port()));
        ASSERT_GE(idle.back(), 0);
    }
    // The fifth is refused at once, whatever it asks.
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        reply = server.raw("GET /app/nowtime.php HTTP/1.1\r\n\r\n");
    } while (reply.rfind("HTTP/1.1 503", 0) != 0 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply;
    EXPECT_NE(reply.find("too many connections from this address"), std::string::npos) << reply;
    // One closed frees its place.
    ::close(idle.back());
    idle.pop_back();
    int status = 0;
    while (status != 200 && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(5)) {
        status = server.get("/app/nowtime.php").status;
    }
    EXPECT_EQ(status, 200);
    for (int fd : idle) {
        ::close(fd);
    }
    EXPECT_TRUE(server.stop());
    EXPECT_NE(server.log().find(" 503 0B 0.0ms too many connections from this address"), std::string::npos);
}

TEST(ServerRobustnessTest, ABodyNeverBecomesARequest)
{
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    const std::string inner = "GET /app/nowtime.php HTTP/1.1\r\nHost: x\r\n\r\n";
    // A small body is read and dropped: one reply, the inner request is not answered.
    std::string reply = server.raw("GET /kelvane/file.txt HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                   std::to_string(inner.size()) + "\r\n\r\n" + inner);
    EXPECT_EQ(count(reply, "HTTP/1.1 "), 1u) << reply;
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    // A large one is refused and the connection closed before it is read.
    const std::string padding(3000, 'x');
    reply = server.raw("GET /kelvane/file.txt HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                       std::to_string(padding.size() + inner.size()) + "\r\n\r\n" + padding + inner);
    EXPECT_EQ(count(reply, "HTTP/1.1 "), 1u) << reply;
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
    // Pipelined requests without bodies are each answered, in order.
    reply = server.raw(inner + inner);
    EXPECT_EQ(count(reply, "HTTP/1.1 200"), 2u) << reply;
}

TEST(ServerRobustnessTest, OversizedHeadsAndGarbage)
{
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    std::string headers;
    for (int i = 0; i < 2000; ++i) {
        headers += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
    }
    struct Case {
        std::string bytes;
        const char* reply; // how the reply starts
    };
    const Case cases[] = {
        {"GET /app/nowtime.php HTTP/1.1\r\n" + headers + "\r\n", "HTTP/1.1 400"},
        // A list of 1800 ranges is parsed by the library and then served as the whole file.
        {"GET /kelvane/file.txt HTTP/1.1\r\nRange: bytes=" + [] {
             std::string r;
             for (int i = 0; i < 1800; ++i) {
                 r += "0-1,";
             }
             return r + "0-1";
         }() + "\r\n\r\n",
         "HTTP/1.1 200"},
        {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414"},
        {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 TLS hello to a plain port", "HTTP/1.1 400"},
        {"GET\r\n\r\n", "HTTP/1.1 400"},
        {std::string("\0\0\0\0GET / HTTP/1.1\r\n\r\n", 22), "HTTP/1.1 400"},
    };
    for (const Case& c : cases) {
        const std::string reply = server.raw(c.bytes, 5000);
        const std::string label = c.bytes.substr(0, 40);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << label << "\n" << reply.substr(0, 300);
        EXPECT_EQ(reply.find("<timeout>"), std::string::npos) << label << "\n" << reply.substr(0, 300);
    }
    std::mt19937 random(3);
    for (int i = 0; i < 30; ++i) {
        std::string noise(static_cast<size_t>(random() % 4000), '\0');
        for (char& ch : noise) {
            ch = static_cast<char>(random());
        }
        server.raw(noise, 2000);
    }
    EXPECT_EQ(server.get("/app/nowtime.php").status, 200);
    EXPECT_TRUE(server.stop()) << server.log();
}

TEST(ServerRobustnessTest, IdleSocketsDoNotHoldEveryWorker)
{
    ServerUnderTest::Options o;
    o.extraArgs = {"--threads", "2"};
    ServerUnderTest server(o);
    ASSERT_TRUE(server.start());
    // Three connections that never send a byte, then a real request.
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(connectTo(server.port()));
        ASSERT_GE(idle.back(), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto r = server.get("/app/nowtime.php");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 200);
    EXPECT_LT(seconds, 5.0) << "an idle socket held a worker";
    for (int fd : idle) {
        ::close(fd);
    }
    EXPECT_TRUE(server.stop());
}

} // namespace
