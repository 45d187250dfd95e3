// A process-wide count of network work in flight (HTTP requests, package downloads), so that a
// headless run's virtual clock can keep pace with real time while a reply is on its way.
#pragma once

#include <atomic>

namespace ke {

class NetworkActivity final {
public:
    /** Counts one piece of network work for the lifetime of the object (any thread). */
    NetworkActivity() { begin(); }
    ~NetworkActivity() { end(); }
    /** The same for work that does not live in one scope (an HTTP request from send() until its
     *  reply is handed over): every begin() is matched by one end(). */
    static void begin() { s_count.fetch_add(1); }
    static void end() { s_count.fetch_sub(1); }
    NetworkActivity(const NetworkActivity&) = delete;
    NetworkActivity& operator=(const NetworkActivity&) = delete;

    /** How many are in flight now. */
    static int count() { return s_count.load(); }

private:
    static inline std::atomic<int> s_count{0};
};

} // namespace ke
