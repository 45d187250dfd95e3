// The HTTP front. Request bodies are not part of this protocol but for the few paths that name a
// limit of their own (Limits::bodyPaths): small ones are read and dropped, larger or chunked ones
// are refused and the connection is closed, so their bytes are never read as a request of their own. A head the HTTP library itself refuses closes the connection too.
#include "server/HttpServer.h"

#include "server/ServerLog.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kserver {

namespace {

struct RequestLog {
    ConnectionStream* stream = nullptr;
    std::chrono::steady_clock::time_point start;
    std::string note;
    const char* endpoint = "other";
    bool routed = false; // the head got past the library's own checks to the handler
    std::string acceptEncoding; // kept for the handler: the library's own compression stays out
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

// One end of a socket (`peer`: the client's, else this server's): its address and port.
std::string endOf(int fd, bool peer, int* port)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    char text[INET6_ADDRSTRLEN] = "";
    *port = 0;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    if (rc == 0) {
        if (addr.ss_family == AF_INET) {
            const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
            inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            *port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
            inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            *port = ntohs(a->sin6_port);
        }
    }
    return text;
}

// The library hands each accepted socket to its task queue; this one takes it at once on the
// accepting thread (the head reader then waits for its request), and stops the reader and the
// workers when the server stops.
class AcceptQueue final : public httplib::TaskQueue {
public:
    explicit AcceptQueue(std::function<void()> onShutdown) : m_onShutdown(std::move(onShutdown)) {}
    void enqueue(std::function<void()> job) override { job(); }
    void shutdown() override { m_onShutdown(); }

private:
    std::function<void()> m_onShutdown;
};

// Many connections each hold a descriptor: the soft limit goes up to what the system allows.
void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

HttpServer::HttpServer(Limits limits, Metrics& metrics, Handler handler)
    : m_limits(limits), m_metrics(metrics), m_handler(std::move(handler))
{
    for (std::string& proxy : m_limits.trustedProxies) {
        proxy = canonicalAddress(proxy);
    }
    new_task_queue = [this] {
        m_pool = std::make_unique<WorkerPool>(m_limits.threads);
        HeadReader::Limits readerLimits;
        readerLimits.headMillis = m_limits.connection.headReadMillis;
        readerLimits.idleMillis = m_limits.keepAliveMillis;
        readerLimits.headBytes = m_limits.connection.headBytes;
        readerLimits.bodyBytes = m_limits.maxBodyBytes;
        readerLimits.bodyPaths = m_limits.bodyPaths;
        HeadReader::Callbacks callbacks;
        callbacks.ready = [this](PendingConnection c) {
            auto shared = std::make_shared<PendingConnection>(std::move(c));
            m_pool->enqueue([this, shared] { serve(std::move(*shared)); });
        };
        callbacks.refused = [this](const PendingConnection& c, HeadReader::Refusal why, int status,
                                   const std::string& reason) {
            if (why == HeadReader::Refusal::Slow) {
                m_metrics.slowHead();
            } else if (why == HeadReader::Refusal::TooLarge) {
                m_metrics.oversizedHead();
            }
            m_metrics.request("other", status, 0);
            ServerLog::info((c.address.empty() ? std::string("-") : c.address) + " - - " +
                            std::to_string(status) + " 0B 0.0ms " + reason);
        };
        callbacks.closed = [this](const std::string& address) { closed(address); };
        m_reader = std::make_unique<HeadReader>(readerLimits, std::move(callbacks));
        return new AcceptQueue([this] {
            // Waiting connections are closed; the requests under way are finished.
            m_reader->stop();
            m_pool->shutdown();
        });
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
        t_request.routed = true;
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

HttpServer::~HttpServer()
{
    if (m_reader) {
        m_reader->stop();
    }
    if (m_pool) {
        m_pool->shutdown();
    }
}

int HttpServer::bindTo(const std::string& host, int port)
{
    raiseDescriptorLimit();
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

bool HttpServer::sendFromFile(int file, long long offset, size_t n)
{
    if (!t_request.stream) {
        return false;
    }
    t_request.stream->sendFile(file, offset, n);
    return true;
}

void HttpServer::endpoint(const char* name)
{
    t_request.endpoint = name;
}

std::string HttpServer::addressKey(const std::string& address)
{
    in6_addr v6{};
    if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), &v6) != 1) {
        return address;
    }
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        return text;
    }
    for (int i = 8; i < 16; ++i) {
        v6.s6_addr[i] = 0;
    }
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

std::string HttpServer::canonicalAddress(const std::string& text)
{
    in_addr v4{};
    in6_addr v6{};
    char out[INET6_ADDRSTRLEN] = "";
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        inet_ntop(AF_INET, &v4, out, sizeof out);
    } else if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            inet_ntop(AF_INET, &v6.s6_addr[12], out, sizeof out);
        } else {
            inet_ntop(AF_INET6, &v6, out, sizeof out);
        }
    }
    return out;
}

std::string HttpServer::forwardedClient(const httplib::Request& req) const
{
    if (m_limits.trustedProxies.empty()) {
        return "";
    }
    const std::string peer = canonicalAddress(req.remote_addr);
    if (peer.empty() || std::find(m_limits.trustedProxies.begin(), m_limits.trustedProxies.end(), peer) ==
                            m_limits.trustedProxies.end()) {
        return "";
    }
    auto trim = [](const std::string& s) {
        const size_t a = s.find_first_not_of(" \t");
        const size_t b = s.find_last_not_of(" \t");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    // X-Real-IP is the proxy's own view of its client; X-Forwarded-For may hold whatever the client
    // sent before it, so only its last entry (the one the proxy added) is read. Twice the same
    // header is not a proxy's doing: neither is used then.
    if (req.get_header_value_count("X-Real-IP") == 1) {
        return canonicalAddress(trim(req.get_header_value("X-Real-IP")));
    }
    if (req.get_header_value_count("X-Real-IP") == 0 && req.get_header_value_count("X-Forwarded-For") == 1) {
        const std::string list = req.get_header_value("X-Forwarded-For");
        const size_t comma = list.rfind(',');
        return canonicalAddress(trim(comma == std::string::npos ? list : list.substr(comma + 1)));
    }
    return "";
}

size_t HttpServer::workersBusy() const
{
    return m_pool ? m_pool->busy() : 0;
}

size_t HttpServer::requestsWaiting() const
{
    return m_pool ? m_pool->waiting() : 0;
}

const std::string& HttpServer::acceptEncoding()
{
    return t_request.acceptEncoding;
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
    t_request.acceptEncoding.clear();
    const size_t encodings = req.get_header_value_count("Accept-Encoding");
    for (size_t i = 0; i < encodings; ++i) {
        t_request.acceptEncoding += (i ? "," : "") + req.get_header_value("Accept-Encoding", i);
    }
    mutableReq.headers.erase("Accept-Encoding");
    ConnectionStream* stream = t_request.stream;
    if (stream) {
        stream->endHead();
    }
    const std::string client = forwardedClient(req);
    if (!client.empty()) {
        mutableReq.remote_addr = client;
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
        // The path as sent, as the head reader saw it: an encoded form never gets the larger limit.
        const auto kept = m_limits.bodyPaths.find(HeadReader::requestPath(req.method + " " + req.target + " "));
        const size_t limit = kept == m_limits.bodyPaths.end() ? m_limits.maxBodyBytes : kept->second;
        if (length > limit) {
            return closeWith("request body too large (the limit is " + std::to_string(limit) + " bytes)");
        }
        std::string* keep = kept == m_limits.bodyPaths.end() ? nullptr : &mutableReq.body;
        if (keep) {
            keep->clear();
        }
        if (length > 0 && (!stream || !stream->discardBody(static_cast<size_t>(length), keep))) {
            return closeWith("request body shorter than its Content-Length");
        }
    }
    return true;
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    PendingConnection c;
    c.fd = sock;
    // Both ends once, here: every request on the connection is told them without asking the socket.
    c.address = endOf(sock, true, &c.port);
    c.localAddress = endOf(sock, false, &c.localPort);
    // Replies are written whole (ConnectionStream collects them): nothing is held back waiting for
    // an acknowledgement.
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ConnectionStream::limitWrites(sock, m_limits.connection.writeMillis);
    if (m_limits.lingerMicros > 0) {
        // A blocking read of this socket waits at most this long (only the wait for a connection's
        // next request reads without asking first whether something came).
        timeval wait{};
        wait.tv_sec = m_limits.lingerMicros / 1000000;
        wait.tv_usec = m_limits.lingerMicros % 1000000;
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    m_metrics.connectionOpened();
    bool over = false;
    {
        std::lock_guard<std::mutex> lock(m_addressMutex);
        const int open = ++m_perAddress[addressKey(c.address)];
        over = m_limits.connectionsPerAddress > 0 && open > m_limits.connectionsPerAddress;
    }
    if (!over) {
        m_reader->add(std::move(c));
        return true;
    }
    // One address holds as many connections as it may: this one is refused at once, without
    // waiting for its request.
    m_metrics.connectionRefused();
    const std::string body = "too many connections from this address\n";
    const std::string reply =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Retry-After: 5\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    [[maybe_unused]] const ssize_t n = ::send(sock, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(sock, SHUT_WR);
    ::close(sock);
    m_metrics.request("other", 503, 0);
    ServerLog::info(c.address + " - - 503 0B 0.0ms too many connections from this address");
    closed(c.address);
    return true;
}

void HttpServer::serve(PendingConnection c)
{
    for (;;) {
        bool keep = false;
        {
            ConnectionStream stream(c.fd, m_limits.connection, c.buffered);
            stream.setAddresses(c.address, c.port, c.localAddress, c.localPort);
            t_request.stream = &stream;
            t_request.start = c.ready;
            t_request.note.clear();
            t_request.endpoint = "other";
            t_request.routed = false;
            stream.beginHead();
            bool connectionClosed = false;
            const bool last = c.served + 1 >= m_limits.keepAliveRequests;
            const bool ok = process_request(stream, last, connectionClosed, nullptr) && stream.flush();
            ++c.served;
            t_request.stream = nullptr;
            // A head the library refused before the handler (malformed, an address too long, a Range it
            // cannot read) ends the connection: whatever followed it is never read as a request.
            keep = ok && !connectionClosed && !last && !stream.closingAfterReply() && t_request.routed &&
                   svr_sock_ != INVALID_SOCKET;
            // After a refused body the client may still be sending it: the poller drops those bytes for
            // a moment before closing, so the refusal is not lost to a reset, and no worker waits for it.
            c.closing = !keep && ok && stream.closingAfterReply();
            if (keep || c.closing) {
                c.fd = stream.release(&c.buffered);
            }
        }
        if (c.closing) {
            m_reader->add(std::move(c));
            return;
        }
        if (!keep) {
            closed(c.address);
            return;
        }
        if (!lingerForNext(c)) {
            m_reader->add(std::move(c));
            return;
        }
    }
}

bool HttpServer::lingerForNext(PendingConnection& c)
{
    // Only while three quarters of the workers are free and none is awaited: a waiting worker must
    // never keep a complete request of another client waiting.
    if (m_limits.lingerMicros <= 0 || m_pool->waiting() > 0 || m_pool->busy() * 4 > m_limits.threads ||
        svr_sock_ == INVALID_SOCKET) {
        return false;
    }
    if (c.buffered.empty()) {
        // The socket's receive time-out is the wait (set when it was accepted): one system call.
        char chunk[16384];
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false; // closed or an error: the head reader sees it too and ends the connection
        }
        c.buffered.assign(chunk, static_cast<size_t>(n));
    }
    if (HeadReader::requestEnd(c.buffered, m_limits.maxBodyBytes) == 0) {
        return false; // a part of a head: the head reader waits for the rest, under its time limit
    }
    c.ready = std::chrono::steady_clock::now();
    return true;
}

void HttpServer::closed(const std::string& address)
{
    m_metrics.connectionClosed();
    std::lock_guard<std::mutex> lock(m_addressMutex);
    auto it = m_perAddress.find(addressKey(address));
    if (it != m_perAddress.end() && --it->second <= 0) {
        m_perAddress.erase(it);
    }
}

void HttpServer::logLine(const httplib::Request& req, const httplib::Response& res)
{
    using namespace std::chrono;
    // The library logs once the reply is written, which here means collected: it leaves first, so
    // the client never waits for the log (whose write may carry other workers' lines too).
    if (t_request.stream) {
        t_request.stream->flush();
    }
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
    m_metrics.request(t_request.endpoint, res.status, ms / 1000.0);
}

} // namespace kserver
