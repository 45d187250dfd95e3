// SDL_Renderer backend: letter-boxed screen, target stack, clip stack, blend-mode mapping.
#include "engine/render/Renderer.h"

#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace ke {

namespace {

// Draws textured and plain quads and triangles through SDL, into a window or an in-memory surface.
// World coordinates become pixels of the target on top of a stack whose bottom entry is the
// screen; each entry has its own scale, offset and clip rectangles. beginFrame() rebuilds that
// stack, so pushes and pops have to pair up within a frame. Scratch targets let content be drawn
// aside, multiplied by a mask's alpha and copied back onto the target below. This pointer does not
// own the renderer; the two create functions set it.
Renderer* g_current = nullptr;

SDL_BlendFactor toSdl(BlendFactor f)
{
    switch (f) {
    case BlendFactor::Zero: return SDL_BLENDFACTOR_ZERO;
    case BlendFactor::One: return SDL_BLENDFACTOR_ONE;
    case BlendFactor::SrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    }
    // Reached only by a value outside the enumerators listed above.
    return SDL_BLENDFACTOR_ONE;
}

// The enum's numeric value indexes the table, so the names have to stay in the order of the
// BlendFactor enumerators.
const char* factorName(BlendFactor f)
{
    static const char* names[] = {"zero", "one", "src colour", "one minus src colour", "src alpha",
                                  "one minus src alpha", "dst alpha", "one minus dst alpha", "dst colour",
                                  "one minus dst colour"};
    return names[static_cast<int>(f)];
}

// Premultiplied content (what a scratch target holds after drawing into transparent black).
SDL_BlendMode premultipliedMode()
{
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Keeps the destination but multiplies it, alpha included, by the source alpha.
SDL_BlendMode maskMode()
{
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Rounds the edges, not the size, so two rectangles that share an edge still share it afterwards.
// Edges at 10.4 and 20.6 become 10 and 21, a width of 11, where rounding the width 10.2 would give
// 10 and open a gap. Inverted edges give a size of 0.
SDL_Rect toSdlRect(const Rect& r)
{
    int x0 = static_cast<int>(std::lround(r.getMinX()));
    int y0 = static_cast<int>(std::lround(r.getMinY()));
    int x1 = static_cast<int>(std::lround(r.getMaxX()));
    int y1 = static_cast<int>(std::lround(r.getMaxY()));
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Where the software driver puts a plain copy or fill: it cuts each of x, y, width and height to a
// whole pixel (towards zero). The GPU drivers would draw the fractional rectangle, and a 1:1 picture
// half a pixel off comes out blurred by linear sampling, its edges a pixel elsewhere; cutting the
// rectangle here makes every driver put it on the same pixels.
SDL_FRect wholePixels(float x, float y, float w, float h)
{
    return SDL_FRect{std::trunc(x), std::trunc(y), std::trunc(w), std::trunc(h)};
}

// Rectangles that do not meet give a zero size, not a negative one: spans 0..10 and 20..30 give x0
// = 20, x1 = 10 and width 0. applyClip() relies on that zero to recognise an empty clip.
Rect intersect(const Rect& a, const Rect& b)
{
    float x0 = std::max(a.getMinX(), b.getMinX());
    float y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX());
    float y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

} // namespace

Renderer* Renderer::current() { return g_current; }

// On failure this logs and returns nullptr. A GPU driver is tried first, then the software one. On
// success the Renderer owns the window and the SDL renderer, and its destructor frees both.
std::unique_ptr<Renderer> Renderer::createWindow(const std::string& title, const Size& visible, int windowWidth,
                                                 int windowHeight)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::warning("renderer: no video (%s)", SDL_GetError());
        return nullptr;
    }
    // SDL reads this hint when a texture is created, so it has to be set before the first texture
    // is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                                          windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        Log::warning("renderer: cannot open a window (%s)", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        Log::warning("renderer: no GPU driver (%s), using the software driver", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        Log::warning("renderer: cannot create a renderer (%s)", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        Log::info("renderer: window with the %s driver", info.name);
    std::unique_ptr<Renderer> r(new Renderer());
    r->m_window = window;
    r->m_renderer = renderer;
    r->m_visible = visible;
    // Puts the screen entry on the target stack. The drawing methods take m_targets.back() without
    // checking, so this has to run before the renderer is handed out.
    r->updateLetterbox();
    g_current = r.get();
    return r;
}

std::unique_ptr<Renderer> Renderer::createHeadless(const Size& visible)
{
    int w = std::max(1, static_cast<int>(std::ceil(visible.width)));
    int h = std::max(1, static_cast<int>(std::ceil(visible.height)));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::warning("renderer: cannot make a %dx%d surface (%s)", w, h, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::warning("renderer: no software renderer (%s)", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->m_surface = surface;
    r->m_renderer = renderer;
    r->m_visible = visible;
    r->updateLetterbox();
    g_current = r.get();
    return r;
}

// The order matters: textures go before the renderer they belong to, and Texture2D is told while
// the renderer still exists. The surface goes after the renderer that draws into it. g_current is
// cleared only if it still points here, because a renderer created later may have replaced it.
Renderer::~Renderer()
{
    for (Scratch& s : m_scratch)
        SDL_DestroyTexture(s.texture);
    Texture2D::rendererDestroyed(m_renderer);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_surface)
        SDL_FreeSurface(m_surface);
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (g_current == this)
        g_current = nullptr;
}

// In a window only the scale and the bars change; headless, the surface and its renderer are
// replaced. Either way updateLetterbox() resets the target stack, so this must not be called
// between a pushTarget() and its popTarget().
void Renderer::setVisibleSize(const Size& visible)
{
    m_visible = visible;
    if (isHeadless()) {
        // The headless screen is exactly the visible area: make a surface of the new size.
        int w = std::max(1, static_cast<int>(std::ceil(visible.width)));
        int h = std::max(1, static_cast<int>(std::ceil(visible.height)));
        // Sizes that round up to the same pixels keep the surface and its textures: widths 480.2
        // and 480.9 both need 481. The letter-box is still recomputed, since it uses the exact
        // size.
        if (m_surface && m_surface->w == w && m_surface->h == h) {
            updateLetterbox();
            return;
        }
        for (Scratch& s : m_scratch)
            SDL_DestroyTexture(s.texture);
        m_scratch.clear();
        Texture2D::rendererDestroyed(m_renderer);
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        m_renderer = m_surface ? SDL_CreateSoftwareRenderer(m_surface) : nullptr;
        // The remembered answers belong to the renderer just destroyed; the new one has to be
        // asked again.
        m_blendSupport.clear();
    }
    updateLetterbox();
}

// Fits the visible area into the output at one scale for both axes and centres it. With 1280x720
// pixels and a 480x320 area the scales are 2.67 and 2.25; the smaller wins, the picture is 1080
// pixels wide and offsetX is 100. Then the target stack is replaced by the screen entry alone.
void Renderer::updateLetterbox()
{
    if (!m_renderer)
        return;
    SDL_GetRendererOutputSize(m_renderer, &m_outputW, &m_outputH);
    // A visible side of 0 counts as scale 1, which avoids dividing by zero.
    float sx = m_visible.width > 0 ? m_outputW / m_visible.width : 1.0f;
    float sy = m_visible.height > 0 ? m_outputH / m_visible.height : 1.0f;
    m_scale = std::min(sx, sy);
    Target screen;
    screen.width = m_outputW;
    screen.height = m_outputH;
    screen.scale = m_scale;
    screen.offsetX = std::floor((m_outputW - m_visible.width * m_scale) / 2.0f);
    screen.offsetY = std::floor((m_outputH - m_visible.height * m_scale) / 2.0f);
    screen.worldHeight = m_visible.height;
    // The design area: nothing a scene draws lands in the letter-box bars.
    screen.clips.push_back(Rect(screen.offsetX, screen.offsetY, m_visible.width * m_scale, m_visible.height * m_scale));
    m_targets.clear();
    m_targets.push_back(screen);
}

// Goes from window units to output pixels, which differ on high-DPI displays, then undoes the
// letter-box and turns y upwards. In a 640x360 window with 1280x720 pixels and a 480x320 area,
// point (320, 180) is pixel (640, 360) and gives x = (640 - 100) / 2.25 = 240, y = 320 - 160 =
// 160. It uses the screen entry even while another target is pushed.
Vec2 Renderer::windowToDesign(float windowX, float windowY) const
{
    float px = windowX;
    float py = windowY;
    if (m_window) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(m_window, &ww, &wh);
        if (ww > 0 && wh > 0) {
            px = windowX * m_outputW / ww;
            py = windowY * m_outputH / wh;
        }
    }
    const Target& screen = m_targets.front();
    return {(px - screen.offsetX) / m_scale, m_visible.height - (py - screen.offsetY) / m_scale};
}

// Picks up a changed output size, then paints the whole output black, bars included, before
// applyClip() narrows drawing to the design area. The clear is needed each frame because SDL does
// not promise what the back buffer holds after a present.
void Renderer::beginFrame()
{
    updateLetterbox();
    m_drawCalls = 0;
    m_punch = false;
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    applyClip();
}

// Without a window there is nothing to present, but SDL may still hold queued commands; the flush
// carries them out so the surface has the finished frame.
void Renderer::endFrame()
{
    if (m_window)
        SDL_RenderPresent(m_renderer);
    else
        SDL_RenderFlush(m_renderer);
}

// The new entry takes no scale, offset or clip from the one below, and its world height is its
// pixel height. SDL requires a texture created with target access.
void Renderer::pushTarget(SDL_Texture* target, int pixelWidth, int pixelHeight)
{
    Target t;
    t.texture = target;
    t.width = pixelWidth;
    t.height = pixelHeight;
    t.worldHeight = static_cast<float>(pixelHeight);
    m_targets.push_back(t);
    applyTarget();
}

// Copies the scale, offset and clip stack of the current target, so content lands on the same
// pixels as it would there and can later be copied back 1:1. The texture therefore needs the
// current target's size, which acquireScratch() provides. Clip changes made here affect the copy
// alone.
void Renderer::pushTargetLikeCurrent(SDL_Texture* target)
{
    Target t = m_targets.back();
    t.texture = target;
    m_targets.push_back(t);
    applyTarget();
}

// The bottom entry is the screen and stays, since other methods rely on the stack never being
// empty. Applying the entry below also brings back its clip.
void Renderer::popTarget()
{
    if (m_targets.size() <= 1) {
        Log::warning("renderer: popTarget without a pushed target");
        return;
    }
    m_targets.pop_back();
    applyTarget();
}

// Makes SDL follow the top of the stack; a null texture there means the screen.
void Renderer::applyTarget()
{
    SDL_SetRenderTarget(m_renderer, m_targets.back().texture);
    // A target texture given the clip rectangle the screen had: SDL does not send a clip equal to
    // the last one again, and the GL drivers then keep the scissor they computed for the screen,
    // whose rows count from the other edge. Clearing it first makes the driver compute it afresh
    // for this target.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    applyClip();
}

void Renderer::applyClip()
{
    const Target& t = m_targets.back();
    if (t.clips.empty()) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    // Rounding can empty a thin clip as well: edges at 10.1 and 10.4 both become 10.
    SDL_Rect r = toSdlRect(t.clips.back());
    if (r.w == 0 || r.h == 0) {
        // SDL treats an empty clip as "no clip": clip to a pixel outside the target instead.
        r = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(m_renderer, &r);
}

int Renderer::targetWidth() const { return m_targets.back().width; }
int Renderer::targetHeight() const { return m_targets.back().height; }

// SDL's clear ignores the clip rectangle, so the whole target is filled, on the screen also the
// letter-box bars. clearClipped() keeps to the clip.
void Renderer::clear(const Color4B& color)
{
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(m_renderer);
}

// A fill respects the clip, unlike a clear. With blending off the colour replaces what is there,
// alpha included, so a transparent colour really erases.
void Renderer::clearClipped(const Color4B& color)
{
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(m_renderer, nullptr);
}

// Reads the target on top of the stack, so push a texture first to read that one. RGBA32 means the
// byte order R, G, B, A on any machine, as Image keeps it. The result is empty when the target has
// no size or the read fails.
Image Renderer::readPixels()
{
    const Target& t = m_targets.back();
    Image image(t.width, t.height);
    if (image.empty())
        return image;
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.data().data(), t.width * 4) != 0) {
        Log::warning("renderer: read-back failed (%s)", SDL_GetError());
        return {};
    }
    return image;
}

// The rectangle is stored in target pixels, already cut by the clip below it, so a nested clip can
// shrink the area but not widen it. The minimum and absolute values are needed because the y axis
// turns over between world and pixels.
void Renderer::pushClipRect(const Rect& world)
{
    Target& t = m_targets.back();
    Vec2 a = toPixel(t, world.origin);
    Vec2 b = toPixel(t, Vec2(world.getMaxX(), world.getMaxY()));
    Rect px(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    if (!t.clips.empty())
        px = intersect(px, t.clips.back());
    t.clips.push_back(px);
    applyClip();
}

// Tests the bounding box of the four pixel corners against the target cut by its clip. A turned
// quad may pass although it shows nothing, which costs only a draw. A box that merely touches the
// edge counts as outside.
bool Renderer::outsideView(const Target& t, const Vec2 p[4])
{
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    Rect view(0, 0, static_cast<float>(t.width), static_cast<float>(t.height));
    if (!t.clips.empty())
        view = intersect(view, t.clips.back());
    return x1 <= view.getMinX() || x0 >= view.getMaxX() || y1 <= view.getMinY() || y0 >= view.getMaxY();
}

// Has to match a pushClipRect() on the same target: the screen's first clip is the design area,
// and one pop too many would remove it.
void Renderer::popClipRect()
{
    Target& t = m_targets.back();
    if (!t.clips.empty())
        t.clips.pop_back();
    applyClip();
}

// Finds out by setting the mode on the renderer and putting the previous one back. The answer is
// remembered per mode, so the driver is asked once.
bool Renderer::supportsBlendMode(int mode)
{
    for (auto& [m, ok] : m_blendSupport)
        if (m == mode)
            return ok;
    SDL_BlendMode previous;
    SDL_GetRenderDrawBlendMode(m_renderer, &previous);
    bool ok = SDL_SetRenderDrawBlendMode(m_renderer, static_cast<SDL_BlendMode>(mode)) == 0;
    SDL_SetRenderDrawBlendMode(m_renderer, previous);
    m_blendSupport.emplace_back(mode, ok);
    return ok;
}

// Built-in modes come first, then a composed one if the driver takes it, then the nearest built-in
// mode, with one log line per pair of factors.
int Renderer::blendModeFor(const BlendFunc& blend)
{
    using F = BlendFactor;
    // Pictures are kept with straight alpha, so the premultiplied form of ordinary blending is
    // the same operation here.
    if (blend == BlendFunc::alpha() || blend == BlendFunc{F::One, F::OneMinusSrcAlpha})
        return SDL_BLENDMODE_BLEND;
    if (blend == BlendFunc::disable())
        return SDL_BLENDMODE_NONE;
    if (blend == BlendFunc::additive())
        return SDL_BLENDMODE_ADD;
    if (blend == BlendFunc{F::Zero, F::SrcColor} || blend == BlendFunc{F::DstColor, F::Zero})
        return SDL_BLENDMODE_MOD;
    if (blend == BlendFunc{F::DstColor, F::OneMinusSrcAlpha})
        return SDL_BLENDMODE_MUL;
    int custom = SDL_ComposeCustomBlendMode(toSdl(blend.src), toSdl(blend.dst), SDL_BLENDOPERATION_ADD,
                                            toSdl(blend.src), toSdl(blend.dst), SDL_BLENDOPERATION_ADD);
    if (supportsBlendMode(custom))
        return custom;
    // Nearest built-in mode: anything that adds the destination back in full is additive.
    int fallback = SDL_BLENDMODE_BLEND;
    const char* name = "alpha blending";
    // The order of these tests decides: (DstColor, One) becomes additive because the destination
    // is checked first, although its source factor alone would choose modulate. (SrcAlpha, Zero)
    // reaches the last test and becomes replace.
    if (blend.dst == F::One) {
        fallback = SDL_BLENDMODE_ADD;
        name = "additive";
    } else if (blend.src == F::Zero || blend.src == F::DstColor) {
        fallback = SDL_BLENDMODE_MOD;
        name = "modulate";
    } else if (blend.dst == F::Zero) {
        fallback = SDL_BLENDMODE_NONE;
        name = "replace";
    }
    auto key = std::make_pair(static_cast<int>(blend.src), static_cast<int>(blend.dst));
    if (m_loggedFallbacks.insert(key).second) {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(m_renderer, &info);
        Log::warning("renderer: the %s driver cannot blend (%s, %s); drawing with %s instead", info.name,
                factorName(blend.src), factorName(blend.dst), name);
    }
    return fallback;
}

// Corners come in the order bottom-left, bottom-right, top-left, top-right of the picture, in
// world units; `source` is in texture pixels with rows from the top. An upright quad becomes a
// plain copy, a turned rectangle a rotated copy, and skewed quads or areas stored turned go to
// drawTriangles().
void Renderer::drawTexture(Texture2D* texture, const Vec2 corners[4], const Rect& source, bool rotated,
                           const Color4B& color, const BlendFunc& blend)
{
    if (!texture)
        return;
    const Target& t = m_targets.back();
    Vec2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = toPixel(t, corners[i]);
    if (m_punch) {
        // Cut the quad's shape: plain geometry, no texels.
        Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i].pos = corners[i];
        const int idx[6] = {0, 1, 2, 1, 3, 2};
        drawTriangles(nullptr, v, 4, idx, 6, blend);
        return;
    }
    // A picture wholly outside the target or the clip (a scroll strip's cards off to the side) is
    // skipped before the driver queues and clips it.
    if (outsideView(t, p))
        return;
    SDL_Texture* tex = texture->sdlTexture(*this);
    if (!tex)
        return;
    // A hundredth of a pixel absorbs the rounding errors of the transforms, so upright pictures
    // still take the plain copy.
    const float eps = 0.01f;
    int mode = blendModeFor(blend);
    if (!rotated && std::fabs(p[0].y - p[1].y) < eps && std::fabs(p[2].y - p[3].y) < eps &&
        std::fabs(p[0].x - p[2].x) < eps && std::fabs(p[1].x - p[3].x) < eps) {
        // Axis-aligned: a plain (possibly mirrored) copy, the fast path of the software driver.
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        // Opaque pixels blended normally are simply copied (much faster on the software driver).
        if (mode == SDL_BLENDMODE_BLEND && color.a == 255 && texture->isOpaque())
            mode = SDL_BLENDMODE_NONE;
        SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(mode));
        SDL_Rect src = toSdlRect(source);
        SDL_FRect dst = wholePixels(std::min(p[0].x, p[1].x), std::min(p[0].y, p[2].y), std::fabs(p[1].x - p[0].x),
                                    std::fabs(p[0].y - p[2].y));
        // The destination has no direction, so mirroring has to be read from the corners. With
        // bottom-left (100, 50), bottom-right (40, 50) and top-left (100, 90) the rectangle is
        // 60x40 at (40, 50) and both flips are set, which amounts to a half turn.
        int flip = SDL_FLIP_NONE;
        if (p[1].x < p[0].x)
            flip |= SDL_FLIP_HORIZONTAL;
        if (p[2].y > p[0].y)
            flip |= SDL_FLIP_VERTICAL;
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(m_renderer, tex, &src, &dst);
        else
            SDL_RenderCopyExF(m_renderer, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        ++m_drawCalls;
        return;
    }
    if (!rotated) {
        // A turned (and possibly mirrored) rectangle: a rotated copy. The software driver's own
        // conversion of textured triangles gets mirrored and turned quads wrong, and is slower.
        Vec2 e1 = p[1] - p[0]; // along the picture's bottom edge
        Vec2 e2 = p[2] - p[0]; // up the picture's left edge
        float w = e1.length(), h = e2.length();
        // Only true rectangles: a skewed quad (a turned child of a non-uniformly scaled parent)
        // takes the triangle path.
        float tolerance = 0.01f * (w + h);
        // The edges must be square to each other within about 0.06 degrees, and the fourth corner
        // must lie where the other three put it. Zero-sized quads fail here too.
        if (w > 0 && h > 0 && std::fabs(e1.dot(e2)) <= 0.001f * w * h && (p[3] - (p[1] + e2)).length() <= tolerance) {
            // In pixels (y down) an unmirrored picture has its left edge turning left of its bottom edge.
            bool mirrored = e1.cross(e2) > 0;
            Vec2 dir = mirrored ? Vec2(-e1.x, -e1.y) : e1;
            // SDL turns clockwise in degrees. With e1 = (0, 10) and e2 = (20, 0) the cross product
            // is -200, so the picture is unmirrored and the angle is 90. A mirrored picture is
            // flipped before it is turned, hence the reversed edge.
            double angle = std::atan2(dir.y, dir.x) * 180.0 / M_PI;
            Vec2 centre = (p[0] + p[3]) * 0.5f;
            SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(tex, color.a);
            SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(mode));
            SDL_Rect src = toSdlRect(source);
            // SDL turns the copy about the middle of this rectangle when no centre is given, so
            // the upright w by h box has to sit around the quad's centre.
            SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
            SDL_RenderCopyExF(m_renderer, tex, &src, &dst, angle, nullptr,
                              mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
            ++m_drawCalls;
            return;
        }
    }
    float tw = static_cast<float>(texture->getPixelsWide());
    float th = static_cast<float>(texture->getPixelsHigh());
    float l = source.getMinX() / tw, r = source.getMaxX() / tw;
    float top = source.getMinY() / th, bottom = source.getMaxY() / th;
    Vec2 uv[4];
    if (!rotated) {
        uv[0] = {l, bottom};
        uv[1] = {r, bottom};
        uv[2] = {l, top};
        uv[3] = {r, top};
    } else {
        // Stored turned clockwise: the picture's left edge runs along the area's top edge.
        float rr = (source.getMinX() + source.size.height) / tw;
        float bb = (source.getMinY() + source.size.width) / th;
        // `source` keeps the picture's unturned size. A 30x50 picture at (0, 0) of a 100x100
        // texture fills 50x30 texels there: rr = 0.5, bb = 0.3, and its top-left corner is read at
        // (0.5, 0).
        uv[0] = {l, top};
        uv[1] = {l, bb};
        uv[2] = {rr, top};
        uv[3] = {rr, bb};
    }
    Vertex v[5];
    for (int i = 0; i < 4; ++i)
        v[i] = Vertex{corners[i], color, uv[i]};
    if (!rotated) {
        const int idx[6] = {0, 1, 2, 1, 3, 2};
        drawTriangles(texture, v, 4, idx, 6, blend);
        return;
    }
    // The software driver turns two triangles that form a rectangle into a plain copy, which
    // cannot express a turned texture area: draw the quad as a fan around its centre instead.
    v[4] = Vertex{(corners[0] + corners[3]) * 0.5f, color, (uv[0] + uv[3]) * 0.5f};
    // Four triangles around vertex 4, walking the outline 0, 1, 3, 2.
    const int idx[12] = {4, 0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0};
    drawTriangles(texture, v, 5, idx, 12, blend);
}

// Upright quads are plain fills and others two triangles, with corners ordered as in
// drawTexture(). While punching, the colour is ignored and transparent black replaces the pixels,
// which cuts a hole.
void Renderer::drawQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend)
{
    const Target& t = m_targets.back();
    Vec2 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = toPixel(t, corners[i]);
    const float eps = 0.01f;
    if (std::fabs(p[0].y - p[1].y) < eps && std::fabs(p[2].y - p[3].y) < eps && std::fabs(p[0].x - p[2].x) < eps &&
        std::fabs(p[1].x - p[3].x) < eps) {
        Color4B c = m_punch ? Color4B(0, 0, 0, 0) : color;
        int mode = m_punch ? SDL_BLENDMODE_NONE : blendModeFor(blend);
        // An opaque colour blended normally is the same as a plain fill.
        if (mode == SDL_BLENDMODE_BLEND && c.a == 255)
            mode = SDL_BLENDMODE_NONE;
        SDL_SetRenderDrawBlendMode(m_renderer, static_cast<SDL_BlendMode>(mode));
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
        SDL_FRect r = wholePixels(std::min(p[0].x, p[1].x), std::min(p[0].y, p[2].y), std::fabs(p[1].x - p[0].x),
                                  std::fabs(p[0].y - p[2].y));
        SDL_RenderFillRectF(m_renderer, &r);
        ++m_drawCalls;
        return;
    }
    Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = Vertex{corners[i], color, Vec2()};
    const int idx[6] = {0, 1, 2, 1, 3, 2};
    drawTriangles(nullptr, v, 4, idx, 6, blend);
}

// Cuts a part out of a picture's area: x0 and x1 are fractions from the left, top0 and top1 from
// the top. The size returned stays unturned, as drawTexture() expects. For a turned 100x40 area at
// (0, 0), the left half of the top quarter gives x = 40 * 0.75 = 30, y = 0, size 50x10.
Rect Renderer::subSource(const Rect& area, bool rotated, float x0, float x1, float top0, float top1)
{
    float w = area.size.width, h = area.size.height;
    if (!rotated)
        return Rect(area.getMinX() + x0 * w, area.getMinY() + top0 * h, (x1 - x0) * w, (top1 - top0) * h);
    // Turned clockwise: picture rows run right to left across the area, columns run down it.
    return Rect(area.getMinX() + h * (1.0f - top1), area.getMinY() + w * x0, (x1 - x0) * w, (top1 - top0) * h);
}

// Positions are in world units and texture coordinates run from 0 to 1. With null indices SDL
// takes the vertices three at a time. If the texture cannot be had nothing is drawn, rather than
// plain coloured triangles.
void Renderer::drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                             int indexCount, const BlendFunc& blend)
{
    if (vertexCount <= 0)
        return;
    const Target& t = m_targets.back();
    SDL_Texture* tex = nullptr;
    if (texture && !m_punch) {
        tex = texture->sdlTexture(*this);
        if (!tex)
            return;
    }
    std::vector<SDL_Vertex> sv(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        Vec2 p = toPixel(t, vertices[i].pos);
        sv[i].position = SDL_FPoint{p.x, p.y};
        sv[i].color = m_punch ? SDL_Color{0, 0, 0, 0}
                              : SDL_Color{vertices[i].color.r, vertices[i].color.g, vertices[i].color.b, vertices[i].color.a};
        sv[i].tex_coord = SDL_FPoint{vertices[i].tex.x, vertices[i].tex.y};
    }
    int mode = m_punch ? SDL_BLENDMODE_NONE : blendModeFor(blend);
    // SDL takes the blend mode from the texture when there is one and from the renderer otherwise.
    // The tint travels in the vertex colours.
    if (tex) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(mode));
    } else {
        SDL_SetRenderDrawBlendMode(m_renderer, static_cast<SDL_BlendMode>(mode));
    }
    SDL_RenderGeometry(m_renderer, tex, sv.data(), vertexCount, indices, indexCount);
    ++m_drawCalls;
}

void Renderer::drawTriangles(Texture2D* texture, const std::vector<Vertex>& vertices, const BlendFunc& blend)
{
    drawTriangles(texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0, blend);
}

// Hands out a texture as large as the current target, reusing a free one of exactly that size. It
// may still hold old content. The renderer keeps ownership: give it back with releaseScratch() and
// do not destroy it. nullptr when SDL cannot make one.
SDL_Texture* Renderer::acquireScratch()
{
    int w = targetWidth();
    int h = targetHeight();
    for (Scratch& s : m_scratch)
        if (!s.inUse && s.width == w && s.height == h) {
            s.inUse = true;
            return s.texture;
        }
    SDL_Texture* tex = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) {
        Log::warning("renderer: cannot make a %dx%d scratch target (%s)", w, h, SDL_GetError());
        return nullptr;
    }
    m_scratch.push_back(Scratch{tex, w, h, true});
    return tex;
}

// Keeps the texture for the next acquireScratch() of that size; nullptr or an unknown texture
// changes nothing.
void Renderer::releaseScratch(SDL_Texture* scratch)
{
    for (Scratch& s : m_scratch)
        if (s.texture == scratch)
            s.inUse = false;
}

// Draws onto the target on top of the stack, so the scratch itself has to be popped first.
void Renderer::compositeScratch(SDL_Texture* scratch)
{
    if (!scratch)
        return;
    // Colours in the scratch are already multiplied by alpha: red 255 at alpha 128 drawn into
    // transparent black is stored as about 128. Ordinary blending would multiply again and give
    // about 64.
    int mode = premultipliedMode();
    if (!supportsBlendMode(mode)) {
        // Straight blending darkens half-transparent edges a little; opaque content is exact.
        mode = blendModeFor(BlendFunc{BlendFactor::One, BlendFactor::OneMinusSrcAlpha});
        // No pair of real blend factors has this key, so the message shares the set with
        // blendModeFor() and still appears once.
        auto key = std::make_pair(-1, -1);
        if (m_loggedFallbacks.insert(key).second)
            Log::warning("renderer: no premultiplied blending on this driver; clipped content uses alpha blending");
    }
    SDL_SetTextureColorMod(scratch, 255, 255, 255);
    SDL_SetTextureAlphaMod(scratch, 255);
    SDL_SetTextureBlendMode(scratch, static_cast<SDL_BlendMode>(mode));
    // 1:1, only the clipped part: the rest of the scratch may hold an older frame.
    const Target& t = m_targets.back();
    SDL_Rect area = t.clips.empty() ? SDL_Rect{0, 0, t.width, t.height} : toSdlRect(t.clips.back());
    if (area.w > 0 && area.h > 0)
        SDL_RenderCopy(m_renderer, scratch, &area, &area);
    ++m_drawCalls;
}

// Multiplies all four channels of `content` by the mask's alpha, leaving the result in `content`.
// Both textures need the size of the current target, which stays on top of the stack afterwards.
void Renderer::maskScratch(SDL_Texture* content, SDL_Texture* mask)
{
    if (!content || !mask)
        return;
    int w = targetWidth();
    int h = targetHeight();
    int mode = maskMode();
    if (supportsBlendMode(mode)) {
        pushTarget(content, w, h);
        SDL_SetTextureColorMod(mask, 255, 255, 255);
        SDL_SetTextureAlphaMod(mask, 255);
        SDL_SetTextureBlendMode(mask, static_cast<SDL_BlendMode>(mode));
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_RenderCopy(m_renderer, mask, nullptr, nullptr);
        popTarget();
        return;
    }
    // The software driver has no such blend: multiply on the CPU.
    pushTarget(mask, w, h);
    Image m = readPixels();
    popTarget();
    pushTarget(content, w, h);
    Image c = readPixels();
    popTarget();
    if (m.empty() || c.empty())
        return;
    std::vector<std::uint8_t>& cd = c.data();
    const std::vector<std::uint8_t>& md = m.data();
    // Adding 127 rounds to the nearest value: 200 at mask alpha 128 is (25600 + 127) / 255 = 100.
    // Alpha 255 leaves a channel unchanged and 0 clears it.
    for (std::size_t i = 0; i < cd.size(); i += 4) {
        unsigned a = md[i + 3];
        for (int k = 0; k < 4; ++k)
            cd[i + k] = static_cast<std::uint8_t>((cd[i + k] * a + 127) / 255);
    }
    // The surface only borrows the bytes of `c`, so the image has to outlive it, and freeing the
    // surface leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(cd.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    // SDL_UpdateTexture() does not convert: the pixels must be in the texture's own format, and
    // acquireScratch() makes its textures ARGB8888.
    SDL_Surface* conv = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (conv)
        SDL_UpdateTexture(content, nullptr, conv->pixels, conv->pitch);
    SDL_FreeSurface(conv);
    SDL_FreeSurface(s);
}

} // namespace ke
