// Deterministic random numbers for the content generator (xoshiro256**, seeded through SplitMix64),
// with its own range helpers so the content does not depend on a standard library's distributions.
#pragma once

#include <cstdint>
#include <vector>

class Rng final {
public:
    explicit Rng(std::uint64_t seed);
    /** A seed for a sub-stream named by the given numbers (level, variant, ...). */
    static std::uint64_t mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0);

    std::uint64_t next();
    /** Uniform in [0, 1). */
    double unit();
    /** Uniform in [lo, hi). */
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    /** Uniform integer in [lo, hi] (both included). */
    int range(int lo, int hi);
    bool chance(double p) { return unit() < p; }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(range(0, static_cast<int>(v.size()) - 1))];
    }

private:
    std::uint64_t m_s[4];
};
