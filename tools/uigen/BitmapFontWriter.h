// Renders a bitmap font in the AngelCode BMFont text format: texture pages of styled glyphs and the
// .fnt description of every character.
#pragma once

#include "TextPainter.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class BitmapFontWriter final {
public:
    /** One texture page: the smallest power-of-two picture that holds its glyphs. */
    struct Page {
        std::vector<std::uint8_t> png;
        int width = 0, height = 0;
    };

    /** A rendered font: its pages and everything of its .fnt text but the names. */
    struct Result {
        std::vector<Page> pages;
        int glyphs = 0;
        /** The .fnt text of the face `faceName` whose pages are named pageFile(pageStem, id). */
        std::string fnt(const std::string& faceName, const std::string& pageStem) const;

        std::string info;   ///< the "info" line's fields after the face name
        std::string common; ///< the "common" line's fields after the page sizes
        std::string chars;  ///< the "char" lines, in character order
    };

    /**
     * No page is wider or taller than this: a label loads only the pages its glyphs lie on, so a
     * font of many large glyphs costs the memory of the pages a screen's texts need.
     */
    static constexpr int kMaxPageSide = 512;
    /** The picture of page `id` of a font whose pages are named after `stem` ("font_1" -> "font_1_0.png"). */
    static std::string pageFile(const std::string& stem, std::size_t id);

    /**
     * One character shaped for a font: its outline relative to the pen (y down), the size of its
     * cell on the page, where the pen sits inside the cell, and its BMFont metrics. The cell holds
     * everything the glyph paints (fill, outline, shadow), so nothing is cut when it is clipped.
     */
    struct Glyph {
        char32_t code = 0;
        std::shared_ptr<cairo_path_t> path; ///< null for glyphs without ink (space)
        int cellWidth = 0, cellHeight = 0;   ///< 0 x 0 for glyphs without ink
        int penX = 0, penY = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        bool latin = false; ///< drawn with the Latin face (dots and accents kept clear of their letter)
    };

    /**
     * The smallest gap, in pixels of the font's own size, between the parts of a Latin glyph that
     * stand one above the other (the dot of "i" and "j" over its stem, an accent over its letter).
     * The outline fills that gap; it must stay wide enough to show between the fills when a label
     * draws the font at 0.8 or 0.55 of its size.
     */
    static double minPartGap(const TextStyle& style);

    /** The distance from a line's top to its baseline, in pixels. */
    static int baseline(const TextStyle& style);
    /** The height of a line: 1.25 em and the outline, or more when a glyph's cell reaches deeper. */
    static int lineHeight(const TextStyle& style, const std::vector<Glyph>& glyphs);

    /** Shapes every character of `charset` the faces have a glyph for (the others are logged and left out). */
    static std::vector<Glyph> shape(const TextStyle& style, const std::set<char32_t>& charset);
    /** Paints a shaped glyph (shadow, outline, fill) with its pen at (x, y); clips nothing. */
    static void paint(cairo_t* cr, const Glyph& glyph, const TextStyle& style, double x, double y);

    /**
     * Shapes and paints every character of `charset` onto pages of at most kMaxPageSide. The Latin
     * glyphs come first and start no page they share with the others, so Latin text needs only the
     * Latin pages; each face's glyphs fill the pages in character order.
     */
    static bool write(const TextStyle& style, const std::set<char32_t>& charset, Result& out,
                      std::string& error);
};
