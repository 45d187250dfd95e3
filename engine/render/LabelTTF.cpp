// TrueType labels through SDL_ttf.
#include "engine/render/LabelTTF.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/render/FontCache.h"
#include "engine/render/Image.h"
#include "engine/render/LineBreak.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ke {

// Turns text into up to two white pictures, a fill and an optional outline, and places them as
// tinted quads when drawn. Setters that affect layout store their value and call rerender(), which
// replaces the textures, wrapped lines, ink bounds, text origin and content size together. draw(),
// getInkRect() and getInkMargin() only read that cached state, so a new colour, shadow or blend
// needs no rendering. Textures are measured in pixels and the label's own space in points; the
// m_pixelScale of the last rerender() converts between them.
LabelTTF::LabelTTF() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

LabelTTF::~LabelTTF()
{
    if (m_texture)
        m_texture->release();
    if (m_strokeTexture)
        m_strokeTexture->release();
}

LabelTTF* LabelTTF::create()
{
    auto* l = new LabelTTF();
    l->autorelease();
    return l;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // The fields are set directly and not through the setters, so the text is rendered once
    // instead of once per property.
    auto* l = new LabelTTF();
    l->m_text = text;
    l->m_fontName = fontName;
    l->m_fontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlignment = hAlignment;
    l->m_vAlignment = vAlignment;
    l->rerender();
    l->autorelease();
    return l;
}

void LabelTTF::setString(const std::string& text)
{
    // Unchanged text returns early and keeps the textures; the setters for font, size, box and
    // alignment render again even for an equal value.
    if (text == m_text)
        return;
    m_text = text;
    rerender();
}

void LabelTTF::setFontName(const std::string& name)
{
    m_fontName = name;
    rerender();
}

void LabelTTF::setFontSize(float size)
{
    m_fontSize = size;
    rerender();
}

void LabelTTF::setDimensions(const Size& dimensions)
{
    m_dimensions = dimensions;
    rerender();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment)
{
    m_hAlignment = alignment;
    rerender();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment)
{
    m_vAlignment = alignment;
    rerender();
}

void LabelTTF::enableStroke(const Color3B& color, float width)
{
    // The colour is stored before the width check because it is only a tint in draw(): a new
    // colour with the same width takes effect without rendering.
    m_strokeColor = color;
    if (width == m_strokeWidth)
        return;
    m_strokeWidth = std::max(0.0f, width);
    rerender();
}

void LabelTTF::enableShadow(const Vec2& offset, std::uint8_t opacity)
{
    // No rerender: draw() makes the shadow from the textures that already exist.
    m_shadowOffset = offset;
    m_shadowOpacity = opacity;
}

float LabelTTF::getInkMargin() const
{
    // The stroke counts only while an outline picture exists, so a label without text has no
    // stroke margin. The shadow adds its larger axis: stroke 2 with offset (3, -5) gives 2 + 5 =
    // 7.
    const float stroke = m_strokeTexture ? m_strokeWidth : 0.0f;
    const float shadow = m_shadowOpacity > 0 ? std::max(std::abs(m_shadowOffset.x), std::abs(m_shadowOffset.y)) : 0.0f;
    return stroke + shadow;
}

Rect LabelTTF::getInkRect() const
{
    // The width is 0 when no pixel reached kInkAlpha, even though a texture exists.
    if (!m_texture || m_inkPixels.size.width <= 0)
        return Rect();
    // From picture pixels (rows from the top of the fill picture) to the label's space.
    const float textHeight = m_texture->getContentSize().height / m_pixelScale;
    // Picture rows count downwards and the label's y upwards, so the lowest ink row gives the
    // bottom edge. With scale 2, a text height of 20 points and ink in rows 10 to 30, the bottom
    // is 20 - 15 = 5 above the text origin and the height is 10.
    Rect ink(m_textOrigin.x + m_inkPixels.getMinX() / m_pixelScale,
             m_textOrigin.y + textHeight - m_inkPixels.getMaxY() / m_pixelScale, m_inkPixels.size.width / m_pixelScale,
             m_inkPixels.size.height / m_pixelScale);
    if (m_shadowOpacity > 0) {
        Rect shadow = ink;
        shadow.origin = shadow.origin + m_shadowOffset;
        ink = ink.unionWithRect(shadow);
    }
    return ink;
}

namespace {

// Lines of white text drawn into one picture: line k's box starts `k * lineSkip` pixels down, at
// `xs[k]`; glyphs rendered with an outline of `outline` pixels are that much larger on every side,
// and the picture grows by as much.
Image composeLines(TTF_Font* font, const std::vector<std::string>& lines, const std::vector<int>& xs, int width,
                   int height, int lineSkip, int outline)
{
    Image image(width + 2 * outline, height + 2 * outline);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // A skipped line still keeps its place, since the vertical position comes from k and not
        // from the lines drawn so far.
        if (lines[k].empty())
            continue;
        SDL_Surface* text = TTF_RenderUTF8_Blended(font, lines[k].c_str(), SDL_Color{255, 255, 255, 255});
        if (!text) {
            Log::warning("label: cannot render \"%s\": %s", lines[k].c_str(), TTF_GetError());
            continue;
        }
        // The conversion fixes the byte order in memory to R, G, B, A, so byte 3 of a pixel is its
        // alpha on every platform. Rows are stepped by pitch because they may be padded.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(text);
        if (!rgba)
            continue;
        // No shift by `outline` here: outlined glyphs and the whole picture both start that much
        // further up and left, and draw() moves the picture out by the same amount.
        const int x0 = xs[k], y0 = static_cast<int>(k) * lineSkip;
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                const int a = row[x * 4 + 3];
                if (a == 0)
                    continue;
                // Lines may overlap by their outlines: alpha adds up as one layer over another.
                const int below = image.channel(x0 + x, y0 + y, 3);
                // Two half-covered pixels of 128 give 128 + 128 * 127 / 255 = 191. The sum cannot
                // pass 255, so the cast loses nothing.
                const int out = a + below * (255 - a) / 255;
                image.setPixel(x0 + x, y0 + y, 255, 255, 255, static_cast<std::uint8_t>(out));
            }
        }
        SDL_FreeSurface(rgba);
    }
    return image;
}

// The visible pixels of a text picture (alpha from the label's ink threshold), as a rectangle in
// the fill picture's pixels (rows from the top); `grow` is how much larger the picture is on
// every side.
Rect alphaBounds(const Image& image, int grow)
{
    // The bounds start inside out, so a picture without ink ends with right <= left. `right` and
    // `bottom` are exclusive, one past the last ink pixel.
    int left = image.width(), right = 0, top = image.height(), bottom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.channel(x, y, 3) >= LabelTTF::kInkAlpha) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    if (right <= left)
        return Rect();
    // Taking off `grow` can make the origin negative: ink in column 0 of a picture grown by 2 lies
    // at -2, left of the fill picture.
    return Rect(static_cast<float>(left - grow), static_cast<float>(top - grow), static_cast<float>(right - left),
                static_cast<float>(bottom - top));
}

// The caller owns one reference to the result and must release it, as rerender() and the
// destructor do. An empty image gives null.
Texture2D* retainedTexture(const Image& image)
{
    Texture2D* texture = image.empty() ? nullptr : Texture2D::createWithImage(image);
    if (texture)
        texture->retain();
    return texture;
}

} // namespace

void LabelTTF::rerender()
{
    // Old results go first, so a run that finds no font or no text leaves no stale picture or ink
    // behind.
    m_inkPixels = Rect();
    for (Texture2D** texture : {&m_texture, &m_strokeTexture}) {
        if (*texture) {
            (*texture)->release();
            *texture = nullptr;
        }
    }
    // A window scaled up (high DPI, a large window) gets text rendered at its pixel size, so it
    // stays sharp; the label's size in points does not change.
    Renderer* renderer = Renderer::current();
    // The scale is a whole number of at least 1: 1.25 becomes 1 and 1.5 becomes 2. It is read only
    // here, so a later change of the window's scale shows after the next rerender().
    m_pixelScale = renderer && !renderer->isHeadless() ? std::max(1.0f, std::round(renderer->screenScale())) : 1.0f;
    int size = static_cast<int>(std::lround(m_fontSize * m_pixelScale));
    TTF_Font* font = FontCache::getInstance()->fontFor(m_fontName, size, utf8ToUtf32(m_text));
    // Without a font the pixel size stands in for the line height, so the label still takes up
    // room.
    const int lineSkip = font ? TTF_FontLineSkip(font) : size;

    // The lines: the text's own breaks, then the breaks the wrap width needs.
    m_lines.clear();
    // The wrap width is in pixels because `measure` returns pixels of the scaled font; 0 turns
    // wrapping off.
    const float wrap = m_dimensions.width > 0 ? m_dimensions.width * m_pixelScale : 0.0f;
    auto measure = [font](const std::u32string& piece) {
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, utf32ToUtf8(piece).c_str(), &w, &h) != 0)
            return 0.0f;
        return static_cast<float>(w);
    };
    // The `<=` keeps the empty line after a final break: "a\n" gives "a" and "". Empty text is
    // excluded and gives no lines.
    for (std::size_t from = 0; !m_text.empty() && from <= m_text.size();) {
        std::size_t to = m_text.find('\n', from);
        if (to == std::string::npos)
            to = m_text.size();
        const std::string paragraph = m_text.substr(from, to - from);
        if (font && wrap > 0 && !paragraph.empty()) {
            for (const auto& line : LineBreak::wrap(utf8ToUtf32(paragraph), wrap, false, measure))
                m_lines.push_back(utf32ToUtf8(line));
        } else {
            m_lines.push_back(paragraph);
        }
        from = to + 1;
    }

    Size textSize;
    if (font && !m_lines.empty()) {
        std::vector<int> widths;
        int block = 0;
        for (const auto& line : m_lines) {
            int w = 0, h = 0;
            if (line.empty() || TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0)
                w = 0;
            widths.push_back(w);
            block = std::max(block, w);
        }
        std::vector<int> xs;
        for (int w : widths) {
            // Lines are aligned within the widest one here, and the block within the box further
            // down. For widths 100 and 60 the second line starts at 0, 40 or 20 for left, right or
            // centre.
            xs.push_back(m_hAlignment == TextHAlignment::Left    ? 0
                         : m_hAlignment == TextHAlignment::Right ? block - w
                                                                 : (block - w) / 2);
        }
        // The last line takes the full font height instead of the skip: three lines with skip 20
        // and height 24 need 2 * 20 + 24 = 64 pixels.
        const int height = static_cast<int>(m_lines.size() - 1) * lineSkip + TTF_FontHeight(font);
        // Text made only of line breaks has no width and gets no texture.
        if (block > 0) {
            const Image fill = composeLines(font, m_lines, xs, block, height, lineSkip, 0);
            m_texture = retainedTexture(fill);
            m_inkPixels = alphaBounds(fill, 0);
            // A thin stroke still gets one pixel: 0.3 points at scale 1 would round to 0.
            const int outline = m_strokeWidth > 0 ? std::max(1, static_cast<int>(std::lround(m_strokeWidth * m_pixelScale))) : 0;
            if (m_texture && outline > 0) {
                // The outline is a second picture: the same lines rendered with FreeType's stroker.
                TTF_SetFontOutline(font, outline);
                const Image stroke = composeLines(font, m_lines, xs, block, height, lineSkip, outline);
                // The outline is a setting of the font itself. Left on, it would enlarge the
                // glyphs of the next fill rendered with this font.
                TTF_SetFontOutline(font, 0);
                m_strokeTexture = retainedTexture(stroke);
                if (m_strokeTexture)
                    m_inkPixels = alphaBounds(stroke, outline);
            }
        }
        if (m_texture)
            textSize = m_texture->getContentSize() / m_pixelScale;
    }
    // Text that produced no texture still gets one line's height, while empty text gets none.
    if (textSize.height == 0)
        textSize.height = m_text.empty() ? 0.0f : static_cast<float>(lineSkip) / m_pixelScale;
    // Each given dimension replaces the text's own independently, so a fixed width can go with a
    // height that follows the number of lines.
    Size box = textSize;
    if (m_dimensions.width > 0)
        box.width = m_dimensions.width;
    if (m_dimensions.height > 0)
        box.height = m_dimensions.height;
    float x = 0, y = 0;
    if (m_hAlignment == TextHAlignment::Center)
        x = (box.width - textSize.width) / 2.0f;
    else if (m_hAlignment == TextHAlignment::Right)
        x = box.width - textSize.width;
    // y grows upwards, so the top alignment leaves the spare height below the text. If the text is
    // taller than the box, y is negative and the text runs out at the bottom: 20 - 30 = -10.
    if (m_vAlignment == TextVAlignment::Top)
        y = box.height - textSize.height;
    else if (m_vAlignment == TextVAlignment::Center)
        y = (box.height - textSize.height) / 2.0f;
    // Rounded down to whole points: a 50 wide text centred in a box of 101 starts at 25, not 25.5.
    m_textOrigin = Vec2(std::floor(x), std::floor(y));
    setContentSize(box);
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!m_texture)
        return;
    Color3B c = getDisplayedColor();
    const std::uint8_t opacity = getDisplayedOpacity();
    // In punch mode a label with opacity 0 is still drawn.
    if (opacity == 0 && !renderer.punchMode())
        return;
    auto quad = [&](Texture2D* texture, Vec2 origin, const Color4B& tint) {
        const Size px = texture->getContentSize();
        const Size s = px / m_pixelScale;
        const Vec2 corners[4] = {nodeToWorld.apply(origin), nodeToWorld.apply(Vec2(origin.x + s.width, origin.y)),
                                 nodeToWorld.apply(Vec2(origin.x, origin.y + s.height)),
                                 nodeToWorld.apply(Vec2(origin.x + s.width, origin.y + s.height))};
        renderer.drawTexture(texture, corners, Rect(0, 0, px.width, px.height), false, tint, m_blend);
    };
    // The outline picture is larger by the outline on every side.
    const float grow = m_strokeTexture
                           ? (m_strokeTexture->getContentSize().width - m_texture->getContentSize().width) / 2 / m_pixelScale
                           : 0.0f;
    // `grow` comes from the picture sizes and not from m_strokeWidth, because the outline was
    // rounded to whole pixels. Pictures 104 and 100 pixels wide at scale 2 give 4 / 2 / 2 = 1
    // point.
    const Vec2 outer = m_textOrigin - Vec2(grow, grow);
    Texture2D* silhouette = m_strokeTexture ? m_strokeTexture : m_texture;
    // Drawing order sets the layers: shadow, outline, then fill. The two opacities multiply, so
    // 200 with a shadow of 128 gives 200 * 128 / 255 = 100.
    if (m_shadowOpacity > 0) {
        quad(silhouette, outer + m_shadowOffset,
             Color4B(0, 0, 0, static_cast<std::uint8_t>(opacity * m_shadowOpacity / 255)));
    }
    if (m_strokeTexture)
        quad(m_strokeTexture, outer, Color4B(m_strokeColor, opacity));
    quad(m_texture, m_textOrigin, Color4B(c, opacity));
}

} // namespace ke
