// The lucky draw, the collection album and the save slots: cells, tabs, prizes, album pictures.
#include "RewardArt.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <cmath>

namespace {
// Draws the pictures of a prize draw, an album of scenes and a list of rows with cairo calls.
// registerAll hands the catalog a small function for each file name or name pattern; such a
// function builds an Image of fixed size, paints it from back to front and returns it. The album
// scenes share helpers for hills, trees, houses and the sun or moon, which paint straight onto the
// page through its cairo context. Coordinates are pixels with y growing downwards, so a smaller y
// is higher up.
constexpr double kPi = 3.14159265358979323846;
// Both states of a cell use this size, so the highlighted one lines up with the normal one when
// laid over it.
constexpr int kCellW = 128, kCellH = 104;
// Page and cover tiles share this size. albumFrame is 30 larger both ways (460 x 340), which
// leaves a 15 pixel rim around a centred page. Many scene coordinates are plain numbers chosen for
// 430 x 310, so a change here means going through them too.
constexpr int kAlbumW = 430, kAlbumH = 310;

Image topBorder() {
    Image img(800, 64);
    cairo_t* cr = img.cr();
    cairo_rectangle(cr, 0, 0, 800, 54);
    Painter::vertical(cr, 0, 54, palette::kPink.shade(0.2), palette::kPink.shade(-0.2));
    cairo_fill(cr);
    // The pennants start at 52, two pixels inside the 54 high band, so no seam shows between them,
    // and their tips touch the lower edge of the canvas at 64. The parity of x / 32 alternates the
    // colours: dark pink at 0, yellow at 32.
    for (int x = 0; x <= 800; x += 32) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, 52);
        cairo_line_to(cr, x + 32, 52);
        cairo_line_to(cr, x + 16, 64);
        cairo_close_path(cr);
        Painter::color(cr, (x / 32) % 2 ? palette::kYellow : palette::kPink.shade(-0.2));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, 0, 800, 16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i) Painter::star(cr, 50 + i * 100, 27, 8, palette::kYellow);
    return img;
}

Image cell(bool current) {
    Image img(kCellW, kCellH);
    cairo_t* cr = img.cr();
    // The current state has no opaque panel: its fill has an alpha of 0.35, so whatever lies
    // beneath the picture stays visible through it. The early return keeps the normal panel from
    // being painted over it.
    if (current) {
        Painter::roundRect(cr, 2, 2, kCellW - 4, kCellH - 4, 18);
        cairo_set_source_rgba(cr, 1, 0.95, 0.4, 0.35);
        // The path has to survive the fill because the stroke on the next line outlines the same
        // shape; a plain cairo_fill would clear it.
        cairo_fill_preserve(cr);
        Painter::stroke(cr, Rgba{1, 0.9, 0.2, 1}, 5);
        Painter::roundRect(cr, 6, 6, kCellW - 12, kCellH - 12, 14);
        Painter::stroke(cr, Rgba{1, 1, 1, 0.9}, 2);
        Painter::sparkle(cr, 14, 14, 12, palette::kYellow, 1);
        Painter::sparkle(cr, kCellW - 14, kCellH - 14, 12, palette::kYellow, 1);
        return img;
    }
    Painter::panel(cr, 2, 2, kCellW - 4, kCellH - 4, 18, palette::kPurple, palette::kCream);
    return img;
}

Image infoPanel() {
    // Hangs from the top row of cells; 290 high it ends above the draw button under it.
    Image img(230, 290);
    Painter::panel(img.cr(), 3, 3, 224, 284, 24, palette::kPurple, palette::kCream);
    return img;
}

Image plateStrip() {
    Image img(200, 40);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 2, 2, 196, 36, 18);
    // The gradient runs from 2 to 38, the top and bottom of the rectangle (2 + 36). The corner
    // radius of 18 is half that height, which rounds the ends fully.
    Painter::vertical(cr, 2, 38, palette::kPurple.shade(0.1), palette::kPurple.shade(-0.25));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.7}, 2);
    return img;
}

Image drawTab(bool left, bool highlight) {
    Image img(150, 52);
    cairo_t* cr = img.cr();
    // Highlighting wins over the side, so the left and right tabs look the same when highlighted
    // and differ only in the normal state.
    const Rgba c = highlight ? palette::kYellow : (left ? palette::kPink : palette::kBlue);
    Painter::glossyRect(cr, 2, 2, 146, 46, 20, c, false);
    if (highlight) {
        Painter::roundRect(cr, 3, 3, 144, 44, 19);
        Painter::stroke(cr, Rgba{1, 1, 1, 0.9}, 3);
    }
    return img;
}

Image arrowMarker() {
    Image img(26, 20);
    cairo_t* cr = img.cr();
    cairo_new_path(cr);
    // Two corners on top and one below in the middle: the marker points down.
    cairo_move_to(cr, 2, 2);
    cairo_line_to(cr, 24, 2);
    cairo_line_to(cr, 13, 18);
    cairo_close_path(cr);
    Painter::fillOutlined(cr, palette::kYellow, palette::kOutline, 1.5);
    return img;
}

Image prizeIcon(Icon icon, const Rgba& c) {
    Image img(66, 66);
    Painter::glossyCircle(img.cr(), 33, 33, 29, c, false);
    Painter::icon(img.cr(), icon, 33, 33, 38);
    return img;
}

Image extraDraw(const std::string& lang) {
    // The "one more timed draw" prize: a ticket with the words on it.
    Image img(86, 66);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 4, 10, 78, 46, 8);
    Painter::vertical(cr, 10, 56, palette::kYellow.shade(0.2), palette::kGold);
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 2);
    // Bites a half circle of radius 7 out of each short side at y 33, the middle of the ticket (10
    // to 56), to give it the look of a torn-off stub.
    for (int side = 0; side < 2; ++side) {
        cairo_new_path(cr);
        cairo_arc(cr, side ? 82 : 4, 33, 7, 0, 2 * kPi);
        // CLEAR makes the covered pixels transparent instead of painting them. OVER has to be
        // restored right after the fill, or the icon and the caption drawn later would erase the
        // ticket as well.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    Painter::icon(cr, Icon::Wheel, 43, 26, 22);
    ArtKit::caption(cr, ArtKit::word("extra_draw", lang), 13, 43, 46, 70);
    return img;
}

Image popupPanel() {
    Image img(380, 260);
    Painter::panel(img.cr(), 4, 4, 372, 252, 30, palette::kPink, palette::kCream);
    return img;
}

Image lightBurst() {
    Image img(440, 440);
    Painter::rays(img.cr(), 220, 220, 220, 18, palette::kYellow, 0.8, 0);
    Painter::glow(img.cr(), 220, 220, 140, Rgba::hex(0xFFFFFF), 0.55);
    return img;
}

Image smallStar() {
    Image img(42, 42);
    Painter::sparkle(img.cr(), 21, 21, 20, palette::kYellow, 1);
    return img;
}

Image prizeTitle(const std::string& lang) {
    Image img(360, 84);
    cairo_t* cr = img.cr();
    // The ribbon spans x 44 to 316, so its middle is 180, half the canvas width and the x passed
    // to the title.
    Painter::ribbon(cr, 44, 12, 272, 54, palette::kRed);
    ArtKit::title(cr, ArtKit::word("bless_get", lang), 32, Rgba::hex(0xFFFFFF), palette::kYellow, 180, 40, 240);
    return img;
}

// ------------------------------------------------------------------------------------ album
void hills(cairo_t* cr, double base, const Rgba& c, double amp, double phase) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, kAlbumH);
    cairo_line_to(cr, 0, base);
    // One full wave is 2 * pi * 60, about 377 pixels, so a page shows little more than one crest
    // and one dip. Subtracting the sine makes positive values rise, since y grows downwards.
    for (int x = 0; x <= kAlbumW; x += 6) cairo_line_to(cr, x, base - amp * std::sin(x / 60.0 + phase));
    cairo_line_to(cr, kAlbumW, kAlbumH);
    cairo_close_path(cr);
    // The gradient begins at base - amp, the highest point a crest can reach, so the whole ridge
    // lies inside it.
    Painter::vertical(cr, base - amp, kAlbumH, c.shade(0.15), c.shade(-0.2));
    cairo_fill(cr);
}

// Here (x, y) is the foot of the trunk and s scales the whole tree. With y 230 and s 90 the trunk
// is 54 high, and the middle leaf circle is centred 94.5 above the ground with radius 34.2, so the
// tree tops out near y 101.
void tree(cairo_t* cr, double x, double y, double s, const Rgba& leaves) {
    cairo_rectangle(cr, x - s * 0.12, y - s * 0.6, s * 0.24, s * 0.6);
    Painter::color(cr, palette::kBrown);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_new_path(cr);
        // The three circles overlap at -0.3, 0 and +0.3 of s; the middle one sits 0.2 of s higher
        // and is a little lighter, which makes the crown round.
        cairo_arc(cr, x + (i - 1) * s * 0.3, y - s * 0.85 - (i == 1 ? s * 0.2 : 0), s * 0.38, 0, 2 * kPi);
        Painter::color(cr, leaves.shade(i == 1 ? 0.1 : -0.05));
        cairo_fill(cr);
    }
}

// As with tree, (x, y) is the middle of the ground line and s is the wall width. For y 250 and s
// 110 the walls reach up to 173 and the roof peak to 123.5.
void house(cairo_t* cr, double x, double y, double s, const Rgba& wall, const Rgba& roof) {
    cairo_rectangle(cr, x - s / 2, y - s * 0.7, s, s * 0.7);
    Painter::fillOutlined(cr, wall, palette::kOutline, 1);
    cairo_new_path(cr);
    // The eaves lie at 0.66 of s, just below the wall top at 0.7, so the roof, painted second,
    // hides the upper wall outline. At 0.62 of s to each side they also stick out past the walls,
    // which end at 0.5.
    cairo_move_to(cr, x - s * 0.62, y - s * 0.66);
    cairo_line_to(cr, x, y - s * 1.15);
    cairo_line_to(cr, x + s * 0.62, y - s * 0.66);
    cairo_close_path(cr);
    Painter::fillOutlined(cr, roof, palette::kOutline, 1);
    cairo_rectangle(cr, x - s * 0.12, y - s * 0.34, s * 0.24, s * 0.34);
    Painter::color(cr, palette::kBrown);
    cairo_fill(cr);
    cairo_rectangle(cr, x + s * 0.2, y - s * 0.55, s * 0.18, s * 0.16);
    Painter::color(cr, palette::kYellow);
    cairo_fill(cr);
}

void sunOrMoon(cairo_t* cr, double x, double y, double r, bool moon) {
    // The glow has to come before the disc; painted after it, it would wash over the disc's edge.
    // The moon flag changes only the colours, not the shape.
    Painter::glow(cr, x, y, r * 2.4, moon ? Rgba::hex(0xFFFFE0) : palette::kYellow, 0.6);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    Painter::color(cr, moon ? Rgba::hex(0xFFF8D0) : Rgba::hex(0xFFE45A));
    cairo_fill(cr);
}

// Paints one page in a fixed order: sky, scene, vignette, white border. The last two are shared by
// every scene, so a case must leave the switch with break instead of returning.
Image albumPicture(int page) {
    Image img(kAlbumW, kAlbumH);
    cairo_t* cr = img.cr();
    // Each page starts its random sequence from its own seed, page 3 from 103 for example. The
    // lambda holds the seed by reference, so successive calls work on the same variable, and
    // adding or removing a call can move everything scattered after it on that page.
    unsigned seed = 100 + static_cast<unsigned>(page);
    auto rnd = [&] { return ArtKit::random(seed); };
    struct Sky {
        Rgba top, bottom;
    };
    const Sky skies[12] = {
        {Rgba::hex(0x7FD3FF), Rgba::hex(0xE8F8FF)}, {Rgba::hex(0x3FB8FF), Rgba::hex(0xBFEFFF)},
        {Rgba::hex(0xFFB36B), Rgba::hex(0xFFE8C4)}, {Rgba::hex(0x8FA8D8), Rgba::hex(0xE6EEFA)},
        {Rgba::hex(0x1E2A5A), Rgba::hex(0x5A4A9A)}, {Rgba::hex(0xFF9AD0), Rgba::hex(0xFFE6F4)},
        {Rgba::hex(0x1E88C8), Rgba::hex(0x0A3A6A)}, {Rgba::hex(0x9BE07A), Rgba::hex(0xE0F8C0)},
        {Rgba::hex(0xB48AF0), Rgba::hex(0xFFD6F0)}, {Rgba::hex(0xFFC46B), Rgba::hex(0xFFF0C4)},
        {Rgba::hex(0x6FB8E8), Rgba::hex(0xE0F4FF)}, {Rgba::hex(0x6FD0FF), Rgba::hex(0xFFF6D0)},
    };
    cairo_rectangle(cr, 0, 0, kAlbumW, kAlbumH);
    // The page number indexes the twelve skies directly, so it must be 0 to 11. The default label
    // of the switch, which draws page 11, does not widen that range.
    Painter::vertical(cr, 0, kAlbumH, skies[page].top, skies[page].bottom);
    cairo_fill(cr);
    switch (page) {
    case 0: // spring garden
        sunOrMoon(cr, 360, 60, 28, false);
        hills(cr, 220, palette::kGreen.shade(0.2), 14, 0.5);
        for (int i = 0; i < 26; ++i) {
            const double x = rnd() * kAlbumW, y = 230 + rnd() * 70;
            // The remainder of i cycles through pink, yellow and purple, so 26 flowers come out as
            // 9, 9 and 8.
            const Rgba c = i % 3 == 0 ? palette::kPink : i % 3 == 1 ? palette::kYellow : palette::kPurple.shade(0.3);
            for (int k = 0; k < 5; ++k) {
                cairo_new_path(cr);
                // 1.2566 is a fifth of a full turn (2 * pi / 5), which spaces the five petals
                // evenly on a ring of radius 6. With radius 5 each they overlap, and the orange
                // centre drawn afterwards covers the middle.
                cairo_arc(cr, x + 6 * std::cos(k * 1.2566), y + 6 * std::sin(k * 1.2566), 5, 0, 2 * kPi);
                Painter::color(cr, c);
                cairo_fill(cr);
            }
            cairo_new_path(cr);
            cairo_arc(cr, x, y, 4, 0, 2 * kPi);
            Painter::color(cr, palette::kOrange);
            cairo_fill(cr);
        }
        tree(cr, 80, 230, 90, palette::kGreen);
        break;
    case 1: // summer beach
        sunOrMoon(cr, 80, 70, 32, false);
        cairo_rectangle(cr, 0, 170, kAlbumW, 60);
        Painter::vertical(cr, 170, 230, Rgba::hex(0x1E9AE0), Rgba::hex(0x6FD0FF));
        cairo_fill(cr);
        hills(cr, 240, Rgba::hex(0xFFE2A0), 8, 1.0);
        for (int i = 0; i < 5; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, i * 90, 190);
            // One control point lies 10 above the line and the other 10 below it, so each wave
            // rises first and then dips before ending at the same height, 60 pixels on.
            cairo_curve_to(cr, i * 90 + 20, 180, i * 90 + 40, 200, i * 90 + 60, 190);
            Painter::stroke(cr, Rgba{1, 1, 1, 0.8}, 3);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, 300, 270);
        cairo_line_to(cr, 320, 170);
        Painter::stroke(cr, palette::kBrown, 5);
        cairo_new_path(cr);
        // Angles grow clockwise because y points down, so pi to 2 * pi is the upper half of the
        // circle. Closing the path adds the flat lower edge of the parasol, whose centre is the
        // top of the pole.
        cairo_arc(cr, 320, 170, 60, kPi, 2 * kPi);
        cairo_close_path(cr);
        Painter::fillOutlined(cr, palette::kRed, palette::kOutline, 1.5);
        break;
    case 2: // autumn woods
        sunOrMoon(cr, 330, 80, 26, false);
        hills(cr, 230, Rgba::hex(0xD88A3A), 16, 2.0);
        for (int i = 0; i < 6; ++i)
            tree(cr, 40 + i * 72, 240 + (i % 2) * 20, 70 + (i % 3) * 12, i % 2 ? palette::kOrange : palette::kRed.shade(0.2));
        for (int i = 0; i < 20; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, rnd() * kAlbumW, rnd() * 200, 3, 0, 2 * kPi);
            Painter::color(cr, palette::kOrange.alpha(0.8));
            cairo_fill(cr);
        }
        break;
    case 3: // winter cabin
        hills(cr, 230, Rgba::hex(0xFFFFFF), 12, 0.2);
        house(cr, 230, 250, 110, Rgba::hex(0xC9782E), palette::kRed);
        tree(cr, 70, 250, 80, Rgba::hex(0x2E8B57));
        tree(cr, 370, 245, 70, Rgba::hex(0x2E8B57));
        // Snow is painted last so that flakes also fall in front of the cabin and the trees.
        for (int i = 0; i < 50; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, rnd() * kAlbumW, rnd() * kAlbumH, 1.5 + rnd() * 2.5, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        }
        break;
    case 4: // starry town
        sunOrMoon(cr, 340, 70, 26, true);
        // Stars are painted before the hills and the houses, so both stay in front of the night
        // sky.
        for (int i = 0; i < 40; ++i) Painter::sparkle(cr, rnd() * kAlbumW, rnd() * 170, 3 + rnd() * 5, palette::kYellow, 0.9);
        hills(cr, 250, Rgba::hex(0x2A2A5A), 10, 0.7);
        // Sizes alternate between 60 and 74 at a spacing of 82. The walls keep a gap, while
        // neighbouring eaves just meet: 0.62 * (30 + 37) * 2 is about 83.
        for (int i = 0; i < 5; ++i) house(cr, 50 + i * 82, 275, 60 + (i % 2) * 14, Rgba::hex(0x6A5AAA), palette::kBlue);
        break;
    case 5: // candy kingdom
        hills(cr, 240, Rgba::hex(0xFFB0D8), 18, 0.3);
        for (int i = 0; i < 6; ++i) {
            const double x = 40 + i * 70, y = 200 - (i % 2) * 30;
            cairo_new_path(cr);
            cairo_move_to(cr, x, y);
            // The stick starts at the centre of the candy and is drawn first, so the disc hides
            // its upper end.
            cairo_line_to(cr, x, 270);
            Painter::stroke(cr, Rgba::hex(0xFFFFFF), 5);
            cairo_new_path(cr);
            cairo_arc(cr, x, y, 24, 0, 2 * kPi);
            Painter::fillOutlined(cr, i % 2 ? palette::kPink : palette::kYellow, palette::kOutline, 1.2);
            cairo_new_path(cr);
            // Two turns of a spiral whose radius grows by 2.8 per radian, about 17.6 per turn.
            // Steps of 0.2 radian are short enough for the straight pieces to read as a curve.
            for (double a = 0; a < 4 * kPi; a += 0.2) {
                const double r = a * 2.8;
                const double px = x + r * std::cos(a), py = y + r * std::sin(a);
                if (a == 0) cairo_move_to(cr, px, py);
                else cairo_line_to(cr, px, py);
            }
            Painter::stroke(cr, Rgba{1, 1, 1, 0.8}, 2.5);
        }
        break;
    case 6: // under the sea
        for (int i = 0; i < 7; ++i) {
            const double x = 40 + i * 60, y = 80 + rnd() * 150;
            const Rgba c = i % 3 == 0 ? palette::kOrange : i % 3 == 1 ? palette::kYellow : palette::kPink;
            cairo_new_path(cr);
            // Scaling a unit circle by 20 and 12 gives the oval body, 40 wide and 24 high. The
            // scale must be undone before the outline is drawn, or the pen would be stretched with
            // it; the path survives cairo_restore because cairo does not keep it in the saved
            // state.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, 20, 12);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            Painter::fillOutlined(cr, c, palette::kOutline, 1.2);
            cairo_new_path(cr);
            // The tail begins at x + 18, inside the body that ends at x + 20, so the two join
            // without a gap. With the eye at x - 10, every fish swims to the left.
            cairo_move_to(cr, x + 18, y);
            cairo_line_to(cr, x + 32, y - 10);
            cairo_line_to(cr, x + 32, y + 10);
            cairo_close_path(cr);
            Painter::fillOutlined(cr, c, palette::kOutline, 1.2);
            cairo_new_path(cr);
            cairo_arc(cr, x - 10, y - 3, 2.5, 0, 2 * kPi);
            Painter::color(cr, palette::kOutline);
            cairo_fill(cr);
        }
        hills(cr, 270, Rgba::hex(0xE8C88A), 8, 0.4);
        for (int i = 0; i < 12; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, rnd() * kAlbumW, rnd() * 250, 3 + rnd() * 5, 0, 2 * kPi);
            // Bubbles are only stroked, never filled, so the water and the fish show through them.
            Painter::stroke(cr, Rgba{1, 1, 1, 0.5}, 1.5);
        }
        break;
    case 7: // jungle trail
        hills(cr, 240, Rgba::hex(0x3A9A3A), 14, 1.2);
        for (int i = 0; i < 5; ++i) {
            const double x = 30 + i * 95;
            cairo_new_path(cr);
            cairo_move_to(cr, x, 280);
            cairo_curve_to(cr, x + 10, 200, x - 5, 150, x + 15, 110);
            Painter::stroke(cr, palette::kBrown, 8);
            for (int k = 0; k < 5; ++k) {
                // Five leaves fan out 0.6 radian apart around straight up (-pi / 2 with k 2). The
                // 20 and 30 added to y further on make them droop: the middle leaf ends at 110 -
                // 60 + 30 = 80.
                const double a = -kPi / 2 + (k - 2) * 0.6;
                cairo_new_path(cr);
                cairo_move_to(cr, x + 15, 110);
                cairo_curve_to(cr, x + 15 + 30 * std::cos(a - 0.3), 110 + 30 * std::sin(a - 0.3),
                               x + 15 + 55 * std::cos(a), 110 + 55 * std::sin(a) + 20, x + 15 + 60 * std::cos(a),
                               110 + 60 * std::sin(a) + 30);
                Painter::stroke(cr, palette::kGreen.shade(-0.1), 10);
            }
        }
        break;
    case 8: { // fairy castle
        sunOrMoon(cr, 70, 60, 22, false);
        hills(cr, 250, palette::kGreen.shade(0.25), 10, 0.1);
        // These constants are the reason for the braces around the case: without a scope of their
        // own, the jump to a later label would cross their initialisation, which C++ rejects.
        const double towers[3][2] = {{150, 80}, {215, 60}, {280, 80}};
        for (const auto& t : towers) {
            // Each pair is the middle x and the y of the roof tip. The body starts 60 below the
            // tip and its height is worked out to end at 250: a tip at 80 gives a top at 140 and a
            // height of 110. The roof reaches down to tip + 62 and so covers the upper edge.
            cairo_rectangle(cr, t[0] - 26, 250 - (250 - t[1] - 60), 52, 250 - t[1] - 60);
            Painter::fillOutlined(cr, Rgba::hex(0xF4E4FF), palette::kOutline, 1.2);
            cairo_new_path(cr);
            cairo_move_to(cr, t[0] - 32, t[1] + 62);
            cairo_line_to(cr, t[0], t[1]);
            cairo_line_to(cr, t[0] + 32, t[1] + 62);
            cairo_close_path(cr);
            Painter::fillOutlined(cr, palette::kPurple, palette::kOutline, 1.2);
        }
        // The front wall comes after the towers and hides their lower parts, which ties the three
        // into one building; its bottom is also at 250.
        cairo_rectangle(cr, 130, 170, 170, 80);
        Painter::fillOutlined(cr, Rgba::hex(0xFFF0FF), palette::kOutline, 1.2);
        Painter::roundRect(cr, 200, 200, 30, 50, 14);
        Painter::color(cr, palette::kBrown);
        cairo_fill(cr);
        break;
    }
    case 9: // desert oasis
        sunOrMoon(cr, 340, 70, 34, false);
        hills(cr, 220, Rgba::hex(0xF2C46A), 20, 0.8);
        cairo_new_path(cr);
        // Same trick as the fish: a scaled unit circle becomes a pond 180 wide and 36 high.
        cairo_save(cr);
        cairo_translate(cr, 200, 262);
        cairo_scale(cr, 90, 18);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        Painter::color(cr, Rgba::hex(0x3FB8E8));
        cairo_fill(cr);
        // Stepping by 2 from -1 visits just -1 and 1, which puts a cactus at x 100 and another at
        // x 300, both beyond the pond's ends at 110 and 290.
        for (int side = -1; side <= 1; side += 2) {
            const double x = 200 + side * 100;
            Painter::roundRect(cr, x - 9, 170, 18, 90, 9);
            Painter::fillOutlined(cr, palette::kGreen, palette::kOutline, 1);
            Painter::roundRect(cr, x + 9, 195, 22, 12, 6);
            Painter::fillOutlined(cr, palette::kGreen, palette::kOutline, 1);
        }
        break;
    case 10: // mountain lake
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            // The middle mountain is the taller one: peaks lie at y 100, 60 and 100. Feet are 240
            // wide at a spacing of 150, so neighbours overlap and the later one is in front.
            const double x = 60 + i * 150, h = 130 + (i % 2) * 40;
            cairo_move_to(cr, x - 120, 230);
            cairo_line_to(cr, x, 230 - h);
            cairo_line_to(cr, x + 120, 230);
            cairo_close_path(cr);
            Painter::vertical(cr, 230 - h, 230, Rgba::hex(0x9AA8C8), Rgba::hex(0x5A6A8A));
            cairo_fill(cr);
            cairo_new_path(cr);
            // The snow cap is 40 high and 60 wide on each mountain, whatever its height.
            cairo_move_to(cr, x - 30, 230 - h + 40);
            cairo_line_to(cr, x, 230 - h);
            cairo_line_to(cr, x + 30, 230 - h + 40);
            cairo_close_path(cr);
            Painter::color(cr, Rgba::hex(0xFFFFFF));
            cairo_fill(cr);
        }
        // The lake begins at 230, exactly at the feet of the mountains, and its height of 80 takes
        // it to the bottom of the page at 310.
        cairo_rectangle(cr, 0, 230, kAlbumW, 80);
        Painter::vertical(cr, 230, 310, Rgba::hex(0x4FA8E0), Rgba::hex(0x1E6AA8));
        cairo_fill(cr);
        break;
    default: { // rainbow park
        const Rgba bands[6] = {palette::kRed, palette::kOrange, palette::kYellow, palette::kGreen, palette::kBlue,
                               palette::kPurple};
        for (int i = 0; i < 6; ++i) {
            cairo_new_path(cr);
            // The radius shrinks by 14 per band, the same as the pen width, so the six arcs touch
            // without gaps: 190, 176 and so on to 120. Their ends at y 260 are covered by the
            // hills drawn next.
            cairo_arc(cr, 215, 260, 190 - i * 14, kPi, 2 * kPi);
            Painter::stroke(cr, bands[i].alpha(0.85), 14);
        }
        hills(cr, 250, palette::kGreen.shade(0.2), 10, 0.3);
        for (int i = 0; i < 4; ++i) {
            // The balloons come from another recipe, looked up by its unexpanded pattern when the
            // page is drawn and not when it is registered. It must therefore be in the catalog by
            // that time.
            const Recipe* r = ArtCatalog::instance().find("qiqiu%d.png");
            // This break leaves only the for loop. Without the recipe the page simply has no
            // balloons and still gets its vignette and border.
            if (!r) break;
            Image b = (*r)(ArtArgs{"", std::to_string(i), "en"});
            cairo_set_source_surface(cr, b.surface(), 40 + i * 100, 120 + (i % 2) * 40);
            cairo_paint(cr);
        }
        break;
    }
    }
    // A soft vignette and a white inner border, like a printed photo.
    cairo_rectangle(cr, 0, 0, kAlbumW, kAlbumH);
    // Fully clear within 124 pixels of the centre (310 * 0.4), then darker towards 25 percent
    // black at 301 (430 * 0.7). The corners lie about 265 away and so get roughly 20 percent.
    cairo_pattern_t* v = cairo_pattern_create_radial(kAlbumW / 2.0, kAlbumH / 2.0, kAlbumH * 0.4, kAlbumW / 2.0,
                                                     kAlbumH / 2.0, kAlbumW * 0.7);
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.25);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    // The context holds its own reference to the pattern after cairo_set_source, so this only
    // gives up the one obtained on creation.
    cairo_pattern_destroy(v);
    cairo_rectangle(cr, 3, 3, kAlbumW - 6, kAlbumH - 6);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.9}, 6);
    return img;
}

Image albumCover(int piece) {
    // One of nine tiles (3 x 3) hiding the picture; each is a full-size overlay.
    Image img(kAlbumW, kAlbumH);
    cairo_t* cr = img.cr();
    const double tw = kAlbumW / 3.0, th = kAlbumH / 3.0;
    // The piece runs from 0 to 8, row by row: the remainder gives the column and the quotient the
    // row. Piece 5 is column 2, row 1, at about x 287, y 103. Since the canvas has the size of the
    // page, all tiles can be placed at the page's own origin.
    const double x = (piece % 3) * tw, y = (piece / 3) * th;
    const Rgba colors[3] = {palette::kPurple, palette::kPink, palette::kBlue};
    cairo_rectangle(cr, x, y, tw, th);
    // The column alone picks the colour, so tiles above each other match.
    Painter::vertical(cr, y, y + th, colors[piece % 3].shade(0.25), colors[piece % 3].shade(-0.1));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 1.5, y + 1.5, tw - 3, th - 3);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.65}, 3);
    Painter::icon(cr, Icon::Help, x + tw / 2, y + th / 2, th * 0.5, Rgba::hex(0xFFFFFF, 0.9), palette::kOutline.alpha(0.6));
    return img;
}

Image albumFrame() {
    Image img(460, 340);
    Painter::panel(img.cr(), 2, 2, 456, 336, 24, palette::kWood, palette::kCream);
    return img;
}

Image albumArrow(bool right) {
    Image img(52, 72);
    cairo_t* cr = img.cr();
    cairo_new_path(cr);
    // The left arrow is the right one mirrored across the 52 wide canvas: 10 becomes 42 and 46
    // becomes 6.
    if (right) {
        cairo_move_to(cr, 10, 6);
        cairo_line_to(cr, 46, 36);
        cairo_line_to(cr, 10, 66);
    } else {
        cairo_move_to(cr, 42, 6);
        cairo_line_to(cr, 6, 36);
        cairo_line_to(cr, 42, 66);
    }
    cairo_close_path(cr);
    // Round joins keep the thick outline within 4 pixels of the corners, so the tip at 46 ends at
    // 50, inside the canvas; a pointed join would reach further.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Painter::color(cr, palette::kOutline);
    cairo_set_line_width(cr, 8);
    // The outline is stroked first and the fill then covers its inner half, leaving 4 of the 8
    // pixels visible around the arrow.
    cairo_stroke_preserve(cr);
    Painter::vertical(cr, 6, 66, palette::kYellow.shade(0.3), palette::kOrange);
    cairo_fill(cr);
    return img;
}

Image albumDot(bool on) {
    Image img(18, 18);
    // The lit dot is also larger, radius 7.5 against 6, so the current page stands out by more
    // than its colour.
    if (on) Painter::glossyCircle(img.cr(), 9, 9, 7.5, palette::kOrange, false);
    else {
        cairo_new_path(img.cr());
        cairo_arc(img.cr(), 9, 9, 6, 0, 2 * kPi);
        cairo_set_source_rgba(img.cr(), 1, 1, 1, 0.7);
        cairo_fill_preserve(img.cr());
        Painter::stroke(img.cr(), Rgba{0.4, 0.25, 0.1, 0.7}, 1.5);
    }
    return img;
}

Image albumInfo() {
    Image img(270, 300);
    Painter::panel(img.cr(), 2, 2, 266, 296, 22, palette::kWood, palette::kCream);
    return img;
}

Image divider() {
    Image img(230, 10);
    cairo_t* cr = img.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, 6, 5);
    cairo_line_to(cr, 224, 5);
    Painter::color(cr, palette::kWood);
    cairo_set_line_width(cr, 3);
    // Round caps add half the pen width at each end, so the line really runs from 4.5 to 225.5.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    Painter::star(cr, 115, 5, 5, palette::kYellow);
    return img;
}

Image slotRow(bool highlighted) {
    // A save-slot row; nine-slice with the centre region (350, 50, 20 x 20).
    Image img(720, 100);
    cairo_t* cr = img.cr();
    const Rgba rim = highlighted ? palette::kOrange : palette::kWood.shade(0.2);
    Painter::roundRect(cr, 3, 3, 714, 94, 24);
    Painter::vertical(cr, 3, 97, highlighted ? Rgba::hex(0xFFF6C8) : Rgba::hex(0xFFFFFF), highlighted ? palette::kYellow.shade(0.3) : palette::kPaper);
    cairo_fill_preserve(cr);
    Painter::stroke(cr, rim, highlighted ? 5 : 3);
    Painter::roundRect(cr, 12, 8, 696, 26, 13);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
    // The badge covers x 18 to 50, well left of the stretching columns at 350 to 370, so it keeps
    // its shape when the row is made wider. Anything added here should stay clear of those columns
    // too.
    Painter::glossyCircle(cr, 34, 50, 16, highlighted ? palette::kOrange : palette::kGrey, false);
    Painter::icon(cr, Icon::Star, 34, 50, 22);
    return img;
}
} // namespace

// The lambdas capture nothing, so they depend on no state of the caller and can be kept for later.
// A recipe whose name has %s or %d reads the language or the number from its arguments.
void RewardArt::registerAll(ArtCatalog& c) {
    c.add("top_border.png", [](const ArtArgs&) { return topBorder(); });
    c.add("item_bg_nor.png", [](const ArtArgs&) { return cell(false); });
    c.add("item_bg_cur.png", [](const ArtArgs&) { return cell(true); });
    c.add("border_right.png", [](const ArtArgs&) { return infoPanel(); });
    c.add("times_bg.png", [](const ArtArgs&) { return plateStrip(); });
    // The first flag is the side and the second the highlight; swapping them would still compile
    // and quietly give the wrong tab.
    c.add("btn_left.png", [](const ArtArgs&) { return drawTab(true, false); });
    c.add("btn_left_clicked.png", [](const ArtArgs&) { return drawTab(true, true); });
    c.add("btn_right.png", [](const ArtArgs&) { return drawTab(false, false); });
    c.add("btn_right_clicked.png", [](const ArtArgs&) { return drawTab(false, true); });
    c.add("arraw.png", [](const ArtArgs&) { return arrowMarker(); });
    c.add("bless_btn_clicked.png", [](const ArtArgs&) { return ArtKit::button(200, 64, palette::kPink, false); });
    c.add("bless_btn_clicked1.png", [](const ArtArgs&) { return ArtKit::button(200, 64, palette::kPink, true); });
    c.add("item_jumplevel.png", [](const ArtArgs&) { return prizeIcon(Icon::Skip, palette::kTeal); });
    c.add("item_help.png", [](const ArtArgs&) { return prizeIcon(Icon::Magnifier, palette::kOrange); });
    c.add("item_frozen.png", [](const ArtArgs&) { return prizeIcon(Icon::Snowflake, palette::kSky); });
    c.add("item_addtime.png", [](const ArtArgs&) { return prizeIcon(Icon::Clock, palette::kYellow); });
    c.add("item_bless_%s.png", [](const ArtArgs& a) { return extraDraw(a.lang); });
    c.add("bless_get_mid.png", [](const ArtArgs&) { return popupPanel(); });
    c.add("bless_get_light.png", [](const ArtArgs&) { return lightBurst(); });
    c.add("bless_get_star.png", [](const ArtArgs&) { return smallStar(); });
    // With mid filled in, this pattern would spell the popup panel's name above; the two are
    // separate entries with separate drawing functions.
    c.add("bless_get_%s.png", [](const ArtArgs& a) { return prizeTitle(a.lang); });
    c.add("bg_collect_left.png", [](const ArtArgs&) { return albumFrame(); });
    c.add("bg_collect_right.png", [](const ArtArgs&) { return albumInfo(); });
    // The number goes straight to albumPicture, so it must be 0 to 11.
    c.add("img_collect_%d.png", [](const ArtArgs& a) { return albumPicture(a.index()); });
    // Valid numbers are 0 to 8, one for each tile; a 9 would land in a fourth row below the
    // canvas.
    c.add("img_cover_%d.png", [](const ArtArgs& a) { return albumCover(a.index()); });
    c.add("btn_collect_left.png", [](const ArtArgs&) { return albumArrow(false); });
    c.add("btn_collect_right.png", [](const ArtArgs&) { return albumArrow(true); });
    c.add("img_collect_off.png", [](const ArtArgs&) { return albumDot(false); });
    c.add("img_collect_on.png", [](const ArtArgs&) { return albumDot(true); });
    c.add("img_collect_line.png", [](const ArtArgs&) { return divider(); });
    c.add("img_bg_item.png", [](const ArtArgs&) { return slotRow(false); });
    c.add("img_bg_item1.png", [](const ArtArgs&) { return slotRow(true); });
    c.add("btn_cundang_delete.png", [](const ArtArgs&) { return ArtKit::button(130, 52, palette::kRed, false); });
    c.add("btn_cundang_delete1.png", [](const ArtArgs&) { return ArtKit::button(130, 52, palette::kRed, true); });
}
