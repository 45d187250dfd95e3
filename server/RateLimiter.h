// The limits on posts (rank posts and clear notices) a public server needs: posts per device and
// per address each minute, and the number of different device ids one address may post for each
// hour (ids are made by the game itself, so nothing else bounds how many one client invents).
// The counts live in this process: N processes behind a load balancer allow up to N times as much.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kserver {

class RateLimiter final {
public:
    struct Limits {
        int postsPerDevicePerMinute = 60;
        int postsPerAddressPerMinute = 600;
        int idsPerAddressPerHour = 500;
    };
    /** What a post was refused for, and in how many seconds it would be accepted. */
    struct Verdict {
        const char* limit = nullptr; // nullptr: accepted (and counted)
        int retryAfterSeconds = 0;
    };

    explicit RateLimiter(Limits limits) : m_limits(limits) {}

    /** Counts a post by `device` from `addressKey` at `nowMillis` (a steady clock) if every limit allows it. */
    Verdict admit(const std::string& addressKey, const std::string& device, int64_t nowMillis);

    /** Keys tracked at most; beyond it new keys go unlimited (and the log says so once). */
    static constexpr size_t kMaxKeys = 200000;

private:
    // A bucket of `limit` posts that refills evenly over the window.
    struct Bucket {
        double tokens = 0;
        int64_t at = 0;
    };
    struct IdWindow {
        std::unordered_map<uint64_t, int64_t> seen; // hash of the device id -> when last posted
        int64_t swept = 0;
    };
    bool take(std::unordered_map<std::string, Bucket>& buckets, const std::string& key, int limit, int64_t now,
              bool commit, int* retryAfter);
    void sweep(int64_t now);

    Limits m_limits;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_devices;
    std::unordered_map<std::string, Bucket> m_addresses;
    std::unordered_map<std::string, IdWindow> m_ids;
    int64_t m_swept = 0;
    bool m_warnedFull = false;
};

} // namespace kserver
