// An opaque 8-bit RGB colour (node tint).
#pragma once

#include <cstdint>

namespace ke {

// Holds a tint as three channels from 0 to 255, white by default, compared by exact value; its
// constructors and operators are constexpr, so colours can be compile-time constants.
struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

} // namespace ke
