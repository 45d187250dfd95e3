// A picture in memory: RGBA bytes, rows top-down. What read-backs return and what PNG saving takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace ke {

class Image final {
public:
    Image() = default;
    Image(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }
    /** RGBA bytes, 4 per pixel, row 0 is the top row. */
    const std::vector<std::uint8_t>& data() const { return m_data; }
    std::vector<std::uint8_t>& data() { return m_data; }

    /** Pixel at column x, row y (from the top); {0,0,0,0} outside. */
    std::uint32_t pixel(int x, int y) const;
    std::uint8_t channel(int x, int y, int c) const;
    void setPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

    /** Writes a PNG; with alpha false the file is RGB (alpha dropped). Replaces an existing file.
     *  False (and a log line) when the file cannot be written. */
    bool savePNG(const std::string& path, bool withAlpha = true) const;
    /** Pictures larger than this (either side) are refused before decoding. */
    static constexpr int kMaxSide = 8192;

    /** Decodes PNG or JPEG bytes (told by their signature; no other format is decoded) into RGBA.
     *  Empty image on failure, for any other format, or when the header announces no size or a
     *  picture larger than kMaxSide: the size is read before decoding, so a damaged or hostile
     *  file cannot exhaust memory. */
    static Image decode(const unsigned char* data, std::size_t size);
    /** The same checks and decoding as decode(), but the decoder's own surface (whatever pixel
     *  format it chose) is handed over as it is, without a converted copy: the caller frees it.
     *  nullptr where decode() gives an empty image. */
    static SDL_Surface* decodeSurface(const unsigned char* data, std::size_t size);
    /** The size a PNG or JPEG header announces; false when it cannot be read. */
    static bool peekSize(const unsigned char* data, std::size_t size, int& width, int& height);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_data;
};

} // namespace ke
