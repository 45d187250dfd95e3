// Pictures of the play scene: the picture frame, the time bar and its pieces, count-in digits,
// marks, result flashes, covers, tool buttons and icons, tool effects and the revive dialog title.
#include "GameArt.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <cmath>

namespace {
// Paints the pictures of a timed round with cairo and registers them by file name. Each function
// fills an Image of its own and returns it; registerAll wraps the functions in lambdas that pass
// on the frame number or language taken from the requested name. Pictures that are shown over each
// other, such as the time bar's frame, pieces and glint, or the ice and its glints, agree through
// the shared size constants and through repeated seeds. A size or the order of random draws
// therefore has to be changed in all the layers together.
constexpr double kPi = 3.14159265358979323846;

// The frame holds both 360 x 340 pictures: 13 px rims left and right, 18 px below them and a 62 px
// band above them in which the time bar sits.
constexpr int kFrameW = 780, kFrameH = 420;
// The bar lies inside its frame with (520 - 500) / 2 = 10 px at either end.
constexpr int kBarW = 500, kBarH = 12;
constexpr int kBarFrameW = 520, kBarFrameH = 42;

// One colour gives a frame shaded from top to bottom; two different colours give a frame that
// changes from left to right between the two pictures.
Image pictureFrame(const Rgba& left, const Rgba& right) {
    Image img(kFrameW, kFrameH);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 0, 0, kFrameW, kFrameH, 22);
    Painter::vertical(cr, 0, kFrameH, left.shade(0.2), left.shade(-0.25));
    // Compares the channels exactly, which works because a plain frame passes the same constant
    // twice. For different colours the new source replaces the vertical gradient set above; the
    // path is still pending and is filled once below.
    if (right.r != left.r || right.g != left.g || right.b != left.b) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kFrameW, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.0, left.r, left.g, left.b, 1);
        // Solid left colour up to 45% of the width and solid right colour from 55%: the blend
        // takes the 78 px from x = 351 to 429, around the middle at 390.
        cairo_pattern_add_color_stop_rgba(p, 0.45, left.r, left.g, left.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.55, right.r, right.g, right.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1.0, right.r, right.g, right.b, 1);
        cairo_set_source(cr, p);
        // The context holds its own reference to the pattern, so ours can be released before the
        // fill.
        cairo_pattern_destroy(p);
    }
    cairo_fill(cr);
    // Lighter bevel along the top, darker along the bottom.
    Painter::roundRect(cr, 3, 3, kFrameW - 6, kFrameH - 6, 19);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.45}, 3);
    Painter::roundRect(cr, 0.5, 0.5, kFrameW - 1, kFrameH - 1, 22);
    Painter::stroke(cr, palette::kOutline, 2);
    // Stitching just inside the rim.
    Painter::roundRect(cr, 8, 8, kFrameW - 16, kFrameH - 16, 16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    const double dash[2] = {7, 5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Back to solid lines, since the dash would carry over to any stroke made by the ornaments
    // below.
    cairo_set_dash(cr, nullptr, 0, 0);
    // The two picture windows (the pictures cover them exactly) with a dark recessed edge.
    const int top = kFrameH - 18 - 340;
    // The windows start at x = 13 and 407, with top = 420 - 18 - 340 = 62. That leaves 34 px
    // between them, from 373 to 407, for the medallion.
    const int xs[2] = {13, kFrameW - 13 - 360};
    for (int x : xs) {
        // The dark card reaches 4 px past the window on each side, so an edge stays visible once a
        // 360 x 340 picture covers the window.
        Painter::roundRect(cr, x - 4, top - 4, 368, 348, 8);
        Painter::color(cr, palette::kOutline.alpha(0.85));
        cairo_fill(cr);
        cairo_rectangle(cr, x, top, 360, 340);
        Painter::vertical(cr, top, top + 340, Rgba::hex(0xFFFFFF), Rgba::hex(0xEDE3D0));
        cairo_fill(cr);
    }
    // Middle ornament between the pictures: a magnifier medallion.
    const double mx = kFrameW / 2.0, my = top + 170;
    // Centre 390 and radius 15 span 375 to 405, just inside the gap. It has to come after the
    // windows, whose dark edges reach into the gap.
    Painter::glossyCircle(cr, mx, my, 15, palette::kGold, false);
    Painter::icon(cr, Icon::Magnifier, mx, my, 18);
    // Little stars on the top band, left and right of the time bar.
    Painter::star(cr, 40, 30, 13, palette::kYellow);
    Painter::star(cr, kFrameW - 40, 30, 13, palette::kYellow);
    return img;
}

Rgba barColor(double t) {
    // t = 0 at the left end (the last pieces to go) to 1 at the right end.
    const Rgba stops[4] = {palette::kRed, palette::kOrange, palette::kYellow, palette::kGreen};
    // Clamping keeps the index below from going negative. The factor 3 is the number of steps
    // between the four stops.
    const double f = std::clamp(t, 0.0, 1.0) * 3;
    // The cap of 2 matters at t = 1: f is 3, and stops[i + 1] would lie past the array. With i = 2
    // the fraction is 1, which gives plain green. For t = 0.5, f is 1.5 and the result lies
    // halfway between orange and yellow.
    const int i = std::min(2, static_cast<int>(f));
    return Rgba::mix(stops[i], stops[i + 1], f - i);
}

// Every piece is a picture of the whole bar with only its own segment painted, so all 31 can be
// laid at the same position without offsets.
Image counterPiece(int n) {
    // Piece n = 1 is the rightmost: it is the first to disappear as time runs out.
    Image img(kBarW, kBarH);
    cairo_t* cr = img.cr();
    // Turns the piece number into a segment counted from the left: n = 1 gives 30, n = 31 gives 0.
    // Numbers outside 1 to 31 would fall outside the bar.
    const int k = 31 - n;
    const double seg = static_cast<double>(kBarW) / 31;
    const double x = k * seg;
    // Samples the colour at the middle of the segment, so piece 1 gets t = 30.5 / 31, close to
    // pure green.
    const Rgba c = barColor((k + 0.5) / 31);
    const bool leftEnd = k == 0, rightEnd = k == 30;
    cairo_save(cr);
    // Clipping to the capsule rounds the outer corners of the two end pieces; the others lose
    // nothing but what lies outside the bar.
    Painter::roundRect(cr, 0, 0, kBarW, kBarH, kBarH / 2.0);
    cairo_clip(cr);
    // Inner pieces give up 0.6 px on each side, which leaves a 1.2 px gap between neighbours. The
    // end pieces run on to the bar's ends, and whatever passes them is cut by the clip.
    cairo_rectangle(cr, x + (leftEnd ? 0 : 0.6), 0, seg - (rightEnd ? 0 : 1.2), kBarH);
    Painter::vertical(cr, 0, kBarH, c.shade(0.35), c.shade(-0.22));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 1, 1.5, seg - 2, kBarH * 0.38);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
    return img;
}

// Both states have the same size and the same slot, so one can replace the other without moving
// the pieces. The alarm has a red rim and a yellow inner line, the normal state a brown rim with a
// gloss.
Image barFrame(bool alarm) {
    Image img(kBarFrameW, kBarFrameH);
    cairo_t* cr = img.cr();
    // The capsule occupies the upper 21 rows; the lower half stays clear for the score plate below.
    const double h = 21;
    const Rgba rim = alarm ? palette::kRed : palette::kBrown;
    if (alarm) Painter::glow(cr, kBarFrameW / 2.0, h / 2, kBarFrameW * 0.55, palette::kRed, 0.0);
    Painter::roundRect(cr, 0, 0, kBarFrameW, h, h / 2);
    Painter::vertical(cr, 0, h, rim.shade(0.25), rim.shade(-0.3));
    cairo_fill(cr);
    // The slot, 502 x 14 at (9, 3), is one pixel larger all round than a 500 x 12 bar placed at
    // (10, 4), the same place that barShine clips to.
    Painter::roundRect(cr, (kBarFrameW - kBarW) / 2.0 - 1, 3, kBarW + 2, kBarH + 2, (kBarH + 2) / 2.0);
    Painter::vertical(cr, 3, 3 + kBarH + 2, Rgba::hex(0x2A1608), Rgba::hex(0x5A3A20));
    cairo_fill(cr);
    if (alarm) {
        Painter::roundRect(cr, 1, 1, kBarFrameW - 2, h - 2, h / 2 - 1);
        Painter::stroke(cr, Rgba{1, 0.85, 0.3, 0.95}, 2.5);
    } else {
        Painter::roundRect(cr, 1.5, 1, kBarFrameW - 3, h * 0.4, h * 0.2);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_fill(cr);
    }
    // A clock cap on the left end.
    Painter::glossyCircle(cr, 12, h / 2, 11, alarm ? palette::kRed : palette::kOrange, false);
    Painter::icon(cr, Icon::Clock, 12, h / 2 + 1, 15);
    return img;
}

Image barShine(int frame) {
    // A glint that sweeps once along the bar over the twelve frames.
    Image img(kBarFrameW, kBarFrameH);
    cairo_t* cr = img.cr();
    // The centre moves from -40 to 560 in steps of about 54.5. With 40 px of light on either side,
    // frame 0 ends at x = 0 and frame 11 begins at 520, so both are empty and the sweep enters and
    // leaves without a jump.
    const double x = -40 + (kBarFrameW + 80) * frame / 11.0;
    cairo_save(cr);
    Painter::roundRect(cr, (kBarFrameW - kBarW) / 2.0, 4, kBarW, kBarH, kBarH / 2.0);
    cairo_clip(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x - 40, 0, x + 40, 0);
    // The outer stops are fully transparent, and cairo extends them past the gradient's ends, so
    // the paint below touches only the band of light.
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    // Drawn after the clip is lifted, so the sparkle may stand out over the bar's edge. The clamp
    // holds its centre 20 px from either end, and the empty first and last frames get none.
    if (frame > 0 && frame < 11) Painter::sparkle(cr, std::clamp(x, 20.0, kBarFrameW - 20.0), 10, 10, palette::kYellow, 0.9);
    return img;
}

// step indexes both arrays unchecked and must be 0 to 3. "GO!" is set at 50 instead of 80 because
// three characters have to fit where the digits have one.
Image countIn(int step) {
    Image img(180, 180);
    cairo_t* cr = img.cr();
    const Rgba colors[4] = {palette::kPink, palette::kOrange, palette::kBlue, palette::kGreen};
    Painter::rays(cr, 90, 90, 88, 14, colors[step].shade(0.4), 0.5, step * 9);
    Painter::glossyCircle(cr, 90, 90, 62, colors[step], false);
    const char* texts[4] = {"3", "2", "1", "GO!"};
    ArtKit::title(cr, texts[step], step == 3 ? 50 : 80, Rgba::hex(0xFFFFFF), Rgba::hex(0xFFF0B0), 90, 92, 116);
    return img;
}

Image ring(const Rgba& c) {
    // The find mark: a hand-drawn ellipse stroke over the difference (scaled to its rectangle).
    Image img(100, 100);
    cairo_t* cr = img.cr();
    // The same line is drawn twice, white at width 10 and then the colour at width 6, which leaves
    // a 2 px white rim on both sides against busy pictures.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        for (int i = 0; i <= 72; ++i) {
            // Starts at the top and runs 1.08 turns, 388.8 degrees, so the end passes the start by
            // about 29 degrees like a mark drawn by hand.
            const double a = -kPi / 2 + i * 2 * kPi * 1.08 / 72;
            // Three shallow bulges per turn, between 40.7 and 43.3 px. The largest radius plus
            // half the white line is about 48.3, which still fits the 50 px half size.
            const double wobble = 1 + 0.03 * std::sin(a * 3.0);
            // The last six points pull inwards by 0.8 px each, 4.8 px at the end, so the
            // overlapping tail runs inside the start of the line instead of on top of it.
            const double r = 42 * wobble - (i > 66 ? (i - 66) * 0.8 : 0);
            const double px = 50 + r * std::cos(a), py = 50 + r * std::sin(a);
            if (i == 0) cairo_move_to(cr, px, py);
            else cairo_line_to(cr, px, py);
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        if (pass == 0) {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_set_line_width(cr, 10);
        } else {
            Painter::color(cr, c);
            cairo_set_line_width(cr, 6);
        }
        cairo_stroke(cr);
    }
    return img;
}

Image resultFlash(bool win) {
    Image img(320, 320);
    cairo_t* cr = img.cr();
    if (win) {
        Painter::rays(cr, 160, 160, 158, 18, palette::kYellow, 0.75, 0);
        Painter::glow(cr, 160, 160, 120, Rgba::hex(0xFFFFFF), 0.8);
        Painter::star(cr, 160, 158, 92, palette::kGold);
        // The check goes on after the star; the sparkles follow in the free corners.
        Painter::icon(cr, Icon::Check, 160, 168, 70, Rgba::hex(0xFFFFFF), palette::kGreen.shade(-0.4));
        Painter::sparkle(cr, 62, 70, 22, palette::kYellow, 1);
        Painter::sparkle(cr, 262, 92, 16, palette::kYellow, 1);
        Painter::sparkle(cr, 240, 252, 20, palette::kYellow, 1);
    } else {
        Painter::rays(cr, 160, 160, 158, 12, palette::kRed.shade(0.3), 0.55, 8);
        Painter::glossyCircle(cr, 160, 166, 96, palette::kRed, false);
        Painter::icon(cr, Icon::Clock, 160, 160, 150);
    }
    return img;
}

Image pictureCover(const std::string& lang) {
    // Hides a picture while the round is not running: a striped card with the game's name.
    Image img(364, 342);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 0, 0, 364, 342, 10);
    Painter::vertical(cr, 0, 342, palette::kSky.shade(0.2), palette::kBlue);
    cairo_fill(cr);
    cairo_save(cr);
    // This clip holds the stripes and question marks within the rounded corners; it is dropped
    // before the rim is stroked.
    Painter::roundRect(cr, 0, 0, 364, 342, 10);
    cairo_clip(cr);
    // Each stripe is 20 px wide on a pitch of 40 and moves 342 px to the right on its way down.
    // The count starts below zero to fill the lower left: stripe -9 begins at x = -360 and reaches
    // the bottom at -18 to 2.
    for (int i = -10; i < 20; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, i * 40, 0);
        cairo_line_to(cr, i * 40 + 20, 0);
        cairo_line_to(cr, i * 40 + 20 + 342, 342);
        cairo_line_to(cr, i * 40 + 342, 342);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        cairo_fill(cr);
    }
    unsigned seed = 77;
    for (int i = 0; i < 14; ++i) {
        const double x = ArtKit::random(seed) * 364, y = ArtKit::random(seed) * 342;
        Painter::icon(cr, Icon::Help, x, y, 16 + ArtKit::random(seed) * 18, Rgba::hex(0xFFFFFF, 0.25),
                      Rgba::hex(0xFFFFFF, 0.0));
    }
    cairo_restore(cr);
    Painter::roundRect(cr, 2, 2, 360, 338, 9);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.7}, 4);
    Painter::glossyCircle(cr, 182, 130, 62, palette::kYellow, false);
    Painter::icon(cr, Icon::Magnifier, 182, 130, 80);
    ArtKit::title(cr, ArtKit::word("cover", lang), 40, Rgba::hex(0xFFFFFF), palette::kYellow, 182, 232, 330);
    ArtKit::caption(cr, ArtKit::word("cover_sub", lang), 22, 182, 282, 320);
    return img;
}

Image toolIcon(Icon icon) {
    Image img(44, 44);
    Painter::icon(img.cr(), icon, 22, 22, 38);
    return img;
}

Image toolBurst(int frame) {
    // Frames 1..6: a ring of stars flies outwards and fades.
    Image img(140, 140);
    cairo_t* cr = img.cr();
    // Frames count from 1, so frame 1 gives t = 0 and frame 6 gives t = 1.
    const double t = (frame - 1) / 5.0;
    Painter::glow(cr, 70, 70, 30 + 40 * t, palette::kYellow, 0.9 * (1 - t));
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4 + t * 0.6;
        // The stars travel from radius 18 to 64 while shrinking from 9 to 3.6, so they end at
        // 67.6, inside the 70 px half size.
        const double r = 18 + 46 * t;
        Painter::star(cr, 70 + r * std::cos(a), 70 + r * std::sin(a), 9 * (1 - t * 0.6), palette::kYellow);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 70, 70, 20 + 45 * t, 0, 2 * kPi);
    // The ring thins from 5 to 1 px and is fully transparent at t = 1, as is the glow, so the last
    // frame shows just the small stars.
    Painter::stroke(cr, Rgba{1, 1, 1, 0.8 * (1 - t)}, 4 * (1 - t) + 1);
    return img;
}

// The freeze cover and its ice are anchored at their bottom centre on the bar frame's position, the
// lower edge of the bar's capsule: the band rises from the picture's bottom over the capsule.
constexpr int kFrostW = kBarFrameW + 20, kFrostH = 28;

// Makes two layers for the same place: the still cover with band and snowflakes, and transparent
// frames that hold only the glints. The still cover ignores frame.
Image frostBand(int frame, bool animated) {
    // Over the time bar while the clock is frozen: translucent ice with crystals that glint in turn.
    Image img(kFrostW, kFrostH);
    cairo_t* cr = img.cr();
    if (!animated) {
        Painter::roundRect(cr, 2, 1, kFrostW - 4, kFrostH - 2, (kFrostH - 2) / 2.0);
        Painter::vertical(cr, 1, kFrostH - 1, Rgba::hex(0xE8FBFF, 0.85), Rgba::hex(0x8FD8FF, 0.75));
        cairo_fill_preserve(cr);
        Painter::stroke(cr, Rgba{1, 1, 1, 0.9}, 2);
    }
    // Both layers start from the same seed and take the same three draws per crystal, which puts
    // the glints exactly on the snowflakes. A draw made in only one branch would pull them apart.
    unsigned seed = 5;
    for (int i = 0; i < 9; ++i) {
        // Nine places from 30 to 510, 60 px apart, each shifted a little by its draw.
        const double x = 30 + i * (kFrostW - 60) / 8.0 + (ArtKit::random(seed) - 0.5) * 20;
        const double y = 8 + ArtKit::random(seed) * 12;
        const double size = 12 + ArtKit::random(seed) * 8;
        if (!animated) {
            Painter::icon(cr, Icon::Snowflake, x, y, size, Rgba::hex(0xFFFFFF, 0.9), Rgba::hex(0x2F9BEA, 0.8));
        } else if (i % 7 == frame % 7 || (i + 3) % 7 == frame % 7) {
            // A crystal lights up when its index, or its index plus 3, matches the frame modulo 7.
            // Frame 3 lights crystals 3, 0 and 7; the pattern repeats after seven frames.
            Painter::sparkle(cr, x, y, size * 0.8, palette::kIce, 1);
        }
    }
    return img;
}

Image iceBreak(int frame) {
    // The freeze cover breaking up: shards drift apart and fade (frames 0..3).
    Image img(kFrostW, kFrostH);
    cairo_t* cr = img.cr();
    const double t = frame / 3.0;
    // Restarting from one seed in every frame gives each shard the same origin, size and direction
    // each time; only t differs, so the frames join into one movement. Each shard takes six draws,
    // the last for its rotation.
    unsigned seed = 11;
    for (int i = 0; i < 26; ++i) {
        const double x0 = 10 + ArtKit::random(seed) * (kFrostW - 20);
        const double y0 = 6 + ArtKit::random(seed) * 16;
        const double dx = (ArtKit::random(seed) - 0.5) * 40 * t;
        // Subtracting 0.3 instead of 0.5 favours falling: a middle draw of 0.5 moves the shard
        // down by 2 px at t = 1.
        const double dy = (ArtKit::random(seed) - 0.3) * 10 * t;
        const double s = 6 + ArtKit::random(seed) * 8;
        cairo_save(cr);
        // Moving the origin to the shard before rotating makes it spin about its own middle; the
        // restore at the end of the loop undoes both for the next one.
        cairo_translate(cr, x0 + dx, y0 + dy);
        cairo_rotate(cr, t * (ArtKit::random(seed) - 0.5) * 3);
        cairo_new_path(cr);
        cairo_move_to(cr, -s, -s * 0.3);
        cairo_line_to(cr, s * 0.2, -s * 0.7);
        cairo_line_to(cr, s * 0.8, s * 0.4);
        cairo_line_to(cr, -s * 0.3, s * 0.6);
        cairo_close_path(cr);
        // Opacity falls from 0.9 to 0.18 in the last frame, so the shards are faint but still
        // visible there.
        cairo_set_source_rgba(cr, 0.85, 0.97, 1, 0.9 * (1 - t * 0.8));
        cairo_fill_preserve(cr);
        Painter::stroke(cr, Rgba{0.18, 0.6, 0.92, 0.9 * (1 - t * 0.8)}, 1.2);
        cairo_restore(cr);
    }
    return img;
}

Image helper() {
    // The little detective who stands on the eraser cover and in the dark of the spotlight mode.
    Image img(120, 150);
    cairo_t* cr = img.cr();
    Painter::shadowCircle(cr, 60, 142, 30, 4, 0.25, 0);
    // Body.
    Painter::roundRect(cr, 30, 78, 60, 60, 24);
    Painter::vertical(cr, 78, 138, palette::kOrange.shade(0.2), palette::kOrange.shade(-0.2));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, palette::kOutline, 3);
    // Head.
    cairo_new_path(cr);
    cairo_arc(cr, 60, 56, 34, 0, 2 * kPi);
    Painter::radial(cr, 50, 44, 44, Rgba::hex(0xFFE2C4), Rgba::hex(0xF2B98E));
    cairo_fill_preserve(cr);
    Painter::color(cr, palette::kOutline);
    cairo_stroke(cr);
    // Detective hat.
    cairo_new_path(cr);
    cairo_move_to(cr, 22, 40);
    // The first curve is the crown from left to right, the second comes back as the arched brim
    // over the forehead.
    cairo_curve_to(cr, 30, 6, 90, 6, 98, 40);
    cairo_curve_to(cr, 80, 32, 40, 32, 22, 40);
    cairo_close_path(cr);
    Painter::fillOutlined(cr, palette::kBrown, palette::kOutline, 1.5);
    // Eyes and smile.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_arc(cr, 60 + side * 12, 58, 5, 0, 2 * kPi);
        Painter::color(cr, palette::kOutline);
        cairo_fill(cr);
        cairo_new_path(cr);
        // The glint is shifted left by 1.5 in both eyes, not mirrored, so the light seems to come
        // from one side.
        cairo_arc(cr, 60 + side * 12 - 1.5, 56.5, 1.8, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_arc(cr, 60 + side * 22, 68, 5, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 0.45, 0.5, 0.45);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    // With y pointing down, these angles pass through the bottom of the circle, which curves the
    // mouth into a smile.
    cairo_arc(cr, 60, 66, 9, 0.2 * kPi, 0.8 * kPi);
    Painter::stroke(cr, palette::kOutline, 2.5);
    // The magnifier in hand.
    Painter::icon(cr, Icon::Magnifier, 96, 104, 40);
    return img;
}

Image scratchCover() {
    // The eraser mode's cover: silver scratch foil, the same size as a picture.
    Image img(360, 340);
    cairo_t* cr = img.cr();
    cairo_rectangle(cr, 0, 0, 360, 340);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 360, 340);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.78, 0.8, 0.84);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.93, 0.94, 0.96);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.7, 0.72, 0.78);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Stars and scratches share this one sequence, so changing the number of stars also moves
    // every scratch.
    unsigned seed = 3;
    for (int i = 0; i < 26; ++i) {
        const double x = ArtKit::random(seed) * 360, y = ArtKit::random(seed) * 340;
        cairo_new_path(cr);
        Painter::starPath(cr, x, y, 8 + ArtKit::random(seed) * 10, 4, 5, ArtKit::random(seed) * 70);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        cairo_fill(cr);
    }
    for (int i = 0; i < 60; ++i) {
        const double x = ArtKit::random(seed) * 360, y = ArtKit::random(seed) * 340;
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 10 + ArtKit::random(seed) * 20, y + (ArtKit::random(seed) - 0.5) * 6);
        Painter::stroke(cr, Rgba{0.55, 0.58, 0.64, 0.35}, 1);
    }
    // An inset of 2 under a 4 px line puts the border exactly on the outer 4 px of the cover.
    cairo_rectangle(cr, 2, 2, 356, 336);
    Painter::stroke(cr, Rgba{0.5, 0.52, 0.58, 0.9}, 4);
    return img;
}

Image scorePlate() {
    Image img(120, 30);
    cairo_t* cr = img.cr();
    Painter::roundRect(cr, 1, 1, 118, 28, 14);
    Painter::vertical(cr, 1, 29, palette::kNavy.shade(0.25), palette::kNavy.shade(-0.2));
    cairo_fill_preserve(cr);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.8}, 2);
    Painter::star(cr, 16, 15, 10, palette::kYellow);
    return img;
}

Image reviveTitle(const std::string& lang) {
    // The band is wider than the offer text under it (the revive button plus 30), so the text
    // meets only the band's lower edge, never the tails hanging at its ends.
    Image img(340, 84);
    cairo_t* cr = img.cr();
    Painter::ribbon(cr, 36, 10, 268, 56, palette::kPink);
    Painter::icon(cr, Icon::Heart, 62, 38, 34, palette::kRed, palette::kOutline);
    // Centred at 180, 10 px right of the ribbon's middle at 170, to make room for the heart at the
    // left end.
    ArtKit::title(cr, ArtKit::word("fuhuo", lang), 34, Rgba::hex(0xFFFFFF), palette::kYellow, 180, 38, 180);
    return img;
}

Image streakTexture() {
    Image img(32, 32);
    // A radius of 16 from the centre just fills the 32 px square, so the glow isn't cut by the
    // edges.
    Painter::glow(img.cr(), 16, 16, 16, Rgba::hex(0xFFF6A0), 1);
    return img;
}
} // namespace

// A %d, %ld or %s is part of the registered name. The recipes read the number through index() and
// the language through lang, and don't check the range themselves: the numbered pieces expect 1 to
// 31, the shine 0 to 11, the count-in 0 to 3, the burst 1 to 6 and the breaking ice 0 to 3.
void GameArt::registerAll(ArtCatalog& c) {
    c.add("bg_game.png", [](const ArtArgs&) { return pictureFrame(palette::kOrange, palette::kOrange); });
    c.add("new_bg.png", [](const ArtArgs&) { return pictureFrame(palette::kRed.shade(0.1), palette::kBlue); });
    c.add("img_counter%d.png", [](const ArtArgs& a) { return counterPiece(a.index()); });
    c.add("bg_time_kuang1.png", [](const ArtArgs&) { return barFrame(false); });
    c.add("bg_time_kuang2.png", [](const ArtArgs&) { return barFrame(true); });
    c.add("img_game_pb%d.png", [](const ArtArgs& a) { return barShine(a.index()); });
    c.add("loading%ld.png", [](const ArtArgs& a) { return countIn(a.index()); });
    c.add("circle_red.png", [](const ArtArgs&) { return ring(palette::kRed); });
    c.add("circle_blue.png", [](const ArtArgs&) { return ring(palette::kBlue); });
    c.add("bg_result_win.png", [](const ArtArgs&) { return resultFlash(true); });
    c.add("bg_result_lose.png", [](const ArtArgs&) { return resultFlash(false); });
    c.add("iv_pic_cover_%s.png", [](const ArtArgs& a) { return pictureCover(a.lang); });
    c.add("btn_game1.png", [](const ArtArgs&) { return ArtKit::button(130, 38, palette::kSky.shade(-0.1), false); });
    c.add("btn_game2.png", [](const ArtArgs&) { return ArtKit::button(130, 38, palette::kSky.shade(-0.1), true); });
    c.add("iv_help_times.png", [](const ArtArgs&) { return ArtKit::badge(26); });
    c.add("img_game_icon_hour.png", [](const ArtArgs&) { return toolIcon(Icon::Clock); });
    c.add("img_game_icon_revealone.png", [](const ArtArgs&) { return toolIcon(Icon::Magnifier); });
    c.add("img_game_icon_zaptime.png", [](const ArtArgs&) { return toolIcon(Icon::Snowflake); });
    c.add("img_game_icon_skiplevel.png", [](const ArtArgs&) { return toolIcon(Icon::Skip); });
    c.add("img_tools_end%d.png", [](const ArtArgs& a) { return toolBurst(a.index()); });
    c.add("iv_freeze_cover_bg.png", [](const ArtArgs&) { return frostBand(0, false); });
    c.add("img_game_freeze%d.png", [](const ArtArgs& a) { return frostBand(a.index(), true); });
    c.add("img_game_broke%d.png", [](const ArtArgs& a) { return iceBreak(a.index()); });
    // Only index 2 gives the pressed look; every other number gives the normal one. The target,
    // share and rank buttons follow the same rule.
    c.add("btn_game_pause%d.png", [](const ArtArgs& a) {
        return ArtKit::roundButton(52, palette::kOrange, a.index() == 2, Icon::Pause);
    });
    c.add("btn_game_target%d.png", [](const ArtArgs& a) {
        return ArtKit::roundButton(52, palette::kPink, a.index() == 2, Icon::Target);
    });
    c.add("btn_game_share%d.png", [](const ArtArgs& a) {
        return ArtKit::roundButton(52, palette::kGreen, a.index() == 2, Icon::Share);
    });
    c.add("btn_game_rank%d.png", [](const ArtArgs& a) {
        return ArtKit::roundButton(52, palette::kPurple, a.index() == 2, Icon::Trophy);
    });
    c.add("game/iv_score.png", [](const ArtArgs&) { return scorePlate(); });
    c.add("game/singer.png", [](const ArtArgs&) { return helper(); });
    c.add("game/fuhuo_%s.png", [](const ArtArgs& a) { return reviveTitle(a.lang); });
    // Unlike the numbered buttons above, this pair has no suffix for the normal look and "1" for
    // the pressed one.
    c.add("game/btn_relive_close.png", [](const ArtArgs&) { return ArtKit::roundButton(50, palette::kRed, false, Icon::Close); });
    c.add("game/btn_relive_close1.png", [](const ArtArgs&) { return ArtKit::roundButton(50, palette::kRed, true, Icon::Close); });
    c.add("zsgame/baopo.png", [](const ArtArgs&) { return streakTexture(); });
    c.add("race/zc_xpc.png", [](const ArtArgs&) { return scratchCover(); });
}
