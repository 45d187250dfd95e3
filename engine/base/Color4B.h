// An 8-bit RGBA colour (colour layers, draw nodes, pixels).
#pragma once

#include "engine/base/Color3B.h"

#include <cstdint>

namespace ke {

// Holds one colour as four byte channels, opaque white by default. It can also be built from a
// Color3B plus a separate alpha, and two colours compare equal only when all four channels match.
struct Color4B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t pr, uint8_t pg, uint8_t pb, uint8_t pa) : r(pr), g(pg), b(pb), a(pa) {}
    constexpr Color4B(const Color3B& c, uint8_t pa) : r(c.r), g(c.g), b(c.b), a(pa) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

} // namespace ke
