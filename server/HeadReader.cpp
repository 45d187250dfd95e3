// The head reader's poll loop. Every socket stays blocking for the workers; this thread only ever
// reads with MSG_DONTWAIT and writes its short refusals the same way (a client that does not take
// them loses them: it is being closed anyway).
#include "server/HeadReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kserver {

namespace {

using Clock = std::chrono::steady_clock;

// After a refusal the client's remaining bytes are read and dropped for this long (at most this
// many), so closing does not reset the connection before the refusal has reached the client.
constexpr auto kDrainTime = std::chrono::milliseconds(1000);
// 1,048,576 bytes, counted over the whole drain of one connection.
constexpr size_t kDrainBytes = 1u << 20;

// Changes ASCII letters only, whatever the locale; other bytes pass through unchanged.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Also drops a CR at the end, which is still there because header lines are cut at the LF.
std::string trimmed(const std::string& s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) {
        ++a;
    }
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) {
        --b;
    }
    return s.substr(a, b - a);
}

const char* statusText(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

} // namespace

// One connection held by the reader thread. Waiting has sent nothing of its next request, Reading
// has sent a part of it, and Draining has had its write side shut and is only read until it ends.
// Only run() touches entries, so they need no lock.
struct HeadReader::Entry {
    enum class State { Waiting, Reading, Draining };
    PendingConnection connection;
    State state = State::Waiting;
    Clock::time_point deadline;
    size_t drained = 0;
    bool done = false; // handed over or closed: removed after this round
    // How far the head was looked at: the end of its first line, where to search on, and the end
    // of the request once the head is complete (0 before).
    size_t firstLine = std::string::npos;
    size_t searched = 0;
    size_t requestEnd = 0;
};

// The path only selects a body limit, so it stays undecoded and loses its query: "GET /packs?x=1
// HTTP/1.1" gives "/packs". A first line without a space gives an empty path.
std::string HeadReader::requestPath(const std::string& bytes)
{
    const size_t line = bytes.find('\n');
    const size_t start = bytes.find(' ');
    if (start == std::string::npos || start > line) {
        return {};
    }
    const size_t end = bytes.find_first_of(" ?\r\n", start + 1);
    return bytes.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The number of body bytes to wait for after the head. It is 0 when Content-Length is missing,
// repeated, not plain digits or above bodyLimit; the request then counts as complete at the end of
// its head. headEnd must lie just past the blank line, so that each line searched here ends in an
// LF.
size_t HeadReader::announcedBody(const std::string& bytes, size_t headEnd, size_t bodyLimit)
{
    size_t lengths = 0;
    size_t announced = 0;
    bool readable = true;
    static const std::string kName = "content-length";
    for (size_t at = bytes.find('\n') + 1; at < headEnd;) {
        const size_t end = bytes.find('\n', at);
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        const size_t colon = line.find(':');
        // The colon must stand right after a name of 14 characters, which also ensures that the
        // comparison below stays inside the line. "Content-Length : 5" has its colon one place
        // later and is passed over.
        if (colon != kName.size()) {
            continue;
        }
        bool same = true;
        for (size_t i = 0; i < kName.size(); ++i) {
            same = same && lower(line[i]) == kName[i];
        }
        if (!same) {
            continue;
        }
        ++lengths;
        const std::string value = trimmed(line.substr(colon + 1));
        // Eighteen digits at most stay below 10^18, so stoull cannot overflow and throw on the
        // reader thread.
        readable = !value.empty() && value.size() <= 18 &&
                   std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        announced = readable ? static_cast<size_t>(std::stoull(value)) : 0;
    }
    return lengths == 1 && readable && announced <= bodyLimit ? announced : 0;
}

// The same rule as complete(), but searching from the start of the bytes each time. The result can
// be smaller than bytes.size(): what lies beyond it belongs to a following request.
size_t HeadReader::requestEnd(const std::string& bytes, size_t bodyLimit)
{
    const size_t firstLine = bytes.find('\n');
    if (firstLine == std::string::npos) {
        return 0;
    }
    const size_t blank = bytes.find("\n\r\n", firstLine);
    if (blank == std::string::npos) {
        return 0;
    }
    const size_t end = blank + 3 + announcedBody(bytes, blank + 3, bodyLimit);
    return bytes.size() >= end ? end : 0;
}

bool HeadReader::complete(Entry& e) const
{
    const std::string& bytes = e.connection.buffered;
    if (e.requestEnd == 0) {
        // The request line is any first line; the head ends at the first line that is only CR LF
        // (the HTTP library skips lines that end in a bare LF, so they never end a head). Each look
        // goes on from where the last one stopped: a client sending a byte at a time costs no more.
        if (e.firstLine == std::string::npos) {
            e.firstLine = bytes.find('\n', e.searched);
            if (e.firstLine == std::string::npos) {
                e.searched = bytes.size();
                return false;
            }
            // The search starts at the LF of the request line itself, so a request without
            // headers, "GET / HTTP/1.1\r\n\r\n", is found complete too.
            e.searched = e.firstLine;
        }
        const size_t blank = bytes.find("\n\r\n", e.searched);
        if (blank == std::string::npos) {
            // The last two bytes may be the start of the three-byte end mark, so they are looked
            // at again. With 23 bytes ending in LF CR the next search starts at 21, and an LF
            // arriving next completes the mark.
            e.searched = std::max(e.firstLine, bytes.size() >= 2 ? bytes.size() - 2 : 0);
            return false;
        }
        const auto path = m_limits.bodyPaths.find(requestPath(bytes));
        const size_t limit = path == m_limits.bodyPaths.end() ? m_limits.bodyBytes : path->second;
        // Kept in the entry, so while the body arrives each look is a mere size comparison and the
        // headers are not parsed again.
        e.requestEnd = blank + 3 + announcedBody(bytes, blank + 3, limit);
    }
    return bytes.size() >= e.requestEnd;
}

HeadReader::HeadReader(Limits limits, Callbacks callbacks) : m_limits(limits), m_callbacks(std::move(callbacks))
{
    // Without a pipe the reader still works: poll() ignores a negative descriptor, and run() wakes
    // at least about once a second to take in new connections.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_wake[0] = m_wake[1] = -1;
    }
    // Started last, because run() uses the pipe and the limits at once.
    m_thread = std::thread([this] { run(); });
}

// The thread has to be joined before the pipe is closed, since run() polls and reads it until it
// returns.
HeadReader::~HeadReader()
{
    stop();
    for (int fd : m_wake) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void HeadReader::add(PendingConnection connection)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stopping) {
            m_incoming.push_back(std::move(connection));
            // Moving a struct leaves a plain int as it was, so the descriptor is cleared by hand
            // to show that the queue owns it now. If it is still set below, the reader is stopping
            // and the connection is closed here, with the callback run outside the lock.
            connection.fd = -1;
        }
    }
    if (connection.fd >= 0) {
        ::close(connection.fd);
        m_callbacks.closed(connection.address);
        return;
    }
    wake();
}

// Can be called again, as the destructor does: the second call finds no thread to join. It must
// not be called from a callback that runs on the reader thread, which would then join itself.
void HeadReader::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    wake();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// m_held is refreshed once a round, so a connection handed over or closed meanwhile may still be
// counted.
size_t HeadReader::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held + m_incoming.size();
}

void HeadReader::wake()
{
    if (m_wake[1] >= 0) {
        const char byte = 1;
        // The result is ignored on purpose: the write fails when the pipe is full, and then a
        // wake-up is already pending.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }
}

void HeadReader::run()
{
    std::vector<Entry> entries;
    std::vector<pollfd> polled;
    std::string chunk(16384, '\0');

    // Only marks the entry; it stays in the vector until the end of the round, so that the indexes
    // into the polled list remain right.
    auto close = [this](Entry& e) {
        ::close(e.connection.fd);
        e.done = true;
        m_callbacks.closed(e.connection.address);
    };
    auto refuse = [this](Entry& e, Refusal why, int status, const std::string& reason) {
        // The callback comes first, while the bytes received so far are still in the connection;
        // they are dropped below.
        m_callbacks.refused(e.connection, why, status, reason);
        const std::string body = reason + "\n";
        const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
                                  "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        [[maybe_unused]] const ssize_t n =
            ::send(e.connection.fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(e.connection.fd, SHUT_WR);
        e.connection.buffered.clear();
        e.state = Entry::State::Draining;
        e.deadline = Clock::now() + kDrainTime;
    };
    // Hands the connection over when its request is complete; true when it was.
    auto handOver = [this](Entry& e) {
        if (!complete(e)) {
            return false;
        }
        e.connection.ready = Clock::now();
        e.done = true;
        // From here on the descriptor belongs to the receiver, so a done entry must be neither
        // read nor closed again.
        m_callbacks.ready(std::move(e.connection));
        return true;
    };

    for (;;) {
        std::vector<PendingConnection> incoming;
        bool stopping = false;
        {
            // The queue and the stop flag are taken under one lock: whatever add() queued before
            // the stop is in this batch, and add() turns away whatever comes later. No connection
            // is left behind when the thread ends.
            std::lock_guard<std::mutex> lock(m_mutex);
            incoming.swap(m_incoming);
            stopping = m_stopping;
        }
        const auto now = Clock::now();
        for (PendingConnection& c : incoming) {
            Entry e;
            e.connection = std::move(c);
            if (stopping) {
                close(e);
                continue;
            }
            // A connection passed in as closing gets the same ending as a refused one, without a
            // reply from here.
            if (e.connection.closing) {
                ::shutdown(e.connection.fd, SHUT_WR);
                e.connection.buffered.clear();
                e.state = Entry::State::Draining;
                e.deadline = now + kDrainTime;
            } else if (handOver(e)) {
                // Bytes that came along with the connection may already hold a whole request, for
                // which poll() would never report anything new.
                continue;
            } else if (e.connection.buffered.empty()) {
                e.state = Entry::State::Waiting;
                // A connection that has served nothing yet gets the head's time to send its first
                // byte; one kept open after a request gets the idle time.
                e.deadline = now + std::chrono::milliseconds(e.connection.served == 0 ? m_limits.headMillis
                                                                                      : m_limits.idleMillis);
            } else {
                e.state = Entry::State::Reading;
                e.deadline = now + std::chrono::milliseconds(m_limits.headMillis);
            }
            entries.push_back(std::move(e));
        }
        if (stopping) {
            for (Entry& e : entries) {
                close(e);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = 0;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = entries.size();
        }

        polled.clear();
        // The pipe takes slot 0, so entries[i] belongs to polled[i + 1] and the vector must keep
        // its order until the round is over.
        polled.push_back({m_wake[0], POLLIN, 0});
        auto next = now + std::chrono::milliseconds(1000);
        for (const Entry& e : entries) {
            polled.push_back({e.connection.fd, POLLIN, 0});
            next = std::min(next, e.deadline);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        // The cast to milliseconds cuts off the fraction, so one is added: with 4.6 ms left it
        // waits 5, not 4, and does not wake just short of the deadline.
        const int rc = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<int64_t>(0, wait) + 1));
        if (rc < 0 && errno != EINTR) {
            // Only a broken descriptor set gets here; go on after a breath rather than spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (rc > 0 && (polled[0].revents & POLLIN)) {
            char sink[256];
            // Emptied completely, since a byte left in the pipe would make every following poll()
            // return at once.
            while (::read(m_wake[0], sink, sizeof sink) > 0) {
            }
        }

        for (size_t i = 0; i < entries.size() && rc > 0; ++i) {
            Entry& e = entries[i];
            if (polled[i + 1].revents == 0) {
                continue;
            }
            // One read of at most 16384 bytes per connection and round, so a client sending fast
            // does not hold up the others.
            const ssize_t n = ::recv(e.connection.fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n < 0) {
                // Nothing to read after all is no error; the entry simply waits for the next
                // round.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    close(e);
                }
                continue;
            }
            if (e.state == Entry::State::Draining) {
                e.drained += static_cast<size_t>(n);
                if (n == 0 || e.drained > kDrainBytes) {
                    close(e);
                }
                continue;
            }
            if (n == 0) {
                // The client sent all it will: a part of a head is refused, nothing at all is a close.
                if (e.requestEnd != 0) {
                    refuse(e, Refusal::Malformed, 400, "request body shorter than its Content-Length");
                } else if (!e.connection.buffered.empty()) {
                    refuse(e, Refusal::Malformed, 400, "malformed request");
                } else {
                    close(e);
                }
                continue;
            }
            if (e.state == Entry::State::Waiting) {
                // The head's time runs from its first byte.
                e.state = Entry::State::Reading;
                e.deadline = Clock::now() + std::chrono::milliseconds(m_limits.headMillis);
            }
            e.connection.buffered.append(chunk.data(), static_cast<size_t>(n));
            // Tried before the size check, so a head that ends within this chunk is handed over
            // even if the buffer has passed headBytes.
            if (handOver(e)) {
                continue;
            }
            // Limits the head only: once requestEnd is set, the buffer may grow past headBytes
            // while an accepted body comes in.
            if (e.requestEnd == 0 && e.connection.buffered.size() >= m_limits.headBytes) {
                refuse(e, Refusal::TooLarge, 400,
                       "request head larger than " + std::to_string(m_limits.headBytes / 1024) + " KB");
            }
        }

        // Read again, since polling and the callbacks took time. An entry refused above has a new
        // drain deadline and is not refused twice.
        const auto after = Clock::now();
        for (Entry& e : entries) {
            if (e.done || after < e.deadline) {
                continue;
            }
            if (e.state == Entry::State::Reading) {
                refuse(e, Refusal::Slow, 408,
                       "request head not complete within " + std::to_string(m_limits.headMillis / 1000) + " s");
            } else {
                // An idle connection or a finished drain ends without a reply.
                close(e);
            }
        }
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.done; }),
                      entries.end());
    }
}

} // namespace kserver
