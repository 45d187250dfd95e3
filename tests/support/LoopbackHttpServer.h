// A small HTTP/1.1 server on 127.0.0.1 for tests: records every request and answers through a
// handler, which can also make it slow, silent or rude.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TlsTestCertificate;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class LoopbackHttpServer final {
public:
    struct Request {
        std::string method;
        std::string target; // path and query, exactly as sent
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        int delayMs = 0;          // wait this long before answering at all
        int stallAfterHeadersMs = 0; // send the headers, then nothing for this long, then the body
        bool closeWithoutReply = false;
        bool withoutLength = false; // no Content-Length: the body ends when the connection closes
        long long declaredLength = -1; // Content-Length to announce (-1: the body's size)
        long long sendBodyBytes = -1;  // send only this much of the body, then close (-1: all)
        int stallAfterPartMs = 0;      // with sendBodyBytes: hold the connection this long before closing
        int trickleBytes = 0;          // send the body this many bytes at a time ...
        int trickleEveryMs = 0;        // ... one piece every this many milliseconds
    };
    using Handler = std::function<Reply(const Request&)>;

    /**
     * Listens on 127.0.0.1 on a free port. Every reply carries "Connection: close". With a
     * certificate it speaks HTTPS with it.
     */
    explicit LoopbackHttpServer(Handler handler, const TlsTestCertificate* tls = nullptr);
    /** Stops at once, also while replies are being delayed. */
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    /** "http://127.0.0.1:<port>" (or https) + pathAndQuery. */
    std::string url(const std::string& pathAndQuery) const;
    /** Every request received so far, in order of arrival. */
    std::vector<Request> requests() const;
    /** Waits until at least `count` requests arrived or `timeoutMs` passed. */
    bool waitForRequests(size_t count, int timeoutMs) const;

    /** A handler that serves the files under `root` (404 for anything else). */
    static Handler fileHandler(const std::string& root);

private:
    void acceptLoop();
    void serve(int fd);
    void handleConnection(int fd, SSL* ssl);
    bool sendAll(int fd, SSL* ssl, const std::string& data);
    // Sleeps up to `ms`, false when the server is stopping.
    bool pause(int ms);

    Handler m_handler;
    SSL_CTX* m_tls = nullptr;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_connections;
    std::vector<int> m_openFds;
};
