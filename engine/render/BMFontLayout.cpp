// Greedy line filling for bitmap-font labels.
#include "engine/render/BMFontLayout.h"

#include "engine/render/LineBreak.h"

#include <algorithm>

namespace ke {

namespace {

// The measure handed to LineBreak::wrap: the sum of advances plus the kerning between neighbours.
// Characters without a glyph add no advance.
float advanceOf(const BMFontConfiguration& font, const std::u32string& s)
{
    float w = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (const BMFontGlyph* g = font.glyph(s[i]))
            w += static_cast<float>(g->xadvance);
        if (i + 1 < s.size())
            w += static_cast<float>(font.kerning(s[i], s[i + 1]));
    }
    return w;
}

} // namespace

// Works in three passes: split and wrap the text into lines, measure each line to find the box,
// then place the glyphs. The placed glyphs point into font, so the layout must not be used after
// the font is gone.
BMFontLayout BMFontLayout::make(const BMFontConfiguration& font, const std::u32string& text, float width,
                                TextHAlignment alignment, bool breakWithoutSpaces)
{
    BMFontLayout layout;
    std::u32string para;
    // Runs one step past the end so that the last paragraph is wrapped without needing a closing
    // newline; the size test comes first, so text[i] is not read there.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            for (auto& line : LineBreak::wrap(para, width, breakWithoutSpaces,
                                              [&font](const std::u32string& s) { return advanceOf(font, s); }))
                layout.lines.push_back(std::move(line));
            para.clear();
        } else if (text[i] != U'\r') {
            para.push_back(text[i]);
        }
    }
    float lineHeight = static_cast<float>(font.lineHeight());
    std::vector<float> widths;
    float longest = 0;
    for (const auto& line : layout.lines) {
        float w = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const BMFontGlyph* g = font.glyph(line[i]);
            if (!g)
                continue;
            // The last glyph counts with its picture when that reaches past its advance.
            float adv = static_cast<float>(g->xadvance);
            // With an advance of 10, an offset of 2 and a picture 11 wide, the last glyph counts
            // as 13, so its right edge stays inside the measured width.
            if (i + 1 == line.size())
                adv = std::max(adv, static_cast<float>(g->xoffset + g->width));
            w += adv;
            if (i + 1 < line.size())
                w += static_cast<float>(font.kerning(line[i], line[i + 1]));
        }
        // One entry per line, skipped glyphs or not, because the placing pass reads widths by line
        // index.
        widths.push_back(w);
        longest = std::max(longest, w);
    }
    // Without a wrap width the longest line sets the box, and alignment then moves only the
    // shorter lines.
    float boxWidth = width > 0 ? width : longest;
    layout.size = Size(boxWidth, lineHeight * static_cast<float>(layout.lines.size()));
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        const auto& line = layout.lines[l];
        float x = 0;
        if (alignment == TextHAlignment::Center)
            x = (boxWidth - widths[l]) / 2.0f;
        else if (alignment == TextHAlignment::Right)
            x = boxWidth - widths[l];
        // y points up, so the first line starts at the full height: with three lines of 20 the
        // tops are 60, 40 and 20.
        float lineTop = layout.size.height - lineHeight * static_cast<float>(l);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const BMFontGlyph* g = font.glyph(line[i]);
            if (!g)
                continue;
            PlacedGlyph p;
            p.ch = line[i];
            p.glyph = g;
            p.left = x + static_cast<float>(g->xoffset);
            // yoffset counts downwards from the line's top, hence the subtraction.
            p.top = lineTop - static_cast<float>(g->yoffset);
            p.line = static_cast<int>(l);
            layout.glyphs.push_back(p);
            x += static_cast<float>(g->xadvance);
            if (i + 1 < line.size())
                x += static_cast<float>(font.kerning(line[i], line[i + 1]));
        }
    }
    return layout;
}

} // namespace ke
