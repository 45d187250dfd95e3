// Token buckets for the post rates, and the ids each address posted for within the last hour. A
// refused post counts against nothing, so a client that waits the Retry-After is served.
#include "server/RateLimiter.h"

#include "server/ServerLog.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kserver {

namespace {

// Admits a post in two passes under one mutex. The device bucket, the address bucket and the
// address's id window are first asked without taking anything, then both tokens are taken and the
// id is stamped, so a refusal by a later check costs nothing in an earlier one. Buckets hold
// fractions of a token and are refilled by arithmetic when read, not by a timer. Stale entries are
// swept out at the start of a post, at most once a minute.
constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;

// Rounds up and never goes below 1, so the client is not told to come back a fraction too early:
// 7500 ms gives 8, 0 ms gives 1.
int seconds(double millis)
{
    return std::max(1, static_cast<int>(std::ceil(millis / 1000.0)));
}

} // namespace

bool RateLimiter::take(std::unordered_map<std::string, Bucket>& buckets, const std::string& key, int limit,
                       int64_t now, bool commit, int* retryAfter)
{
    if (limit <= 0) {
        return true;
    }
    auto it = buckets.find(key);
    Bucket b{static_cast<double>(limit), now};
    if (it != buckets.end()) {
        b = it->second;
        // With a limit of 60, 500 ms adds 500 * 60 / 60000 = 0.5 token. The cap keeps a long idle
        // time from saving up more than `limit` posts.
        b.tokens = std::min<double>(limit, b.tokens + static_cast<double>(now - b.at) * limit / kMinute);
        b.at = now;
    } else if (buckets.size() >= kMaxKeys) {
        if (!m_warnedFull) {
            m_warnedFull = true;
            ServerLog::warning("limits: " + std::to_string(kMaxKeys) +
                               " clients tracked; posts of further ones are not limited until some expire");
        }
        return true;
    }
    // The wait is for the missing part of one token: with a limit of 6 and 0.25 left, 0.75 * 60000
    // / 6 = 7500 ms.
    if (b.tokens < 1) {
        *retryAfter = seconds((1 - b.tokens) * kMinute / limit);
        return false;
    }
    if (commit) {
        b.tokens -= 1;
        buckets[key] = b;
    }
    return true;
}

RateLimiter::Verdict RateLimiter::admit(const std::string& addressKey, const std::string& device, int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    sweep(now);
    Verdict v;
    if (!take(m_devices, device, m_limits.postsPerDevicePerMinute, now, false, &v.retryAfterSeconds)) {
        v.limit = "posts_per_device";
        return v;
    }
    if (!take(m_addresses, addressKey, m_limits.postsPerAddressPerMinute, now, false, &v.retryAfterSeconds)) {
        v.limit = "posts_per_address";
        return v;
    }
    const int idLimit = m_limits.idsPerAddressPerHour;
    IdWindow* ids = nullptr;
    const uint64_t id = std::hash<std::string>{}(device);
    // When the map is full, an address already in it is still counted; a new one leaves `ids` null
    // and skips this limit.
    if (idLimit > 0 && (m_ids.count(addressKey) > 0 || m_ids.size() < kMaxKeys)) {
        ids = &m_ids[addressKey];
        if (now - ids->swept >= kMinute) {
            for (auto it = ids->seen.begin(); it != ids->seen.end();) {
                it = now - it->second >= kHour ? ids->seen.erase(it) : std::next(it);
            }
            ids->swept = now;
        }
        auto known = ids->seen.find(id);
        if ((known == ids->seen.end() || now - known->second >= kHour) &&
            ids->seen.size() >= static_cast<size_t>(idLimit)) {
            int64_t oldest = now;
            for (const auto& [hash, at] : ids->seen) {
                oldest = std::min(oldest, at);
            }
            v.limit = "ids_per_address";
            v.retryAfterSeconds = seconds(static_cast<double>(oldest + kHour - now));
            return v;
        }
    }
    // Both buckets passed above with the same `now` and under the same lock, so these calls cannot
    // refuse.
    int unused = 0;
    take(m_devices, device, m_limits.postsPerDevicePerMinute, now, true, &unused);
    take(m_addresses, addressKey, m_limits.postsPerAddressPerMinute, now, true, &unused);
    if (ids) {
        ids->seen[id] = now;
    }
    return v;
}

void RateLimiter::sweep(int64_t now)
{
    if (now - m_swept < kMinute) {
        return;
    }
    m_swept = now;
    // A bucket that has refilled is the same as none.
    for (auto* buckets : {&m_devices, &m_addresses}) {
        for (auto it = buckets->begin(); it != buckets->end();) {
            it = now - it->second.at >= kMinute ? buckets->erase(it) : std::next(it);
        }
    }
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        bool live = false;
        for (const auto& [hash, at] : it->second.seen) {
            live = live || now - at < kHour;
        }
        it = live ? std::next(it) : m_ids.erase(it);
    }
    // Allows the warning again after each sweep, so a map that stays full is logged about once a
    // minute, not for every post.
    m_warnedFull = false;
}

} // namespace kserver
