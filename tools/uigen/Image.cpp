// An RGBA picture the generator draws into with Cairo, and its PNG encoding.
#include "Image.h"

#include <utility>

// Holds a Cairo surface and its drawing context as one owned pair that can be moved but not
// copied. Recipes draw through the context, then the pixels leave as PNG bytes or are probed one
// at a time for alpha. A default-built or moved-from picture has null handles, which the
// destructor, assignment and both readers check for.
Image::Image(int width, int height)
    : m_width(width), m_height(height) {
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_cr = cairo_create(m_surface);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_BEST);
}

Image::~Image() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

// The in-class defaults have already set both handles to null, so the assignment frees nothing
// here.
Image::Image(Image&& other) noexcept {
    *this = std::move(other);
}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        if (m_cr) cairo_destroy(m_cr);
        if (m_surface) cairo_surface_destroy(m_surface);
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_cr = std::exchange(other.m_cr, nullptr);
    }
    return *this;
}

static cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<std::uint8_t> Image::png() const {
    std::vector<std::uint8_t> bytes;
    if (!m_surface) return bytes;
    cairo_surface_flush(m_surface);
    cairo_surface_write_to_png_stream(m_surface, appendBytes, &bytes);
    return bytes;
}

std::uint8_t Image::alphaAt(int x, int y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    // Cairo may still hold pending drawing, so flush before touching the pixel memory directly.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    // The stride counts bytes, so the row is stepped before the cast to 32-bit pixels.
    const auto* px = reinterpret_cast<const std::uint32_t*>(data + y * stride) + x;
    return static_cast<std::uint8_t>(*px >> 24);
}
