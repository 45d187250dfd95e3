// Bitmap-font labels: layout and the font pages it needs on change, one textured quad per glyph when
// drawn.
#include "engine/render/LabelBMFont.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/base/Utf8.h"

#include <algorithm>

namespace ke {

// Lays out text with a bitmap font when something changes, then draws the stored layout as one
// textured quad per glyph. Changes to text, width, alignment or line breaking go to relayout(),
// which rebuilds m_layout, updates the held pages and sets the content size. m_pages runs parallel
// to the font's page list, so both must be replaced together, as setFntFile() does. Each texture
// in m_pages carries one retain, given back by releasePages() or when the text no longer needs it.
LabelBMFont::LabelBMFont() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

LabelBMFont::~LabelBMFont()
{
    releasePages();
}

void LabelBMFont::releasePages()
{
    for (Page& p : m_pages)
        if (p.texture)
            p.texture->release();
    m_pages.clear();
}

void LabelBMFont::holdPagesOfLayout()
{
    std::vector<bool> needed(m_pages.size(), false);
    for (const PlacedGlyph& p : m_layout.glyphs) {
        const BMFontGlyph* g = p.glyph;
        // Glyphs without a picture, such as a typical space, need no page, and a page index
        // outside the font's list is ignored.
        if (g && g->width > 0 && g->height > 0 && g->page >= 0 &&
            static_cast<std::size_t>(g->page) < needed.size())
            needed[static_cast<std::size_t>(g->page)] = true;
    }
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        Page& page = m_pages[i];
        if (needed[i] && !page.asked) {
            // A page that does not load is asked for once while the text needs it (one log line).
            page.asked = true;
            const std::string& file = m_font->pages()[i];
            page.texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
            if (page.texture)
                page.texture->retain();
        } else if (!needed[i] && page.asked) {
            // The cache keeps it until a scene change finds nothing else holding it.
            if (page.texture)
                page.texture->release();
            // Resetting asked as well means the page is requested again if later text needs it,
            // even if it failed to load before.
            page = Page();
        }
    }
}

Texture2D* LabelBMFont::pageOf(const BMFontGlyph& glyph) const
{
    if (glyph.page < 0 || static_cast<std::size_t>(glyph.page) >= m_pages.size())
        return nullptr;
    return m_pages[static_cast<std::size_t>(glyph.page)].texture;
}

LabelBMFont* LabelBMFont::create()
{
    auto* l = new LabelBMFont();
    l->autorelease();
    return l;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment)
{
    auto* l = new LabelBMFont();
    l->initWithString(text, fntFile, width, alignment);
    l->autorelease();
    return l;
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment)
{
    m_text = text;
    m_width = width;
    m_alignment = alignment;
    // Comes last because setFntFile() lays the text out at once, using the text, width and
    // alignment stored above.
    setFntFile(fntFile);
    return m_font != nullptr;
}

void LabelBMFont::setFntFile(const std::string& fntFile)
{
    m_fntFile = fntFile;
    // Must run while m_pages still belongs to the old font: it gives back the retains and empties
    // the list, so the resize below creates fresh entries.
    releasePages();
    m_font = fntFile.empty() ? nullptr : BMFontConfiguration::load(fntFile);
    if (m_font)
        m_pages.resize(m_font->pages().size());
    relayout();
}

void LabelBMFont::setString(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void LabelBMFont::setWidth(float width)
{
    m_width = width;
    relayout();
}

void LabelBMFont::setAlignment(TextHAlignment alignment)
{
    m_alignment = alignment;
    relayout();
}

Rect LabelBMFont::getInkRect() const
{
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const PlacedGlyph& p : m_layout.glyphs) {
        const BMFontGlyph* g = p.glyph;
        if (!g || g->width <= 0 || g->height <= 0)
            continue;
        // The glyph's visible pixels (its picture has a transparent margin around them).
        Rect seen(0, 0, static_cast<float>(g->width), static_cast<float>(g->height));
        if (const Texture2D* page = pageOf(*g)) {
            const Rect area(static_cast<float>(g->x), static_cast<float>(g->y), static_cast<float>(g->width),
                            static_cast<float>(g->height));
            // The search covers the glyph's area in page pixels. If no pixel there reaches
            // kInkAlpha, the glyph adds nothing; if the page is not loaded, its full box counts
            // instead.
            const Rect found = page->opaqueBounds(area, kInkAlpha);
            if (found.size.width <= 0)
                continue;
            seen = Rect(found.getMinX() - area.getMinX(), found.getMinY() - area.getMinY(), found.size.width,
                        found.size.height);
        }
        // Shifts the ink from glyph space to label space. With left 10 and ink from 2 to 14, it
        // spans 12 to 24.
        const float left = p.left + seen.getMinX(), right = p.left + seen.getMaxX();
        // Picture rows run down while label y runs up, so offsets are subtracted: with top 30 and
        // ink rows 3 to 15, the ink lies between y 15 and 27.
        const float top = p.top - seen.getMinY(), bottom = p.top - seen.getMaxY();
        // The first inked glyph sets the bounds outright; merging it with the initial zeros would
        // wrongly stretch the area to the origin.
        x0 = any ? std::min(x0, left) : left;
        x1 = any ? std::max(x1, right) : right;
        y0 = any ? std::min(y0, bottom) : bottom;
        y1 = any ? std::max(y1, top) : top;
        any = true;
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakAnywhere)
{
    m_breakAnywhere = breakAnywhere;
    relayout();
}

void LabelBMFont::relayout()
{
    if (!m_font) {
        // Without a font the old layout is dropped, so nothing is drawn, but m_text remains and is
        // laid out once a font loads.
        m_layout = BMFontLayout();
        setContentSize(Size());
        return;
    }
    m_layout = BMFontLayout::make(*m_font, utf8ToUtf32(m_text), m_width, m_alignment, m_breakAnywhere);
    // Needs the new layout, since the glyphs in it decide which pages are kept, loaded or
    // released.
    holdPagesOfLayout();
    setContentSize(m_layout.size);
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!m_font || m_layout.glyphs.empty())
        return;
    Color3B c = getDisplayedColor();
    Color4B color(c, getDisplayedOpacity());
    // A fully transparent label is skipped, except in the renderer's punch mode, where its quads
    // are still submitted.
    if (color.a == 0 && !renderer.punchMode())
        return;
    for (const PlacedGlyph& g : m_layout.glyphs) {
        const BMFontGlyph* glyph = g.glyph;
        if (glyph->width == 0 || glyph->height == 0)
            continue;
        Texture2D* page = pageOf(*glyph);
        // A glyph whose page did not load is left out, while the others keep their places.
        if (!page)
            continue;
        float x0 = g.left, x1 = g.left + static_cast<float>(glyph->width);
        float y1 = g.top, y0 = g.top - static_cast<float>(glyph->height);
        // Corner order is bottom-left, bottom-right, top-left, top-right in label space. Each
        // corner is transformed on its own, so rotation and skew carry through.
        Vec2 corners[4] = {nodeToWorld.apply(Vec2(x0, y0)), nodeToWorld.apply(Vec2(x1, y0)),
                           nodeToWorld.apply(Vec2(x0, y1)), nodeToWorld.apply(Vec2(x1, y1))};
        Rect source(static_cast<float>(glyph->x), static_cast<float>(glyph->y), static_cast<float>(glyph->width),
                    static_cast<float>(glyph->height));
        renderer.drawTexture(page, corners, source, false, color, m_blend);
    }
}

} // namespace ke
