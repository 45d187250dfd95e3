// Renders a bitmap font in the AngelCode BMFont text format: one texture page of styled glyphs and
// the .fnt description of every character.
#pragma once

#include "TextPainter.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class BitmapFontWriter final {
public:
    struct Result {
        std::string fnt;
        std::vector<std::uint8_t> png;
        int glyphs = 0;
        int pageWidth = 0, pageHeight = 0;
    };

    /** `pageFile` is the page picture's name relative to the .fnt's folder. */
    static bool write(const std::string& faceName, const TextStyle& style, const std::set<char32_t>& charset,
                      const std::string& pageFile, Result& out, std::string& error);
};
