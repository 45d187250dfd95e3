// Greedy line filling for bitmap-font labels.
#include "engine/render/BMFontLayout.h"

#include <algorithm>

namespace ke {

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Characters after which a line may break even without a space (CJK scripts and full-width forms).
bool isIdeograph(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

float advanceOf(const BMFontConfiguration& font, const std::u32string& s, std::size_t from, std::size_t to)
{
    float w = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (const BMFontGlyph* g = font.glyph(s[i]))
            w += static_cast<float>(g->xadvance);
        if (i + 1 < to)
            w += static_cast<float>(font.kerning(s[i], s[i + 1]));
    }
    return w;
}

// Splits one paragraph into wrapped lines.
void wrapParagraph(const BMFontConfiguration& font, const std::u32string& para, float width, bool anywhere,
                   std::vector<std::u32string>& out)
{
    if (width <= 0) {
        out.push_back(para);
        return;
    }
    // Tokens: runs of spaces, runs of word characters, single ideographs (or single characters).
    std::vector<std::pair<std::size_t, std::size_t>> tokens;
    for (std::size_t i = 0; i < para.size();) {
        std::size_t j = i + 1;
        if (isSpace(para[i])) {
            while (j < para.size() && isSpace(para[j]))
                ++j;
        } else if (!anywhere && !isIdeograph(para[i])) {
            while (j < para.size() && !isSpace(para[j]) && !isIdeograph(para[j]))
                ++j;
        }
        tokens.emplace_back(i, j);
        i = j;
    }
    std::u32string line;
    auto flush = [&]() {
        while (!line.empty() && isSpace(line.back()))
            line.pop_back();
        out.push_back(line);
        line.clear();
    };
    for (auto [from, to] : tokens) {
        bool space = isSpace(para[from]);
        if (space && line.empty() && !out.empty())
            continue; // no leading spaces on a wrapped line
        std::u32string token = para.substr(from, to - from);
        std::u32string candidate = line + token;
        float w = advanceOf(font, candidate, 0, candidate.size());
        if (w <= width || space) {
            line = candidate;
            continue;
        }
        if (!line.empty()) {
            flush();
        }
        // The token alone: fits, or is broken character by character.
        if (advanceOf(font, token, 0, token.size()) <= width) {
            line = token;
            continue;
        }
        for (char32_t c : token) {
            std::u32string next = line + c;
            if (!line.empty() && advanceOf(font, next, 0, next.size()) > width)
                flush();
            line.push_back(c);
        }
    }
    flush();
}

} // namespace

BMFontLayout BMFontLayout::make(const BMFontConfiguration& font, const std::u32string& text, float width,
                                TextHAlignment alignment, bool breakWithoutSpaces)
{
    BMFontLayout layout;
    std::u32string para;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            wrapParagraph(font, para, width, breakWithoutSpaces, layout.lines);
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
            if (i + 1 == line.size())
                adv = std::max(adv, static_cast<float>(g->xoffset + g->width));
            w += adv;
            if (i + 1 < line.size())
                w += static_cast<float>(font.kerning(line[i], line[i + 1]));
        }
        widths.push_back(w);
        longest = std::max(longest, w);
    }
    float boxWidth = width > 0 ? width : longest;
    layout.size = Size(boxWidth, lineHeight * static_cast<float>(layout.lines.size()));
    for (std::size_t l = 0; l < layout.lines.size(); ++l) {
        const auto& line = layout.lines[l];
        float x = 0;
        if (alignment == TextHAlignment::Center)
            x = (boxWidth - widths[l]) / 2.0f;
        else if (alignment == TextHAlignment::Right)
            x = boxWidth - widths[l];
        float lineTop = layout.size.height - lineHeight * static_cast<float>(l);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const BMFontGlyph* g = font.glyph(line[i]);
            if (!g)
                continue;
            PlacedGlyph p;
            p.ch = line[i];
            p.glyph = g;
            p.left = x + static_cast<float>(g->xoffset);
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
