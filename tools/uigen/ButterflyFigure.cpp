// The butterfly of the butterfly mode: its three pictures and the skeletal figure description
// "zsgame/hudie.ExportJson" (bones body and two wings; movements "daiji", "fei", "jingzhi").
#include "ButterflyFigure.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <cmath>
#include <sstream>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kWingW = 30, kWingH = 44;

Image body() {
    Image img(14, 40);
    cairo_t* cr = img.cr();
    // Antennae.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, 7, 10);
        cairo_curve_to(cr, 7 + side * 2, 4, 7 + side * 4, 2, 7 + side * 6, 1.5);
        Painter::stroke(cr, palette::kOutline, 1.2);
        cairo_new_path(cr);
        cairo_arc(cr, 7 + side * 6, 2, 1.4, 0, 2 * kPi);
        cairo_fill(cr);
    }
    Painter::roundRect(cr, 4, 8, 6, 30, 3);
    Painter::vertical(cr, 8, 38, Rgba::hex(0x5A3A2A), palette::kOutline);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 7, 10, 3.5, 0, 2 * kPi);
    Painter::color(cr, Rgba::hex(0x3A2418));
    cairo_fill(cr);
    return img;
}

// The left wing pair (upper and lower wing); the right one is its mirror image. The root of the
// wings is the picture's inner edge at 40 % of its height.
Image wing(bool right) {
    Image img(kWingW, kWingH);
    cairo_t* cr = img.cr();
    if (right) {
        cairo_translate(cr, kWingW, 0);
        cairo_scale(cr, -1, 1);
    }
    const Rgba upper = palette::kPink, lower = palette::kPurple.shade(0.25);
    cairo_new_path(cr);
    cairo_move_to(cr, kWingW - 1, 17);
    cairo_curve_to(cr, 20, 2, 4, -2, 2, 8);
    cairo_curve_to(cr, 0, 16, 8, 22, kWingW - 1, 20);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 1.6);
    Painter::color(cr, palette::kOutline);
    cairo_stroke_preserve(cr);
    Painter::radial(cr, 10, 8, 22, upper.shade(0.45), upper.shade(-0.1));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, kWingW - 1, 20);
    cairo_curve_to(cr, 14, 22, 4, 34, 10, 41);
    cairo_curve_to(cr, 16, 45, 24, 36, kWingW - 1, 23);
    cairo_close_path(cr);
    Painter::color(cr, palette::kOutline);
    cairo_stroke_preserve(cr);
    Painter::radial(cr, 14, 34, 14, lower.shade(0.4), lower.shade(-0.1));
    cairo_fill(cr);
    // Spots.
    const double spots[3][3] = {{9, 9, 3.2}, {15, 13, 2}, {14, 35, 2.4}};
    for (const auto& s : spots) {
        cairo_new_path(cr);
        cairo_arc(cr, s[0], s[1], s[2], 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_fill(cr);
    }
    return img;
}

std::string key(double t, const char* channel, double value) {
    std::ostringstream s;
    s << "{ \"t\": " << t << ", \"" << channel << "\": " << value << " }";
    return s.str();
}

// A wing flap: the wings fold (scaleX shrinks) and open again, `count` times over `duration`.
std::string flap(double duration, double folded, int count) {
    std::string keys;
    for (int i = 0; i <= 2 * count; ++i)
        keys += (i ? ", " : "") + key(duration * i / (2 * count), "scaleX", i % 2 ? folded : 1.0);
    return "[ " + keys + " ]";
}
} // namespace

std::string ButterflyFigure::json() {
    std::ostringstream j;
    j << "{\n"
      << "  \"name\": \"hudie\",\n"
      << "  \"width\": 64,\n"
      << "  \"height\": 48,\n"
      << "  \"bones\": [\n"
      << "    { \"name\": \"body\", \"x\": 32, \"y\": 24, \"image\": \"zsgame/hudie_body.png\", \"z\": 2 },\n"
      << "    { \"name\": \"wingL\", \"parent\": \"body\", \"x\": -1, \"y\": 4, \"image\": \"zsgame/hudie_wing_l.png\", "
         "\"anchorX\": 1.0, \"anchorY\": 0.6, \"z\": 1 },\n"
      << "    { \"name\": \"wingR\", \"parent\": \"body\", \"x\": 1, \"y\": 4, \"image\": \"zsgame/hudie_wing_r.png\", "
         "\"anchorX\": 0.0, \"anchorY\": 0.6, \"z\": 1 }\n"
      << "  ],\n"
      << "  \"movements\": {\n"
      // Idle: a slow, small flutter and a gentle bob of the body.
      << "    \"daiji\": { \"duration\": 1.6, \"loop\": true, \"bones\": {\n"
      << "      \"wingL\": " << flap(1.6, 0.72, 1) << ",\n"
      << "      \"wingR\": " << flap(1.6, 0.72, 1) << ",\n"
      << "      \"body\": [ " << key(0, "y", 24) << ", " << key(0.8, "y", 26) << ", " << key(1.6, "y", 24) << " ] } },\n"
      // Flying: fast, deep wing beats.
      << "    \"fei\": { \"duration\": 0.24, \"loop\": true, \"bones\": {\n"
      << "      \"wingL\": " << flap(0.24, 0.22, 1) << ",\n"
      << "      \"wingR\": " << flap(0.24, 0.22, 1) << " } },\n"
      // Resting: wings spread, still.
      << "    \"jingzhi\": { \"duration\": 0, \"loop\": false, \"bones\": {} }\n"
      << "  }\n"
      << "}\n";
    return j.str();
}

void ButterflyFigure::registerAll(ArtCatalog& c) {
    c.add("zsgame/hudie_body.png", [](const ArtArgs&) { return body(); });
    c.add("zsgame/hudie_wing_%s.png", [](const ArtArgs& a) { return wing(a.arg == "r"); });
}
