// One client connection as the HTTP library reads and writes it on a worker: the request's head
// (collected beforehand, without a worker) is read from memory, writes have a time-out, and the
// connection either goes back to wait for its next request or ends with a graceful close.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace kserver {

class ConnectionStream final : public httplib::Stream {
public:
    struct Limits {
        int headReadMillis = 10000;  // a request line and its headers must arrive within this
        size_t headBytes = 65536;    // ... and be no larger than this
        int writeMillis = 30000;     // a client that accepts no byte for this long is dropped
    };
    /** `buffered`: what was already received (a complete head, and perhaps more). */
    ConnectionStream(int fd, Limits limits, const std::string& buffered = {});
    ~ConnectionStream() override;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_fd; }

    /** A request starts: its head (and small body) is read from what was buffered, never waited for. */
    void beginHead();
    /** The head was read; what follows is read under the caller's own bounds. */
    void endHead();
    /** Drops exactly `n` body bytes that were received with the head (or hands them to `keep`);
     *  false when they were not. */
    bool discardBody(size_t n, std::string* keep = nullptr);
    /** Gives the socket up without closing it; the bytes received and not read go with it. */
    int release(std::string* unread);
    /** The connection ends after the reply being written (a body was not read, or it was refused). */
    void closeAfterReply() { m_closeAfterReply = true; }
    bool closingAfterReply() const { return m_closeAfterReply; }

private:
    // Waits for `events` on the socket until `deadline`; false on time-out or error.
    bool waitFor(short events, std::chrono::steady_clock::time_point deadline) const;
    ssize_t fill();

    int m_fd;
    Limits m_limits;
    std::string m_buffer;
    size_t m_offset = 0;
    size_t m_size = 0;
    bool m_inHead = false;
    size_t m_headRead = 0;
    std::chrono::steady_clock::time_point m_headDeadline;
    bool m_closeAfterReply = false;
};

} // namespace kserver
