// One client connection as the HTTP library reads and writes it on a worker: the request's head
// (collected beforehand, without a worker) is read from memory, writes have a time-out, and the
// connection either goes back to wait for its next request or ends with a graceful close.
// A reply leaves in as few writes as it can: the library writes the head and the body apart, and
// a small head sent on its own, followed by a small body, waits for the client's delayed
// acknowledgement (tens of milliseconds) on many systems. Small writes are therefore collected and
// sent together when the reply is complete (flush) or the collection is full; file bytes go from
// the file to the socket without passing through this process (sendFile).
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

    /** The two ends' addresses, known since the connection was accepted (else asked of the socket). */
    void setAddresses(const std::string& remote, int remotePort, const std::string& local, int localPort);
    /** Gives the socket `fd` the write time-out (once, when it is accepted). */
    static void limitWrites(int fd, int writeMillis);
    /** A request starts: its head (and small body) is read from what was buffered, never waited for. */
    void beginHead();
    /** The head was read; what follows is read under the caller's own bounds. */
    void endHead();
    /** Drops exactly `n` body bytes that were received with the head (or hands them to `keep`);
     *  false when they were not. */
    bool discardBody(size_t n, std::string* keep = nullptr);
    /** Gives the socket up without closing it; the bytes received and not read go with it. */
    int release(std::string* unread);
    /** Sends what was collected of the reply; false when the client does not take it. */
    bool flush();
    /**
     * The next `n` bytes written are taken from `file` at `offset` instead of from the caller's
     * buffer (whose contents are never read): the caller then writes `n` bytes of unreadBytes().
     */
    void sendFile(int file, long long offset, size_t n);
    /** A buffer to pass to write() after sendFile(); at least kFileChunk bytes, never read. */
    static const char* unreadBytes();
    static constexpr size_t kFileChunk = 16u << 20;
    /** The connection ends after the reply being written (a body was not read, or it was refused). */
    void closeAfterReply() { m_closeAfterReply = true; }
    bool closingAfterReply() const { return m_closeAfterReply; }

private:
    // Waits for `events` on the socket until `deadline`; false on time-out or error.
    bool waitFor(short events, std::chrono::steady_clock::time_point deadline) const;
    ssize_t fill();
    // Sends `extra` after what is collected, in one system call where the socket takes it; the
    // bytes of `extra` sent, or -1.
    ssize_t sendCollected(const char* extra, size_t size, bool more);

    int m_fd;
    Limits m_limits;
    std::string m_buffer;
    size_t m_offset = 0;
    size_t m_size = 0;
    bool m_inHead = false;
    size_t m_headRead = 0;
    std::chrono::steady_clock::time_point m_headDeadline;
    bool m_closeAfterReply = false;
    std::string m_out; // reply bytes collected and not sent yet
    int m_file = -1;   // sendFile(): where the next m_fileLeft bytes written come from
    long long m_fileOffset = 0;
    size_t m_fileLeft = 0;
    bool m_broken = false; // a write failed: the client is gone or took nothing in time
    bool m_addressesKnown = false;
    std::string m_remote, m_local;
    int m_remotePort = 0, m_localPort = 0;
};

} // namespace kserver
