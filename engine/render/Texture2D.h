// A picture the renderer can draw: decoded pixels kept in memory, uploaded to the renderer on use.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/render/Image.h"

#include <cstdint>

#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace ke {

class Renderer;

/**
 * Pictures keep their pixels, so a texture survives a renderer being replaced (tests create many
 * headless renderers; a window may be recreated) and is uploaded again on first use. Render-target
 * textures have no pixels of their own; they start transparent on a new renderer.
 */
class Texture2D final : public Ref {
public:
    /** A texture of the image (autoreleased); nullptr for an empty image. */
    static Texture2D* createWithImage(const Image& image);
    /** Decodes PNG or JPEG bytes; nullptr when they are not a picture. */
    static Texture2D* createWithData(const unsigned char* data, std::size_t size);
    /** A drawable target of the given pixel size (render textures). */
    static Texture2D* createRenderTarget(int width, int height);

    ~Texture2D() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    /** Size in points (one pixel is one point). */
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    bool isRenderTarget() const { return m_target; }
    /** True when every pixel is fully opaque (pictures only; render targets never are). */
    bool isOpaque() const { return m_opaque; }
    /** The file (or cache key) the texture was loaded under; empty for textures made in code. */
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

    /** Smooth (linear) or pixelated (nearest) scaling. */
    void setAntiAlias(bool on);
    /**
     * Linear filtering also headless, where pictures are otherwise drawn pixel-exact (a picture
     * shown enlarged); off again gives back the renderer's usual choice.
     */
    void setForceLinear(bool on);
    bool isForceLinear() const { return m_forceLinear; }

    /** The renderer's texture, uploading the pixels when needed; nullptr when it cannot be made. */
    SDL_Texture* sdlTexture(Renderer& renderer);
    /** The picture's pixels (render targets: read back through the current renderer). */
    Image toImage();
    /** The smallest rectangle inside `area` (pixels, rows from the top) holding the pixels of at
     *  least `minAlpha`; empty when there are none, or for a render target. */
    Rect opaqueBounds(const Rect& area, std::uint8_t minAlpha) const;

    /** Called by a renderer that is about to go: its textures die with it. */
    static void rendererDestroyed(SDL_Renderer* renderer);

private:
    Texture2D() = default;
    void applyScaleMode();

    SDL_Surface* m_surface = nullptr;
    // The decoder's surface when m_surface only views its pixels in the texture's format.
    SDL_Surface* m_pixelOwner = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Renderer* m_owner = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_target = false;
    bool m_antiAlias = true;
    bool m_forceLinear = false;
    bool m_ownerHeadless = false;
    bool m_opaque = false;
    std::string m_name;
};

} // namespace ke
