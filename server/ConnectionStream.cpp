// One client connection. Reads go through a 16 KB buffer (the HTTP library reads a head byte by
// byte); a close first shuts the sending side, so the client gets the whole reply even when it sent
// more than was read.
#include "server/ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kserver {

namespace {

using Clock = std::chrono::steady_clock;

void addressOf(const sockaddr_storage& addr, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

} // namespace

ConnectionStream::ConnectionStream(int fd, Limits limits, const std::string& buffered)
    : m_fd(fd), m_limits(limits), m_buffer(buffered)
{
    m_size = m_buffer.size();
    m_buffer.resize(std::max<size_t>(m_buffer.size(), 16384));
}

ConnectionStream::~ConnectionStream()
{
    if (m_fd < 0) {
        return;
    }
    // Stop sending, then drop what already arrived, so closing with unread bytes does not reset the
    // connection under a reply the client has not read yet. (A connection closed after a refused
    // body, whose client may still be sending, is released to the head reader to wait for that.)
    ::shutdown(m_fd, SHUT_WR);
    size_t drained = 0;
    char sink[4096];
    while (drained < (1u << 20)) {
        const ssize_t n = ::recv(m_fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0) {
            break;
        }
        drained += static_cast<size_t>(n);
    }
    ::close(m_fd);
}

bool ConnectionStream::waitFor(short events, Clock::time_point deadline) const
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{m_fd, events, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc > 0) {
            return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        }
        if (rc == 0) {
            return false;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

bool ConnectionStream::is_readable() const
{
    if (m_offset < m_size) {
        return true;
    }
    const auto deadline = m_inHead ? m_headDeadline : Clock::now() + std::chrono::milliseconds(m_limits.headReadMillis);
    return waitFor(POLLIN, deadline);
}

bool ConnectionStream::is_writable() const
{
    return waitFor(POLLOUT, Clock::now() + std::chrono::milliseconds(m_limits.writeMillis));
}

ssize_t ConnectionStream::fill()
{
    if (!is_readable()) {
        return -1;
    }
    const ssize_t n = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
    if (n <= 0) {
        return n;
    }
    m_offset = 0;
    m_size = static_cast<size_t>(n);
    return n;
}

ssize_t ConnectionStream::read(char* ptr, size_t size)
{
    if (m_offset >= m_size) {
        const ssize_t n = fill();
        if (n <= 0) {
            return n;
        }
    }
    size_t n = std::min(size, m_size - m_offset);
    if (m_inHead) {
        // A head larger than the limit (endless headers) fails the request instead of filling memory.
        if (m_headRead >= m_limits.headBytes) {
            return -1;
        }
        n = std::min(n, m_limits.headBytes - m_headRead);
        m_headRead += n;
    }
    std::memcpy(ptr, m_buffer.data() + m_offset, n);
    m_offset += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size)
{
    if (!is_writable()) {
        return -1;
    }
    const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
    return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        addressOf(addr, ip, port);
    }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        addressOf(addr, ip, port);
    }
}

void ConnectionStream::beginHead()
{
    m_inHead = true;
    m_headRead = 0;
    // The whole head is here already: a head that reads past it is malformed, not waited for.
    m_headDeadline = Clock::now();
}

void ConnectionStream::endHead()
{
    m_inHead = false;
}

bool ConnectionStream::discardBody(size_t n, std::string* keep)
{
    while (n > 0) {
        if (m_offset >= m_size) {
            if (!waitFor(POLLIN, m_headDeadline)) {
                return false;
            }
            const ssize_t got = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
            if (got <= 0) {
                return false;
            }
            m_offset = 0;
            m_size = static_cast<size_t>(got);
        }
        const size_t take = std::min(n, m_size - m_offset);
        if (keep) {
            keep->append(m_buffer, m_offset, take);
        }
        m_offset += take;
        n -= take;
    }
    return true;
}

int ConnectionStream::release(std::string* unread)
{
    unread->assign(m_buffer, m_offset, m_size - m_offset);
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

} // namespace kserver
