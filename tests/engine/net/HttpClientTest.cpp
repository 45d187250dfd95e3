// The HTTP client against a real server on 127.0.0.1: what arrives, what comes back, failures,
// time-outs, replies on the main thread one per frame, targets kept alive, shutdown mid-transfer,
// and the headless clock kept to real time while a request is in flight.
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/NetworkActivity.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"

#include "support/KeepAliveServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/ScopedTempDir.h"
#include "support/TlsTestCertificate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using ke::HttpClient;
using ke::HttpRequest;
using ke::HttpResponse;
using Clock = std::chrono::steady_clock;

// What a handler saw of one reply.
struct Seen {
    bool succeed = false;
    long code = -1;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
    uint64_t frame = 0;
};

std::shared_ptr<HttpRequest> makeRequest(const std::string& url, HttpRequest::Type type, const std::string& tag,
                                         std::vector<Seen>& seen, ke::Ref* target = nullptr)
{
    auto request = std::make_shared<HttpRequest>();
    request->setUrl(url);
    request->setRequestType(type);
    request->setTag(tag);
    request->setResponseCallback(target, [&seen](HttpClient*, HttpResponse* r) {
        Seen s;
        s.succeed = r->isSucceed();
        s.code = r->getResponseCode();
        s.body = r->getResponseDataString();
        s.error = r->getErrorBuffer();
        s.tag = r->getHttpRequest()->getTag();
        s.thread = std::this_thread::get_id();
        s.frame = ke::Director::getInstance()->getTotalFrames();
        seen.push_back(s);
    });
    return request;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = std::make_unique<ke::HeadlessDriver>();
        client = HttpClient::getInstance();
        client->setTimeoutForConnect(std::chrono::milliseconds(2000));
        client->setTimeoutForRead(std::chrono::milliseconds(2000));
    }
    void TearDown() override
    {
        HttpClient::destroyInstance();
        driver.reset();
    }

    // Runs frames until `count` replies were handled or `timeoutMs` of real time passed.
    void runUntil(const std::vector<Seen>& seen, size_t count, int timeoutMs = 5000)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (seen.size() < count && Clock::now() < deadline) {
            driver->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<ke::HeadlessDriver> driver;
    HttpClient* client = nullptr;
};

TEST_F(HttpClientTest, PathsQueriesAndMethodsArriveAsSentAndRepliesComeBack)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        reply.body = r.method + " " + r.target + " [" + r.body + "]";
        return reply;
    });
    struct Case {
        HttpRequest::Type type;
        std::string target;
        std::string body;
        const char* method;
    };
    const Case cases[] = {
        {HttpRequest::Type::GET, "/app/nowtime.php", "", "GET"},
        {HttpRequest::Type::POST, "/activity/APPKEY123/newyear", "", "POST"},
        {HttpRequest::Type::POST, "/index.php?action=Kelvane.getCoundown&game=APPKEY123&id=udid-0001&level=3&cundang=1",
         "", "POST"},
        {HttpRequest::Type::GET, "/service/setusernews.php?id=d&name=d&top=120&difficulty=0&game=k&sort=desc", "",
         "GET"},
        {HttpRequest::Type::GET, "/a%20b/c?x=%2F&y=1+2&z=", "", "GET"},
        {HttpRequest::Type::POST, "/with/body", "score=120&slot=1", "POST"},
    };
    std::vector<Seen> seen;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto request = makeRequest(server.url(cases[i].target), cases[i].type, "tag" + std::to_string(i), seen);
        if (!cases[i].body.empty()) {
            request->setRequestData(cases[i].body.data(), cases[i].body.size());
        }
        client->send(request);
    }
    runUntil(seen, std::size(cases));
    ASSERT_EQ(seen.size(), std::size(cases));

    std::vector<LoopbackHttpServer::Request> arrived = server.requests();
    ASSERT_EQ(arrived.size(), std::size(cases));
    for (const Case& c : cases) {
        auto at = std::find_if(arrived.begin(), arrived.end(), [&](const auto& r) { return r.target == c.target; });
        ASSERT_NE(at, arrived.end()) << "never arrived: " << c.target;
        EXPECT_EQ(at->method, c.method) << c.target;
        EXPECT_EQ(at->body, c.body) << c.target;
        if (c.type == HttpRequest::Type::POST) {
            EXPECT_EQ(at->headers["content-length"], std::to_string(c.body.size())) << c.target;
        }
    }
    for (const Seen& s : seen) {
        size_t i = std::stoul(s.tag.substr(3));
        EXPECT_TRUE(s.succeed) << s.tag << " " << s.error;
        EXPECT_EQ(s.code, 200);
        EXPECT_EQ(s.body, std::string(cases[i].method) + " " + cases[i].target + " [" + cases[i].body + "]");
        EXPECT_TRUE(s.error.empty()) << s.error;
    }
}

TEST_F(HttpClientTest, HttpsWorksAndTheServerCertificateIsChecked)
{
    ScopedTempDir dir;
    TlsTestCertificate certificate(dir.file("server.pem"));
    LoopbackHttpServer server(
        [](const LoopbackHttpServer::Request& r) {
            LoopbackHttpServer::Reply reply;
            reply.body = "secure " + r.target;
            return reply;
        },
        &certificate);
    ASSERT_EQ(server.url("/").rfind("https://", 0), 0u);

    // Not trusted by the system: refused.
    std::vector<Seen> seen;
    client->send(makeRequest(server.url("/app/nowtime.php"), HttpRequest::Type::GET, "untrusted", seen));
    runUntil(seen, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].succeed);
    EXPECT_NE(seen[0].error.find("certificate"), std::string::npos) << seen[0].error;

    // Trusted: the request goes through TLS and the reply comes back.
    client->setSslCaFile(certificate.pemPath());
    client->send(makeRequest(server.url("/app/nowtime.php?x=1"), HttpRequest::Type::POST, "trusted", seen));
    runUntil(seen, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].succeed) << seen[1].error;
    EXPECT_EQ(seen[1].body, "secure /app/nowtime.php?x=1");
}

// A port with nothing listening on it.
int closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(HttpClientTest, FailuresAreReportedUnsuccessfulWithTheirCodeAndAReason)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        if (r.target == "/missing") {
            reply.status = 404;
            reply.body = "no such page";
        } else if (r.target == "/broken") {
            reply.status = 500;
        } else if (r.target == "/hangup") {
            reply.closeWithoutReply = true;
        }
        return reply;
    });
    struct Case {
        std::string url;
        long code;
        std::string body;
    };
    const Case cases[] = {
        {server.url("/missing"), 404, "no such page"},
        {server.url("/broken"), 500, ""},
        {server.url("/hangup"), 0, ""},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/refused", 0, ""},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/not-http", 0, ""},
        {"not a url at all", 0, ""},
        {"", 0, ""},
    };
    std::vector<Seen> seen;
    for (size_t i = 0; i < std::size(cases); ++i) {
        client->send(makeRequest(cases[i].url, HttpRequest::Type::GET, std::to_string(i), seen));
    }
    runUntil(seen, std::size(cases));
    ASSERT_EQ(seen.size(), std::size(cases));
    for (const Seen& s : seen) {
        const Case& c = cases[std::stoul(s.tag)];
        EXPECT_FALSE(s.succeed) << c.url;
        EXPECT_EQ(s.code, c.code) << c.url;
        EXPECT_EQ(s.body, c.body) << c.url;
        EXPECT_FALSE(s.error.empty()) << c.url;
    }
}

// Replies read into memory have a cap (1 MB unless the request sets one): a larger one fails whole,
// whether it announces its length or not; and nothing is decompressed behind the cap's back.
TEST_F(HttpClientTest, RepliesLargerThanTheirCapAreRefusedAndNothingIsDecompressed)
{
    const std::string megabyte(HttpRequest::kDefaultMaxReplySize, 'x');
    std::string acceptEncoding = "unset";
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        if (r.target == "/exact") {
            reply.body = megabyte;
        } else if (r.target == "/announced") {
            reply.body = megabyte + "y";
        } else if (r.target == "/unannounced") {
            reply.body = megabyte + megabyte;
            reply.withoutLength = true;
        } else if (r.target == "/small-cap") {
            reply.body = "eleven byte";
        } else if (r.target == "/gzip") {
            auto it = r.headers.find("accept-encoding");
            acceptEncoding = it == r.headers.end() ? "" : it->second;
            reply.body = "not really gzip";
            reply.headers.emplace_back("Content-Encoding", "gzip");
        }
        return reply;
    });
    struct Case {
        std::string path;
        size_t cap;
        bool succeed;
        size_t bodySize;
    };
    const Case cases[] = {
        {"/exact", HttpRequest::kDefaultMaxReplySize, true, megabyte.size()},
        {"/announced", HttpRequest::kDefaultMaxReplySize, false, 0},
        {"/unannounced", HttpRequest::kDefaultMaxReplySize, false, 0},
        {"/small-cap", 10, false, 0},
        {"/gzip", HttpRequest::kDefaultMaxReplySize, true, 15},
    };
    std::vector<Seen> seen;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto request = makeRequest(server.url(cases[i].path), HttpRequest::Type::GET, std::to_string(i), seen);
        request->setMaxReplySize(cases[i].cap);
        client->send(request);
    }
    runUntil(seen, std::size(cases));
    ASSERT_EQ(seen.size(), std::size(cases));
    for (const Seen& s : seen) {
        const Case& c = cases[std::stoul(s.tag)];
        EXPECT_EQ(s.succeed, c.succeed) << c.path << ": " << s.error;
        EXPECT_EQ(s.body.size(), c.bodySize) << c.path;
        if (!c.succeed) {
            EXPECT_NE(s.error.find("larger than"), std::string::npos) << c.path << ": " << s.error;
        }
    }
    EXPECT_EQ(acceptEncoding, "") << "the client asks for no compressed reply";
}

TEST_F(HttpClientTest, SlowServerHitsTheReadTimeOut)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        reply.body = "late";
        if (r.target == "/silent") {
            reply.delayMs = 10000;
        } else {
            reply.stallAfterHeadersMs = 10000;
        }
        return reply;
    });
    client->setTimeoutForRead(std::chrono::milliseconds(300));
    std::vector<Seen> seen;
    auto start = Clock::now();
    client->send(makeRequest(server.url("/silent"), HttpRequest::Type::GET, "silent", seen));
    client->send(makeRequest(server.url("/stall"), HttpRequest::Type::POST, "stall", seen));
    runUntil(seen, 2);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.succeed) << s.tag;
        EXPECT_NE(s.error.find("time-out"), std::string::npos) << s.tag << ": " << s.error;
    }
    EXPECT_LT(seconds, 3.0) << "the time-out did not cut the transfer short";
}

// A request sent on a connection kept alive from an earlier one reports no connect time: its
// time-out must run all the same, from the moment it was sent.
TEST_F(HttpClientTest, ASilentServerOnAReusedConnectionHitsTheReadTimeOut)
{
    KeepAliveServer server([](const KeepAliveServer::Request& r) {
        KeepAliveServer::Reply reply;
        reply.body = "first";
        reply.stall = r.onConnection > 1;
        return reply;
    });
    client->setTimeoutForRead(std::chrono::milliseconds(400));
    std::vector<Seen> seen;
    client->send(makeRequest(server.url("/app/nowtime.php"), HttpRequest::Type::GET, "first", seen));
    runUntil(seen, 1);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen[0].succeed) << seen[0].error;

    const auto start = Clock::now();
    client->send(makeRequest(server.url("/activity/k/newyear"), HttpRequest::Type::POST, "reused", seen));
    runUntil(seen, 2, 5000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(seen.size(), 2u) << "no reply within 5 s: the time-out never ran";
    EXPECT_FALSE(seen[1].succeed);
    EXPECT_EQ(seen[1].code, 0);
    EXPECT_NE(seen[1].error.find("time-out"), std::string::npos) << seen[1].error;
    EXPECT_GE(seconds, 0.35);
    EXPECT_LT(seconds, 2.0);
    // It went over the first request's connection.
    const std::vector<KeepAliveServer::Request> arrived = server.requests();
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[1].connection, 1);
    EXPECT_EQ(arrived[1].onConnection, 2);
}

// The game's own calls set their time-outs before each request; a ceiling still shortens them.
TEST_F(HttpClientTest, TheTimeOutCeilingBoundsTheTimeOutsSetLater)
{
    KeepAliveServer server([](const KeepAliveServer::Request&) {
        KeepAliveServer::Reply reply;
        reply.stall = true;
        return reply;
    });
    client->setTimeoutCeiling(std::chrono::milliseconds(300));
    client->setTimeoutForConnect(10);
    client->setTimeoutForRead(30);
    EXPECT_EQ(client->getTimeoutForRead(), 30);
    std::vector<Seen> seen;
    const auto start = Clock::now();
    client->send(makeRequest(server.url("/app/nowtime.php"), HttpRequest::Type::GET, "silent", seen));
    runUntil(seen, 1, 5000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].succeed);
    EXPECT_LT(seconds, 2.0);
}

TEST_F(HttpClientTest, ConnectTimeOutCutsAConnectionThatIsNeverAccepted)
{
    // A listener whose accept queue is full: the kernel drops further connection attempts.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    client->setTimeoutForConnect(std::chrono::milliseconds(300));
    client->setTimeoutForRead(std::chrono::milliseconds(60000));
    std::vector<Seen> seen;
    auto start = Clock::now();
    client->send(makeRequest("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", HttpRequest::Type::GET,
                             "connect", seen));
    runUntil(seen, 1);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].succeed);
    EXPECT_EQ(seen[0].code, 0);
    EXPECT_NE(seen[0].error.find("imeout"), std::string::npos) << seen[0].error;
    EXPECT_LT(seconds, 3.0) << seen[0].error;
}

TEST_F(HttpClientTest, RepliesAreHandledOnTheMainThreadOnePerFrame)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        reply.body = r.target;
        return reply;
    });
    std::vector<Seen> seen;
    client->send(makeRequest(server.url("/1"), HttpRequest::Type::GET, "1", seen));
    client->send(makeRequest(server.url("/2"), HttpRequest::Type::POST, "2", seen));
    // A request built and sent from a short-lived thread, as the result screen's rank post is.
    std::thread poster([&] { client->send(makeRequest(server.url("/3"), HttpRequest::Type::POST, "3", seen)); });
    poster.join();

    // Let all three replies arrive without running a frame: nothing is handled outside a frame.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (client->getReadyCount() < 3 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(client->getReadyCount(), 3u);
    EXPECT_TRUE(seen.empty());
    // A scene-wide "unschedule all" of the game must not stop the pump.
    ke::Director::getInstance()->getScheduler()->unscheduleAll();

    for (size_t frame = 1; frame <= 3; ++frame) {
        driver->frames(1);
        ASSERT_EQ(seen.size(), frame) << "one reply per frame";
    }
    driver->frames(1);
    EXPECT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.thread, std::this_thread::get_id()) << s.tag;
        EXPECT_TRUE(s.succeed) << s.tag;
        EXPECT_EQ(s.body, "/" + s.tag);
    }
    EXPECT_NE(seen[0].frame, seen[1].frame);
    EXPECT_NE(seen[1].frame, seen[2].frame);
    EXPECT_EQ(client->getPendingCount(), 0u);
}

// A target that notes when it is deleted.
class Watched : public ke::Ref {
public:
    explicit Watched(bool& deleted) : m_deleted(deleted) {}
    ~Watched() override { m_deleted = true; }

private:
    bool& m_deleted;
};

TEST_F(HttpClientTest, RequestKeepsItsTargetAliveUntilTheReplyIsHandled)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply reply;
        reply.delayMs = 100;
        reply.body = "ok";
        return reply;
    });
    bool deleted = false;
    auto* target = new Watched(deleted);
    bool aliveInHandler = false;
    auto request = std::make_shared<HttpRequest>();
    request->setUrl(server.url("/late"));
    request->setResponseCallback(target, [&](HttpClient*, HttpResponse* r) {
        aliveInHandler = !deleted && r->getHttpRequest()->getTarget() == target;
    });
    client->send(request);
    request.reset();
    target->release(); // the scene left the stage; only the request holds it now
    EXPECT_FALSE(deleted);

    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!deleted && Clock::now() < deadline) {
        driver->frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(aliveInHandler);
    EXPECT_TRUE(deleted) << "the target must be released once its reply was handled";
}

TEST_F(HttpClientTest, ShutdownWithRequestsInFlightReturnsAtOnceAndReleasesTargets)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& r) {
        LoopbackHttpServer::Reply reply;
        if (r.target != "/quick") {
            reply.delayMs = 20000;
        }
        return reply;
    });
    // Long time-outs, as the game sets them: shutdown must not wait for them.
    client->setTimeoutForConnect(3000);
    client->setTimeoutForRead(3000);
    bool deleted[3] = {false, false, false};
    std::vector<Seen> seen;
    std::vector<ke::Ref*> targets;
    for (bool& flag : deleted) {
        targets.push_back(new Watched(flag));
    }
    client->send(makeRequest(server.url("/slow1"), HttpRequest::Type::GET, "in flight", seen, targets[0]));
    client->send(makeRequest(server.url("/slow2"), HttpRequest::Type::POST, "in flight", seen, targets[1]));
    client->send(makeRequest(server.url("/quick"), HttpRequest::Type::GET, "ready", seen, targets[2]));
    for (ke::Ref* t : targets) {
        t->release();
    }
    ASSERT_TRUE(server.waitForRequests(3, 5000));
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (client->getReadyCount() < 1 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    auto start = Clock::now();
    HttpClient::destroyInstance();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(seconds, 1.0) << "shutdown waited for transfers in flight";
    EXPECT_TRUE(seen.empty()) << "no handler runs after shutdown";
    EXPECT_TRUE(deleted[0] && deleted[1] && deleted[2]) << "every target is released";
    EXPECT_EQ(ke::NetworkActivity::count(), 0) << "dropped requests are no longer in flight";
    driver->frames(2); // the pump is gone: a frame after shutdown is harmless

    // A new client works as before.
    client = HttpClient::getInstance();
    client->send(makeRequest(server.url("/quick"), HttpRequest::Type::GET, "again", seen));
    runUntil(seen, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].succeed) << seen[0].error;
}

} // namespace

TEST_F(HttpClientTest, TheHeadlessClockKeepsToRealTimeWhileARequestIsInFlight)
{
    constexpr int kDelayMs = 400;
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply reply;
        reply.delayMs = kDelayMs;
        reply.body = "late";
        return reply;
    });
    std::vector<Seen> seen;
    ASSERT_EQ(ke::NetworkActivity::count(), 0);
    client->send(makeRequest(server.url("/slow"), HttpRequest::Type::GET, "slow", seen));
    EXPECT_EQ(ke::NetworkActivity::count(), 1);

    // Racing ahead, 10 s of game time would be over long before the reply; kept to real time, the
    // reply comes during them, no earlier in game time than it took in real time.
    ke::Director* d = ke::Director::getInstance();
    const uint64_t firstFrame = d->getTotalFrames();
    const auto start = Clock::now();
    driver->advance(10.0);
    const double real = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(seen.size(), 1u) << "the reply came after the wait";
    EXPECT_EQ(seen[0].body, "late");
    const double replyGameTime = static_cast<double>(seen[0].frame - firstFrame) * d->getAnimationInterval();
    EXPECT_GE(replyGameTime, kDelayMs / 1000.0 - 0.05);
    EXPECT_EQ(ke::NetworkActivity::count(), 0);
    // Once the reply is handed over the clock races again: the rest of the 10 s takes no real time.
    EXPECT_LT(real, 5.0) << "the clock kept to real time after the reply";
}
