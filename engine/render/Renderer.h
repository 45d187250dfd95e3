// The drawing backend: SDL_Renderer on the GPU driver in a window, on the software driver headless.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/base/Color4B.h"
#include "engine/render/Image.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/render/Vertex.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace ke {

class Texture2D;

/**
 * Draws in world coordinates (design points, origin bottom-left, y up) into the current target.
 *
 * The bottom target is the screen: in a window the visible design area is letter-boxed ("show all")
 * into the window's pixels, so a high-DPI window draws at its full pixel resolution; headless the
 * screen is a software surface of exactly the visible size. Render textures push their own target,
 * in which one world point is one pixel and the target's bottom-left is the world origin.
 */
class Renderer final {
public:
    /** A window (resizable, high-DPI aware) of the given size in window units showing `visible`
     *  design points; nullptr (and a log line) when no window can be opened. */
    static std::unique_ptr<Renderer> createWindow(const std::string& title, const Size& visible,
                                                  int windowWidth, int windowHeight);
    /** A software renderer drawing into a surface of the visible size (rounded up to pixels). */
    static std::unique_ptr<Renderer> createHeadless(const Size& visible);

    /** The renderer textures and nodes draw with (the last one created and not yet destroyed). */
    static Renderer* current();

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool isHeadless() const { return m_window == nullptr; }
    SDL_Renderer* sdlRenderer() const { return m_renderer; }
    SDL_Window* window() const { return m_window; }

    /** Design points shown on the screen target (default 800 x 480). */
    const Size& visibleSize() const { return m_visible; }
    void setVisibleSize(const Size& visible);
    /** Pixels of the screen target, and where the design area lies in them (letter-box). */
    int outputWidth() const { return m_outputW; }
    int outputHeight() const { return m_outputH; }
    float screenScale() const { return m_scale; }
    /** A window position (mouse event coordinates) as a design point. */
    Vec2 windowToDesign(float windowX, float windowY) const;

    // --- frames ---
    /** Starts a frame on the screen target: recomputes the letter-box (the window may have been
     *  resized), clears everything black and clips to the design area. */
    void beginFrame();
    /** Shows the frame in the window (headless: nothing). */
    void endFrame();

    // --- targets ---
    /** Draws into `target` (a target texture of the given pixel size) until popTarget. */
    void pushTarget(SDL_Texture* target, int pixelWidth, int pixelHeight);
    /** Draws into `target` (same pixel size as the current target) with the current target's
     *  mapping and clipping, so content lands on the same pixels it would have there. */
    void pushTargetLikeCurrent(SDL_Texture* target);
    void popTarget();
    /** Fills the whole current target (ignoring clipping) with a colour, alpha included. */
    void clear(const Color4B& color);
    /** Fills the part of the current target inside the clip in force with a colour, replacing what
     *  was there (alpha included). */
    void clearClipped(const Color4B& color);
    /** The current target's pixels, RGBA rows top-down. */
    Image readPixels();
    /** Pixel size of the current target. */
    int targetWidth() const;
    int targetHeight() const;

    // --- clipping ---
    /** Clips to the world rectangle (intersected with the clip in force) until popClipRect. */
    void pushClipRect(const Rect& world);
    void popClipRect();

    // --- drawing ---
    /**
     * Draws a textured quad. `corners` are the world positions of the picture's bottom-left,
     * bottom-right, top-left and top-right corners; `source` is the area in texture pixels
     * (origin top-left); `rotated` means that area holds the picture turned 90 degrees clockwise
     * (its width runs down the texture). `color` modulates the texels, alpha included.
     */
    void drawTexture(Texture2D* texture, const Vec2 corners[4], const Rect& source, bool rotated,
                     const Color4B& color, const BlendFunc& blend);
    /** A plain quad of one colour (corners as for drawTexture); axis-aligned quads are filled as
     *  rectangles, the fast path of the software driver. */
    void drawQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend);
    /** The texture area of part of a picture: `area`/`rotated` as for drawTexture, the part given by
     *  fractions of the picture (x from the left, `top0`..`top1` from the top). */
    static Rect subSource(const Rect& area, bool rotated, float x0, float x1, float top0, float top1);
    /** Draws triangles (every three indices one triangle) with an optional texture. */
    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, const BlendFunc& blend);
    /** Same, for raw world-space triangles (every three vertices one triangle). */
    void drawTriangles(Texture2D* texture, const std::vector<Vertex>& vertices, const BlendFunc& blend);

    // --- stencils ---
    /** While on, every draw writes transparent black (0, 0, 0, 0) over what it covers, replacing the
     *  destination: this cuts a stencil's shape out of the current target. */
    void setPunchMode(bool on) { m_punch = on; }
    bool punchMode() const { return m_punch; }
    /** A target texture the size of the current target, for clipping nodes; return it with
     *  releaseScratch in reverse order. */
    SDL_Texture* acquireScratch();
    void releaseScratch(SDL_Texture* scratch);
    /** Draws a scratch texture 1:1 over the current target (premultiplied content), only inside
     *  the clip in force (the scratch was drawn with the same clip). */
    void compositeScratch(SDL_Texture* scratch);
    /** Multiplies the alpha of `content` by the alpha of `mask` (both scratch textures). */
    void maskScratch(SDL_Texture* content, SDL_Texture* mask);

    /** Draw calls issued since the last beginFrame (for benchmarks and logs). */
    int drawCalls() const { return m_drawCalls; }

    /** Maps a blend function to an SDL blend mode this renderer supports; unsupported custom modes
     *  fall back to the nearest built-in mode, logged once per blend function. */
    int blendModeFor(const BlendFunc& blend);

private:
    Renderer() = default;
    struct Target {
        SDL_Texture* texture = nullptr; // nullptr: the screen
        int width = 0;
        int height = 0;
        float scale = 1.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        float worldHeight = 0.0f; // world height mapped onto the target (y flip)
        std::vector<Rect> clips;  // pixel rectangles, innermost last
    };
    Vec2 toPixel(const Target& t, const Vec2& world) const
    {
        return {t.offsetX + world.x * t.scale, t.offsetY + (t.worldHeight - world.y) * t.scale};
    }
    /** Whether a quad's pixel corners lie wholly outside the target and its clip rectangle. */
    static bool outsideView(const Target& t, const Vec2 p[4]);
    void updateLetterbox();
    void applyTarget();
    void applyClip();
    bool supportsBlendMode(int mode);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr; // headless screen
    Size m_visible{800.0f, 480.0f};
    int m_outputW = 0;
    int m_outputH = 0;
    float m_scale = 1.0f;
    std::vector<Target> m_targets;
    bool m_punch = false;
    int m_drawCalls = 0;

    struct Scratch {
        SDL_Texture* texture;
        int width;
        int height;
        bool inUse;
    };
    std::vector<Scratch> m_scratch;
    std::vector<std::pair<int, bool>> m_blendSupport; // SDL blend mode -> supported
    std::set<std::pair<int, int>> m_loggedFallbacks;
    std::vector<std::pair<int, int>> m_customModes;
};

} // namespace ke
