// Backgrounds, header, toast, dialog panels and the stock buttons every screen shares.
#include "CommonArt.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <cmath>

namespace {
// M_PI is not part of standard C++, so the constant is defined here. With y growing downward, an
// arc from 0 to 2 * kPi is a full circle and one from 0 to kPi is the lower half, which header()
// uses for its scallops.
constexpr double kPi = 3.14159265358979323846;

// (x, y) is the centre of the left puff, not a corner, and s scales the whole shape. For cloud(cr,
// 60, 110, 70, 0.9) the left puff has radius 35 and starts at x = 25, the middle one is centred at
// (98.5, 96) with radius 43.4, and the right one ends near x = 178. The bar's lower edge, y + s *
// 0.5, is level with the bottom of the left puff.
void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, s * 0.5, 0, 2 * kPi);
    // Without a new sub-path cairo would join the end of the previous arc to the start of the next
    // with a straight line, which would become part of the filled shape.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + s * 0.55, y - s * 0.2, s * 0.62, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + s * 1.2, y, s * 0.48, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    Painter::roundRect(cr, x, y - s * 0.1, s * 1.2, s * 0.6, s * 0.3);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

// Painted back to front, since each fill covers what lies under it: sky, rays and glow, clouds,
// hills, then flowers. Moving a step changes what hides what.
Image meadowBackground() {
    // The menus' backdrop: a sunny sky with soft rays, clouds, rolling hills and flowers.
    Image img(800, 480);
    cairo_t* cr = img.cr();
    cairo_rectangle(cr, 0, 0, 800, 480);
    Painter::vertical(cr, 0, 480, Rgba::hex(0x5EC8FF), Rgba::hex(0xCFF1FF));
    cairo_fill(cr);
    Painter::rays(cr, 400, 140, 620, 24, Rgba::hex(0xFFFFFF), 0.22, 0);
    Painter::glow(cr, 400, 140, 220, Rgba::hex(0xFFFBE0), 0.55);
    cloud(cr, 60, 110, 70, 0.9);
    cloud(cr, 600, 80, 90, 0.85);
    cloud(cr, 330, 60, 50, 0.7);
    cloud(cr, 700, 200, 50, 0.6);
    const Rgba hills[3] = {Rgba::hex(0x9BE07A), Rgba::hex(0x73CC52), Rgba::hex(0x52B436)};
    for (int i = 0; i < 3; ++i) {
        // The bases are 330, 375 and 420, so each nearer hill starts lower and covers the foot of
        // the one behind it. The ridge below swings at most 28 + 10 = 38 pixels around its base,
        // and i shifts and widens its wave so that the three ridges do not run parallel.
        const double base = 330 + i * 45;
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 480);
        cairo_line_to(cr, 0, base);
        // x = 800 is included, so the ridge reaches the right edge before the outline drops to the
        // bottom corner.
        for (int x = 0; x <= 800; x += 10)
            cairo_line_to(cr, x, base - 28 * std::sin((x + i * 170) / (120.0 + i * 30)) - 10 * std::sin(x / 37.0));
        cairo_line_to(cr, 800, 480);
        cairo_close_path(cr);
        // The gradient starts at base - 40, just above the highest crest possible at base - 38.
        Painter::vertical(cr, base - 40, 480, hills[i].shade(0.15), hills[i].shade(-0.15));
        cairo_fill(cr);
    }
    // ArtKit::random() advances this state on each call, so the order and number of draws decide
    // the picture: one more draw inside the loop would move and resize the flowers that follow.
    unsigned seed = 1;
    const Rgba petals[4] = {palette::kPink, palette::kYellow, Rgba::hex(0xFFFFFF), palette::kPurple.shade(0.3)};
    for (int i = 0; i < 46; ++i) {
        const double x = ArtKit::random(seed) * 800, y = 400 + ArtKit::random(seed) * 75;
        const double s = 3 + ArtKit::random(seed) * 3;
        const Rgba p = petals[i % 4];
        // Five petals sit 72 degrees apart at distance s with radius 0.7 s. Neighbours are about
        // 1.18 s apart, so they overlap, but they leave a hole of radius 0.3 s in the middle. The
        // orange centre of radius 0.55 s is drawn afterwards to cover it.
        for (int k = 0; k < 5; ++k) {
            cairo_new_path(cr);
            cairo_arc(cr, x + s * std::cos(k * 2 * kPi / 5), y + s * std::sin(k * 2 * kPi / 5), s * 0.7, 0, 2 * kPi);
            Painter::color(cr, p);
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        cairo_arc(cr, x, y, s * 0.55, 0, 2 * kPi);
        Painter::color(cr, palette::kOrange);
        cairo_fill(cr);
    }
    return img;
}

Image starryBackground() {
    // The reward screens' backdrop: a violet evening with twinkles and a soft spotlight.
    Image img(800, 480);
    cairo_t* cr = img.cr();
    cairo_rectangle(cr, 0, 0, 800, 480);
    Painter::vertical(cr, 0, 480, Rgba::hex(0x6A3FC8), Rgba::hex(0xE66FB0));
    cairo_fill(cr);
    Painter::rays(cr, 400, 480, 700, 20, Rgba::hex(0xFFFFFF), 0.12, 0);
    Painter::glow(cr, 400, 300, 320, Rgba::hex(0xFFE6F6), 0.35);
    // A different start value from the meadow's 1, so the two backdrops do not scatter their
    // details from the same number sequence.
    unsigned seed = 2;
    for (int i = 0; i < 70; ++i) {
        const double x = ArtKit::random(seed) * 800, y = ArtKit::random(seed) * 480;
        const double s = 2 + ArtKit::random(seed) * 7;
        // Every fifth twinkle is a large sparkle, 14 of the 70; the others are plain dots. The
        // three random draws come before this choice, so changing the ratio leaves all positions
        // as they are.
        if (i % 5 == 0) Painter::sparkle(cr, x, y, s * 1.6, Rgba::hex(0xFFF6C0), 0.9);
        else {
            cairo_new_path(cr);
            cairo_arc(cr, x, y, s * 0.25, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
            cairo_fill(cr);
        }
    }
    // Bunting along the top.
    const Rgba flags[4] = {palette::kYellow, palette::kPink, palette::kSky, palette::kGreen};
    // Flags are 36 wide on a step of 42, which leaves gaps of 6 pixels. The sine lets their left
    // corners hang between y = 32 and 48, like a slack string.
    for (int i = 0; i < 20; ++i) {
        const double x = i * 42 + 4;
        const double y = 40 + 8 * std::sin(i * 0.8);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 36, y + 2);
        cairo_line_to(cr, x + 18, y + 30);
        cairo_close_path(cr);
        Painter::color(cr, flags[i % 4].alpha(0.85));
        cairo_fill(cr);
    }
    return img;
}

Image header() {
    Image img(800, 40);
    cairo_t* cr = img.cr();
    cairo_rectangle(cr, 0, 0, 800, 34);
    Painter::vertical(cr, 0, 34, palette::kOrange.shade(0.25), palette::kOrange.shade(-0.15));
    cairo_fill(cr);
    // Scalloped lower edge.
    for (int x = 0; x <= 800; x += 20) {
        cairo_new_path(cr);
        // The half circle is centred at y = 33, one pixel inside the band that ends at 34, and
        // filled with the same shade as the band's lowest colour, so no seam shows between them.
        cairo_arc(cr, x + 10, 33, 10, 0, kPi);
        Painter::color(cr, palette::kOrange.shade(-0.15));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 0, 800, 12);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 30);
    cairo_line_to(cr, 800, 30);
    const double dash[2] = {8, 6};
    // The dash pattern stays set on the context, so any stroke added after this one would be
    // dashed too unless the pattern is reset.
    cairo_set_dash(cr, dash, 2, 0);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.6}, 1.5);
    return img;
}

Image toastBackground() {
    Image img(320, 60);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 2, 2, 316, 56, 20);
    cairo_set_source_rgba(cr, 0.16, 0.09, 0.04, 0.82);
    // The path must survive the fill because the border is stroked along it; a plain cairo_fill
    // would clear it. The border is 2.5 wide and centred on the path, so it reaches 1.25 pixels
    // outwards and fits in the 2-pixel margin.
    cairo_fill_preserve(cr);
    Painter::stroke(cr, Rgba{1, 0.85, 0.4, 0.9}, 2.5);
    return img;
}

Image listPanel() {
    // Nine-slice list panel: the centre region (350, 200, 20 x 20) stretches.
    Image img(720, 420);
    // The rounded corners end about 30 pixels from the edges, far from the stretched strips at x
    // 350 to 370 and y 200 to 220, so they keep their shape at any panel size. A detail drawn
    // inside those strips would be distorted.
    Painter::panel(img.cr(), 4, 4, 712, 410, 26, palette::kWood, palette::kCream);
    return img;
}

Image listRow() {
    // One row of the missions list: 698 x 62, a soft rounded strip.
    Image img(698, 62);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 2, 3, 694, 56, 16);
    Painter::vertical(cr, 3, 59, Rgba::hex(0xFFFFFF, 0.95), palette::kPaper);
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kWood.shade(-0.1), 2);
    Painter::roundRect(cr, 8, 7, 682, 16, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
    return img;
}

// A key of the code keypad: a small sky-blue button with its character, the orange erase arrow
// or the green check that sends the code.
Image codeKey(const std::string& key) {
    Image img(44, 46);
    // Only "del" and "ok" are special. Any other key, such as "7", gets the sky colour and is
    // written on the button as it stands.
    const Rgba color = key == "del" ? palette::kOrange : key == "ok" ? palette::kGreen : palette::kSky;
    Painter::glossyRect(img.cr(), 2, 1, 40, 41, 12, color, false);
    if (key == "del" || key == "ok") {
        Painter::icon(img.cr(), key == "del" ? Icon::Back : Icon::Check, 22, 21.5, 26);
    } else {
        // (22, 21.5) is the middle of the button face, 2 + 40 / 2 and 1 + 41 / 2, not of the
        // picture. The icons use the same point.
        ArtKit::caption(img.cr(), key, 24, 22, 21.5);
    }
    return img;
}

Image dialogPanel() {
    Image img(460, 310);
    cairo_t* cr = img.cr();
    Painter::panel(cr, 6, 16, 448, 288, 30, palette::kOrange, palette::kCream);
    // A ribbon-ready lip at the top.
    Painter::roundRect(cr, 150, 4, 160, 26, 13);
    // The lip spans y 4 to 30 while the panel starts at 16, so it has to be painted after the
    // panel to lie over its upper border. Both are centred on x = 230.
    Painter::vertical(cr, 4, 30, palette::kOrange.shade(0.3), palette::kOrange.shade(-0.1));
    cairo_fill(cr);
    return img;
}

Image pauseTitle() {
    Image img(280, 70);
    cairo_t* cr = img.cr();
    // The ribbon's middle is (34 + 212 / 2, 8 + 50 / 2) = (140, 33), the point the circle and the
    // pause icon share; move all three together.
    Painter::ribbon(cr, 34, 8, 212, 50, palette::kBlue);
    Painter::glossyCircle(cr, 140, 33, 22, palette::kYellow, false);
    Painter::icon(cr, Icon::Pause, 140, 33, 24);
    return img;
}

Image welcomeLogo() {
    // The start-up logo: the studio name around a magnifier.
    Image img(440, 260);
    cairo_t* cr = img.cr();
    // The glow fades out inside the picture (an ellipse squeezed to its height): a glow cut by the
    // picture's edge shows as a faint box on the white welcome screen.
    cairo_save(cr);
    // Translating before scaling keeps the glow's centre at (220, 128). The factor 126 / 210 = 0.6
    // turns the radius of 210 into an ellipse covering x 10 to 430 and y 2 to 254, inside the 440
    // x 260 picture.
    cairo_translate(cr, 220, 128);
    cairo_scale(cr, 1.0, 126.0 / 210.0);
    Painter::glow(cr, 0, 0, 210, palette::kYellow, 0.45);
    // Without the restore, the circle, icon, title and sparkles would be shifted and squashed as
    // well.
    cairo_restore(cr);
    Painter::glossyCircle(cr, 220, 96, 70, palette::kOrange, false);
    Painter::icon(cr, Icon::Magnifier, 220, 96, 92);
    ArtKit::title(cr, "Kelvane", 62, Rgba::hex(0xFFE36E), palette::kOrange, 220, 200, 420);
    Painter::sparkle(cr, 130, 50, 20, palette::kYellow, 1);
    Painter::sparkle(cr, 318, 150, 16, palette::kYellow, 1);
    return img;
}

Image videoButton(bool pressed) {
    Image img(70, 62);
    cairo_t* cr = img.cr();
    Painter::glossyRect(cr, 2, 2, 66, 54, 16, palette::kPurple, pressed);
    // The icon drops 2 pixels when pressed, to follow the button; the star in the corner stays
    // where it is.
    Painter::icon(cr, Icon::Video, 35, 29 + (pressed ? 2 : 0), 36);
    Painter::star(cr, 58, 12, 9, palette::kYellow);
    return img;
}
} // namespace

// Registering draws nothing: each lambda runs only when its recipe is called. The catalog keeps
// one recipe per pattern, so adding a pattern again, here or in an art class registered later,
// silently replaces the earlier one.
void CommonArt::registerAll(ArtCatalog& c) {
    c.add("bg/bg.png", [](const ArtArgs&) { return meadowBackground(); });
    c.add("bless/bless_bg.png", [](const ArtArgs&) { return starryBackground(); });
    c.add("common/iv_head_bg.png", [](const ArtArgs&) { return header(); });
    c.add("common/toast_bg.png", [](const ArtArgs&) { return toastBackground(); });
    c.add("common/bg_targets.png", [](const ArtArgs&) { return listPanel(); });
    c.add("common/bg_target.png", [](const ArtArgs&) { return listRow(); });
    // Buttons come in pairs that must agree in size, colour and icon and differ only in the
    // pressed flag, or the button would change shape when touched. The suffix of the pressed
    // picture varies from pair to pair.
    c.add("common/btn_now1.png", [](const ArtArgs&) { return ArtKit::button(180, 58, palette::kGreen, false); });
    c.add("common/btn_now2.png", [](const ArtArgs&) { return ArtKit::button(180, 58, palette::kGreen, true); });
    c.add("common/btn_later1.png", [](const ArtArgs&) { return ArtKit::button(180, 58, palette::kOrange, false); });
    c.add("common/btn_later2.png", [](const ArtArgs&) { return ArtKit::button(180, 58, palette::kOrange, true); });
    c.add("common/btn_mark.png", [](const ArtArgs&) { return ArtKit::roundButton(62, palette::kPink, false, Icon::Heart); });
    c.add("common/btn_mark1.png", [](const ArtArgs&) { return ArtKit::roundButton(62, palette::kPink, true, Icon::Heart); });
    c.add("bless/btn_back.png", [](const ArtArgs&) { return ArtKit::roundButton(60, palette::kOrange, false, Icon::Back); });
    c.add("bless/btn_back_clicked.png", [](const ArtArgs&) { return ArtKit::roundButton(60, palette::kOrange, true, Icon::Back); });
    c.add("savedata/btn_cundang_share.png", [](const ArtArgs&) { return ArtKit::button(170, 56, palette::kBlue, false); });
    c.add("savedata/btn_cundang_share1.png", [](const ArtArgs&) { return ArtKit::button(170, 56, palette::kBlue, true); });
    // Cloud saves of a slot: the row's cloud button, the dialog's two choices and the code keypad
    // (one picture per key, so each key is its own button).
    c.add("savedata/btn_cloud.png", [](const ArtArgs&) { return ArtKit::roundButton(56, palette::kSky, false, Icon::Cloud); });
    c.add("savedata/btn_cloud1.png", [](const ArtArgs&) { return ArtKit::roundButton(56, palette::kSky, true, Icon::Cloud); });
    c.add("savedata/btn_cloud_save.png", [](const ArtArgs&) { return ArtKit::button(250, 58, palette::kBlue, false); });
    c.add("savedata/btn_cloud_save1.png", [](const ArtArgs&) { return ArtKit::button(250, 58, palette::kBlue, true); });
    c.add("savedata/btn_cloud_load.png", [](const ArtArgs&) { return ArtKit::button(250, 58, palette::kGreen, false); });
    c.add("savedata/btn_cloud_load1.png", [](const ArtArgs&) { return ArtKit::button(250, 58, palette::kGreen, true); });
    // The only recipe here that reads its arguments: the item that replaces %s is the key itself,
    // so "del" yields the erase key and "ok" the check.
    c.add("savedata/cloud_key_%s.png", [](const ArtArgs& a) { return codeKey(a.arg); });
    c.add("welcome.png", [](const ArtArgs&) { return welcomeLogo(); });
    c.add("Start/bg_pause.png", [](const ArtArgs&) { return dialogPanel(); });
    c.add("Start/iv_pause_title.png", [](const ArtArgs&) { return pauseTitle(); });
    c.add("Start/btn_pause_bg1.png", [](const ArtArgs&) { return ArtKit::button(210, 58, palette::kOrange, false); });
    c.add("Start/btn_pause_bg2.png", [](const ArtArgs&) { return ArtKit::button(210, 58, palette::kOrange, true); });
    c.add("Start/iv_help_times.png", [](const ArtArgs&) { return ArtKit::badge(30); });
    c.add("Start/btnVideo.png", [](const ArtArgs&) { return videoButton(false); });
    c.add("Start/btnVideo_select.png", [](const ArtArgs&) { return videoButton(true); });
}
