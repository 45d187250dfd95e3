// Textures: pixels in an SDL surface (renderer format), lazily uploaded to the current renderer.
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>

namespace ke {

namespace {
// Every live texture, so a dying renderer can tell them their SDL texture is gone.
// Never destroyed: textures released by caches during static destruction still find it.
std::set<Texture2D*>& liveTextures()
{
    static auto* textures = new std::set<Texture2D*>();
    return *textures;
}
} // namespace

Texture2D* Texture2D::createWithImage(const Image& image)
{
    if (image.empty())
        return nullptr;
    // This surface only views the image's memory, and freeing it leaves the pixels alone. The
    // conversion below makes the copy the texture keeps, so the image may go afterwards.
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.data().data()), image.width(),
                                                           image.height(), 32, image.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!rgba)
        return nullptr;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rgba);
    if (!surface) {
        Log::error("texture: cannot convert a %dx%d picture: %s", image.width(), image.height(), SDL_GetError());
        return nullptr;
    }
    auto* t = new Texture2D();
    t->m_opaque = true;
    // Alpha is the fourth byte of each RGBA pixel: indices 3, 7, 11 and so on. The first one below
    // 255 settles it.
    for (std::size_t i = 3; i < image.data().size(); i += 4)
        if (image.data()[i] != 255) {
            t->m_opaque = false;
            break;
        }
    t->m_surface = surface;
    t->m_width = surface->w;
    t->m_height = surface->h;
    liveTextures().insert(t);
    t->autorelease();
    return t;
}

namespace {

// True when every pixel of an ARGB8888 surface has full alpha (the top byte).
bool allOpaque(const SDL_Surface* surface)
{
    for (int y = 0; y < surface->h; ++y) {
        // Rows are found through the pitch, since a surface may pad them beyond width times four
        // bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0xFF)
                return false;
    }
    return true;
}

} // namespace

// Each of three routes ends in an ARGB8888 surface. The decoded surface becomes the texture's
// surface itself, is kept as the owner of the pixels it views, or is freed after a converted copy
// is made.
Texture2D* Texture2D::createWithData(const unsigned char* data, std::size_t size)
{
    // A large picture decodes to megabytes: its pixels are turned into the texture's format where
    // the decoder left them, so no second full copy is ever in memory beside the first.
    SDL_Surface* decoded = Image::decodeSurface(data, size);
    if (!decoded)
        return nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Surface* owner = nullptr;
    const std::uint32_t format = decoded->format->format;
    // With a colour key or a palette the stored values are not plain colours with alpha, so such a
    // picture has to go through the conversion.
    const bool plain = !SDL_HasColorKey(decoded) && decoded->format->palette == nullptr;
    if (plain && format == SDL_PIXELFORMAT_ARGB8888) {
        surface = decoded;
    } else if (plain && format == SDL_PIXELFORMAT_ABGR8888) {
        // The decoder's RGBA: red and blue swap places in each pixel, in place.
        for (int y = 0; y < decoded->h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(decoded->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * decoded->pitch);
            for (int x = 0; x < decoded->w; ++x) {
                const std::uint32_t p = row[x];
                // Alpha and green stay in place. 0x80112233 (alpha 80, blue 11, green 22, red 33)
                // becomes 0x80332211.
                row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            }
        }
        // The bytes are now ARGB, but `decoded` still describes them as ABGR. A second surface
        // views the same memory under the right format; it does not own the pixels, so `decoded`
        // has to live as long as it does.
        surface = SDL_CreateRGBSurfaceWithFormatFrom(decoded->pixels, decoded->w, decoded->h, 32, decoded->pitch,
                                                     SDL_PIXELFORMAT_ARGB8888);
        if (surface)
            owner = decoded;
        else
            SDL_FreeSurface(decoded);
    } else {
        // Palette, grey and RGB pictures widen to four bytes a pixel: one converted copy.
        surface = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
        if (surface)
            SDL_SetColorKey(surface, SDL_FALSE, 0);
    }
    if (!surface) {
        Log::error("texture: cannot convert a decoded picture: %s", SDL_GetError());
        return nullptr;
    }
    auto* t = new Texture2D();
    // The check reads the top byte as alpha, so it must run on the ARGB8888 result, not on the
    // decoder's surface.
    t->m_opaque = allOpaque(surface);
    t->m_surface = surface;
    t->m_pixelOwner = owner;
    t->m_width = surface->w;
    t->m_height = surface->h;
    liveTextures().insert(t);
    t->autorelease();
    return t;
}

// Nothing is allocated in a renderer yet: sdlTexture() makes the SDL texture on first use. Without
// a surface, opaqueBounds() is empty for it and toImage() has to read back.
Texture2D* Texture2D::createRenderTarget(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* t = new Texture2D();
    t->m_width = width;
    t->m_height = height;
    t->m_target = true;
    liveTextures().insert(t);
    t->autorelease();
    return t;
}

Texture2D::~Texture2D()
{
    // Taken out of the set first, so that rendererDestroyed() cannot reach a texture that is gone.
    liveTextures().erase(this);
    // An owner is set only while its renderer lives. SDL destroys a renderer's textures along with
    // it, so destroying one again here would free it twice.
    if (m_texture && m_owner)
        SDL_DestroyTexture(m_texture);
    if (m_surface)
        SDL_FreeSurface(m_surface);
    // Freed after m_surface, which may be a view of these pixels.
    if (m_pixelOwner)
        SDL_FreeSurface(m_pixelOwner);
}

// Only the pointers are forgotten, as SDL frees the textures itself. The surface stays, so the
// next sdlTexture() uploads it to whichever renderer asks.
void Texture2D::rendererDestroyed(SDL_Renderer* renderer)
{
    for (Texture2D* t : liveTextures())
        if (t->m_owner == renderer) {
            t->m_texture = nullptr;
            t->m_owner = nullptr;
        }
}

void Texture2D::setAntiAlias(bool on)
{
    m_antiAlias = on;
    applyScaleMode();
}

void Texture2D::setForceLinear(bool on)
{
    m_forceLinear = on;
    applyScaleMode();
}

// Both setters and each new upload come through here, so a setting made before the first upload is
// not lost. Turning anti-aliasing off wins over forced linear filtering.
void Texture2D::applyScaleMode()
{
    if (!m_texture)
        return;
    // Headless drawing stays pixel-exact unless asked otherwise; a window scales smoothly.
    const bool smooth = m_antiAlias && (!m_ownerHeadless || m_forceLinear);
    SDL_SetTextureScaleMode(m_texture, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// One SDL texture is held at a time, for one renderer. Asking with another renderer destroys it
// and uploads again, and a render target then loses what was drawn on it.
SDL_Texture* Texture2D::sdlTexture(Renderer& renderer)
{
    SDL_Renderer* r = renderer.sdlRenderer();
    if (m_texture && m_owner == r)
        return m_texture;
    if (m_texture && m_owner)
        SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    m_owner = nullptr;
    if (m_target) {
        m_texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
        if (m_texture) {
            // A fresh target starts transparent.
            SDL_Texture* previous = SDL_GetRenderTarget(r);
            // SDL_RenderClear() fills the current target, so the new texture must be bound first.
            // The previous target is put back because this can happen in the middle of drawing.
            SDL_SetRenderTarget(r, m_texture);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
            SDL_RenderClear(r);
            SDL_SetRenderTarget(r, previous);
        }
    } else if (m_surface) {
        m_texture = SDL_CreateTextureFromSurface(r, m_surface);
    }
    // After a failure both pointers are still null, so the next call tries again.
    if (!m_texture) {
        Log::error("texture: cannot upload a %dx%d texture: %s", m_width, m_height, SDL_GetError());
        return nullptr;
    }
    m_owner = r;
    // Set before applyScaleMode(), which reads it to choose the filter.
    m_ownerHeadless = renderer.isHeadless();
    applyScaleMode();
    return m_texture;
}

Rect Texture2D::opaqueBounds(const Rect& area, std::uint8_t minAlpha) const
{
    if (!m_surface)
        return Rect();
    // The area is widened to whole pixels and clipped to the picture: x from 2.3 to 5.1 scans
    // columns 2 to 5.
    const int x0 = std::max(0, static_cast<int>(area.getMinX())), y0 = std::max(0, static_cast<int>(area.getMinY()));
    const int x1 = std::min(m_width, static_cast<int>(std::ceil(area.getMaxX())));
    const int y1 = std::min(m_height, static_cast<int>(std::ceil(area.getMaxY())));
    // The bounds start inside out, so the first matching pixel sets all four. If none matches they
    // stay that way and the result is empty.
    int left = x1, right = x0, top = y1, bottom = y0;
    // The surface is ARGB8888: alpha is the top byte of each pixel.
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(m_surface->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * m_surface->pitch);
        for (int x = x0; x < x1; ++x) {
            if ((row[x] >> 24) < minAlpha)
                continue;
            left = std::min(left, x);
            // Right and bottom are exclusive: a single pixel at column 7 gives left 7, right 8 and
            // width 1.
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (right <= left || bottom <= top)
        return Rect();
    return Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                static_cast<float>(bottom - top));
}

Image Texture2D::toImage()
{
    if (m_surface) {
        Image image(m_width, m_height);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(m_surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba)
            return {};
        // Copied row by row because the image's rows are packed tightly, while the surface's pitch
        // may be larger.
        for (int y = 0; y < m_height; ++y)
            std::memcpy(&image.data()[static_cast<std::size_t>(y) * m_width * 4],
                        static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<std::size_t>(m_width) * 4);
        SDL_FreeSurface(rgba);
        return image;
    }
    Renderer* renderer = Renderer::current();
    if (!renderer)
        return {};
    // A target that was never drawn to is created here, and so reads back as transparent.
    SDL_Texture* tex = sdlTexture(*renderer);
    if (!tex)
        return {};
    // readPixels() takes its pixels from the current target, so the texture is pushed around the
    // call and popped again before returning.
    renderer->pushTarget(tex, m_width, m_height);
    Image image = renderer->readPixels();
    renderer->popTarget();
    return image;
}

} // namespace ke
