// A colour of the generator's palette, with the few mixes the painters need.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;

    static constexpr Rgba hex(std::uint32_t rgb, double alpha = 1.0) {
        return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
    }
    /** Mixes towards white (t > 0) or black (t < 0) by |t|. */
    Rgba shade(double t) const {
        const double target = t > 0 ? 1.0 : 0.0;
        const double k = std::min(1.0, std::abs(t));
        return {r + (target - r) * k, g + (target - g) * k, b + (target - b) * k, a};
    }
    Rgba alpha(double alphaValue) const { return {r, g, b, alphaValue}; }
    static Rgba mix(const Rgba& x, const Rgba& y, double t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};
