// The limit on guessing cloud codes: an address that asked for 10 codes that do not exist within
// 10 minutes is refused every code, the right one included, until those 10 minutes are over. The
// counts live in this process (N processes allow up to N times as many guesses).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kserver {

class GuessLimiter final {
public:
    struct Limits {
        int wrongTries = 10;           // 0: no limit
        int64_t windowMillis = 600000; // from an address's first wrong try
    };

    explicit GuessLimiter(Limits limits) : m_limits(limits) {}

    /**
     * Before a code is looked up for `addressKey` at `nowMillis` (a steady clock): 0 when it may be
     * looked up, which counts as a wrong try until settle() says it was right; else the seconds until
     * the address may try again. Counting first keeps many tries sent at once within the limit.
     */
    int admit(const std::string& addressKey, int64_t nowMillis);
    /** After the lookup of an admitted try: a right code is taken off the count again. */
    void settle(const std::string& addressKey, bool right);

    /** Addresses tracked at most; beyond it new ones go unlimited (and the log says so once). */
    static constexpr size_t kMaxKeys = 200000;

private:
    struct Window {
        int64_t start = 0;
        int wrong = 0;
    };
    void sweep(int64_t now);

    Limits m_limits;
    std::mutex m_mutex;
    std::unordered_map<std::string, Window> m_windows;
    int64_t m_swept = 0;
    bool m_warnedFull = false;
};

} // namespace kserver
