// An RGB colour for drawing, with the shading and luma helpers the scene painters use.
#pragma once

#include <algorithm>
#include <cstdint>

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;

    static constexpr Colour hex(std::uint32_t v) {
        return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
    }
    /** f > 0 moves towards white, f < 0 towards black (|f| = 1 reaches them). */
    Colour shade(double f) const {
        if (f >= 0)
            return {r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f};
        return {r * (1 + f), g * (1 + f), b * (1 + f)};
    }
    Colour mix(const Colour& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t};
    }
    /** Rec. 601 luma, 0..1. */
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
    bool operator==(const Colour&) const = default;
};
