// The counters behind /metrics. Label values are fixed words of the server's own, so nothing a client
// sends can grow the set of series.
#include "server/Metrics.h"

#include <algorithm>
#include <cstdio>

namespace kserver {

namespace {

// Keeps the server's counters and writes them out in the Prometheus text format. request and
// rateLimited update maps under m_mutex, while the plain event counters are atomics raised without
// it. text holds the same mutex as it walks the maps, so one endpoint's totals and times belong
// together, but the atomics are read one by one and may move meanwhile.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The HELP and TYPE lines have to precede a family's samples, so text calls this before each loop;
// an empty map still gets its header.
void family(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

} // namespace

Metrics::Metrics() = default;

const std::vector<double>& Metrics::buckets()
{
    // The bounds must stay ascending for the binary search in request. Their number also fixes the
    // length of each endpoint's counts.
    static const std::vector<double> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                 0.25,  0.5,    1,     2.5,  5,     10};
    return kBuckets;
}

void Metrics::request(const std::string& endpoint, int status, double seconds)
{
    const auto& bounds = buckets();
    // The index is that of the first bound not below the time, so a bound belongs to its own
    // bucket: 0.003 and 0.005 both give 2. Anything over 10 gives 13, the extra slot after the 13
    // bounds.
    const size_t bucket =
        static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), seconds) - bounds.begin());
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_requests[{endpoint, status}];
    Latency& l = m_latency[endpoint];
    // An endpoint's first reply creates its entry with no counts, so they are sized here before
    // the increment below indexes them.
    if (l.counts.empty()) {
        l.counts.assign(bounds.size() + 1, 0);
    }
    ++l.counts[bucket];
    ++l.count;
    l.sum += seconds;
}

void Metrics::rateLimited(const std::string& limit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_rateLimited[limit];
}

std::string Metrics::text(const std::vector<std::pair<std::string, double>>& gauges) const
{
    std::string out;
    std::lock_guard<std::mutex> lock(m_mutex);
    family(out, "kelvane_http_requests_total", "counter", "Requests answered, by endpoint and status.");
    for (const auto& [key, n] : m_requests) {
        out += "kelvane_http_requests_total{endpoint=\"" + key.first + "\",status=\"" + std::to_string(key.second) +
               "\"} " + std::to_string(n) + "\n";
    }
    family(out, "kelvane_http_request_duration_seconds", "histogram",
           "Time from a complete request head to the end of its reply, by endpoint.");
    const auto& bounds = buckets();
    for (const auto& [endpoint, l] : m_latency) {
        uint64_t cumulative = 0;
        for (size_t i = 0; i <= bounds.size(); ++i) {
            // Buckets are stored singly but the format wants running totals: counts of 2, 0 and 3
            // are written as 2, 2 and 5. The "+Inf" line therefore equals the count written after
            // it.
            cumulative += l.counts[i];
            const std::string le = i < bounds.size() ? number(bounds[i]) : "+Inf";
            out += "kelvane_http_request_duration_seconds_bucket{endpoint=\"" + endpoint + "\",le=\"" + le + "\"} " +
                   std::to_string(cumulative) + "\n";
        }
        out += "kelvane_http_request_duration_seconds_sum{endpoint=\"" + endpoint + "\"} " + number(l.sum) + "\n";
        out += "kelvane_http_request_duration_seconds_count{endpoint=\"" + endpoint + "\"} " +
               std::to_string(l.count) + "\n";
    }
    family(out, "kelvane_store_errors_total", "counter", "Requests the database failed (answered 503).");
    out += "kelvane_store_errors_total " + std::to_string(m_storeErrors.load()) + "\n";
    family(out, "kelvane_slow_heads_refused_total", "counter",
           "Connections closed because their request head did not arrive in time.");
    out += "kelvane_slow_heads_refused_total " + std::to_string(m_slowHeads.load()) + "\n";
    family(out, "kelvane_oversized_heads_refused_total", "counter",
           "Connections closed because their request head was too large.");
    out += "kelvane_oversized_heads_refused_total " + std::to_string(m_oversizedHeads.load()) + "\n";
    family(out, "kelvane_connections_refused_total", "counter",
           "Connections refused because their address had too many open.");
    out += "kelvane_connections_refused_total " + std::to_string(m_connectionsRefused.load()) + "\n";
    family(out, "kelvane_rate_limited_total", "counter", "Posts answered 429, by the limit they hit.");
    for (const auto& [limit, n] : m_rateLimited) {
        out += "kelvane_rate_limited_total{limit=\"" + limit + "\"} " + std::to_string(n) + "\n";
    }
    family(out, "kelvane_open_connections", "gauge", "Client connections open now.");
    out += "kelvane_open_connections " + std::to_string(m_open.load()) + "\n";
    for (const auto& [name, value] : gauges) {
        // The caller's gauges get a TYPE line but no HELP, and their names are written as given.
        out += "# TYPE " + name + " gauge\n" + name + " " + number(value) + "\n";
    }
    return out;
}

} // namespace kserver
