// Lays out and draws text with the bundled free fonts: DejaVu Sans for Latin, WenQuanYi Micro Hei
// for Chinese and Japanese (and for any character DejaVu lacks).
#include "TextPainter.h"

#include "TextTables.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace {
// Splits text into runs that share one font face, measures the runs with Cairo, and adds their
// outlines to a path or paints them with shadow, outline and gradient. Measuring, path building
// and centred drawing rest on layout, so they agree on where each run starts. The font file names
// are globals that the constructor reads when a thread first asks for its painter, so setFontFiles
// has to come before that. FreeType objects belong to one painter and thus to one thread.
std::string g_latinBold, g_latinRegular, g_cjk;
// Cairo tells user data slots apart by the address of the key, so its content does not matter.
const cairo_user_data_key_t kFaceKey{};

// Inverse of TextTables::decodeUtf8, needed because layout splits by code point while Cairo takes
// UTF-8. U+00D7 becomes C3 97: the top bits 3 go into 0xC0, the low six bits 0x17 into 0x80.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

struct TextPainter::Impl {
    FT_Library library = nullptr;
    FT_Face ftBold = nullptr, ftRegular = nullptr, ftCjk = nullptr;
    cairo_font_face_t* bold = nullptr;
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* cjk = nullptr;

    // Returns null after a message when the file cannot be opened; the constructor carries on, and
    // faceFor tests the Latin face before using it.
    cairo_font_face_t* open(const std::string& file, FT_Face& face) {
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "uigen: cannot open font %s\n", file.c_str());
            return nullptr;
        }
        // From here the Cairo face owns the FreeType face: the callback below calls FT_Done_Face
        // once the last reference is gone, so no other code may free it.
        cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
        // The FreeType face must live as long as Cairo holds the font face.
        cairo_font_face_set_user_data(cf, &kFaceKey, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
        return cf;
    }
};

// Stores names without opening anything; a painter that already exists keeps the faces it opened.
void TextPainter::setFontFiles(const std::string& latinBold, const std::string& latinRegular, const std::string& cjk) {
    g_latinBold = latinBold;
    g_latinRegular = latinRegular;
    g_cjk = cjk;
}

// Built on a thread's first call and destroyed when that thread ends, so the reference must not be
// handed to another thread.
TextPainter& TextPainter::forThisThread() {
    thread_local TextPainter painter;
    return painter;
}

TextPainter::TextPainter()
    : m_impl(new Impl) {
    // The library has to be initialised before open can load a face into it.
    FT_Init_FreeType(&m_impl->library);
    m_impl->bold = m_impl->open(g_latinBold, m_impl->ftBold);
    m_impl->regular = m_impl->open(g_latinRegular, m_impl->ftRegular);
    m_impl->cjk = m_impl->open(g_cjk, m_impl->ftCjk);
}

// cairo_font_face_destroy ignores null, so a font that failed to open needs no test.
TextPainter::~TextPainter() {
    // Cairo keeps font faces in caches of its own; the FreeType library must outlive them, so it is
    // left to the process exit together with the faces.
    cairo_font_face_destroy(m_impl->bold);
    cairo_font_face_destroy(m_impl->regular);
    cairo_font_face_destroy(m_impl->cjk);
}

cairo_font_face_t* TextPainter::faceFor(char32_t c, FontKind kind) {
    FT_Face latin = kind == FontKind::Bold ? m_impl->ftBold : m_impl->ftRegular;
    // CJK punctuation and full-width forms look right only in the CJK face.
    const bool cjkRange = (c >= 0x2E80 && c < 0xA000) || (c >= 0xFF00 && c < 0xFFF0) || (c >= 0x3000 && c < 0x3100);
    // FreeType returns glyph index 0 for a character the face lacks; such a character falls
    // through to the CJK face.
    if (!cjkRange && latin && FT_Get_Char_Index(latin, c) != 0)
        return kind == FontKind::Bold ? m_impl->bold : m_impl->regular;
    return m_impl->cjk;
}

// Starts a new run whenever the face changes, so "A中B" gives three runs and empty text gives none.
// The face pointers in the runs are borrowed from this painter.
std::vector<TextPainter::Run> TextPainter::layout(const std::string& utf8, double size, FontKind kind) {
    std::vector<Run> runs;
    // Cairo measures text through a context, so a one-pixel surface serves; nothing is drawn on
    // it.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_font_size(cr, size);
    for (char32_t c : TextTables::decodeUtf8(utf8)) {
        cairo_font_face_t* face = faceFor(c, kind);
        if (runs.empty() || runs.back().face != face) runs.push_back({face, "", 0});
        appendUtf8(runs.back().text, c);
    }
    for (auto& run : runs) {
        cairo_set_font_face(cr, run.face);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, run.text.c_str(), &ext);
        // The advance, unlike the ink width, counts trailing spaces and says where the next run
        // begins.
        run.advance = ext.x_advance;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return runs;
}

// The height depends on the size alone: size 100 gives ascent 80 and descent 22 even for empty
// text.
TextPainter::Metrics TextPainter::measure(const std::string& utf8, double size, FontKind kind) {
    Metrics m;
    for (const auto& run : layout(utf8, size, kind)) m.width += run.advance;
    // Ascent and descent of the em box rather than of the glyphs: lines of different texts align.
    m.ascent = size * 0.80;
    m.descent = size * 0.22;
    return m;
}

// Save and restore protect the caller's font settings and transformation. The current path is not
// part of the saved state, so the added outlines remain for the caller to paint.
void TextPainter::path(cairo_t* cr, const std::string& utf8, double size, FontKind kind, double x, double y) {
    cairo_save(cr);
    cairo_set_font_size(cr, size);
    double pen = x;
    for (const auto& run : layout(utf8, size, kind)) {
        cairo_set_font_face(cr, run.face);
        cairo_move_to(cr, pen, y);
        cairo_text_path(cr, run.text.c_str());
        pen += run.advance;
    }
    cairo_restore(cr);
}

void TextPainter::drawCentered(cairo_t* cr, const std::string& utf8, TextStyle style, double cx, double cy,
                               double maxWidth) {
    Metrics m = measure(utf8, style.size, style.kind);
    // Text 200 wide in a maxWidth of 100 gets k = 0.5: the size halves, but the outline keeps 0.6
    // of its width so that it stays visible. Measuring again gives the real width at the new size.
    if (maxWidth > 0 && m.width > maxWidth) {
        const double k = maxWidth / m.width;
        style.size *= k;
        style.outlineWidth *= std::max(0.6, k);
        m = measure(utf8, style.size, style.kind);
    }
    const double x = cx - m.width / 2;
    // At size 100 the baseline lies 29 below cy, which puts the box from cy - 51 to cy + 51.
    const double baseline = cy + (m.ascent - m.descent) / 2;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paintStyled(cr, style, baseline - m.ascent, baseline + m.descent * 0.3,
                [&](double dy) { path(cr, utf8, style.size, style.kind, x, baseline + dy); });
    cairo_restore(cr);
}

// Paints back to front: shadow, outline, fill. addPath may run twice, so it must add the same
// shape each time apart from dy.
void TextPainter::paintStyled(cairo_t* cr, const TextStyle& style, double top, double bottom,
                              const std::function<void(double dy)>& addPath) {
    if (style.shadow.a > 0) {
        cairo_new_path(cr);
        addPath(style.shadowDy);
        cairo_set_source_rgba(cr, style.shadow.r, style.shadow.g, style.shadow.b, style.shadow.a);
        if (style.outlineWidth > 0) {
            // A stroke is centred on the contour, so half of it lies inside the glyph. Doubling
            // the width leaves outlineWidth showing outside once the fill covers the inner half.
            cairo_set_line_width(cr, style.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    addPath(0);
    if (style.outlineWidth > 0) {
        cairo_set_source_rgba(cr, style.outline.r, style.outline.g, style.outline.b, style.outline.a);
        cairo_set_line_width(cr, style.outlineWidth * 2);
        // The preserving form keeps the path, which the gradient fill below still needs.
        cairo_stroke_preserve(cr);
    }
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgba(grad, 0, style.fillTop.r, style.fillTop.g, style.fillTop.b, style.fillTop.a);
    cairo_pattern_add_color_stop_rgba(grad, 1, style.fillBottom.r, style.fillBottom.g, style.fillBottom.b,
                                      style.fillBottom.a);
    cairo_set_source(cr, grad);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this one can be dropped.
    cairo_pattern_destroy(grad);
}
