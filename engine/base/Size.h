// A width and height in design points.
#pragma once

namespace ke {

// Value type whose arithmetic operators build a new Size and leave their operands as they were;
// nothing is clamped, so subtracting a larger size gives negative sides.
struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    // Exact float comparison: sizes that differ only by rounding count as different.
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }

    static constexpr Size zero() { return {0.0f, 0.0f}; }
};

} // namespace ke
