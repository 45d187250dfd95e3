// Every glyph of every generated bitmap font, drawn by the generator without the clip of its cell:
// no ink may fall outside the cell (it would be cut on the page), and the dots of "i" and "j" stay
// clear of their stems.
#ifdef KELVANE_HAVE_UIGEN

#include "tools/uigen/BitmapFontWriter.h"
#include "tools/uigen/FontCatalog.h"
#include "tools/uigen/ResourceManifest.h"
#include "tools/uigen/TextTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <map>
#include <sstream>
#include <thread>

namespace {

struct Font {
    std::string name;
    TextStyle style;
};

// Every bitmap font the manifest names, with its look.
std::vector<Font> generatedFonts() {
    ResourceManifest manifest;
    std::string error;
    EXPECT_TRUE(manifest.load(KELVANE_SOURCE_DIR "/tools/uigen/manifest.txt", error)) << error;
    std::vector<Font> fonts;
    for (const auto& e : manifest.ofKind("font")) {
        Font f{e.name, {}};
        EXPECT_TRUE(FontCatalog::style(e.name, f.style)) << "no style for " << e.name;
        fonts.push_back(f);
    }
    return fonts;
}

std::set<char32_t> generatedCharset() {
    TextTables texts;
    std::string error;
    EXPECT_TRUE(texts.load(KELVANE_SOURCE_DIR "/tools/uigen/texts.tsv", error)) << error;
    return texts.charset();
}

struct Surface {
    explicit Surface(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Premultiplied ARGB32: alpha in the top byte.
    std::uint32_t at(int x, int y) const {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

std::string codeName(char32_t c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// Glyphs of one font whose ink reaches outside their cell, or whose cell reaches outside the line,
// as "U+XXXX (...)" entries.
std::vector<std::string> cutGlyphs(const Font& font, const std::set<char32_t>& charset, int& checked) {
    TextPainter::setFontFiles(KELVANE_FONT_LATIN, KELVANE_FONT_LATIN_REGULAR, KELVANE_FONT_CJK);
    std::vector<std::string> cut;
    constexpr int kMargin = 12;
    checked = 0;
    const auto glyphs = BitmapFontWriter::shape(font.style, charset);
    const int lineHeight = BitmapFontWriter::lineHeight(font.style, glyphs);
    for (const auto& g : glyphs) {
        if (!g.path) continue;
        ++checked;
        Surface s(g.cellWidth + 2 * kMargin, g.cellHeight + 2 * kMargin);
        BitmapFontWriter::paint(s.cr, g, font.style, kMargin + g.penX, kMargin + g.penY);
        int outside = 0, inside = 0;
        for (int y = 0; y < g.cellHeight + 2 * kMargin; ++y) {
            for (int x = 0; x < g.cellWidth + 2 * kMargin; ++x) {
                if ((s.at(x, y) >> 24) == 0) continue;
                const bool in = x >= kMargin && x < kMargin + g.cellWidth && y >= kMargin && y < kMargin + g.cellHeight;
                (in ? inside : outside)++;
            }
        }
        if (outside > 0 || inside == 0)
            cut.push_back(codeName(g.code) + " (" + std::to_string(outside) + " px outside, " + std::to_string(inside) +
                          " inside)");
        // The cell lies in its line, so a label's box (its lines) holds all of its ink.
        if (g.yoffset < 0 || g.yoffset + g.cellHeight > lineHeight)
            cut.push_back(codeName(g.code) + " (cell rows " + std::to_string(g.yoffset) + " to " +
                          std::to_string(g.yoffset + g.cellHeight) + " of a " + std::to_string(lineHeight) +
                          "-row line)");
    }
    return cut;
}

TEST(GlyphCellTest, NoGlyphOfAnyGeneratedFontInksOutsideItsCell) {
#ifndef KELVANE_FONT_LATIN
    GTEST_SKIP() << "the bundled fonts were not found at configure time";
#else
    const std::vector<Font> fonts = generatedFonts();
    const std::set<char32_t> charset = generatedCharset();
    ASSERT_GT(fonts.size(), 20u);
    ASSERT_GT(charset.size(), 600u);
    // The fonts are drawn on a few threads (each has a painter of its own).
    std::vector<int> checked(fonts.size(), 0);
    std::vector<std::vector<std::string>> cut(fonts.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < fonts.size(); i = next++) cut[i] = cutGlyphs(fonts[i], charset, checked[i]);
        });
    }
    for (auto& w : workers) w.join();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        EXPECT_GT(checked[i], 600) << fonts[i].name;
        std::ostringstream list;
        for (std::size_t k = 0; k < cut[i].size() && k < 12; ++k) list << "\n  " << cut[i][k];
        EXPECT_TRUE(cut[i].empty()) << fonts[i].name << ": " << cut[i].size() << " glyphs reach outside their cell:"
                                    << list.str();
    }
#endif
}

// The dot of "i" and "j" above its stem: painted with a white fill and a black outline, the column
// through the dot's middle must show the dot, at least three dark rows, then the stem, so that two
// rows of outline still part them when a label draws the font at 0.8 of its size.
TEST(GlyphCellTest, TheDotsOfIAndJStandClearOfTheirStemsInEveryFont) {
#ifndef KELVANE_FONT_LATIN
    GTEST_SKIP() << "the bundled fonts were not found at configure time";
#else
    TextPainter::setFontFiles(KELVANE_FONT_LATIN, KELVANE_FONT_LATIN_REGULAR, KELVANE_FONT_CJK);
    int merged = 0, checked = 0;
    std::ostringstream report;
    for (const Font& font : generatedFonts()) {
        TextStyle probe = font.style;
        probe.fillTop = probe.fillBottom = Rgba::hex(0xFFFFFF);
        probe.outline = Rgba::hex(0x000000);
        probe.shadow = Rgba::hex(0x000000, 0);
        for (const auto& g : BitmapFontWriter::shape(probe, {U'i', U'j'})) {
            ASSERT_TRUE(g.path) << font.name;
            ++checked;
            Surface s(g.cellWidth, g.cellHeight);
            BitmapFontWriter::paint(s.cr, g, probe, g.penX, g.penY);
            auto bright = [&](int x, int y) { return ((s.at(x, y) >> 8) & 0xFF) >= 128; }; // green of white fill
            // The dot's middle column: the centre of the first row that holds fill.
            int column = -1, firstRow = -1;
            for (int y = 0; y < g.cellHeight && column < 0; ++y) {
                int from = -1, to = -1;
                for (int x = 0; x < g.cellWidth; ++x) {
                    if (bright(x, y)) {
                        if (from < 0) from = x;
                        to = x;
                    }
                }
                if (from >= 0) {
                    column = (from + to) / 2;
                    firstRow = y;
                }
            }
            ASSERT_GE(column, 0) << font.name;
            // Down that column: fill (the dot), dark rows (the gap), fill again (the stem).
            int y = firstRow;
            while (y < g.cellHeight && bright(column, y)) ++y;
            const int gapStart = y;
            while (y < g.cellHeight && !bright(column, y)) ++y;
            const bool stemFound = y < g.cellHeight;
            const int gap = y - gapStart;
            if (!stemFound || gap < 3) {
                ++merged;
                report << "\n  " << font.name << " '" << static_cast<char>(g.code) << "': "
                       << (stemFound ? std::to_string(gap) + " dark rows" : std::string("no stem under the dot"));
            }
        }
    }
    EXPECT_EQ(checked, 50);
    EXPECT_EQ(merged, 0) << merged << " of " << checked << " dots stand too close to their stems:" << report.str();
#endif
}

} // namespace

#endif // KELVANE_HAVE_UIGEN
