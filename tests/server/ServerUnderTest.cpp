// One server process per test.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

// Names match in any letter case, as httplib::Headers compares them. A missing header and one with
// an empty value both give "".
std::string ServerUnderTest::Reply::header(const std::string& name) const
{
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

ServerUnderTest::ServerUnderTest() : ServerUnderTest(Options()) {}

ServerUnderTest::ServerUnderTest(Options options) : m_options(std::move(options)), m_temp("kelvane-server-test") {}

// Ends a server the test left running; after stop() or kill() there is no fleet and nothing to do.
// m_temp is destroyed after this body, so the folder outlasts the process using it.
ServerUnderTest::~ServerUnderTest()
{
    if (m_fleet) {
        m_fleet->stop();
    }
}

// Builds the fleet's options afresh from m_options on each call, with the same work folder, which
// is how a later start finds the earlier data.
bool ServerUnderTest::start()
{
    kserver::ServerFleet::Options o;
    o.serverBin = KELVANE_SERVER_BIN;
    o.contentDir = m_options.contentDir;
    o.workDir = m_temp.path();
    o.db = m_options.db;
    o.env = {"TZ=UTC"};
    o.extraArgs = m_options.extraArgs;
    // The option goes into the local copy, not into m_options: after restart(3600) and
    // restart(7200) the server gets one --clock-offset, 7200, and not the older one as well.
    if (m_options.clockOffset != 0) {
        o.extraArgs.insert(o.extraArgs.end(), {"--clock-offset", std::to_string(m_options.clockOffset)});
    }
    m_fleet = std::make_unique<kserver::ServerFleet>(o);
    std::string error;
    if (!m_fleet->start(&error)) {
        ADD_FAILURE() << "the server did not start: " << error;
        return false;
    }
    return true;
}

// An unclean stop fails the test but the new start is still tried. The offset is kept in
// m_options, so a start() after a later kill() uses it too.
bool ServerUnderTest::restart(int64_t clockOffset)
{
    if (!stop()) {
        ADD_FAILURE() << "the server did not stop cleanly:\n" << log();
    }
    m_options.clockOffset = clockOffset;
    return start();
}

// Without a running server this counts as a clean stop, so it may be called twice. The fleet is
// dropped even when stopping failed, and port() then gives 0.
bool ServerUnderTest::stop()
{
    if (!m_fleet) {
        return true;
    }
    const bool ok = m_fleet->stop();
    m_fleet.reset();
    return ok;
}

void ServerUnderTest::kill()
{
    if (m_fleet) {
        m_fleet->kill(0);
        m_fleet.reset();
    }
}

int ServerUnderTest::port() const
{
    return m_fleet ? m_fleet->port(0) : 0;
}

// Spelled out rather than asked of the fleet, so the path can be used while the server is stopped
// or killed.
std::string ServerUnderTest::dataDir() const
{
    return m_temp.path() + "/server-0";
}

// Reads the file anew each time, so it also works after stop(), when the shutdown messages are in
// it. A file that cannot be opened gives "".
std::string ServerUnderTest::log() const
{
    std::ifstream in(m_temp.path() + "/server-0.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

ServerUnderTest::Reply toReply(const httplib::Result& res)
{
    ServerUnderTest::Reply r;
    // A reply such as 404 or 503 is still a result; only an exchange without any response leaves
    // the status at 0.
    if (res) {
        r.status = res->status;
        r.body = res->body;
        r.headers = res->headers;
    }
    return r;
}

} // namespace

ServerUnderTest::Reply ServerUnderTest::get(const std::string& path, const httplib::Headers& headers)
{
    // Each call makes its own client, so no connection is carried over from one request, or one
    // server run, to the next.
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(10, 0);
    return toReply(client.Get(path.c_str(), headers));
}

ServerUnderTest::Reply ServerUnderTest::head(const std::string& path)
{
    httplib::Client client("127.0.0.1", port());
    return toReply(client.Head(path.c_str()));
}

ServerUnderTest::Reply ServerUnderTest::post(const std::string& path, const std::string& body)
{
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(10, 0);
    return toReply(body.empty() ? client.Post(path.c_str())
                                : client.Post(path.c_str(), body, "application/x-www-form-urlencoded"));
}

std::string ServerUnderTest::raw(const std::string& bytes, int timeoutMs)
{
    const int fd = connectLoopback(port());
    if (fd < 0) {
        return "<no connection>";
    }
    sendAll(fd, bytes);
    // Nothing more comes from this side: a server waiting for more body bytes sees the end at once.
    ::shutdown(fd, SHUT_WR);
    std::string out = readToEnd(fd, timeoutMs);
    ::close(fd);
    return out;
}

int ServerUnderTest::connectLoopback(int port)
{
    // Close-on-exec keeps the socket out of server processes started later; a copy held there
    // would keep the connection open after the test closes it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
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

void ServerUnderTest::sendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part: if 40000 of 65536 bytes go out, the next round starts at
        // byte 40000. MSG_NOSIGNAL turns a write to a closed connection into an error, where
        // SIGPIPE would end the whole test program.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
}

std::string ServerUnderTest::readToEnd(int fd, int timeoutMs)
{
    std::string out;
    // One deadline covers the whole exchange, so a server trickling bytes cannot stretch it: with
    // 3000 ms and data after 1200, the next poll waits at most 1800.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        // The check on `left` must come first, because poll takes a negative timeout as waiting
        // forever.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            out += "<timeout>";
            break;
        }
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is the server's orderly close; a negative result, such as a connection reset, is
        // marked "<reset>".
        if (n <= 0) {
            out += n == 0 ? "<closed>" : "<reset>";
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// If it is 1000 now and the server should see 4600, the offset is 3600; a past time gives a
// negative one. The server's clock runs on from there, so its start-up time adds to what it shows.
int64_t ServerUnderTest::offsetFor(int64_t epochSeconds)
{
    return epochSeconds - static_cast<int64_t>(std::time(nullptr));
}

int64_t ServerUnderTest::utc(const std::string& text)
{
    std::tm tm{};
    strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm);
    // timegm reads the fields as UTC, where mktime would apply the test machine's time zone:
    // "1970-01-02 00:00:00" gives 86400 everywhere.
    return static_cast<int64_t>(timegm(&tm));
}
