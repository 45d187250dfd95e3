// The weekly race: mode cards, cover, timer bar, dots, tabs, the lock notice panel and the main
// menu's entry into the race.
#include "RaceArt.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <cmath>

namespace {
// Draws the race pictures and registers them in the art catalog under their file names.
// registerAll ties each name to a small function that builds a fresh Image when the recipe is run.
// Cards, cover, timer bar and tabs are drawn in larger design units through scaledImage, the
// others directly in pixels. Mode cards also borrow pictures from other recipes through stamp,
// which looks them up in the catalog at drawing time, so those recipes must be registered before a
// card is drawn.
constexpr double kPi = 3.14159265358979323846;
// Cards are drawn in a 250 x 300 design space and shown at 0.8 of it (200 x 240), so that a card,
// its gap and the race score above it fit the 480-point height of the race screen.
constexpr int kCardW = 250, kCardH = 300;
constexpr double kCardScale = 0.8;

// A picture of w x h drawn from a design space `scale` times larger.
Image scaledImage(double w, double h, double scale) {
    // Adding 0.5 rounds to the nearest pixel: the 156 x 48 tab at 0.8 gives 124.8 x 38.4 and
    // becomes 125 x 38, where plain truncation would make it 124 wide.
    Image img(static_cast<int>(w * scale + 0.5), static_cast<int>(h * scale + 0.5));
    // The scale stays set on the image's context, so callers keep using design units.
    cairo_scale(img.cr(), scale, scale);
    return img;
}

// Draws another recipe's picture centred at (cx, cy), scaled by s.
void stamp(cairo_t* cr, const std::string& pattern, const std::string& arg, double cx, double cy, double s,
           double rotation = 0) {
    // The lookup uses the pattern with its placeholder, not a finished file name. An unregistered
    // pattern leaves a gap in the picture instead of stopping the drawing.
    const Recipe* recipe = ArtCatalog::instance().find(pattern);
    if (!recipe) return;
    Image pic = (*recipe)(ArtArgs{pattern, arg, "en"});
    cairo_save(cr);
    // The source is offset by half its size, which puts its middle on the origin, so rotation and
    // scaling turn around (cx, cy). The caller's scale still applies: on a card, s = 1.05 shows
    // the picture at 1.05 * 0.8 = 0.84 of its own size.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation);
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, pic.surface(), -pic.width() / 2.0, -pic.height() / 2.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Indexed by mode, so the order has to match the cases in modeCard.
const Rgba kCardColors[9] = {palette::kSky,  palette::kPurple, Rgba::hex(0xB0B8C4), palette::kTeal, palette::kNavy,
                             palette::kPink, Rgba::hex(0x9B59D0), palette::kOrange, palette::kGreen};

Image modeCard(int mode) {
    Image img = scaledImage(kCardW, kCardH, kCardScale);
    cairo_t* cr = img.cr();
    // Colours repeat after nine modes, but the switch below does not: mode 9 would take the sky
    // blue of mode 0 and the butterflies of the default case. The mode must not be negative, as %
    // would keep the sign.
    const Rgba c = kCardColors[mode % 9];
    Painter::shadowRect(cr, 8, 8, kCardW - 16, kCardH - 16, 24, 5, 0.4, 3);
    Painter::roundRect(cr, 4, 4, kCardW - 8, kCardH - 8, 26);
    Painter::vertical(cr, 4, kCardH - 4, Rgba::hex(0xFFFFFF), palette::kPaper);
    cairo_fill(cr);
    // The picture window of the card.
    // The picture window leaves room for the timer bar, centred 16 % of the card above its bottom.
    const double wx = 18, wy = 40, ww = kCardW - 36, wh = kCardH - 112;
    // The clip holds until the restore after the switch and keeps rays and stamped pictures inside
    // the rounded window. The window spans y 40 to 228; the 32-unit timer bar centred at 252
    // begins at 236, which leaves 8 units between them.
    cairo_save(cr);
    Painter::roundRect(cr, wx, wy, ww, wh, 16);
    cairo_clip(cr);
    cairo_rectangle(cr, wx, wy, ww, wh);
    Painter::vertical(cr, wy, wy + wh, c.shade(0.35), c.shade(-0.1));
    cairo_fill(cr);
    Painter::rays(cr, wx + ww / 2, wy + wh / 2, ww, 14, Rgba::hex(0xFFFFFF), 0.2, 0);
    const double mx = wx + ww / 2, my = wy + wh / 2;
    switch (mode) {
    case 0:
        stamp(cr, "qiqiu%d.png", "0", mx - 50, my + 10, 0.9, -0.2);
        stamp(cr, "qiqiu%d.png", "2", mx + 48, my + 4, 0.85, 0.2);
        // Stamped last, so that the middle picture overlaps its two neighbours.
        stamp(cr, "qiqiu%d.png", "1", mx, my - 6, 1.05);
        break;
    case 1:
        for (int i = 0; i < 5; ++i) {
            cairo_new_path(cr);
            // The absolute value folds the sine upwards, so the dots bounce on a floor at my + 40.
            // The last one has sin(3.6) = -0.44 and is lifted by about 27 units instead of sinking
            // below the floor. Opacity grows from 0.35 to 0.75 towards the large ball.
            cairo_arc(cr, mx - 60 + i * 22, my + 40 - std::abs(std::sin(i * 0.9)) * 60, 4, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35 + i * 0.1);
            cairo_fill(cr);
        }
        stamp(cr, "tanqiu%d.png", "1", mx + 40, my - 20, 1.8);
        break;
    case 2: {
        Painter::roundRect(cr, mx - 70, my - 50, 140, 100, 10);
        Painter::vertical(cr, my - 50, my + 50, Rgba::hex(0xE6E8EC), Rgba::hex(0xA8ADB8));
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 50, my + 10);
        cairo_curve_to(cr, mx - 20, my - 30, mx + 10, my + 40, mx + 45, my - 10);
        cairo_set_source_rgba(cr, 1, 0.85, 0.4, 1);
        cairo_set_line_width(cr, 22);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_save(cr);
        // The origin moves close to the end of the stroke and tilts, so both rectangles can be
        // given upright around it. The blue one covers the lower 24 of the 60 units.
        cairo_translate(cr, mx + 50, my - 18);
        cairo_rotate(cr, -0.6);
        Painter::roundRect(cr, -18, -30, 36, 60, 8);
        Painter::fillOutlined(cr, palette::kPink, palette::kOutline, 1.5);
        Painter::roundRect(cr, -18, 6, 36, 24, 6);
        Painter::fillOutlined(cr, palette::kBlue, palette::kOutline, 1.5);
        cairo_restore(cr);
        break;
    }
    case 3: {
        Painter::roundRect(cr, mx - 8, my - 70, 16, 140, 6);
        Painter::fillOutlined(cr, palette::kGold, palette::kOutline, 1.5);
        // The sign of side mirrors one triangle to both sides of the bar; the right one is filled
        // at 0.6 opacity.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, mx + side * 20, my + 40);
            cairo_line_to(cr, mx + side * 80, my + 40);
            cairo_line_to(cr, mx + side * 20, my - 40);
            cairo_close_path(cr);
            Painter::fillOutlined(cr, side < 0 ? palette::kYellow : palette::kYellow.alpha(0.6), palette::kOutline, 1.5);
        }
        break;
    }
    case 4: {
        // This dark layer dims the gradient and rays already painted. The glow, the beam and the
        // star must follow it to stay bright.
        cairo_rectangle(cr, wx, wy, ww, wh);
        cairo_set_source_rgba(cr, 0.03, 0.03, 0.1, 0.75);
        cairo_fill(cr);
        Painter::glow(cr, mx + 10, my + 10, 70, Rgba::hex(0xFFF6C0), 1);
        cairo_new_path(cr);
        cairo_move_to(cr, wx + 10, wy + 6);
        cairo_line_to(cr, mx - 40, my + 40);
        cairo_line_to(cr, mx + 60, my + 20);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0.97, 0.7, 0.35);
        cairo_fill(cr);
        Painter::star(cr, mx + 10, my + 14, 22, palette::kYellow);
        break;
    }
    case 5:
        stamp(cr, "xigua%d.png", "7", mx - 24, my - 4, 1.5, -0.3);
        stamp(cr, "xigua%d.png", "8", mx + 28, my + 12, 1.5, 0.3);
        // The slash comes after both pictures, so that it runs across them.
        cairo_new_path(cr);
        cairo_move_to(cr, mx - 80, my + 60);
        cairo_line_to(cr, mx + 80, my - 60);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        break;
    case 6:
        stamp(cr, "ddg%d.png", "3", mx - 30, my + 18, 1.0);
        stamp(cr, "ddg%d.png", "9", mx + 40, my - 20, 0.7);
        break;
    case 7:
        Painter::star(cr, mx - 45, my, 34, palette::kYellow);
        Painter::star(cr, mx + 45, my, 34, palette::kYellow);
        ArtKit::title(cr, "=", 48, Rgba::hex(0xFFFFFF), palette::kCream, mx, my, 40);
        break;
    default:
        // The butterflies of the mode, from the figure's own pictures.
        for (int k = 0; k < 2; ++k) {
            // Wing offsets grow with the scale, 33 units at 2.2 and 22.5 at 1.5, which keeps the
            // proportions of both butterflies. The body is stamped last, over the inner edges of
            // the wings.
            const double bx = k == 0 ? mx - 28 : mx + 46, by = k == 0 ? my + 14 : my - 34, s = k == 0 ? 2.2 : 1.5;
            stamp(cr, "zsgame/hudie_wing_%s.png", "l", bx - 15 * s, by, s, k == 0 ? -0.15 : 0.1);
            stamp(cr, "zsgame/hudie_wing_%s.png", "r", bx + 15 * s, by, s, k == 0 ? 0.15 : -0.1);
            stamp(cr, "zsgame/hudie_body.png", "", bx, by - 4 * s, s);
        }
        for (int i = 0; i < 5; ++i) Painter::sparkle(cr, mx - 80 + i * 40, my + 60 - (i % 2) * 20, 6, palette::kYellow, 0.9);
        break;
    }
    // The clip has to end here. Otherwise the outer half of the window's outline would be cut off,
    // and the title plate, which lies above the window, would not show at all.
    cairo_restore(cr);
    Painter::roundRect(cr, wx, wy, ww, wh, 16);
    Painter::stroke(cr, palette::kOutline.alpha(0.8), 3);
    // Title plate under the title label (centred 4 % of the card below its top edge).
    Painter::roundRect(cr, 30, 2, kCardW - 60, 30, 15);
    Painter::vertical(cr, 2, 32, c.shade(0.2), c.shade(-0.25));
    // Filling with preserve keeps the path for the outline stroked next.
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 2.5);
    // The rim follows the plate because the plate starts at y 2, above the card's edge at y 4; the
    // rim line therefore runs across it.
    Painter::roundRect(cr, 4, 4, kCardW - 8, kCardH - 8, 26);
    Painter::stroke(cr, c.shade(-0.35), 5);
    Painter::star(cr, 24, kCardH - 26, 10, palette::kYellow);
    Painter::star(cr, kCardW - 24, kCardH - 26, 10, palette::kYellow);
    return img;
}

Image cardCover() {
    Image img = scaledImage(kCardW, kCardH, kCardScale);
    cairo_t* cr = img.cr();
    // Same inset and corner radius as the body in modeCard, so the dark layer fits the card's
    // outline when laid over it.
    Painter::roundRect(cr, 4, 4, kCardW - 8, kCardH - 8, 26);
    cairo_set_source_rgba(cr, 0.1, 0.05, 0.15, 0.68);
    cairo_fill(cr);
    Painter::glossyCircle(cr, kCardW / 2.0, kCardH * 0.62, 34, palette::kGreen, false);
    Painter::icon(cr, Icon::Check, kCardW / 2.0, kCardH * 0.62, 38);
    // Drawn after the green circle, so the smaller lock badge overlaps its lower right edge.
    Painter::glossyCircle(cr, kCardW / 2.0 + 30, kCardH * 0.62 + 26, 16, palette::kOrange, false);
    Painter::icon(cr, Icon::Lock, kCardW / 2.0 + 30, kCardH * 0.62 + 26, 20);
    return img;
}

Image timerBar() {
    // Comes out as 152 x 26 pixels, since 25.6 is rounded up.
    Image img = scaledImage(190, 32, kCardScale);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 1, 1, 188, 30, 15);
    Painter::vertical(cr, 1, 31, Rgba::hex(0x3A2A5A), Rgba::hex(0x1E1434));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.7}, 2);
    Painter::icon(cr, Icon::Clock, 18, 16, 22);
    return img;
}

Image pageDot(bool on) {
    // Both states share one size and centre, so swapping them does not move the dot.
    Image img(20, 20);
    if (on) {
        Painter::glossyCircle(img.cr(), 10, 10, 8, palette::kYellow, false);
    } else {
        cairo_new_path(img.cr());
        cairo_arc(img.cr(), 10, 10, 7, 0, 2 * kPi);
        cairo_set_source_rgba(img.cr(), 1, 1, 1, 0.55);
        cairo_fill_preserve(img.cr());
        Painter::stroke(img.cr(), Rgba{0.3, 0.2, 0.1, 0.6}, 1.5);
    }
    return img;
}

Image tab(bool selected) {
    // 125 x 38: the two tabs end left of the page dots of eight cards.
    Image img = scaledImage(156, 48, kCardScale);
    cairo_t* cr = img.cr();
    const Rgba c = selected ? palette::kOrange : Rgba::hex(0xB89A7A);
    cairo_new_path(cr);
    cairo_move_to(cr, 2, 46);
    cairo_line_to(cr, 2, 18);
    // With y pointing down, Cairo's angles run clockwise: pi to 1.5 pi is the top left corner,
    // from (2, 18) to (20, 0). The bottom corners stay square.
    cairo_arc(cr, 20, 18, 18, kPi, 1.5 * kPi);
    cairo_line_to(cr, 136, 0);
    cairo_arc(cr, 136, 18, 18, 1.5 * kPi, 2 * kPi);
    cairo_line_to(cr, 154, 46);
    cairo_close_path(cr);
    Painter::vertical(cr, 0, 46, c.shade(0.3), c.shade(-0.1));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 2.5);
    Painter::roundRect(cr, 10, 5, 136, 12, 6);
    cairo_set_source_rgba(cr, 1, 1, 1, selected ? 0.5 : 0.25);
    cairo_fill(cr);
    return img;
}

Image tabLine() {
    Image img(800, 10);
    cairo_t* cr = img.cr();
    cairo_rectangle(cr, 0, 0, 800, 10);
    Painter::vertical(cr, 0, 10, palette::kOrange.shade(-0.1), palette::kOrange.shade(-0.4));
    cairo_fill(cr);
    // A light edge over the top two pixels of the gradient.
    cairo_rectangle(cr, 0, 0, 800, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
    return img;
}

// The main menu's entry into the race: a gold button as tall as the big play buttons, a trophy in
// its upper part; the game writes the race's name into its lower part.
Image raceEntry() {
    Image img(124, 96);
    cairo_t* cr = img.cr();
    Painter::glossyRect(cr, 3, 3, 118, 87, 26, palette::kGold, false);
    Painter::glow(cr, 62, 32, 34, Rgba::hex(0xFFF6C0), 0.6);
    // About 44 pixels tall around y 32, the trophy ends near y 54, just above the caption band
    // that starts at 56. The band is painted later and covers the lower part of the glow.
    Painter::icon(cr, Icon::Trophy, 62, 32, 44);
    Painter::sparkle(cr, 22, 20, 7, Rgba::hex(0xFFFFFF), 0.9);
    Painter::sparkle(cr, 100, 26, 5, Rgba::hex(0xFFFFFF), 0.8);
    // A darker band behind the caption keeps light text readable on the gold.
    Painter::roundRect(cr, 10, 56, 104, 26, 13);
    cairo_set_source_rgba(cr, 0.30, 0.13, 0.0, 0.8);
    cairo_fill(cr);
    return img;
}

Image noticePanel() {
    Image img(440, 270);
    Painter::panel(img.cr(), 4, 4, 432, 262, 28, palette::kPurple, palette::kCream);
    Painter::icon(img.cr(), Icon::Clock, 52, 50, 46);
    return img;
}
} // namespace

// The names are the keys the catalog is searched by, so they must match what callers ask for. A %d
// entry serves a whole family of pictures, with the number read through index().
void RaceArt::registerAll(ArtCatalog& c) {
    c.add("race/sp_type_%d.png", [](const ArtArgs& a) { return modeCard(a.index()); });
    c.add("sp_type_cover.png", [](const ArtArgs&) { return cardCover(); });
    c.add("sp_timer_bar.png", [](const ArtArgs&) { return timerBar(); });
    c.add("sp_dot1.png", [](const ArtArgs&) { return pageDot(true); });
    c.add("sp_dot2.png", [](const ArtArgs&) { return pageDot(false); });
    c.add("bg_dialog_race.png", [](const ArtArgs&) { return noticePanel(); });
    c.add("race/label_select.png", [](const ArtArgs&) { return tab(true); });
    c.add("race/label_normal.png", [](const ArtArgs&) { return tab(false); });
    c.add("race/line.png", [](const ArtArgs&) { return tabLine(); });
    c.add("Start/btn_race.png", [](const ArtArgs&) { return raceEntry(); });
    // Only index 2 passes true here; other numbers share the other look.
    c.add("race/btn_rank%d.png", [](const ArtArgs& a) { return ArtKit::roundButton(60, palette::kPurple, a.index() == 2, Icon::Trophy); });
}
