// A point or vector in design points (origin bottom-left, y up).
#pragma once

#include <cmath>

namespace ke {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(const Vec2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(const Vec2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    /** Unit vector in the same direction; the zero vector stays zero. */
    Vec2 normalized() const
    {
        float l = length();
        return l > 0.0f ? Vec2(x / l, y / l) : Vec2();
    }
    /** Linear interpolation: this at t = 0, o at t = 1. */
    constexpr Vec2 lerp(const Vec2& o, float t) const { return *this + (o - *this) * t; }
    /** True when both coordinates differ by at most eps. */
    bool fuzzyEquals(const Vec2& o, float eps) const
    {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }

    static constexpr Vec2 zero() { return {0.0f, 0.0f}; }
};

constexpr Vec2 operator*(float s, const Vec2& v)
{
    return v * s;
}

/** The same type under the name game code often uses for positions. */
using Point = Vec2;

} // namespace ke
