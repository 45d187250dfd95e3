// Renders a bitmap font in the AngelCode BMFont text format: texture pages of styled glyphs and the
// .fnt description of every character.
#include "BitmapFontWriter.h"

#include "AtlasPacker.h"
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Turns a set of characters into glyph outlines with metrics, packs their cells onto pages and
// paints them. write calls shape once, orders glyph indices with the Latin ones first, searches
// for the longest run that fits a page, and paints that run before starting the next. Cells are
// measured by shape and filled by paint, so both must agree on the pen position and the padding.
// Character lines are kept by glyph index, which leaves the text in character order although
// painting is not. Names are added last, by Result::fnt, so one result can serve several names.
std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) s += static_cast<char>(c);
    else if (c < 0x800) { s += static_cast<char>(0xC0 | (c >> 6)); s += static_cast<char>(0x80 | (c & 0x3F)); }
    else { s += static_cast<char>(0xE0 | (c >> 12)); s += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); s += static_cast<char>(0x80 | (c & 0x3F)); }
    return s;
}

// y grows downwards, so y0 is the top edge. The comparisons are strict: boxes that only touch,
// such as 0..5 and 5..9, do not overlap.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool sharesColumns(const Box& o) const { return x0 < o.x1 && o.x0 < x1; }
    // Grows to the union of both boxes. Starting from a default Box would pull in the origin, so
    // callers start from a real one.
    void add(const Box& o) {
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
};

// The extents of path elements [from, to) (one contour, or the whole path).
Box extentsOf(cairo_t* scratch, cairo_path_data_t* data, int from, int to) {
    // A borrowed view into the caller's data: it owns nothing and must not be passed to
    // cairo_path_destroy. cairo_append_path copies the elements.
    cairo_path_t part{CAIRO_STATUS_SUCCESS, data + from, to - from};
    cairo_new_path(scratch);
    cairo_append_path(scratch, &part);
    Box b;
    cairo_path_extents(scratch, &b.x0, &b.y0, &b.x1, &b.y1);
    cairo_new_path(scratch);
    return b;
}

// Raises the parts of a glyph that stand above another part (the dot over the stem of "i") until
// `gap` pixels lie between them. A part is a group of contours whose boxes overlap ("o" with its
// hole is one part).
void liftStackedParts(cairo_t* scratch, cairo_path_t* path, double gap) {
    // from and to are indices into path->data, with to excluded; part stays -1 until the contour
    // has been grouped.
    struct Contour {
        int from, to;
        Box box;
        int part;
    };
    std::vector<Contour> contours;
    // A path element is a header followed by its points, and header.length counts both: a curve
    // takes 4 entries, a close 1. Stepping by anything else would read points as headers.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        if (path->data[i].header.type == CAIRO_PATH_MOVE_TO || contours.empty())
            contours.push_back({i, i, {}, -1});
        contours.back().to = i + path->data[i].header.length;
    }
    // A lone move-to (cairo starts one after every close) draws nothing.
    contours.erase(std::remove_if(contours.begin(), contours.end(),
                                  [&](const Contour& c) { return c.to - c.from <= path->data[c.from].header.length; }),
                   contours.end());
    if (contours.size() < 2) return;
    for (auto& c : contours) c.box = extentsOf(scratch, path->data, c.from, c.to);

    // Group contours into parts: overlapping boxes belong together.
    std::vector<Box> parts;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        if (contours[i].part >= 0) continue;
        contours[i].part = static_cast<int>(parts.size());
        parts.push_back(contours[i].box);
        // Repeats until nothing joins, because a box that has grown may now reach a contour passed
        // over earlier in the same round. The part being grown is the last one in parts
        // throughout.
        for (bool grown = true; grown;) {
            grown = false;
            for (auto& c : contours) {
                if (c.part < 0 && c.box.overlaps(parts.back())) {
                    c.part = contours[i].part;
                    parts.back().add(c.box);
                    grown = true;
                }
            }
        }
    }
    if (parts.size() < 2) return;

    // From the lowest part up: each part rises until it clears every part below it in its columns.
    std::vector<int> order(parts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The largest y1 is the lowest part. It comes first and never moves, as the loop below starts
    // at 1.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return parts[a].y1 > parts[b].y1; });
    std::vector<double> lift(parts.size(), 0.0);
    for (std::size_t k = 1; k < order.size(); ++k) {
        const Box& upper = parts[order[k]];
        for (std::size_t j = 0; j < k; ++j) {
            const Box& lower = parts[order[j]];
            // The lower part's own lift is final by now and is included, so in a stack of three
            // the top part also rises by what the middle one rose.
            const double lowerTop = lower.y0 - lift[order[j]];
            if (!upper.sharesColumns(lower) || upper.y1 > lower.y0) continue; // side by side, or interlocked
            // With gap 3, a stem top at -20 and a dot bottom at -22, the lift is -22 - (-20 - 3) =
            // 1. A dot already at -25 gives -2, and the maximum keeps it at 0.
            lift[order[k]] = std::max(lift[order[k]], upper.y1 - (lowerTop - gap));
        }
    }
    for (const auto& c : contours) {
        const double dy = lift[c.part];
        if (dy <= 0) continue;
        for (int i = c.from; i < c.to; i += path->data[i].header.length) {
            // Entry 0 is the header, so points start at 1. The path is changed in place, and shape
            // measures it afterwards.
            for (int p = 1; p < path->data[i].header.length; ++p) path->data[i + p].point.y -= dy;
        }
    }
}
} // namespace

namespace {
// The margin on each side of the ink: an outline of 2.5 gives 4. Line height, baseline and cells
// share it, so a change here moves all three together.
int padOf(const TextStyle& style) { return static_cast<int>(std::ceil(style.outlineWidth)) + 1; }
} // namespace

// Size 40 with an outline of 2.5 gives 50 + 2 * 4 = 58; a glyph with yoffset 10 and a cell 52 high
// raises that to 62.
int BitmapFontWriter::lineHeight(const TextStyle& style, const std::vector<Glyph>& glyphs) {
    int height = static_cast<int>(std::lround(style.size * 1.25)) + 2 * padOf(style);
    for (const Glyph& g : glyphs) height = std::max(height, g.yoffset + g.cellHeight);
    return height;
}

// Size 40 with an outline of 2.5 gives 37 + 4 = 41.
int BitmapFontWriter::baseline(const TextStyle& style) {
    return static_cast<int>(std::lround(style.size * 0.92)) + padOf(style);
}

// The floor of 3 applies below size 30: size 20 gives 3, size 40 gives 4.
double BitmapFontWriter::minPartGap(const TextStyle& style) { return std::max(3.0, style.size * 0.1); }

// The set is sorted, so glyphs come out in ascending character code, and write relies on that
// order. A character is skipped unless it maps to exactly one glyph with a non-zero index.
std::vector<BitmapFontWriter::Glyph> BitmapFontWriter::shape(const TextStyle& style, const std::set<char32_t>& charset) {
    TextPainter& tp = TextPainter::forThisThread();
    // Cairo needs a target before it can measure text; nothing is painted on this one.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* scratch = cairo_create(surface);
    const int pad = padOf(style);
    const int shadow = static_cast<int>(std::ceil(std::abs(style.shadowDy)));
    const int base = baseline(style);
    // A glyph counts as Latin when its face is the very one that serves "a", so the test compares
    // pointers, not character ranges.
    cairo_font_face_t* latinFace = tp.faceFor(U'a', style.kind);
    std::vector<Glyph> glyphs;
    for (char32_t c : charset) {
        Glyph g;
        g.code = c;
        cairo_font_face_t* face = tp.faceFor(c, style.kind);
        g.latin = face == latinFace;
        cairo_set_font_face(scratch, face);
        cairo_set_font_size(scratch, style.size);
        // Fetched after face and size are set, since it reflects both. The context owns it, so it
        // is not destroyed here.
        cairo_scaled_font_t* sf = cairo_get_scaled_font(scratch);
        cairo_glyph_t* list = nullptr;
        int count = 0;
        const std::string s = utf8Of(c);
        if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, s.c_str(), static_cast<int>(s.size()), &list, &count, nullptr,
                                             nullptr, nullptr) != CAIRO_STATUS_SUCCESS ||
            count != 1) {
            if (list) cairo_glyph_free(list);
            continue;
        }
        // Copied out before the list is freed, with its origin at 0,0, so that extents and outline
        // are relative to the pen.
        const cairo_glyph_t one{list[0].index, 0, 0};
        cairo_glyph_free(list);
        // Glyph 0 is the "missing" box: such a character would show as tofu, so it is left out.
        if (one.index == 0) {
            std::fprintf(stderr, "uigen: no glyph for U+%04X\n", static_cast<unsigned>(c));
            continue;
        }
        cairo_text_extents_t ext;
        cairo_scaled_font_glyph_extents(sf, &one, 1, &ext);
        // An outline wider than 1 adds a pixel of advance: 12.4 becomes 13 instead of 12.
        g.xadvance = static_cast<int>(std::lround(ext.x_advance)) + (style.outlineWidth > 1 ? 1 : 0);

        cairo_new_path(scratch);
        cairo_glyph_path(scratch, &one, 1);
        cairo_path_t* path = cairo_copy_path(scratch);
        cairo_new_path(scratch);
        // Must happen before the ink is measured, or a raised dot would stick out of its cell.
        if (g.latin) liftStackedParts(scratch, path, minPartGap(style));
        const Box ink = path->num_data > 0 ? extentsOf(scratch, path->data, 0, path->num_data) : Box{};
        // A space ends up here: it keeps its advance but has no path and a 0 x 0 cell, which the
        // packer accepts without using room.
        if (ink.x1 <= ink.x0 || ink.y1 <= ink.y0) {
            cairo_path_destroy(path);
            glyphs.push_back(g);
            continue;
        }
        // From here the glyph owns the path, and copies of the glyph share it.
        g.path.reset(path, cairo_path_destroy);
        // The cell is measured on the outline actually painted (dots lifted, hinting applied) and
        // starts on whole pixels, so the pen lies on a whole pixel and every baseline lines up.
        const int left = static_cast<int>(std::floor(ink.x0));
        const int top = static_cast<int>(std::floor(ink.y0));
        const int right = static_cast<int>(std::ceil(ink.x1));
        const int bottom = static_cast<int>(std::ceil(ink.y1));
        // Ink from -0.3 to 11.2 gives left -1 and right 12; with pad 4 the cell is 13 + 8 + 1 = 22
        // wide, penX is 5 and xoffset -5.
        g.cellWidth = right - left + 2 * pad + 1;
        g.cellHeight = bottom - top + 2 * pad + shadow + 1;
        g.penX = pad - left;
        g.penY = pad - top;
        // xoffset is the negative of penX, and yoffset + penY equals base for each glyph with ink.
        // Change one of a pair and the text shifts against its baseline.
        g.xoffset = left - pad;
        g.yoffset = base + top - pad;
        glyphs.push_back(g);
    }
    cairo_destroy(scratch);
    cairo_surface_destroy(surface);
    return glyphs;
}

void BitmapFontWriter::paint(cairo_t* cr, const Glyph& glyph, const TextStyle& style, double x, double y) {
    if (!glyph.path) return;
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The fill runs from the top of the em box to the baseline, the same for every glyph.
    TextPainter::paintStyled(cr, style, y - style.size * 0.8, y, [&](double dy) {
        // The restore undoes the translation but keeps the path, which is not part of cairo's
        // saved state. The outline therefore stays at its offset for paintStyled to use.
        cairo_save(cr);
        cairo_translate(cr, x, y + dy);
        cairo_append_path(cr, glyph.path.get());
        cairo_restore(cr);
    });
    cairo_restore(cr);
}

std::string BitmapFontWriter::pageFile(const std::string& stem, std::size_t id)
{
    return stem + "_" + std::to_string(id) + ".png";
}

std::string BitmapFontWriter::Result::fnt(const std::string& faceName, const std::string& pageStem) const
{
    // BMFont has one page size per font: the largest page's. Each page's picture gives its own.
    int width = 0, height = 0;
    for (const Page& p : pages) {
        width = std::max(width, p.width);
        height = std::max(height, p.height);
    }
    // info starts with a space and common has no line end, so both can be joined here without
    // further separators.
    std::string text = "info face=\"" + faceName + "\"" + info + "\n" + common +
                       " scaleW=" + std::to_string(width) + " scaleH=" + std::to_string(height) +
                       " pages=" + std::to_string(pages.size()) +
                       " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    for (std::size_t id = 0; id < pages.size(); ++id)
        text += "page id=" + std::to_string(id) + " file=\"" + pageFile(pageStem, id) + "\"\n";
    return text + "chars count=" + std::to_string(glyphs) + "\n" + chars + "kernings count=0\n";
}

// Fails only when a single glyph does not fit on a page of its own; use out only after a true
// result. An empty set succeeds with no pages.
bool BitmapFontWriter::write(const TextStyle& style, const std::set<char32_t>& charset, Result& out,
                             std::string& error)
{
    const std::vector<Glyph> glyphs = shape(style, charset);
    std::vector<std::size_t> order(glyphs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so both groups keep their character order.
    const auto others =
        std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return glyphs[i].latin; });
    const std::size_t firstOther = static_cast<std::size_t>(others - order.begin());

    // Packs glyphs order[from, from + count) on one page.
    auto packRun = [&](std::size_t from, std::size_t count, std::vector<AtlasPacker::Rect>& placed,
                       Page& page) {
        // placed[k] belongs to glyph order[from + k]. When packing fails, placed and page keep the
        // values of the last run that fitted.
        std::vector<AtlasPacker::Rect> sizes;
        for (std::size_t k = from; k < from + count; ++k)
            sizes.push_back({0, 0, glyphs[order[k]].cellWidth, glyphs[order[k]].cellHeight});
        return AtlasPacker::pack(sizes, 1, kMaxPageSide, placed, page.width, page.height);
    };
    // Clears whatever an earlier call left in out.
    out = Result{};
    std::vector<std::string> lines(glyphs.size());
    for (std::size_t from = 0; from < order.size();) {
        // The page takes the longest run of the rest of its face's glyphs that fits.
        const std::size_t end = from < firstOther ? firstOther : order.size();
        std::vector<AtlasPacker::Rect> placed;
        Page page;
        // fits is a count that packs, fails one treated as too many, at first one more than
        // remain. With 100 glyphs left they start at 1 and 101, and if the full run fails the
        // first probe is 51.
        std::size_t fits = 1, fails = end - from + 1;
        // Once one glyph is known to fit, from advances by at least 1 per page and the outer loop
        // must end.
        if (!packRun(from, 1, placed, page)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(glyphs[order[from]].code));
            error = std::string("the glyph ") + code + " is larger than a page";
            return false;
        }
        if (packRun(from, end - from, placed, page))
            fits = end - from;
        while (fails - fits > 1) {
            const std::size_t mid = fits + (fails - fits) / 2;
            (packRun(from, mid, placed, page) ? fits : fails) = mid;
        }
        packRun(from, fits, placed, page);

        const std::size_t id = out.pages.size();
        Image picture(page.width, page.height);
        cairo_t* cr = picture.cr();
        for (std::size_t k = 0; k < fits; ++k) {
            const std::size_t i = order[from + k];
            const Glyph& g = glyphs[i];
            const auto& r = placed[k];
            if (r.w > 0) {
                cairo_save(cr);
                // The clip keeps antialiased edges from reaching into neighbouring cells.
                cairo_rectangle(cr, r.x, r.y, r.w, r.h);
                cairo_clip(cr);
                paint(cr, g, style, r.x + g.penX, r.y + g.penY);
                cairo_restore(cr);
            }
            // Stored at the glyph's own index, not in painting order. A space is listed too, with
            // zero size and its advance.
            lines[i] = "char id=" + std::to_string(static_cast<unsigned>(g.code)) +
                       " x=" + std::to_string(r.x) + " y=" + std::to_string(r.y) +
                       " width=" + std::to_string(r.w) + " height=" + std::to_string(r.h) +
                       " xoffset=" + std::to_string(g.xoffset) + " yoffset=" + std::to_string(g.yoffset) +
                       " xadvance=" + std::to_string(g.xadvance) + " page=" + std::to_string(id) +
                       " chnl=15\n";
        }
        // Encoded once the run is painted, and before the page is moved into the result.
        page.png = picture.png();
        out.pages.push_back(std::move(page));
        from += fits;
    }
    for (const std::string& line : lines)
        out.chars += line;
    out.glyphs = static_cast<int>(glyphs.size());
    out.info =
        " size=" + std::to_string(static_cast<int>(std::lround(style.size))) +
        " bold=" + (style.kind == FontKind::Bold ? "1" : "0") +
        " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline=" +
        std::to_string(static_cast<int>(std::ceil(style.outlineWidth)));
    // The line height depends on the deepest cell, so it needs the complete glyph list.
    out.common = "common lineHeight=" + std::to_string(lineHeight(style, glyphs)) +
                 " base=" + std::to_string(baseline(style));
    return true;
}
