// Lays out and draws text with the bundled free fonts: DejaVu Sans for Latin, WenQuanYi Micro Hei
// for Chinese and Japanese (and for any character DejaVu lacks).
#pragma once

#include "Rgba.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

enum class FontKind { Bold, Regular };

struct TextStyle {
    double size = 24;
    Rgba fillTop = Rgba::hex(0xFFFFFF);
    Rgba fillBottom = Rgba::hex(0xFFFFFF);
    Rgba outline = Rgba::hex(0x000000, 0);
    double outlineWidth = 0;
    Rgba shadow = Rgba::hex(0x000000, 0);
    double shadowDy = 0;
    FontKind kind = FontKind::Bold;
};

class TextPainter final {
public:
    struct Run {
        cairo_font_face_t* face;
        std::string text;
        double advance;
    };
    struct Metrics {
        double width = 0, ascent = 0, descent = 0;
    };

    /** Must be called once before any thread draws text. */
    static void setFontFiles(const std::string& latinBold, const std::string& latinRegular, const std::string& cjk);
    /** The painter of the calling thread (FreeType faces are not shared between threads). */
    static TextPainter& forThisThread();

    std::vector<Run> layout(const std::string& utf8, double size, FontKind kind);
    Metrics measure(const std::string& utf8, double size, FontKind kind);
    /** The face that draws code point `c` (Latin first, CJK as fallback). */
    cairo_font_face_t* faceFor(char32_t c, FontKind kind);
    /** Adds the text's outline to the current path, baseline starting at (x, y). */
    void path(cairo_t* cr, const std::string& utf8, double size, FontKind kind, double x, double y);
    /**
     * Paints the text that addPath(dy) adds to the current path, lowered by dy: its shadow (dy is
     * the shadow's drop), then the text itself (dy 0), outlined, with the fill gradient running
     * from top to bottom.
     */
    static void paintStyled(cairo_t* cr, const TextStyle& style, double top, double bottom,
                            const std::function<void(double dy)>& addPath);
    /** Draws styled text centred on (cx, cy) (centre of the ascent+descent box); shrinks it to fit maxWidth. */
    void drawCentered(cairo_t* cr, const std::string& utf8, TextStyle style, double cx, double cy, double maxWidth = 0);

    ~TextPainter();

private:
    TextPainter();
    struct Impl;
    Impl* m_impl;
};
