// RGBA images: PNG writing and PNG/JPEG decoding through SDL2_image.
#include "engine/render/Image.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <climits>
#include <cstring>

namespace ke {

// Holds a picture as tightly packed RGBA bytes, four per pixel, and converts it to and from PNG or
// JPEG data. Decoding goes from decode to decodeSurface, which has peekSize read the header and
// checks that size before a decoder runs; savePNG goes the other way through a temporary file.
// Negative dimensions become zero, and the buffer is sized from the clamped members, so these must
// be declared ahead of it.
Image::Image(int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_data(static_cast<std::size_t>(m_width) * m_height * 4, 0)
{
}

// Packs the pixel as 0xRRGGBBAA: red 255, green 128, blue 0, alpha 255 gives 0xFF8000FF. Outside
// the picture the result is 0, the same as a transparent black pixel.
std::uint32_t Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // Widened to size_t before multiplying so large pictures do not overflow int. In a picture 10
    // wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &m_data[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint8_t Image::channel(int x, int y, int c) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || c < 0 || c > 3)
        return 0;
    return m_data[(static_cast<std::size_t>(y) * m_width + x) * 4 + c];
}

void Image::setPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t* p = &m_data[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

bool Image::savePNG(const std::string& path, bool withAlpha) const
{
    if (empty()) {
        Log::warning("image: nothing to save to \"%s\"", path.c_str());
        return false;
    }
    SDL_Surface* surface = nullptr;
    if (withAlpha) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
        // Rows are copied one by one because the surface's pitch may be longer than the pixels of
        // a row.
        if (surface)
            for (int y = 0; y < m_height; ++y)
                std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                            &m_data[static_cast<std::size_t>(y) * m_width * 4], static_cast<std::size_t>(m_width) * 4);
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 24, SDL_PIXELFORMAT_RGB24);
        if (surface)
            for (int y = 0; y < m_height; ++y) {
                // With three bytes a pixel, row padding is common: 5 pixels take 15 bytes, which
                // SDL pads to a pitch of 16.
                std::uint8_t* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
                const std::uint8_t* src = &m_data[static_cast<std::size_t>(y) * m_width * 4];
                for (int x = 0; x < m_width; ++x) {
                    row[x * 3 + 0] = src[x * 4 + 0];
                    row[x * 3 + 1] = src[x * 4 + 1];
                    row[x * 3 + 2] = src[x * 4 + 2];
                }
            }
    }
    if (!surface) {
        Log::warning("image: cannot make a surface for \"%s\": %s", path.c_str(), SDL_GetError());
        return false;
    }
    // Write next to the target and rename, so a reader never sees a half-written picture.
    std::string tmp = path + ".tmp";
    bool ok = IMG_SavePNG(surface, tmp.c_str()) == 0;
    SDL_FreeSurface(surface);
    // The rename is tried only after a successful write; if either step fails, the temporary file
    // is removed and the target is left as it was.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::warning("image: cannot write \"%s\": %s", path.c_str(), SDL_GetError());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Reads the size from the header without decoding any pixels. On false, width and height are left
// unwritten; on true they may still be zero, which decodeSurface rejects.
bool Image::peekSize(const unsigned char* data, std::size_t size, int& width, int& height)
{
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) | (std::uint32_t(data[at + 2]) << 8) |
               data[at + 3];
    };
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The signature takes 8 bytes, then come the chunk's length and its type at 12, so width is at
    // 16 and height at 20: 24 bytes are needed.
    if (size >= 24 && std::memcmp(data, pngSignature, 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        std::uint32_t w = be32(16), h = be32(20);
        // A value above the int range is capped, since a plain cast could turn it negative:
        // 0x80000000 becomes 0x7fffffff.
        width = w > 0x7fffffff ? 0x7fffffff : static_cast<int>(w);
        height = h > 0x7fffffff ? 0x7fffffff : static_cast<int>(h);
        return true;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        // Walk the JPEG markers to the first start-of-frame, which holds the size.
        std::size_t i = 2;
        // The furthest byte read below is i + 8, so this bound keeps every access inside the data.
        while (i + 9 < size) {
            if (data[i] != 0xFF) {
                ++i;
                continue;
            }
            unsigned char marker = data[i + 1];
            // A marker may be preceded by extra 0xFF fill bytes; moving one byte on lets the last
            // of them start the marker.
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            // These markers stand alone, with no length field after them, so only their two bytes
            // are skipped.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            std::size_t length = (std::size_t(data[i + 2]) << 8) | data[i + 3];
            // 0xC4, 0xC8 and 0xCC lie within the start-of-frame range but carry no frame size.
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                // After the marker come two length bytes and one precision byte, then height
                // before width, high byte first: 0x04 0x38 is 1080.
                height = (data[i + 5] << 8) | data[i + 6];
                width = (data[i + 7] << 8) | data[i + 8];
                return true;
            }
            // The length counts its own two bytes, so a smaller value is malformed. Otherwise a
            // length of 16 moves on by 18, marker included.
            if (length < 2)
                return false;
            i += 2 + length;
        }
    }
    return false;
}

// The caller owns the returned surface and must free it; nullptr means the data was refused or
// could not be decoded.
SDL_Surface* Image::decodeSurface(const unsigned char* data, std::size_t size)
{
    if (!data || size == 0)
        return nullptr;
    // Only the two formats the game uses, told by their signature, and only with a size read from
    // the header: any other decoder (SVG, BMP, ...) could be steered into a huge picture.
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const bool png = size >= 8 && std::memcmp(data, pngSignature, 8) == 0;
    const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    if (!png && !jpeg) {
        Log::warning("image: not a PNG or JPEG picture (%zu bytes); not decoded", size);
        return nullptr;
    }
    int w = 0, h = 0;
    if (!peekSize(data, size, w, h) || w <= 0 || h <= 0) {
        Log::warning("image: the %s header announces no size; not decoded", png ? "PNG" : "JPEG");
        return nullptr;
    }
    if (w > kMaxSide || h > kMaxSide) {
        Log::warning("image: a %dx%d picture is larger than %d pixels a side; not decoded", w, h, kMaxSide);
        return nullptr;
    }
    // SDL_RWFromConstMem takes the byte count as an int.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        Log::warning("image: %zu bytes are too many for one picture; not decoded", size);
        return nullptr;
    }
    // The format's own loader: IMG_Load*_RW would still pick a decoder by what it finds inside (an
    // SVG hidden behind a JPEG signature), whatever type it is told.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw)
        return nullptr;
    SDL_Surface* loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    // The loaders leave the stream open, so it is closed here whether or not decoding worked.
    SDL_RWclose(rw);
    if (!loaded)
        return nullptr;
    if (loaded->w != w || loaded->h != h) {
        // The decoder must have read the same header; anything else is not the picture checked.
        Log::warning("image: decoded %dx%d, the header said %dx%d; not used", loaded->w, loaded->h, w, h);
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    return loaded;
}

Image Image::decode(const unsigned char* data, std::size_t size)
{
    SDL_Surface* loaded = decodeSurface(data, size);
    if (!loaded)
        return {};
    // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness, which is the layout
    // m_data uses.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return {};
    Image image(rgba->w, rgba->h);
    // Copied by row to drop the surface's padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.m_data[static_cast<std::size_t>(y) * rgba->w * 4],
                    static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace ke
