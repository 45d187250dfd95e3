// Hostile and odd clients: a body carrying a second request, endless headers, huge range lists,
// garbage, idle sockets holding workers. The server must answer each sanely and keep serving.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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
