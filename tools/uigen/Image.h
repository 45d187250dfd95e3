// An RGBA picture the generator draws into with Cairo, and its PNG encoding.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

/** Owns one premultiplied ARGB32 Cairo surface and a drawing context on it. */
class Image final {
public:
    Image() = default;
    Image(int width, int height);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_surface == nullptr; }
    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }

    /** PNG file bytes (straight alpha, as every decoder expects). */
    std::vector<std::uint8_t> png() const;
    /** Alpha of one pixel, 0..255 (for tests of the recipes and for trimming). */
    std::uint8_t alphaAt(int x, int y) const;

private:
    int m_width = 0;
    int m_height = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};
