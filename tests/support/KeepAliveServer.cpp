// A loopback HTTP/1.1 server whose connections stay open between requests.
#include "KeepAliveServer.h"

#include "UnusedPort.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The value of a header in a request's head (names compared without case), "" when absent.
std::string headerValue(const std::string& head, const std::string& name)
{
    // Only this copy is lowered for the search, so `name` must be passed in lower case; the value
    // is cut from `head` with its case kept.
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) {
        return "";
    }
    // The 3 covers the line break and the colon: with `at` 14 and the 14 characters of
    // content-length, the search starts at 31, just after the colon. An empty value puts `begin`
    // on the line break, which gives "".
    const size_t begin = head.find_first_not_of(' ', at + name.size() + 3);
    const size_t end = head.find("\r\n", at + 2);
    return begin == std::string::npos || begin >= end ? "" : head.substr(begin, end - begin);
}

} // namespace

KeepAliveServer::KeepAliveServer(Rule rule) : m_rule(std::move(rule))
{
    m_listenFd = kt::listenOnLoopback(16, &m_port);
    if (m_listenFd < 0) {
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    }
    // The thread starts last, since acceptLoop() needs the listening socket and a throw above must
    // leave no thread running.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

KeepAliveServer::~KeepAliveServer()
{
    // The accept thread is joined first, so no connection thread can be added once the list is
    // taken. The joins run without the mutex because serve() takes it to record a request.
    m_stop = true;
    m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    ::close(m_listenFd);
}

std::string KeepAliveServer::url(const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

std::vector<KeepAliveServer::Request> KeepAliveServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int KeepAliveServer::connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

bool KeepAliveServer::waitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Gives the condition's value at the end: true at once when enough requests are already in,
    // false when the time ran out.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

void KeepAliveServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        const int connection = ++m_connections;
        m_threads.emplace_back([this, fd, connection] { serve(fd, connection); });
    }
}

void KeepAliveServer::serve(int fd, int connection)
{
    std::string buffer;
    int onConnection = 0;
    bool stalled = false;
    char chunk[4096];
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            break; // the client closed the connection
        }
        // Reading goes on so that the client's close is still noticed.
        if (stalled) {
            continue; // a stalled connection reads on and says nothing
        }
        buffer.append(chunk, static_cast<size_t>(n));
        // One read may bring several requests or part of one; the loop handles the complete ones
        // and keeps the rest for the next read.
        for (;;) {
            const size_t headEnd = buffer.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                break;
            }
            // Keeps the last header's line break, which headerValue() needs to find the end of
            // that value.
            const std::string head = buffer.substr(0, headEnd + 2);
            const std::string length = headerValue(head, "content-length");
            const size_t bodySize = length.empty() ? 0 : std::stoul(length);
            if (buffer.size() < headEnd + 4 + bodySize) {
                break;
            }
            buffer.erase(0, headEnd + 4 + bodySize);
            Request request;
            const size_t sp1 = head.find(' ');
            const size_t sp2 = head.find(' ', sp1 + 1);
            request.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
            request.connection = connection;
            request.onConnection = ++onConnection;
            // The rule runs on the connection's thread without the mutex, so calls from different
            // connections can overlap.
            const Reply reply = m_rule(request);
            {
                // Recorded before the reply goes out, so a client that has its answer finds the
                // request in requests().
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            m_changed.notify_all();
            if (reply.stall) {
                stalled = true;
                break;
            }
            // With the connection left open, the length tells the client where the body ends.
            const std::string out =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: keep-alive\r\n"
                "Content-Length: " +
                std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body;
            ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        }
    }
    ::close(fd);
}
