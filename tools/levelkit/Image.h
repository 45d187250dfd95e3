// A decoded picture: opaque pixels in the layout of a Cairo RGB24 surface (0x00RRGGBB words).
#pragma once

#include <cstdint>
#include <vector>

namespace levelkit {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }

    static int red(std::uint32_t p) { return (p >> 16) & 0xFF; }
    static int green(std::uint32_t p) { return (p >> 8) & 0xFF; }
    static int blue(std::uint32_t p) { return p & 0xFF; }
    /** Luma in 0..255 (Rec. 601 weights), the measure of contrast the checks use. */
    static int luma(std::uint32_t p) { return (299 * red(p) + 587 * green(p) + 114 * blue(p) + 500) / 1000; }
};

} // namespace levelkit
