// What the process counts for its operators, written in the Prometheus text format at /metrics:
// replies by endpoint and status, reply times by endpoint, store errors, connections and the
// requests refused by the connection limits and the post limits.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kserver {

class Metrics final {
public:
    Metrics();

    /** One reply of `endpoint` (a fixed name, never from the request) with `status`, `seconds` after its head. */
    void request(const std::string& endpoint, int status, double seconds);
    void storeError() { m_storeErrors.fetch_add(1, std::memory_order_relaxed); }
    void slowHead() { m_slowHeads.fetch_add(1, std::memory_order_relaxed); }
    void oversizedHead() { m_oversizedHeads.fetch_add(1, std::memory_order_relaxed); }
    void connectionRefused() { m_connectionsRefused.fetch_add(1, std::memory_order_relaxed); }
    /** A post refused by one of the post limits (`limit` names it). */
    void rateLimited(const std::string& limit);
    void connectionOpened() { m_open.fetch_add(1, std::memory_order_relaxed); }
    void connectionClosed() { m_open.fetch_sub(1, std::memory_order_relaxed); }

    /** The exposition text; `gauges` adds name/value pairs sampled by the caller (workers busy, ...). */
    std::string text(const std::vector<std::pair<std::string, double>>& gauges = {}) const;

    /** The upper bounds of the reply time buckets, in seconds. */
    static const std::vector<double>& buckets();

private:
    struct Latency {
        std::vector<uint64_t> counts; // per bucket (not cumulative)
        uint64_t count = 0;
        double sum = 0;
    };

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, int>, uint64_t> m_requests;
    std::map<std::string, Latency> m_latency;
    std::map<std::string, uint64_t> m_rateLimited;
    std::atomic<uint64_t> m_storeErrors{0};
    std::atomic<uint64_t> m_slowHeads{0};
    std::atomic<uint64_t> m_oversizedHeads{0};
    std::atomic<uint64_t> m_connectionsRefused{0};
    std::atomic<int64_t> m_open{0};
};

} // namespace kserver
