// A small HTTP/1.1 server on the loopback interface for tests.
#include "LoopbackHttpServer.h"

#include "TlsTestCertificate.h"
#include "UnusedPort.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Other codes still work; they just share this phrase.
    default: return "Status";
    }
}

} // namespace

// One write may take only part of the data, so it repeats from `done` until all is out. False
// means the connection failed part-way; empty data succeeds without a write.
bool LoopbackHttpServer::sendAll(int fd, SSL* ssl, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ssl ? SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done))
                        : ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const TlsTestCertificate* tls) : m_handler(std::move(handler))
{
    // Without a certificate m_tls stays null, and that alone makes url() and serve() use plain
    // HTTP.
    if (tls != nullptr) {
        m_tls = SSL_CTX_new(TLS_server_method());
        if (m_tls == nullptr || SSL_CTX_use_certificate(m_tls, tls->certificate()) != 1 ||
            SSL_CTX_use_PrivateKey(m_tls, tls->key()) != 1) {
            throw std::runtime_error("TLS set-up failed");
        }
    }
    m_listenFd = kt::listenOnLoopback(64, &m_port);
    if (m_listenFd < 0) {
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    }
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: the flag ends the loops, the notify is for replies waiting in pause(),
    // and joining the accept thread first means no connection is added after the list is taken.
    m_stop = true;
    m_changed.notify_all();
    m_acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Wake connection threads blocked in reads.
        for (int fd : m_openFds) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // Joined outside the lock, because each connection thread needs the mutex to take its
        // descriptor off the list before it ends.
        connections.swap(m_connections);
    }
    for (std::thread& t : connections) {
        t.join();
    }
    ::close(m_listenFd);
    // Freed only after the joins, as the connection threads create their TLS sessions from it.
    if (m_tls != nullptr) {
        SSL_CTX_free(m_tls);
    }
}

std::string LoopbackHttpServer::url(const std::string& pathAndQuery) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + pathAndQuery;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::waitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Requests are recorded before the handler runs, so true means they arrived, not that they
    // were answered.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

bool LoopbackHttpServer::pause(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // True when the full time passed, false when the server is stopping. A notify for a new
    // request only checks the flag again and the wait goes on.
    return !m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stop.load(); });
}

void LoopbackHttpServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p {m_listenFd, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_stop again when no client comes.
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // Listed before its thread starts, so the destructor can find and wake the connection from
        // the outset.
        m_openFds.push_back(fd);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd)
{
    SSL* ssl = nullptr;
    if (m_tls != nullptr) {
        ssl = SSL_new(m_tls);
        SSL_set_fd(ssl, fd);
        // A failed handshake records no request and goes straight to the clean-up.
        if (SSL_accept(ssl) == 1) {
            handleConnection(fd, ssl);
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
    } else {
        handleConnection(fd, nullptr);
    }
    // Removal and close share one lock, so the destructor never shuts down a descriptor number
    // that was already closed and given out again.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    ::close(fd);
}

void LoopbackHttpServer::handleConnection(int fd, SSL* ssl)
{
    std::string buffer;
    char chunk[4096];
    // Appends one chunk to `buffer`; false when the client closed, reading failed or the server is
    // stopping.
    auto readMore = [&]() {
        while (!m_stop) {
            pollfd p {fd, POLLIN, 0};
            // Decrypted bytes may already wait inside the TLS session, where poll() can't see
            // them: of a 6000-byte record, the first read takes 4096 and leaves 1904.
            int r = (ssl && SSL_pending(ssl) > 0) ? 1 : ::poll(&p, 1, 20);
            if (r < 0) {
                return false;
            }
            if (r == 0) {
                continue;
            }
            ssize_t n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return false;
            }
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        return false;
    };

    size_t headerEnd;
    // Searches the whole buffer each time, since the blank line may be split between two reads.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) {
            return;
        }
    }
    Request request;
    std::istringstream head(buffer.substr(0, headerEnd));
    std::string line;
    std::getline(head, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::istringstream requestLine(line);
    std::string version;
    requestLine >> request.method >> request.target >> version;
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, colon);
        // Handlers must look headers up in lower case, as the content-length search below does. A
        // repeated header keeps its last value.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        request.headers[name] = value;
    }
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
        length = std::stoul(it->second);
    }
    // With headerEnd 35 and 41 bytes read, 2 body bytes are in; a length of 5 needs another read.
    // A client that leaves before the body is complete gets no handler call and no record.
    while (buffer.size() - (headerEnd + 4) < length) {
        if (!readMore()) {
            return;
        }
    }
    request.body = buffer.substr(headerEnd + 4, length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    m_changed.notify_all();

    // Called without the mutex on the connection's own thread, so handlers for different
    // connections can overlap.
    Reply reply = m_handler(request);
    // The delay comes first, so a reply can also be a wait followed by a bare close.
    if ((reply.delayMs > 0 && !pause(reply.delayMs)) || reply.closeWithoutReply) {
        return;
    }
    std::string headers = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.withoutLength) {
        // A declared length replaces the real one: 10 declared for a 5-byte body leaves the client
        // expecting 5 more bytes when the connection closes.
        headers += "Content-Length: " +
                   std::to_string(reply.declaredLength >= 0 ? static_cast<unsigned long long>(reply.declaredLength)
                                                            : reply.body.size()) +
                   "\r\n";
    }
    // Each connection serves one request; without a length, the close is what ends the body.
    headers += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        headers += name + ": " + value + "\r\n";
    }
    headers += "\r\n";
    if (!sendAll(fd, ssl, headers)) {
        return;
    }
    if (reply.stallAfterHeadersMs > 0 && !pause(reply.stallAfterHeadersMs)) {
        return;
    }
    // With 4 of a 10-byte body, 4 bytes go out, then the optional stall and the close. A negative
    // count, or one not below the body's size, goes on to the sending below.
    if (reply.sendBodyBytes >= 0 && static_cast<size_t>(reply.sendBodyBytes) < reply.body.size()) {
        if (sendAll(fd, ssl, reply.body.substr(0, static_cast<size_t>(reply.sendBodyBytes))) &&
            reply.stallAfterPartMs > 0) {
            pause(reply.stallAfterPartMs);
        }
        return;
    }
    if (reply.trickleBytes > 0) {
        // A 10-byte body in steps of 4 goes out as 4, 4 and 2 bytes, with a pause after each
        // piece, the last included.
        for (std::size_t at = 0; at < reply.body.size(); at += static_cast<std::size_t>(reply.trickleBytes)) {
            if (!sendAll(fd, ssl, reply.body.substr(at, static_cast<std::size_t>(reply.trickleBytes))) ||
                !pause(reply.trickleEveryMs)) {
                return;
            }
        }
        return;
    }
    sendAll(fd, ssl, reply.body);
}

LoopbackHttpServer::Handler LoopbackHttpServer::fileHandler(const std::string& root)
{
    // `root` is captured by copy, as the handler outlives this call. The file is read anew on each
    // request, so a change on disk shows in the next reply.
    return [root](const Request& request) {
        Reply reply;
        // Drops the query; without a '?' the whole target is the path.
        std::string path = request.target.substr(0, request.target.find('?'));
        if (path.find("..") != std::string::npos) {
            reply.status = 404;
            return reply;
        }
        std::ifstream in(root + path, std::ios::binary);
        if (!in) {
            reply.status = 404;
            reply.body = "not found";
            return reply;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        reply.body = ss.str();
        return reply;
    };
}
