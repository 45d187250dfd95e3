// Collects request heads without a worker: one thread polls every connection that has no complete
// request yet (fresh ones and kept-alive ones between requests), reads what arrives and hands a
// connection to the workers only once its whole head (and the small body it announces) is here.
// A slow client therefore costs a socket, never a worker. A head that takes too long or grows too
// large is answered here and the connection closed: nothing behind it is ever read as a request.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kserver {

/** One client connection between requests, as it passes from the head reader to a worker and back. */
struct PendingConnection {
    int fd = -1;
    std::string address;       // the peer's address, as logged
    int port = 0;              // the peer's port
    std::string localAddress;  // where it connected to
    int localPort = 0;
    std::string buffered;      // bytes received and not yet used (a complete head once handed over)
    int served = 0;            // requests answered on this connection so far
    bool closing = false;      // its last reply is sent: what the client still sends is dropped, then it closes
    std::chrono::steady_clock::time_point ready; // when its head was complete
};

class HeadReader final {
public:
    struct Limits {
        int headMillis = 10000;   // a head must be complete this long after its first byte
        int idleMillis = 5000;    // a kept-alive connection may wait this long for its next request
        size_t headBytes = 65536; // the largest head
        size_t bodyBytes = 1024;  // bodies up to this are collected with their head
        std::map<std::string, size_t> bodyPaths; // ... or up to this for a request to that path (as sent)
    };
    /** Why a head was refused here. */
    enum class Refusal { Slow, TooLarge, Malformed };
    struct Callbacks {
        std::function<void(PendingConnection)> ready;    // a complete head: serve it (on a worker)
        std::function<void(const PendingConnection&, Refusal, int status, const std::string& reason)> refused;
        std::function<void(const std::string& address)> closed; // a connection is closed for good
    };

    HeadReader(Limits limits, Callbacks callbacks);
    ~HeadReader();
    HeadReader(const HeadReader&) = delete;
    HeadReader& operator=(const HeadReader&) = delete;

    /**
     * Takes a connection to wait for its next head, or to be closed once the client has stopped
     * sending (`closing`), from any thread; after stop() it is closed at once.
     */
    void add(PendingConnection connection);
    /** Closes every connection it holds and ends its thread. */
    void stop();
    /** Connections it holds now. */
    size_t size() const;

    /**
     * The body length the head `bytes[0, headEnd)` announces if it is to be read with the head: one
     * Content-Length of at most `bodyLimit`; 0 for any other form (the worker refuses it unread).
     */
    static size_t announcedBody(const std::string& bytes, size_t headEnd, size_t bodyLimit);
    /** The end of the first request in `bytes` when its head (and small body) is all there, else 0. */
    static size_t requestEnd(const std::string& bytes, size_t bodyLimit);
    /** The path of the request line at the start of `bytes`, as sent (without its query). */
    static std::string requestPath(const std::string& bytes);

private:
    struct Entry;
    // Looks at what arrived since the last look; true when the request is complete.
    bool complete(Entry& e) const;
    void run();
    void wake();

    Limits m_limits;
    Callbacks m_callbacks;
    mutable std::mutex m_mutex;
    std::vector<PendingConnection> m_incoming;
    size_t m_held = 0;
    bool m_stopping = false;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace kserver
