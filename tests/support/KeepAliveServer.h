// An HTTP/1.1 server on 127.0.0.1 that keeps its connections open between requests, for tests of
// what a client does on a connection reused from an earlier request: each request is answered or
// left without a word, as the test's rule says.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class KeepAliveServer final {
public:
    struct Request {
        std::string target;
        int connection = 0;   // 1 for the first connection accepted, 2 for the next, ...
        int onConnection = 0; // 1 for the first request on its connection, 2 for the next, ...
    };
    /** The reply's body; with `stall` the request is read and never answered, nor is anything after it. */
    struct Reply {
        bool stall = false;
        std::string body;
    };
    using Rule = std::function<Reply(const Request&)>;

    /** Listens on a free port; every answered reply is a 200 with "Connection: keep-alive". */
    explicit KeepAliveServer(Rule rule);
    /** Closes every connection, also those left stalled. */
    ~KeepAliveServer();
    KeepAliveServer(const KeepAliveServer&) = delete;
    KeepAliveServer& operator=(const KeepAliveServer&) = delete;

    /** "http://127.0.0.1:<port>" + pathAndQuery. */
    std::string url(const std::string& pathAndQuery = "") const;
    std::vector<Request> requests() const;
    /** Connections accepted so far. */
    int connections() const;
    /** Waits until `count` requests arrived or `timeoutMs` passed. */
    bool waitForRequests(size_t count, int timeoutMs) const;

private:
    void acceptLoop();
    void serve(int fd, int connection);

    Rule m_rule;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_threads;
    int m_connections = 0;
};
