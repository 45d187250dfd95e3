// A record of the outgoing host calls, for scripts ("expect host ...") and tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/**
 * Keeps, per host method, the arguments of its most recent call and the number of calls, plus the
 * last few calls in order. Thread-safe: ranking posts may call the host from a worker thread.
 */
class HostCallLog final {
public:
    struct Call {
        std::string method;
        std::string args;
    };

    HostCallLog() = delete;

    /** Records one call; `args` are the arguments as text, separated by single spaces. */
    static void record(const std::string& method, const std::string& args);
    /** Arguments of the most recent call of `method`, or nothing when it was never called. */
    static std::optional<std::string> last(const std::string& method);
    /** How many times `method` was called. */
    static std::size_t count(const std::string& method);
    /** The most recent calls, oldest first (at most kHistory). */
    static std::vector<Call> recent();
    /** Forgets everything (tests). */
    static void clear();

    static constexpr std::size_t kHistory = 64;
};
