// RGBA images: PNG writing and PNG/JPEG decoding through SDL2_image.
#include "engine/Image.h"

#include "engine/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace ke {

// Keeps a picture as one tightly packed block of RGBA bytes, row by row from y = 0, and moves it
// to and from SDL surfaces. Decoding converts whatever SDL2_image loads into that layout, and
// saving copies the block into a temporary surface for the PNG writer. The pixel accessors check
// their coordinates: a read outside the picture gives 0 and a write outside does nothing. A
// negative size becomes 0, and new pixels start as transparent black.
Image::Image(int width, int height)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_data(static_cast<std::size_t>(m_width) * m_height * 4, 0)
{
}

// Packs the bytes with red highest, so 255, 128, 0, 255 reads as 0xFF8000FF. A result of 0 can
// mean a transparent black pixel as well as a position outside.
std::uint32_t Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    // In a picture 4 wide, x = 1, y = 2 starts at byte (2 * 4 + 1) * 4 = 36. The cast comes first
    // so that the product is computed in size_t, not int.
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
        // RGBA32 names the byte order in memory on any endianness, so rows can be copied
        // unchanged. The destination steps by pitch because SDL may pad its rows.
        surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface)
            for (int y = 0; y < m_height; ++y)
                std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                            &m_data[static_cast<std::size_t>(y) * m_width * 4], static_cast<std::size_t>(m_width) * 4);
    } else {
        // Alpha is dropped, not blended: a fully transparent red pixel is saved as solid red.
        surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, 24, SDL_PIXELFORMAT_RGB24);
        if (surface)
            for (int y = 0; y < m_height; ++y) {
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
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        Log::warning("image: cannot write \"%s\": %s", path.c_str(), SDL_GetError());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

Image Image::decode(const unsigned char* data, std::size_t size)
{
    if (!data || size == 0)
        return {};
    // The final 1 makes SDL_image close the memory stream itself, even when decoding fails.
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
    if (!loaded)
        return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return {};
    Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.m_data[static_cast<std::size_t>(y) * rgba->w * 4],
                    static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace ke
