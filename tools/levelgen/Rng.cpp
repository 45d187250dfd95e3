// Deterministic random numbers for the content generator (see Rng.h).
#include "tools/levelgen/Rng.h"

namespace {

// Each call advances x in place, so repeated calls on one variable yield successive values; the
// constructor fills its four state words this way.
std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

Rng::Rng(std::uint64_t seed) {
    for (auto& s : m_s)
        s = splitMix(seed);
}

std::uint64_t Rng::mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t x = seed;
    std::uint64_t h = splitMix(x);
    for (std::uint64_t v : {a, b, c}) {
        x ^= v + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= splitMix(x);
    }
    return h;
}

std::uint64_t Rng::next() {
    // The result uses the old m_s[1], and t must also be taken before the XOR steps overwrite that
    // word.
    const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
    const std::uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

double Rng::unit() {
    // Dropping 11 bits leaves 53, so the largest result is 1 - 2^-53, still below 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

int Rng::range(int lo, int hi) {
    // An empty or reversed range returns lo without calling next(), so the stream does not
    // advance.
    if (hi <= lo)
        return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<int>(next() % span);
}
