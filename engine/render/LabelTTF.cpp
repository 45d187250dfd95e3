// TrueType labels through SDL_ttf.
#include "engine/render/LabelTTF.h"

#include "engine/render/FontCache.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/base/Utf8.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ke {

LabelTTF::LabelTTF() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

LabelTTF::~LabelTTF()
{
    if (m_texture)
        m_texture->release();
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

void LabelTTF::rerender()
{
    if (m_texture) {
        m_texture->release();
        m_texture = nullptr;
    }
    // A window scaled up (high DPI, a large window) gets text rendered at its pixel size, so it
    // stays sharp; the label's size in points does not change.
    Renderer* renderer = Renderer::current();
    m_pixelScale = renderer && !renderer->isHeadless() ? std::max(1.0f, std::round(renderer->screenScale())) : 1.0f;
    int size = static_cast<int>(std::lround(m_fontSize * m_pixelScale));
    TTF_Font* font = FontCache::getInstance()->fontFor(m_fontName, size, utf8ToUtf32(m_text));
    int lineHeight = font ? TTF_FontLineSkip(font) : size;
    Size textSize;
    if (font && !m_text.empty()) {
        TTF_SetFontWrappedAlign(font, m_hAlignment == TextHAlignment::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : m_hAlignment == TextHAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                               : TTF_WRAPPED_ALIGN_CENTER);
        Uint32 wrap = m_dimensions.width > 0 ? static_cast<Uint32>(m_dimensions.width * m_pixelScale) : 0;
        SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, m_text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
        if (!text) {
            Log::warning("label: cannot render \"%s\" in \"%s\": %s", m_text.c_str(), m_fontName.c_str(), TTF_GetError());
        } else {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(text);
            if (rgba) {
                Image image(rgba->w, rgba->h);
                for (int y = 0; y < rgba->h; ++y)
                    std::memcpy(&image.data()[static_cast<std::size_t>(y) * rgba->w * 4],
                                static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                                static_cast<std::size_t>(rgba->w) * 4);
                SDL_FreeSurface(rgba);
                m_texture = Texture2D::createWithImage(image);
                if (m_texture) {
                    m_texture->retain();
                    textSize = m_texture->getContentSize() / m_pixelScale;
                }
            }
        }
    }
    if (textSize.height == 0)
        textSize.height = m_text.empty() ? 0.0f : static_cast<float>(lineHeight) / m_pixelScale;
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
    if (m_vAlignment == TextVAlignment::Top)
        y = box.height - textSize.height;
    else if (m_vAlignment == TextVAlignment::Center)
        y = (box.height - textSize.height) / 2.0f;
    m_textOrigin = Vec2(std::floor(x), std::floor(y));
    setContentSize(box);
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!m_texture)
        return;
    Color3B c = getDisplayedColor();
    Color4B color(c, getDisplayedOpacity());
    if (color.a == 0 && !renderer.punchMode())
        return;
    Size px = m_texture->getContentSize();
    Size s = px / m_pixelScale;
    float x0 = m_textOrigin.x, y0 = m_textOrigin.y;
    Vec2 corners[4] = {nodeToWorld.apply(Vec2(x0, y0)), nodeToWorld.apply(Vec2(x0 + s.width, y0)),
                       nodeToWorld.apply(Vec2(x0, y0 + s.height)), nodeToWorld.apply(Vec2(x0 + s.width, y0 + s.height))};
    renderer.drawTexture(m_texture, corners, Rect(0, 0, px.width, px.height), false, color, m_blend);
}

} // namespace ke
