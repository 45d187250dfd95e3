// The HTTP front of the server on cpp-httplib: it serves each connection itself (keep-alive,
// time-outs, closing after a refused body) and hands every request, already checked for the
// things no endpoint accepts, to one handler. It also writes the one log line per request.
#pragma once

#include "server/ConnectionStream.h"
#include "server/WorkerPool.h"

#include <httplib.h>

#include <atomic>
#include <functional>
#include <string>

namespace kserver {

class HttpServer final : public httplib::Server {
public:
    struct Limits {
        size_t threads = 64;
        int keepAliveMillis = 5000;
        int keepAliveRequests = 100;
        size_t maxBodyBytes = 1024;
        ConnectionStream::Limits connection;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HttpServer(Limits limits, Handler handler);

    /** Binds `host`:`port` (0: a free port) with a deep accept queue; the port, or -1. */
    int bindTo(const std::string& host, int port);

    /** In a handler: adds `text` to the request's log line (never a secret or a device id). */
    static void note(const std::string& text);
    /** In a handler: a one-line reply with `status` whose reason also goes to the log line. */
    static void refuse(httplib::Response& res, int status, const std::string& reason);

private:
    bool process_and_close_socket(socket_t sock) override;
    // Checks that apply to every request before its handler; false when it was answered here.
    bool admit(const httplib::Request& req, httplib::Response& res);
    void logLine(const httplib::Request& req, const httplib::Response& res);

    Limits m_limits;
    Handler m_handler;
    std::atomic<WorkerPool*> m_pool{nullptr};
};

} // namespace kserver
