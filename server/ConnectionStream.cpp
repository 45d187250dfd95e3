// One client connection. Reads go through a 16 KB buffer (the HTTP library reads a head byte by
// byte); a close first shuts the sending side, so the client gets the whole reply even when it sent
// more than was read.
#include "server/ConnectionStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kserver {

namespace {

using Clock = std::chrono::steady_clock;

// Writes smaller than this are collected; a reply's head and a small body leave in one segment.
constexpr size_t kCollect = 32 * 1024;

// Stands in for file bytes that go out with sendfile (never read or written: its pages stay unmapped).
char g_unread[ConnectionStream::kFileChunk];

// Reads and writes one socket, polling before it blocks so that a wait ends at a deadline. Unread
// input is the part of m_buffer from m_offset to m_size, and it outlives a request, so bytes of
// the following request that came early are kept. For each request the calls run waitForRequest,
// beginHead, reads of the head, endHead, then reads of the body or discardBody. beginHead sets the
// deadline that head reads and discardBody share, so it has to come before both. The destructor
// drains and closes the socket.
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
}

void ConnectionStream::limitWrites(int fd, int writeMillis)
{
    // Writes block at most this long: a client that takes nothing for it is dropped.
    timeval t{};
    t.tv_sec = writeMillis / 1000;
    t.tv_usec = (writeMillis % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

ConnectionStream::~ConnectionStream()
{
    if (m_fd < 0) {
        return;
    }
    flush();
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

// The deadline is a point in time, so a poll interrupted by a signal is repeated with the time
// that is left and not with the full span. Less than a millisecond left rounds down to 0 and
// counts as expired.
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
            // A hang-up or socket error counts as ready, so the recv or send that follows reports
            // it at once instead of the caller sitting out the time.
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
    // Buffered bytes have already left the socket, so poll would not report them; without this
    // test a complete request in the buffer could wait for a time-out.
    if (m_offset < m_size) {
        return true;
    }
    // Inside a head the deadline is fixed, so a client that sends a byte now and then cannot
    // extend it. Outside a head each wait starts a fresh span of the same length.
    const auto deadline = m_inHead ? m_headDeadline : Clock::now() + std::chrono::milliseconds(m_limits.headReadMillis);
    return waitFor(POLLIN, deadline);
}

bool ConnectionStream::is_writable() const
{
    // The wait happens in the write itself (the socket's send time-out), not in a poll before it.
    return !m_broken;
}

ssize_t ConnectionStream::fill()
{
    // Whatever the reply holds so far goes out before waiting for the client.
    if (!flush() || !is_readable()) {
        return -1;
    }
    // The buffer holds the request as it came; it grows to read more only when a body is read.
    m_buffer.resize(std::max<size_t>(m_buffer.size(), 16384));
    const ssize_t n = ::recv(m_fd, m_buffer.data(), m_buffer.size(), 0);
    if (n <= 0) {
        return n;
    }
    m_offset = 0;
    m_size = static_cast<size_t>(n);
    return n;
}

// Hands out what is buffered and receives at most once, so it may return fewer bytes than asked
// for.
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
        // Cannot underflow after the test above. With a limit of 65536 and 65530 bytes counted, a
        // read of 100 gets at most 6, and the next one fails.
        n = std::min(n, m_limits.headBytes - m_headRead);
        m_headRead += n;
    }
    std::memcpy(ptr, m_buffer.data() + m_offset, n);
    m_offset += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::sendCollected(const char* extra, size_t size, bool more)
{
    const int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
    while (!m_out.empty()) {
        iovec parts[2] = {{m_out.data(), m_out.size()}, {const_cast<char*>(extra), size}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = size > 0 ? 2 : 1;
        const ssize_t n = ::sendmsg(m_fd, &message, flags);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_broken = true;
            return -1;
        }
        const size_t sent = static_cast<size_t>(n);
        if (sent >= m_out.size()) {
            const size_t ofExtra = sent - m_out.size();
            m_out.clear();
            return static_cast<ssize_t>(ofExtra);
        }
        m_out.erase(0, sent);
    }
    if (size == 0) {
        return 0;
    }
    for (;;) {
        const ssize_t n = ::send(m_fd, extra, size, flags);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_broken = true;
            return -1;
        }
        return n;
    }
}

bool ConnectionStream::flush()
{
    if (m_broken) {
        return false;
    }
    return m_out.empty() || sendCollected(nullptr, 0, false) >= 0;
}

void ConnectionStream::sendFile(int file, long long offset, size_t n)
{
    m_file = file;
    m_fileOffset = offset;
    m_fileLeft = n;
}

const char* ConnectionStream::unreadBytes()
{
    return g_unread;
}

ssize_t ConnectionStream::write(const char* ptr, size_t size)
{
    if (m_broken || m_fd < 0) {
        return -1;
    }
    if (m_fileLeft > 0) {
        // The head still waiting goes first, marked as more to come, so it shares a segment with
        // the file's first bytes.
        if (!m_out.empty() && sendCollected(nullptr, 0, true) < 0) {
            return -1;
        }
        for (;;) {
            off_t at = static_cast<off_t>(m_fileOffset);
            const ssize_t n = ::sendfile(m_fd, m_file, &at, std::min(size, m_fileLeft));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                m_broken = true;
                return -1;
            }
            m_fileOffset += n;
            m_fileLeft -= static_cast<size_t>(n);
            return n;
        }
    }
    if (m_out.size() + size <= kCollect) {
        m_out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    return sendCollected(ptr, size, false);
}

void ConnectionStream::setAddresses(const std::string& remote, int remotePort, const std::string& local,
                                    int localPort)
{
    m_remote = remote;
    m_remotePort = remotePort;
    m_local = local;
    m_localPort = localPort;
    m_addressesKnown = true;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    if (m_addressesKnown) {
        ip = m_remote;
        port = m_remotePort;
        return;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        addressOf(addr, ip, port);
    }
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    if (m_addressesKnown) {
        ip = m_local;
        port = m_localPort;
        return;
    }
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

// Stops the byte count but keeps m_headDeadline, which discardBody still uses.
void ConnectionStream::endHead()
{
    m_inHead = false;
}

bool ConnectionStream::discardBody(size_t n, std::string* keep)
{
    while (n > 0) {
        if (m_offset >= m_size) {
            if (!flush() || !waitFor(POLLIN, m_headDeadline)) {
                return false;
            }
            m_buffer.resize(std::max<size_t>(m_buffer.size(), 16384));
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
    flush();
    unread->assign(m_buffer, m_offset, m_size - m_offset);
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

} // namespace kserver
