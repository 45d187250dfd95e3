// The level select screen: banner, digits, chapter bar, plates, markers and the runner.
#include "LevelArt.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <cmath>

namespace {
// Draws the level select pictures with fixed pixel coordinates and binds them to file names.
// Registration stores small lambdas; when one runs, it calls a drawing function that builds a new
// Image, paints it from back to front and returns it by value. Pictures that come in series take
// their number from the recipe's arguments. The functions share no state beyond the constants, so
// they can run in any order.
constexpr double kPi = 3.14159265358979323846;
constexpr int kBarW = 560, kBarH = 34;

Image banner() {
    Image img(330, 104);
    cairo_t* cr = img.cr();
    Painter::shadowRect(cr, 8, 10, 314, 84, 30, 4, 0.35, 3);
    Painter::roundRect(cr, 4, 6, 322, 90, 34);
    Painter::vertical(cr, 6, 96, palette::kPink.shade(0.25), palette::kPink.shade(-0.2));
    // The path is kept after the fill so that the outline follows exactly the same shape; a plain
    // fill would clear it and leave nothing to stroke.
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 3);
    Painter::roundRect(cr, 14, 16, 302, 70, 26);
    Painter::vertical(cr, 16, 86, Rgba::hex(0xFFF8E8), palette::kPaper);
    cairo_fill(cr);
    Painter::roundRect(cr, 20, 20, 290, 24, 12);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
    Painter::star(cr, 16, 16, 13, palette::kYellow);
    Painter::star(cr, 314, 88, 11, palette::kYellow);
    return img;
}

Image levelTitle() {
    Image img(100, 66);
    ArtKit::title(img.cr(), "Lv.", 44, palette::kYellow, palette::kOrange, 50, 34, 94);
    return img;
}

Image digit(int d) {
    Image img(46, 62);
    ArtKit::title(img.cr(), std::to_string(d), 56, Rgba::hex(0xFFFFFF), palette::kSky, 23, 32, 46, palette::kNavy);
    return img;
}

// Both variants use the same 560 by 34 canvas, so the filled picture can be laid over the empty
// one without an offset. The empty bar is a rim with a darker track inside it; the filled one
// paints that track area and leaves the rest transparent.
Image chapterBar(bool filled) {
    Image img(kBarW, kBarH);
    cairo_t* cr = img.cr();
    if (!filled) {
        Painter::roundRect(cr, 1, 1, kBarW - 2, kBarH - 2, (kBarH - 2) / 2.0);
        Painter::vertical(cr, 0, kBarH, palette::kBrown.shade(0.1), palette::kBrown.shade(-0.3));
        cairo_fill(cr);
        // The 6-pixel inset gives a track of 548 by 22 with end radius 11, a full half circle. The
        // clip of the filled variant repeats these numbers, so change both together.
        Painter::roundRect(cr, 6, 6, kBarW - 12, kBarH - 12, (kBarH - 12) / 2.0);
        Painter::vertical(cr, 6, kBarH - 6, Rgba::hex(0x3A2412), Rgba::hex(0x6A4A2A));
        cairo_fill(cr);
        return img;
    }
    // The filled part covers exactly the track of the empty bar.
    cairo_save(cr);
    Painter::roundRect(cr, 6, 6, kBarW - 12, kBarH - 12, (kBarH - 12) / 2.0);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, kBarW, kBarH);
    Painter::vertical(cr, 6, kBarH - 6, palette::kGreen.shade(0.35), palette::kGreen.shade(-0.15));
    cairo_fill(cr);
    // Stripes repeat every 24 pixels and are 12 wide, so stripe and gap are equal. Starting at -20
    // puts the first one across the left edge: it runs from -20..-8 at the bottom to -8..4 at the
    // top. The clip trims whatever sticks out.
    for (int x = -20; x < kBarW; x += 24) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, kBarH);
        cairo_line_to(cr, x + 12, kBarH);
        cairo_line_to(cr, x + 24, 0);
        cairo_line_to(cr, x + 12, 0);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 7, kBarW, 7);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    return img;
}

// The disc sits off centre, low and to the left, to leave the top right corner for the badge,
// which spans 43..69 across and 1..27 down. Without a badge the icon argument is ignored.
Image plate(const Rgba& c, Icon badgeIcon, bool withBadge) {
    // A round number plate; the level number is written in its middle by the game.
    Image img(72, 72);
    cairo_t* cr = img.cr();
    Painter::glossyCircle(cr, 34, 38, 30, c, false);
    cairo_new_path(cr);
    cairo_arc(cr, 34, 38, 20, 0, 2 * kPi);
    Painter::radial(cr, 30, 32, 24, Rgba::hex(0xFFFFFF), palette::kCream);
    cairo_fill(cr);
    if (withBadge) {
        Painter::glossyCircle(cr, 56, 14, 13, palette::kOrange, false);
        Painter::icon(cr, badgeIcon, 56, 14, 18);
    }
    return img;
}

Image runner(int frame) {
    // The detective kid running along the chapter bar (13 frames).
    Image img(66, 76);
    cairo_t* cr = img.cr();
    // Thirteen frames make one full turn: frame 1 has phase 0 and frame 13 has 12/13 of a turn, so
    // going back to frame 1 continues the motion without a repeated pose.
    const double ph = (frame - 1) * 2 * kPi / 13;
    // The absolute value gives two bounces per turn, one for each step. Y grows downwards, so bob,
    // from 0 to 4, is subtracted to lift the figure; the shadow ignores it and stays on the
    // ground.
    const double bob = std::abs(std::sin(ph)) * 4;
    Painter::shadowCircle(cr, 33, 70, 14, 3, 0.2, 0);
    // Legs.
    for (int side = -1; side <= 1; side += 2) {
        // Half a turn between the legs makes them swing in opposite directions, up to 9 pixels
        // each way.
        const double swing = std::sin(ph + (side > 0 ? 0 : kPi)) * 9;
        cairo_new_path(cr);
        cairo_move_to(cr, 33 + side * 5, 52 - bob);
        // The foot follows 0.3 of the bounce, so when the hip rises 4 pixels the foot rises 1.2
        // and the leg appears to stretch.
        cairo_line_to(cr, 33 + side * 5 + swing, 66 - bob * 0.3);
        Painter::color(cr, palette::kNavy);
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_new_path(cr);
        // The shoe is a unit circle under a scaled matrix. The path survives the restore, and
        // painting afterwards keeps the outline equally thick all round instead of stretching it
        // with the ellipse.
        cairo_save(cr);
        cairo_translate(cr, 33 + side * 5 + swing + 2, 68 - bob * 0.3);
        cairo_scale(cr, 6, 3.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        Painter::fillOutlined(cr, palette::kRed, palette::kOutline, 1);
    }
    // Body and arms.
    Painter::roundRect(cr, 21, 36 - bob, 24, 20, 9);
    Painter::vertical(cr, 36 - bob, 56 - bob, palette::kOrange.shade(0.2), palette::kOrange.shade(-0.2));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 2);
    for (int side = -1; side <= 1; side += 2) {
        // The half-turn offset is on the other side than for the legs, so an arm swings against
        // the leg of its own side.
        const double swing = std::sin(ph + (side > 0 ? kPi : 0)) * 8;
        cairo_new_path(cr);
        cairo_move_to(cr, 33 + side * 11, 40 - bob);
        cairo_line_to(cr, 33 + side * 15 + swing, 50 - bob);
        Painter::stroke(cr, Rgba::hex(0xF2B98E), 5);
    }
    // Head with hat.
    cairo_new_path(cr);
    cairo_arc(cr, 33, 25 - bob, 15, 0, 2 * kPi);
    Painter::radial(cr, 29, 20 - bob, 20, Rgba::hex(0xFFE2C4), Rgba::hex(0xF2B98E));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 2);
    cairo_new_path(cr);
    cairo_move_to(cr, 16, 19 - bob);
    cairo_curve_to(cr, 20, 2 - bob, 46, 2 - bob, 50, 19 - bob);
    cairo_curve_to(cr, 42, 15 - bob, 24, 15 - bob, 16, 19 - bob);
    cairo_close_path(cr);
    Painter::fillOutlined(cr, palette::kBrown, palette::kOutline, 1);
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // The extra 3 pixels shift both eyes to the right, and the mouth is centred on the same x
        // of 36, which turns the face to the right.
        cairo_arc(cr, 33 + side * 5 + 3, 26 - bob, 2.4, 0, 2 * kPi);
        Painter::color(cr, palette::kOutline);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // With y pointing down, the angles from 0.1 to 0.9 pi trace the lower part of the circle,
    // which makes a smile. The stroke uses the outline colour still set by the eye loop.
    cairo_arc(cr, 36, 30 - bob, 4, 0.1 * kPi, 0.9 * kPi);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    return img;
}

Image marker(bool best) {
    // A pin bubble pointing down at the bar; the game writes the level number in its round part.
    Image img(64, 76);
    cairo_t* cr = img.cr();
    const Rgba c = best ? palette::kPurple : palette::kOrange;
    cairo_new_path(cr);
    // The arc runs over the top from 144 to 396 degrees and ends at about (53, 45), level with its
    // start at (11, 45). The line to (32, 72) and the closing edge form the point of the pin.
    cairo_arc(cr, 32, 30, 26, kPi * 0.8, kPi * 2.2);
    cairo_line_to(cr, 32, 72);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 3);
    Painter::color(cr, palette::kOutline);
    // Stroking before filling lets the gradient cover the inner half of the 3-pixel line, so 1.5
    // pixels remain visible outside the shape.
    cairo_stroke_preserve(cr);
    Painter::vertical(cr, 4, 72, c.shade(0.3), c.shade(-0.2));
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 32, 30, 18, 0, 2 * kPi);
    Painter::radial(cr, 28, 26, 22, Rgba::hex(0xFFFFFF), palette::kCream);
    cairo_fill(cr);
    if (best) {
        cairo_new_path(cr);
        cairo_move_to(cr, 18, 10);
        cairo_line_to(cr, 22, 0);
        cairo_line_to(cr, 27, 7);
        cairo_line_to(cr, 32, -1);
        cairo_line_to(cr, 37, 7);
        cairo_line_to(cr, 42, 0);
        cairo_line_to(cr, 46, 10);
        cairo_close_path(cr);
        Painter::fillOutlined(cr, palette::kYellow, palette::kOutline, 1.2);
    }
    return img;
}

Image versusTitle() {
    Image img(110, 66);
    cairo_t* cr = img.cr();
    Painter::glossyCircle(cr, 22, 33, 18, palette::kRed, false);
    Painter::glossyCircle(cr, 88, 33, 18, palette::kBlue, false);
    ArtKit::title(cr, "VS", 34, palette::kYellow, palette::kOrange, 55, 34, 60);
    return img;
}
} // namespace

// The banner is registered under two names that lead to the same drawing. Note that bar 1 is the
// filled part and bar 2 the empty one. The two button series at the end pass true as the button's
// flag for index 2 and false for any other index.
void LevelArt::registerAll(ArtCatalog& c) {
    c.add("img_level_kuang.png", [](const ArtArgs&) { return banner(); });
    c.add("level/img_level_kuang.png", [](const ArtArgs&) { return banner(); });
    c.add("iv_level_title_bg.png", [](const ArtArgs&) { return levelTitle(); });
    c.add("img_num%d.png", [](const ArtArgs& a) { return digit(a.index()); });
    c.add("pb_level_bg1.png", [](const ArtArgs&) { return chapterBar(true); });
    c.add("pb_level_bg2.png", [](const ArtArgs&) { return chapterBar(false); });
    c.add("iv_level_open_bg.png", [](const ArtArgs&) { return plate(palette::kGreen, Icon::Play, false); });
    c.add("iv_level_locked_bg.png", [](const ArtArgs&) { return plate(palette::kGrey, Icon::Lock, true); });
    c.add("iv_level_opened_bg.png", [](const ArtArgs&) { return plate(palette::kGold, Icon::Unlock, true); });
    c.add("img_level_moving%d.png", [](const ArtArgs& a) { return runner(a.index()); });
    c.add("iv_level_cur_bg.png", [](const ArtArgs&) { return marker(false); });
    c.add("iv_level_top_bg.png", [](const ArtArgs&) { return marker(true); });
    c.add("level/lv2.png", [](const ArtArgs&) { return versusTitle(); });
    c.add("level/btn_share%d.png", [](const ArtArgs& a) { return ArtKit::roundButton(60, palette::kGreen, a.index() == 2, Icon::Share); });
    c.add("level/btn_mubiao%d.png", [](const ArtArgs& a) { return ArtKit::roundButton(60, palette::kRed, a.index() == 2, Icon::Target); });
}
