// The HTTP front of the server on cpp-httplib. Connections wait for their request heads in the head
// reader (no worker is held by a slow or idle client); a worker serves one complete request at a
// time (keep-alive, closing after a refused head or body) and hands it, already checked for the
// things no endpoint accepts, to one handler. It also writes the one log line per request and
// counts every reply for the metrics.
#pragma once

#include "server/ConnectionStream.h"
#include "server/HeadReader.h"
#include "server/Metrics.h"
#include "server/WorkerPool.h"

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kserver {

class HttpServer final : public httplib::Server {
public:
    struct Limits {
        size_t threads = 64;
        int keepAliveMillis = 5000;
        int keepAliveRequests = 100;
        size_t maxBodyBytes = 1024;
        // Paths whose request body is read for their handler (Request::body), each with its own
        // limit; every other body is dropped unread by the handler.
        std::map<std::string, size_t> bodyPaths;
        int connectionsPerAddress = 64; // open connections of one address (an IPv6 /64); 0: no limit
        // After a reply a worker waits this long for the connection's next request while most
        // workers are free (0: never): a client sending request after request is served without
        // passing through the head reader each time.
        int lingerMicros = 2000;
        ConnectionStream::Limits connection;
        // Proxies whose X-Real-IP (else the last X-Forwarded-For entry) is taken as the client's
        // address, for the log and the post limits; the header of any other peer is ignored.
        std::vector<std::string> trustedProxies;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HttpServer(Limits limits, Metrics& metrics, Handler handler);
    ~HttpServer() override;

    /** Binds `host`:`port` (0: a free port) with a deep accept queue; the port, or -1. */
    int bindTo(const std::string& host, int port);

    /** In a handler: adds `text` to the request's log line (never a secret or a device id). */
    static void note(const std::string& text);
    /** In a handler: a one-line reply with `status` whose reason also goes to the log line. */
    static void refuse(httplib::Response& res, int status, const std::string& reason);
    /** In a handler: the request's Accept-Encoding (several headers joined by commas), which the
        library never sees, so it compresses nothing on its own. */
    static const std::string& acceptEncoding();
    /** In a handler: names the endpoint the request is counted under (a fixed word). */
    static void endpoint(const char* name);

    /**
     * In a handler's content provider: the next `n` bytes it writes to its sink come from `file` at
     * `offset`, sent by the system without a copy (write ConnectionStream::unreadBytes()); false
     * when the reply goes some other way (the provider then writes the bytes themselves).
     */
    static bool sendFromFile(int file, long long offset, size_t n);

    /** The key an address is limited under: IPv4 as it is, IPv6 by its /64 (one subscriber's block). */
    static std::string addressKey(const std::string& address);

    /** An address in one spelling (IPv4-mapped IPv6 as IPv4); "" when `text` is no IP address. */
    static std::string canonicalAddress(const std::string& text);

    /** Workers serving a request now, and complete requests waiting for one. */
    size_t workersBusy() const;
    size_t requestsWaiting() const;

private:
    // Called on the accepting thread: the connection goes to the head reader.
    bool process_and_close_socket(socket_t sock) override;
    // On a worker: serves the one request that is complete, then returns the connection to the head
    // reader or closes it.
    void serve(PendingConnection connection);
    void closed(const std::string& address);
    // After a reply: waits a moment for the next request on `c` while workers are to spare; true
    // when a complete one is in c.buffered (serve it here), false when the head reader takes over.
    bool lingerForNext(PendingConnection& c);
    // Checks that apply to every request before its handler; false when it was answered here.
    bool admit(const httplib::Request& req, httplib::Response& res);
    void logLine(const httplib::Request& req, const httplib::Response& res);
    // The client a trusted proxy names for `req`, or "" (not from a trusted proxy, no usable header).
    std::string forwardedClient(const httplib::Request& req) const;

    Limits m_limits;
    Metrics& m_metrics;
    Handler m_handler;
    std::unique_ptr<WorkerPool> m_pool;
    std::unique_ptr<HeadReader> m_reader;
    std::mutex m_addressMutex;
    std::map<std::string, int> m_perAddress; // open connections by address key
};

} // namespace kserver
