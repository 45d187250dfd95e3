// The main menu: title, big play buttons and their shines, the small round buttons.
#include "MenuArt.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// The canvas sizes are shared on purpose: flash draws on the same 240 by 96 canvas as the play
// button, so its band lines up when laid over it at the same position, and circleWave adds 20
// pixels on each side of the two-player size for its ring.
constexpr int kPlayW = 240, kPlayH = 96;
constexpr int kPvpW = 210, kPvpH = 96;
constexpr int kTitleW = 540, kTitleH = 180;

// The face is inset 3 pixels at the left, top and right but 6 at the bottom, since the shadow of
// glossyRect falls downwards. For the 240 by 96 canvas the face ends at y 90 and the shadow at y
// 95, so nothing is cut off.
Image bigButton(int w, int h, const Rgba& c) {
    Image img(w, h);
    cairo_t* cr = img.cr();
    Painter::glossyRect(cr, 3, 3, w - 6, h - 9, (h - 9) * 0.45, c, false);
    return img;
}

// Frames count from 1 to 10 and x moves 40 pixels a frame, from -60 to 300. In frames 1 and 10
// both bands lie outside the canvas, so the sweep starts and ends on an empty picture.
Image flash(int frame) {
    // A light band that sweeps across the play button in ten frames.
    Image img(kPlayW, kPlayH);
    cairo_t* cr = img.cr();
    const double x = -60 + (kPlayW + 120) * (frame - 1) / 9.0;
    cairo_save(cr);
    // The clip lies 3 pixels inside the face drawn by bigButton, which keeps the light off the
    // dark rim. A clip can only shrink, so the save and restore around it are what lift it again.
    Painter::roundRect(cr, 6, 6, kPlayW - 12, kPlayH - 15, (kPlayH - 15) * 0.45);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x + 36, 0);
    cairo_line_to(cr, x + 6, kPlayH);
    cairo_line_to(cr, x - 30, kPlayH);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
    cairo_new_path(cr);
    // A thinner, fainter band runs 10 pixels ahead of the wide one with the same 30 pixel slant.
    cairo_move_to(cr, x + 46, 0);
    cairo_line_to(cr, x + 56, 0);
    cairo_line_to(cr, x + 26, kPlayH);
    cairo_line_to(cr, x + 16, kPlayH);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
    return img;
}

// The outline keeps a distance gx from its base rectangle, and the radius grows by the same gx so
// that the ring stays parallel to it. Frame 1 gives a gap of 4, a line of 6 and alpha 0.85; frame
// 9 gives 14, 3.5 and about 0.43; frame 17 has alpha 0 and is invisible.
Image circleWave(int frame) {
    // A ring that grows out of the two-player button and fades (frames 1..17).
    Image img(kPvpW + 40, kPvpH + 40);
    cairo_t* cr = img.cr();
    const double t = (frame - 1) / 16.0;
    const double gx = 20 * t + 4;
    Painter::roundRect(cr, 20 - gx, 18 - gx, kPvpW - 6 + 2 * gx, kPvpH - 8 + 2 * gx, (kPvpH - 8) * 0.45 + gx);
    Painter::stroke(cr, Rgba{1, 1, 0.8, 0.85 * (1 - t)}, 5 * (1 - t) + 1);
    return img;
}

// Both title and titleShine draw through here, so the shining frames match the still picture
// exactly. The order matters: the glow goes under everything, the magnifier and stars on top.
void drawTitle(cairo_t* cr, const std::string& lang) {
    Painter::glow(cr, kTitleW / 2.0, 80, 240, Rgba::hex(0xFFFFFF), 0.5);
    const double size = lang == "en" ? 58 : 74;
    // The words keep between the magnifier at the left end (it covered their first letter) and the
    // star at the right end.
    ArtKit::title(cr, ArtKit::word("title", lang), size, Rgba::hex(0xFFF06A), palette::kOrange, kTitleW / 2.0 + 8, 76,
                  kTitleW - 150);
    // Subtitle plate.
    Painter::roundRect(cr, 140, 126, 260, 40, 20);
    // The gradient ends must equal the plate's top and bottom, 126 and 126 + 40, or the shading
    // would be cut short. The path is then kept for the outline.
    Painter::vertical(cr, 126, 166, palette::kPink.shade(0.2), palette::kPink.shade(-0.15));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 2.5);
    ArtKit::caption(cr, ArtKit::word("subtitle", lang), 22, kTitleW / 2.0, 146, 240);
    Painter::icon(cr, Icon::Magnifier, 40, 60, 58);
    Painter::star(cr, kTitleW - 36, 46, 22, palette::kYellow);
    Painter::star(cr, kTitleW - 70, 110, 13, palette::kYellow);
}

Image title(const std::string& lang) {
    Image img(kTitleW, kTitleH);
    drawTitle(img.cr(), lang);
    return img;
}

// The glint centre x runs from -80 at frame 0 to 620 at frame 9, about 78 pixels a frame; frame 4
// puts it near 231.
Image titleShine(const std::string& lang, int frame) {
    // The title with a diagonal glint passing over its letters (frames 0..9).
    Image img(kTitleW, kTitleH);
    drawTitle(img.cr(), lang);
    Image glint(kTitleW, kTitleH);
    cairo_t* g = glint.cr();
    const double x = -80 + (kTitleW + 160) * frame / 9.0;
    // The gradient line drops 72 pixels over 100, and equal brightness lies at right angles to it,
    // which makes the band slant. Both end stops are transparent, so the area beyond them stays
    // clear.
    cairo_pattern_t* p = cairo_pattern_create_linear(x - 50, 0, x + 50, kTitleH * 0.4);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(g, p);
    // The finished title serves as the mask, so light lands only where it has paint, including the
    // plate, icon and soft glow. The glint needs its own picture because the title is being read
    // while the glint is drawn.
    cairo_mask_surface(g, img.surface(), 0, 0);
    cairo_pattern_destroy(p);
    cairo_set_source_surface(img.cr(), glint.surface(), 0, 0);
    cairo_paint(img.cr());
    return img;
}

Image captionPicture(const std::string& text, int w, int h, double size) {
    Image img(w, h);
    ArtKit::title(img.cr(), text, size, Rgba::hex(0xFFFFFF), Rgba::hex(0xFFF2B0), w / 2.0, h / 2.0, w - 10);
    return img;
}

Image starTwinkle() {
    Image img(64, 64);
    Painter::sparkle(img.cr(), 32, 32, 30, palette::kYellow, 1);
    return img;
}

Image pillButton(const Rgba& c, bool pressed, Icon icon) {
    // Wide button with an icon at its left end; the game writes a caption in its middle.
    Image img(176, 58);
    cairo_t* cr = img.cr();
    // The face ends at y 52 and its shadow at y 57, just inside the 58 pixel canvas.
    Painter::glossyRect(cr, 2, 2, 172, 50, 22, c, pressed);
    // The icon sits at the middle of the face and drops by the same 2 pixels that glossyRect
    // lowers a pressed top edge.
    Painter::icon(cr, icon, 26, 27 + (pressed ? 2 : 0), 30);
    return img;
}

// The ring and the glow share one canvas size and centre so they can be stacked. The glow reaches
// the canvas edge with alpha 0 and shows no border.
Image blessGlow(bool top) {
    Image img(86, 86);
    cairo_t* cr = img.cr();
    if (top) {
        cairo_new_path(cr);
        cairo_arc(cr, 43, 43, 36, 0, 2 * kPi);
        Painter::stroke(cr, Rgba{1, 0.95, 0.5, 0.9}, 4);
        Painter::sparkle(cr, 70, 16, 10, palette::kYellow, 1);
        Painter::sparkle(cr, 14, 66, 8, palette::kYellow, 1);
    } else {
        Painter::glow(cr, 43, 43, 43, palette::kYellow, 0.95);
    }
    return img;
}
} // namespace

// Nothing is drawn here; each entry pairs a file name with a function that draws when called.
// Numbered names pass their number through index(), and lettered pictures read the language from
// the arguments.
void MenuArt::registerAll(ArtCatalog& c) {
    c.add("btn_start_play.png", [](const ArtArgs&) { return bigButton(kPlayW, kPlayH, palette::kGreen); });
    c.add("pvp.png", [](const ArtArgs&) { return bigButton(kPvpW, kPvpH, palette::kBlue); });
    c.add("btn_flash_%d.png", [](const ArtArgs& a) { return flash(a.index()); });
    c.add("btn_cicle_%d.png", [](const ArtArgs& a) { return circleWave(a.index()); });
    c.add("img_start_star0.png", [](const ArtArgs&) { return starTwinkle(); });
    struct Small {
        const char* name;
        Rgba color;
        Icon icon;
    };
    const Small smalls[] = {
        {"btn_share", palette::kGreen, Icon::Share},      {"start_music_on", palette::kOrange, Icon::Music},
        {"start_no_music", palette::kGrey, Icon::MusicOff}, {"btn_more", palette::kTeal, Icon::More},
        {"btn_gift", palette::kPink, Icon::Gift},         {"btn_help", palette::kBlue, Icon::Help},
    };
    for (const auto& s : smalls)
        c.add(std::string(s.name) + "%d.png",
              [s](const ArtArgs& a) { return ArtKit::roundButton(66, s.color, a.index() == 2, s.icon); });
    // Pairs named "x.png" / "x1.png".
    const Small pairs[] = {
        {"btn_bless", palette::kPink, Icon::Wheel},
        {"btn_mubiao", palette::kRed, Icon::Target},
        {"btn_shouji", palette::kPurple, Icon::Album},
    };
    for (const auto& s : pairs) {
        // These names carry no index to test, so each of the two functions fixes the pressed state
        // itself.
        c.add(std::string(s.name) + ".png", [s](const ArtArgs&) { return ArtKit::roundButton(66, s.color, false, s.icon); });
        c.add(std::string(s.name) + "1.png", [s](const ArtArgs&) { return ArtKit::roundButton(66, s.color, true, s.icon); });
    }
    c.add("btn_reset%d.png", [](const ArtArgs& a) { return pillButton(palette::kBlue, a.index() == 2, Icon::Slots); });
    c.add("btn_bless_top.png", [](const ArtArgs&) { return blessGlow(true); });
    c.add("btn_bless_bottom.png", [](const ArtArgs&) { return blessGlow(false); });
    c.add("start_title.png", [](const ArtArgs& a) { return title(a.lang); });
    c.add("img_start_title%d.png", [](const ArtArgs& a) { return titleShine(a.lang, a.index()); });
    c.add("img_start_play.png", [](const ArtArgs& a) {
        return captionPicture(ArtKit::word("play", a.lang), 200, 64, a.lang == "en" ? 44 : 36);
    });
    c.add("pvp_word.png", [](const ArtArgs& a) {
        return captionPicture(ArtKit::word("pvp", a.lang), 180, 56, a.lang == "en" ? 30 : 32);
    });
}
