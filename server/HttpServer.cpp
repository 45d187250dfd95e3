// The HTTP front. Request bodies are not part of this protocol: small ones are read and dropped,
// larger or chunked ones are refused and the connection is closed, so their bytes are never read
// as a request of their own.
#include "server/HttpServer.h"

#include "server/ServerLog.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>

namespace kserver {

namespace {

struct RequestLog {
    ConnectionStream* stream = nullptr;
    std::chrono::steady_clock::time_point start;
    std::string note;
};
thread_local RequestLog t_request;

bool allDigits(const std::string& text)
{
    if (text.empty() || text.size() > 18) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

HttpServer::HttpServer(Limits limits, Handler handler) : m_limits(limits), m_handler(std::move(handler))
{
    new_task_queue = [this] {
        auto* pool = new WorkerPool(m_limits.threads);
        m_pool.store(pool);
        return pool;
    };
    // SO_REUSEADDR only: a restarted server binds at once, but a second server never shares the port.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_tcp_nodelay(true);
    // Only for the Keep-Alive header the library writes; the connection loop below applies them.
    set_keep_alive_max_count(static_cast<size_t>(m_limits.keepAliveRequests));
    set_keep_alive_timeout(m_limits.keepAliveMillis / 1000);
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (admit(req, res)) {
            m_handler(req, res);
        }
        return HandlerResponse::Handled;
    });
    // Replies the library makes itself (a malformed request line, an address too long, ...).
    set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        const_cast<httplib::Request&>(req).ranges.clear();
        if (res.body.empty() && !res.content_provider_ && res.status != 304) {
            const char* what = res.status == 414 ? "request address too long" : "malformed request";
            res.set_content(std::string(what) + "\n", "text/plain; charset=utf-8");
            if (t_request.note.empty()) {
                t_request.note = what;
            }
        }
    });
    set_logger([this](const httplib::Request& req, const httplib::Response& res) { logLine(req, res); });
}

int HttpServer::bindTo(const std::string& host, int port)
{
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound > 0) {
        // The library listens with a queue of 5; many clients connecting at once need more.
        ::listen(svr_sock_, 1024);
    }
    return bound;
}

void HttpServer::note(const std::string& text)
{
    if (!t_request.note.empty()) {
        t_request.note += ' ';
    }
    t_request.note += text;
}

void HttpServer::refuse(httplib::Response& res, int status, const std::string& reason)
{
    res.status = status;
    res.set_content(reason + "\n", "text/plain; charset=utf-8");
    note(reason);
}

bool HttpServer::admit(const httplib::Request& req, httplib::Response& res)
{
    // Nothing here is sent in parts or compressed: the library's own range and compression handling
    // stays out (the content tree does its ranges itself, with every check).
    auto& mutableReq = const_cast<httplib::Request&>(req);
    mutableReq.ranges.clear();
    mutableReq.headers.erase("Accept-Encoding");
    ConnectionStream* stream = t_request.stream;
    if (stream) {
        stream->endHead();
    }

    auto closeWith = [&](const std::string& reason) {
        refuse(res, 400, reason);
        res.set_header("Connection", "close");
        if (stream) {
            stream->closeAfterReply();
        }
        return false;
    };
    if (req.has_header("Transfer-Encoding")) {
        return closeWith("request bodies in parts (Transfer-Encoding) are not accepted");
    }
    const size_t lengths = req.get_header_value_count("Content-Length");
    if (lengths > 1) {
        return closeWith("more than one Content-Length");
    }
    if (lengths == 1) {
        const std::string text = req.get_header_value("Content-Length");
        if (!allDigits(text)) {
            return closeWith("Content-Length is not a number");
        }
        const unsigned long long length = std::stoull(text);
        if (length > m_limits.maxBodyBytes) {
            return closeWith("request body too large (the limit is " + std::to_string(m_limits.maxBodyBytes) +
                             " bytes)");
        }
        if (length > 0 && (!stream || !stream->discardBody(static_cast<size_t>(length)))) {
            return closeWith("request body shorter than its Content-Length");
        }
    }
    return true;
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    bool ok = true;
    {
        ConnectionStream stream(sock, m_limits.connection);
        t_request.stream = &stream;
        int served = 0;
        // While other connections wait for a worker and none is idle, a connection that sends
        // nothing gives its worker up early: after a short grace between requests, after a second
        // before its first (a client sends its request as soon as it is connected), so idle
        // sockets cannot hold every worker.
        auto stopFirst = [this](int waited) {
            if (svr_sock_ == INVALID_SOCKET) {
                return true;
            }
            WorkerPool* pool = m_pool.load();
            return pool && pool->saturated() && waited >= 1000;
        };
        auto stopIdle = [this](int waited) {
            if (svr_sock_ == INVALID_SOCKET) {
                return true;
            }
            WorkerPool* pool = m_pool.load();
            return pool && pool->saturated() && waited >= 20;
        };
        while (served < m_limits.keepAliveRequests) {
            const int wait = served == 0 ? m_limits.connection.headReadMillis : m_limits.keepAliveMillis;
            if (!stream.waitForRequest(wait, served == 0 ? std::function<bool(int)>(stopFirst)
                                                         : std::function<bool(int)>(stopIdle))) {
                break;
            }
            t_request.start = std::chrono::steady_clock::now();
            t_request.note.clear();
            stream.beginHead();
            bool connectionClosed = false;
            const bool last = served + 1 >= m_limits.keepAliveRequests;
            ok = process_request(stream, last, connectionClosed, nullptr);
            ++served;
            if (!ok || connectionClosed || stream.closingAfterReply()) {
                break;
            }
        }
        t_request.stream = nullptr;
    }
    return ok;
}

void HttpServer::logLine(const httplib::Request& req, const httplib::Response& res)
{
    using namespace std::chrono;
    const double ms = duration_cast<microseconds>(steady_clock::now() - t_request.start).count() / 1000.0;
    std::string length = res.get_header_value("Content-Length");
    if (length.empty()) {
        length = std::to_string(res.body.size());
    }
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1fms", ms);
    // The path only: queries carry device ids, which stay out of the log.
    std::string line = (req.remote_addr.empty() ? std::string("-") : req.remote_addr) + " " +
                       (req.method.empty() ? std::string("-") : ServerLog::printable(req.method, 16)) + " " +
                       (req.path.empty() ? std::string("-") : ServerLog::printable(req.path)) + " " +
                       std::to_string(res.status) + " " + length + "B " + timing;
    if (!t_request.note.empty()) {
        line += " " + ServerLog::printable(t_request.note, 400);
    }
    ServerLog::info(line);
    t_request.note.clear();
}

} // namespace kserver
