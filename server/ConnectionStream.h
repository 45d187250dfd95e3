// One client connection as the HTTP library reads and writes it: buffered reads bounded in time and
// size while a request head arrives, writes with a time-out, and a graceful close.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

namespace kserver {

class ConnectionStream final : public httplib::Stream {
public:
    struct Limits {
        int headReadMillis = 10000;  // a request line and its headers must arrive within this
        size_t headBytes = 65536;    // ... and be no larger than this
        int writeMillis = 30000;     // a client that accepts no byte for this long is dropped
    };
    ConnectionStream(int fd, Limits limits);
    ~ConnectionStream() override;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_fd; }

    /**
     * Waits until the next request starts (bytes buffered or arriving) for at most `millis`;
     * `stop` is asked every 50 ms and ends the wait early when it answers true.
     */
    bool waitForRequest(int millis, const std::function<bool(int waitedMillis)>& stop);
    /** A request starts: its head must arrive within the limits from now on. */
    void beginHead();
    /** The head was read; what follows is read under the caller's own bounds. */
    void endHead();
    /** Reads and drops exactly `n` body bytes before the head deadline; false when they do not come. */
    bool discardBody(size_t n);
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
