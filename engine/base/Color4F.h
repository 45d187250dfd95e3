// A floating-point RGBA colour, components 0..1 (draw nodes, clear colours).
#pragma once

#include "engine/base/Color4B.h"

namespace ke {

struct Color4F {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f)
    {
    }
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

    /** Rounded to 8-bit channels, each clamped to 0..255. */
    Color4B toColor4B() const;
};

} // namespace ke
