// Lays bitmap-font text out in lines: explicit line breaks, wrapping at a width, alignment.
#pragma once

#include "engine/render/BMFontConfiguration.h"
#include "engine/base/Size.h"
#include "engine/render/TextAlignment.h"

#include <string>
#include <vector>

namespace ke {

/** One glyph placed in label space (origin bottom-left of the label, y up). */
struct PlacedGlyph {
    char32_t ch = 0;
    const BMFontGlyph* glyph = nullptr;
    float left = 0.0f;   // left edge of the glyph picture
    float top = 0.0f;    // top edge of the glyph picture
    int line = 0;
};

struct BMFontLayout {
    std::vector<PlacedGlyph> glyphs;
    /** The text of every line after wrapping (without the break characters). */
    std::vector<std::u32string> lines;
    Size size;

    /**
     * Lays `text` out. `width` 0 means no wrapping; otherwise each paragraph is wrapped by the
     * rules of LineBreak::wrap (with `breakWithoutSpaces` every character may start a new line).
     * The box is `width` wide (or as wide as the longest line) and one line height per line high.
     */
    static BMFontLayout make(const BMFontConfiguration& font, const std::u32string& text, float width,
                             TextHAlignment alignment, bool breakWithoutSpaces);
};

} // namespace ke
