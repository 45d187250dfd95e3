// Finds out, off the game thread, whether any of the game's servers accepts a connection.
#pragma once

#include <future>
#include <string>
#include <vector>

/** One probe: started with the server addresses, its answer taken once. */
class NetworkProbe final {
public:
    /** Starts connecting to every address ("http://host:port...") on a worker thread. */
    explicit NetworkProbe(std::vector<std::string> urls, long connectTimeoutMs = 1500);
    ~NetworkProbe();
    NetworkProbe(const NetworkProbe&) = delete;
    NetworkProbe& operator=(const NetworkProbe&) = delete;

    /** True when the answer is there (get() will not wait). */
    bool ready() const;
    /** True when at least one address accepted a connection; waits for the probe to end. */
    bool get();

    /** Connects to `url` and closes at once: true when the server accepted (blocking). */
    static bool reachable(const std::string& url, long connectTimeoutMs);

private:
    std::future<bool> m_result;
    bool m_taken = false;
    bool m_value = false;
};
