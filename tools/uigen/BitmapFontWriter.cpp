// Renders a bitmap font in the AngelCode BMFont text format: one texture page of styled glyphs and
// the .fnt description of every character.
#include "BitmapFontWriter.h"

#include "AtlasPacker.h"
#include "Image.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {
struct Glyph {
    char32_t code;
    cairo_font_face_t* face;
    unsigned long index;
    cairo_text_extents_t ext;
    int pad;
};

std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) s += static_cast<char>(c);
    else if (c < 0x800) { s += static_cast<char>(0xC0 | (c >> 6)); s += static_cast<char>(0x80 | (c & 0x3F)); }
    else { s += static_cast<char>(0xE0 | (c >> 12)); s += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); s += static_cast<char>(0x80 | (c & 0x3F)); }
    return s;
}
} // namespace

bool BitmapFontWriter::write(const std::string& faceName, const TextStyle& style, const std::set<char32_t>& charset,
                             const std::string& pageFile, Result& out, std::string& error) {
    TextPainter& tp = TextPainter::forThisThread();
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* mcr = cairo_create(scratch);
    const int pad = static_cast<int>(std::ceil(style.outlineWidth)) + 1;
    const int shadow = static_cast<int>(std::ceil(std::abs(style.shadowDy)));
    std::vector<Glyph> glyphs;
    std::vector<AtlasPacker::Rect> sizes;
    for (char32_t c : charset) {
        Glyph g{c, tp.faceFor(c, style.kind), 0, {}, pad};
        cairo_set_font_face(mcr, g.face);
        cairo_set_font_size(mcr, style.size);
        cairo_scaled_font_t* sf = cairo_get_scaled_font(mcr);
        cairo_glyph_t* list = nullptr;
        int count = 0;
        const std::string s = utf8Of(c);
        if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, s.c_str(), static_cast<int>(s.size()), &list, &count, nullptr,
                                             nullptr, nullptr) != CAIRO_STATUS_SUCCESS ||
            count != 1) {
            if (list) cairo_glyph_free(list);
            continue;
        }
        g.index = list[0].index;
        cairo_glyph_free(list);
        // Glyph 0 is the "missing" box: such a character would show as tofu, so it is left out.
        if (g.index == 0) {
            std::fprintf(stderr, "uigen: %s: no glyph for U+%04X\n", faceName.c_str(), static_cast<unsigned>(c));
            continue;
        }
        cairo_glyph_t one{g.index, 0, 0};
        cairo_scaled_font_glyph_extents(sf, &one, 1, &g.ext);
        const bool blank = g.ext.width <= 0 || g.ext.height <= 0;
        const int w = blank ? 0 : static_cast<int>(std::ceil(g.ext.width)) + 2 * pad + 1;
        const int h = blank ? 0 : static_cast<int>(std::ceil(g.ext.height)) + 2 * pad + shadow + 1;
        glyphs.push_back(g);
        sizes.push_back({0, 0, w, h});
    }
    cairo_destroy(mcr);
    cairo_surface_destroy(scratch);

    std::vector<AtlasPacker::Rect> placed;
    if (!AtlasPacker::pack(sizes, 1, 4096, placed, out.pageWidth, out.pageHeight)) {
        error = faceName + ": glyphs do not fit on one page";
        return false;
    }

    const int base = static_cast<int>(std::lround(style.size * 0.92)) + pad;
    const int lineHeight = static_cast<int>(std::lround(style.size * 1.25)) + 2 * pad;
    Image page(out.pageWidth, out.pageHeight);
    cairo_t* cr = page.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    std::string chars;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const auto& r = placed[i];
        int xoffset = 0, yoffset = 0;
        if (r.w > 0) {
            // Pen position inside the cell so that the ink box starts `pad` pixels in.
            const double ox = r.x + pad - g.ext.x_bearing;
            const double oy = r.y + pad - g.ext.y_bearing;
            cairo_save(cr);
            cairo_rectangle(cr, r.x, r.y, r.w, r.h);
            cairo_clip(cr);
            cairo_set_font_face(cr, g.face);
            cairo_set_font_size(cr, style.size);
            // The fill runs from the top of the em box to the baseline, the same for every glyph.
            TextPainter::paintStyled(cr, style, oy - style.size * 0.8, oy, [&](double dy) {
                const cairo_glyph_t glyph{g.index, ox, oy + dy};
                cairo_glyph_path(cr, &glyph, 1);
            });
            cairo_restore(cr);
            xoffset = static_cast<int>(std::lround(g.ext.x_bearing)) - pad;
            yoffset = base + static_cast<int>(std::lround(g.ext.y_bearing)) - pad;
        }
        const int xadvance = static_cast<int>(std::lround(g.ext.x_advance)) + (style.outlineWidth > 1 ? 1 : 0);
        chars += "char id=" + std::to_string(static_cast<unsigned>(g.code)) + " x=" + std::to_string(r.x) +
                 " y=" + std::to_string(r.y) + " width=" + std::to_string(r.w) + " height=" + std::to_string(r.h) +
                 " xoffset=" + std::to_string(xoffset) + " yoffset=" + std::to_string(yoffset) +
                 " xadvance=" + std::to_string(xadvance) + " page=0 chnl=15\n";
    }
    out.glyphs = static_cast<int>(glyphs.size());
    out.fnt = "info face=\"" + faceName + "\" size=" + std::to_string(static_cast<int>(std::lround(style.size))) +
              " bold=" + (style.kind == FontKind::Bold ? "1" : "0") +
              " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline=" +
              std::to_string(static_cast<int>(std::ceil(style.outlineWidth))) + "\n" +
              "common lineHeight=" + std::to_string(lineHeight) + " base=" + std::to_string(base) +
              " scaleW=" + std::to_string(out.pageWidth) + " scaleH=" + std::to_string(out.pageHeight) +
              " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n" +
              "page id=0 file=\"" + pageFile + "\"\n" + "chars count=" + std::to_string(glyphs.size()) + "\n" + chars +
              "kernings count=0\n";
    out.png = page.png();
    return true;
}
