// Sprites of the special modes and of the two-player mode: balloons, ball, fruit, troublemaker, snow, ice.
#include "ModeArt.h"

#include "ArtCatalog.h"
#include "ArtKit.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Draws the sprites of the special modes and registers them by file name. A recipe builds its own
// Image and returns it; animation frames turn the frame number into a progress value or a phase
// that drives position, size and alpha. Scattered details start from fixed seeds, so a picture
// comes out the same on each run and particles keep their course from frame to frame. Fruit goes
// through a shared description of skin, flesh and juice, from which whole, cut and burst pictures
// are made.
constexpr double kPi = 3.14159265358979323846;

// The order matters: balloons, their shreds and the pinballs all pick colours by position in this
// table. The literal 5 in their remainders must match its length.
const Rgba kBalloonColors[5] = {palette::kRed, palette::kYellow, palette::kBlue, palette::kGreen, palette::kPurple};

Image balloon(int colorIndex) {
    Image img(72, 110);
    cairo_t* cr = img.cr();
    // Indexes past the table wrap round, so 7 gives entry 2, blue. The index must not be negative,
    // since its remainder would be negative too.
    const Rgba c = kBalloonColors[colorIndex % 5];
    // String.
    cairo_new_path(cr);
    cairo_move_to(cr, 36, 80);
    cairo_curve_to(cr, 28, 90, 44, 98, 34, 109);
    Painter::stroke(cr, palette::kOutline.alpha(0.7), 1.5);
    // Knot.
    cairo_new_path(cr);
    cairo_move_to(cr, 31, 82);
    cairo_line_to(cr, 41, 82);
    cairo_line_to(cr, 36, 75);
    cairo_close_path(cr);
    Painter::fillOutlined(cr, c.shade(-0.2), c.shade(-0.6), 1);
    // Body: an egg shape.
    cairo_new_path(cr);
    // The outline is mirrored about x = 36: one curve up the left side, one over the top and one
    // down the right. It is painted last of the three parts, so it hides the upper tip of the
    // knot, which reaches above its lowest point.
    cairo_move_to(cr, 36, 77);
    cairo_curve_to(cr, 8, 66, 2, 38, 6, 26);
    cairo_curve_to(cr, 12, 2, 60, 2, 66, 26);
    cairo_curve_to(cr, 70, 38, 64, 66, 36, 77);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 2.5);
    Painter::color(cr, c.shade(-0.55));
    cairo_stroke_preserve(cr);
    // The small inner circle lies up and to the left of the big one, which moves the bright spot
    // there and makes the flat shape look round.
    cairo_pattern_t* p = cairo_pattern_create_radial(26, 24, 4, 36, 38, 44);
    const Rgba hi = c.shade(0.55), lo = c.shade(-0.25);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context keeps its own reference to the pattern while it is the source, so this gives up
    // just the reference held here.
    cairo_pattern_destroy(p);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 22, 24);
    cairo_rotate(cr, -0.5);
    cairo_scale(cr, 7, 12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
    return img;
}

Image balloonPop(int frame) {
    Image img(110, 110);
    cairo_t* cr = img.cr();
    // Frames 0 to 3 give 0.25, 0.5, 0.75 and 1. Beyond frame 3 the glow's strength, 0.8 * (1 - t),
    // would turn negative.
    const double t = (frame + 1) / 4.0;
    Painter::glow(cr, 55, 50, 20 + 30 * t, Rgba::hex(0xFFFFFF), 0.8 * (1 - t));
    // Restarting from the same seed in every frame gives each shred the same angle each time, so
    // it flies straight out instead of jumping about.
    unsigned seed = 9;
    for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * kPi / 10 + ArtKit::random(seed) * 0.4;
        const double r = 10 + 40 * t;
        const Rgba c = kBalloonColors[i % 5];
        cairo_save(cr);
        cairo_translate(cr, 55 + r * std::cos(a), 50 + r * std::sin(a));
        // Each shred is turned to its flight direction, and the term with t makes it tumble as the
        // burst goes on.
        cairo_rotate(cr, a + t * 2);
        cairo_new_path(cr);
        cairo_move_to(cr, -7, -3);
        cairo_line_to(cr, 6, -5);
        cairo_line_to(cr, 4, 5);
        cairo_close_path(cr);
        Painter::color(cr, c.alpha(1 - t * 0.7));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3 + 0.3;
        cairo_new_path(cr);
        // The inner end moves by 24 pixels per unit of t and the outer end by 34, so the streaks
        // lengthen as they fly: 10.5 pixels at frame 0 and 18 at frame 3.
        cairo_move_to(cr, 55 + (8 + 24 * t) * std::cos(a), 50 + (8 + 24 * t) * std::sin(a));
        cairo_line_to(cr, 55 + (16 + 34 * t) * std::cos(a), 50 + (16 + 34 * t) * std::sin(a));
        cairo_set_source_rgba(cr, 1, 1, 1, 1 - t * 0.8);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    return img;
}

Image pinball(int colorIndex) {
    Image img(46, 46);
    cairo_t* cr = img.cr();
    // The shift by 2 makes ball 0 blue where balloon 0 is red. The same limits on the index apply
    // as for balloons.
    const Rgba c = kBalloonColors[(colorIndex + 2) % 5];
    Painter::glossyCircle(cr, 23, 23, 20, c, false);
    Painter::star(cr, 23, 25, 7, Rgba::hex(0xFFFFFF));
    return img;
}

// Fruit: each kind draws its skin and its flesh; halves clip the whole fruit along a cut line.
struct FruitLook {
    // Draws the complete outside of the fruit, outline included. Cutting it is left to the caller,
    // which sets a clip first.
    std::function<void(cairo_t*)> skin;
    // Paints over the entire current clip, so it must be called with a clip in place or it will
    // flood the whole picture.
    std::function<void(cairo_t*)> flesh;
    Rgba juice;
};

void sphere(cairo_t* cr, double cx, double cy, double r, const Rgba& c) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    // The outline goes first and the gradient then covers its inner half, which leaves a rim 1.25
    // pixels wide outside the radius.
    cairo_set_line_width(cr, 2.5);
    Painter::color(cr, c.shade(-0.6));
    cairo_stroke_preserve(cr);
    // The highlight is placed in proportion to the radius. For r = 32 it is a circle of 3.2
    // pixels, set 11.2 to the left and 12.8 above the centre.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    const Rgba hi = c.shade(0.45), lo = c.shade(-0.3);
    cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 0.65, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void gloss(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    cairo_save(cr);
    // For r = 32 this gives an ellipse with half axes of 9.6 and about 5.1, tilted to follow the
    // upper left edge. The matrix is restored before the fill, but the path keeps its shape.
    cairo_translate(cr, cx - r * 0.35, cy - r * 0.45);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, r * 0.3, r * 0.16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

void leaf(cairo_t* cr, double x, double y, double angle, double s) {
    cairo_save(cr);
    // The stalk end is the origin, so the leaf turns about the point where it is attached. Its
    // length is 1.2 times s, for example 19.2 pixels for s = 16.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, s * 0.4, -s * 0.45, s, -s * 0.3, s * 1.2, 0);
    cairo_curve_to(cr, s, s * 0.3, s * 0.4, s * 0.35, 0, 0);
    cairo_close_path(cr);
    Painter::fillOutlined(cr, palette::kGreen, palette::kGreen.shade(-0.6), 1.2);
    cairo_restore(cr);
}

// The closures capture the centre and radius by value, so they remain usable after this function
// returns. Kinds 0 to 2 have their own cases and any other value gives the apple; the numbering
// must agree with the list of names in registerAll.
FruitLook fruitLook(int kind) {
    FruitLook f;
    // fruitHalf cuts through the same point (40, 42) and has its own copy of it. Moving the fruit
    // here alone would put the cut off centre.
    const double cx = 40, cy = 42, r = 32;
    switch (kind) {
    case 0: // watermelon
        f.skin = [=](cairo_t* cr) {
            sphere(cr, cx, cy, r, Rgba::hex(0x3FA34D));
            cairo_save(cr);
            cairo_new_path(cr);
            // The clip is one pixel smaller than the fruit, so the stripes stop short of its
            // outline.
            cairo_arc(cr, cx, cy, r - 1, 0, 2 * kPi);
            cairo_clip(cr);
            // Seven stripes start 10 pixels apart at the top and bottom. Their control points are
            // 13 apart, so the outer ones bulge more, and the opposite shifts of 5 give them a
            // wave.
            for (int i = -3; i <= 3; ++i) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + i * 10, cy - r);
                cairo_curve_to(cr, cx + i * 13 + 5, cy - 10, cx + i * 13 - 5, cy + 10, cx + i * 10, cy + r);
                Painter::stroke(cr, Rgba{0.08, 0.3, 0.1, 0.8}, 4.5);
            }
            cairo_restore(cr);
            gloss(cr, cx, cy, r);
        };
        f.flesh = [=](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.99, 0.35, 0.38);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0.2, 0.08, 0.05);
            unsigned seed = 4;
            // The seeds are strewn over the whole square around the fruit, 64 pixels wide; those
            // outside the cut face vanish in the caller's clip.
            for (int i = 0; i < 14; ++i) {
                cairo_new_path(cr);
                cairo_save(cr);
                cairo_translate(cr, cx - r + ArtKit::random(seed) * 2 * r, cy - r + ArtKit::random(seed) * 2 * r);
                cairo_scale(cr, 1.6, 2.6);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
                cairo_fill(cr);
            }
        };
        f.juice = Rgba::hex(0xFF4D5E);
        break;
    case 1: // blueberry
        f.skin = [=](cairo_t* cr) {
            sphere(cr, cx, cy + 2, r - 2, Rgba::hex(0x4B4FB8));
            cairo_new_path(cr);
            Painter::starPath(cr, cx, cy - r + 8, 9, 4, 5, 0);
            Painter::fillOutlined(cr, Rgba::hex(0x2B2E70), Rgba::hex(0x1A1C48), 1);
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy + 4, r - 6, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 0.75, 0.8, 1, 0.12);
            cairo_fill(cr);
            gloss(cr, cx, cy + 2, r - 2);
        };
        f.flesh = [=](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.72, 0.78, 0.5);
            cairo_paint(cr);
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 0.45, 0.3, 0.7, 0.5);
            cairo_fill(cr);
        };
        f.juice = Rgba::hex(0x6B56D8);
        break;
    case 2: // orange
        f.skin = [=](cairo_t* cr) {
            sphere(cr, cx, cy, r - 1, Rgba::hex(0xFF9A1F));
            unsigned seed = 8;
            for (int i = 0; i < 40; ++i) {
                // Angle and distance are drawn separately, which packs the pores more densely
                // towards the middle. Staying within r - 5 keeps them away from the edge.
                const double a = ArtKit::random(seed) * 2 * kPi, d = ArtKit::random(seed) * (r - 5);
                cairo_new_path(cr);
                cairo_arc(cr, cx + d * std::cos(a), cy + d * std::sin(a), 0.9, 0, 2 * kPi);
                cairo_set_source_rgba(cr, 0.8, 0.4, 0.0, 0.45);
                cairo_fill(cr);
            }
            leaf(cr, cx + 2, cy - r + 2, -0.5, 16);
            gloss(cr, cx, cy, r);
        };
        f.flesh = [=](cairo_t* cr) {
            cairo_set_source_rgb(cr, 1.0, 0.9, 0.6);
            cairo_paint(cr);
            for (int i = 0; i < 10; ++i) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx, cy);
                // Ten segments take 36 degrees each. Trimming 0.04 radians at both ends leaves
                // pale gaps between them, where the background painted before shows through.
                cairo_arc(cr, cx, cy, r - 5, i * kPi / 5 + 0.04, (i + 1) * kPi / 5 - 0.04);
                cairo_close_path(cr);
                cairo_set_source_rgb(cr, 1.0, 0.62, 0.15);
                cairo_fill(cr);
            }
        };
        f.juice = Rgba::hex(0xFFA41F);
        break;
    default: // apple
        f.skin = [=](cairo_t* cr) {
            cairo_new_path(cr);
            // The outline starts in the dip at the top, (40, 18), goes down the right side to the
            // bottom and returns along mirrored points on the left. A change on one side needs its
            // mirror image on the other.
            cairo_move_to(cr, cx, cy - r + 8);
            cairo_curve_to(cr, cx + 18, cy - r - 6, cx + r + 6, cy - 8, cx + r - 2, cy + 8);
            cairo_curve_to(cr, cx + r - 6, cy + r, cx + 8, cy + r + 2, cx, cy + r - 4);
            cairo_curve_to(cr, cx - 8, cy + r + 2, cx - r + 6, cy + r, cx - r + 2, cy + 8);
            cairo_curve_to(cr, cx - r - 6, cy - 8, cx - 18, cy - r - 6, cx, cy - r + 8);
            cairo_close_path(cr);
            cairo_set_line_width(cr, 2.5);
            Painter::color(cr, Rgba::hex(0x7A1010));
            cairo_stroke_preserve(cr);
            Painter::radial(cr, cx - 10, cy - 10, r * 1.2, Rgba::hex(0xFF6A5A), Rgba::hex(0xB81818));
            cairo_fill(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy - r + 8);
            cairo_curve_to(cr, cx - 2, cy - r, cx + 2, cy - r - 4, cx + 4, cy - r - 8);
            Painter::stroke(cr, palette::kBrown, 3);
            leaf(cr, cx + 4, cy - r - 2, -0.3, 14);
            gloss(cr, cx, cy, r);
        };
        f.flesh = [=](cairo_t* cr) {
            cairo_set_source_rgb(cr, 1.0, 0.96, 0.8);
            cairo_paint(cr);
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_path(cr);
                cairo_save(cr);
                cairo_translate(cr, cx + side * 5, cy + 2);
                cairo_scale(cr, 2.5, 4);
                cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
                cairo_restore(cr);
                cairo_set_source_rgb(cr, 0.35, 0.2, 0.08);
                cairo_fill(cr);
            }
        };
        f.juice = Rgba::hex(0xFFE9A0);
        break;
    }
    return f;
}

Image wholeFruit(int kind) {
    Image img(80, 84);
    fruitLook(kind).skin(img.cr());
    return img;
}

// Frames 1..8 are halves: (7, 8) cut along "/", (2, 1) along "\", (4, 3) across, (5, 6) upright.
Image fruitHalf(int kind, int frame) {
    // The half is built in three layers: the skin clipped to the kept side, a strip of flesh along
    // the cut, and a pale line on the cut itself. Both halves of a pair keep the whole fruit's
    // canvas size and position, so they fit together when shown at the same spot.
    Image img(80, 84);
    cairo_t* cr = img.cr();
    const FruitLook look = fruitLook(kind);
    const double cx = 40, cy = 42;
    // Normal of the cut line (pointing to the kept side), in picture coordinates (y down).
    double nx = 0, ny = 0;
    switch (frame) {
    case 7: nx = -1; ny = -1; break; // upper left of "/"
    case 8: nx = 1; ny = 1; break;   // lower right of "/"
    case 1: nx = 1; ny = -1; break;  // upper right of "\"
    case 2: nx = -1; ny = 1; break;  // lower left of "\"
    case 4: nx = 0; ny = -1; break;  // top
    case 3: nx = 0; ny = 1; break;   // bottom
    case 5: nx = -1; ny = 0; break;  // left
    // Frame 6 is handled here, together with any number outside the listed ones.
    default: nx = 1; ny = 0; break;  // right
    }
    // The diagonal normals have length 1.41. Scaling them to 1, so that frame 7 gets about (-0.71,
    // -0.71), makes all shifts below true pixel distances whatever the direction of the cut.
    const double len = std::hypot(nx, ny);
    nx /= len;
    ny /= len;
    // Half-plane of the kept side, pushed 2 px away from the line.
    auto halfPlane = [&](double shift) {
        const double px = cx + nx * shift, py = cy + ny * shift;
        const double tx = -ny * 200, ty = nx * 200;
        cairo_new_path(cr);
        cairo_move_to(cr, px + tx, py + ty);
        cairo_line_to(cr, px - tx, py - ty);
        cairo_line_to(cr, px - tx + nx * 200, py - ty + ny * 200);
        cairo_line_to(cr, px + tx + nx * 200, py + ty + ny * 200);
        cairo_close_path(cr);
    };
    cairo_save(cr);
    halfPlane(2);
    cairo_clip(cr);
    look.skin(cr);
    // A Cairo clip can be narrowed but not widened, so the state is restored before the next layer
    // sets its own.
    cairo_restore(cr);
    // The cut face: flesh inside the fruit's outline, in a band along the cut.
    cairo_save(cr);
    halfPlane(2);
    cairo_clip(cr);
    cairo_new_path(cr);
    // The radius of 28 is smaller than the fruit's 32, which leaves a rind of skin visible at both
    // ends of the cut.
    cairo_arc(cr, cx, cy, 28, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_save(cr);
    halfPlane(2);
    cairo_restore(cr);
    // The middle of the shifted cut edge. The strip extends 40 pixels to each side of it and 12
    // into the kept half; for frame 3 this is the area from (0, 44) to (80, 56).
    const double px = cx + nx * 2, py = cy + ny * 2;
    cairo_new_path(cr);
    cairo_move_to(cr, px - ny * 40, py + nx * 40);
    cairo_line_to(cr, px + ny * 40, py - nx * 40);
    cairo_line_to(cr, px + ny * 40 + nx * 12, py - nx * 40 + ny * 12);
    cairo_line_to(cr, px - ny * 40 + nx * 12, py + nx * 40 + ny * 12);
    cairo_close_path(cr);
    cairo_clip(cr);
    // By now three clips have been intersected: kept side, inner circle and strip. The flesh fills
    // exactly what is left.
    look.flesh(cr);
    cairo_restore(cr);
    // A pale rim line along the cut.
    cairo_save(cr);
    cairo_new_path(cr);
    // The half-plane clip is gone here, so the line keeps its full 2.5 width, while the circle
    // stops it just inside the fruit's edge.
    cairo_arc(cr, cx, cy, 31, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, px - ny * 40, py + nx * 40);
    cairo_line_to(cr, px + ny * 40, py - nx * 40);
    Painter::stroke(cr, Rgba{1, 1, 0.9, 0.9}, 2.5);
    cairo_restore(cr);
    return img;
}

Image fruitBurst(int kind, int frame) {
    Image img(110, 110);
    cairo_t* cr = img.cr();
    // Building the full look is cheap, as the drawing closures are not run; the juice colour is
    // all that is used.
    const Rgba juice = fruitLook(kind).juice;
    // Same timing as the balloon burst: frames 0 to 3 map to 0.25 up to 1.
    const double t = (frame + 1) / 4.0;
    Painter::glow(cr, 55, 55, 24 + 26 * t, juice, 0.7 * (1 - t * 0.6));
    // Each kind gets its own splash pattern, while all frames of one kind share it, so the drops
    // can be followed through the animation.
    unsigned seed = 21 + static_cast<unsigned>(kind);
    for (int i = 0; i < 14; ++i) {
        const double a = ArtKit::random(seed) * 2 * kPi;
        // Angle, distance and size must be drawn in this order in every frame, or the drops would
        // change places. From frame 0 to 3 the distance factor grows from 0.65 to 1.4 while the
        // size factor falls from 1.075 to 0.7.
        const double r = (12 + ArtKit::random(seed) * 36) * (0.4 + t);
        const double s = (3 + ArtKit::random(seed) * 5) * (1.2 - t * 0.5);
        cairo_new_path(cr);
        cairo_arc(cr, 55 + r * std::cos(a), 55 + r * std::sin(a), s, 0, 2 * kPi);
        Painter::color(cr, juice.alpha(1 - t * 0.6));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 55, 55, 14 + 30 * t, 0, 2 * kPi);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.6 * (1 - t)}, 3);
    return img;
}

// The troublemaker: a purple imp with horns and a tail, in a 16-frame walk.
void imp(cairo_t* cr, double cx, double cy, double phase, double squash) {
    // Doubling the phase gives two bounces per cycle, one for each foot.
    const double bob = std::sin(phase * 2) * 2.5;
    const double step = std::sin(phase);
    // The bounce goes into the local copy of cy, so all parts drawn below move together.
    cy += bob;
    const Rgba body = Rgba::hex(0x9B59D0);
    // Tail.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 18, cy + 14);
    cairo_curve_to(cr, cx - 34, cy + 12 + step * 4, cx - 30, cy - 6, cx - 36, cy - 10);
    Painter::color(cr, body.shade(-0.55));
    cairo_set_line_width(cr, 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The same curve is stroked twice, dark at 6 pixels and then in the body colour at 3, which
    // leaves a dark edge of 1.5 on both sides.
    cairo_stroke_preserve(cr);
    Painter::stroke(cr, body, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 36, cy - 16);
    cairo_line_to(cr, cx - 30, cy - 8);
    cairo_line_to(cr, cx - 41, cy - 7);
    cairo_close_path(cr);
    Painter::fillOutlined(cr, palette::kRed, palette::kOutline, 1);
    // Feet.
    for (int side = -1; side <= 1; side += 2) {
        // Despite its name this value moves the foot sideways. With step = 1 the right foot goes 4
        // pixels to the right and the left foot 4 to the left.
        const double lift = side * step * 4;
        cairo_new_path(cr);
        cairo_save(cr);
        // The max lets one foot rise at a time, by up to 3 pixels, while the other stays down.
        cairo_translate(cr, cx + side * 10 + lift, cy + 27 - std::max(0.0, side * step) * 3);
        cairo_scale(cr, 9, 5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        Painter::fillOutlined(cr, body.shade(-0.2), palette::kOutline, 1.2);
    }
    // Horns.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * 10, cy - 20);
        // Multiplying the x offsets by side mirrors the horn. Both ends of its base lie inside the
        // unsquashed body, which is painted later and hides them.
        cairo_curve_to(cr, cx + side * 16, cy - 30, cx + side * 18, cy - 34, cx + side * 22, cy - 36);
        cairo_curve_to(cr, cx + side * 20, cy - 28, cx + side * 20, cy - 22, cx + side * 18, cy - 16);
        cairo_close_path(cr);
        Painter::fillOutlined(cr, Rgba::hex(0xFFE08A), palette::kOutline, 1.2);
    }
    // Body.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy + 2);
    // A squash of 0.24 changes the half axes from 25 and 26 to 31 and about 19.8. The matrix is
    // restored before stroking, so the outline stays evenly thick.
    cairo_scale(cr, 25 * (1 + squash), 26 * (1 - squash));
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_line_width(cr, 2.5);
    Painter::color(cr, palette::kOutline);
    cairo_stroke_preserve(cr);
    Painter::radial(cr, cx - 8, cy - 8, 34, body.shade(0.4), body.shade(-0.15));
    cairo_fill(cr);
    // Belly.
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy + 12);
    cairo_scale(cr, 13, 9);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 0.85, 1, 0.45);
    cairo_fill(cr);
    // Eyes: big, looking the way it walks; a wink every few frames.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * 9, cy - 6, 7.5, 0, 2 * kPi);
        Painter::fillOutlined(cr, Rgba::hex(0xFFFFFF), palette::kOutline, 1);
        cairo_new_path(cr);
        // The pupils sit 2.5 pixels to the right of the eye centres, so the imp looks to the
        // right; its tail is on the left.
        cairo_arc(cr, cx + side * 9 + 2.5, cy - 5, 3.6, 0, 2 * kPi);
        Painter::color(cr, palette::kOutline);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * 9 + 1.5, cy - 6.5, 1.3, 0, 2 * kPi);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    // Grin with one fang.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 9, cy + 6);
    cairo_curve_to(cr, cx - 4, cy + 13, cx + 6, cy + 13, cx + 11, cy + 5);
    Painter::stroke(cr, palette::kOutline, 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 3, cy + 10);
    cairo_line_to(cr, cx + 6, cy + 10);
    cairo_line_to(cr, cx + 4.5, cy + 14);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

Image troublemaker(int frame) {
    Image img(84, 84);
    // Sixteen frames make a full cycle, so frame 16 equals frame 0 and the series may be numbered
    // from either 0 or 1. The figure stands 4 pixels right of the middle to make room for the
    // tail, which reaches 41 pixels to the left.
    imp(img.cr(), 46, 44, frame * 2 * kPi / 16, 0);
    return img;
}

Image splitPoof(int frame) {
    Image img(120, 120);
    cairo_t* cr = img.cr();
    // Progress reaches 1 at frame 7 and is held there for later frames.
    const double t = std::min(1.0, frame / 7.0);
    // The imp shows in frames 0 to 2, flattened by 0.08, 0.16 and 0.24. It is drawn before the
    // puffs so that they close over it.
    if (frame < 3) imp(cr, 62, 60, 0, 0.08 * (frame + 1));
    unsigned seed = 31;
    for (int i = 0; i < 9; ++i) {
        const double a = i * 2 * kPi / 9 + ArtKit::random(seed) * 0.3;
        const double r = 12 + 40 * t;
        const double s = (10 + ArtKit::random(seed) * 8) * (0.5 + t * 0.8);
        cairo_new_path(cr);
        cairo_arc(cr, 60 + r * std::cos(a), 60 + r * std::sin(a), s, 0, 2 * kPi);
        // In frame 0 the cloud is faint and the imp shows through. Frame 1 jumps to about 0.8
        // alpha, and from there it thins out to 0.18 at frame 7.
        cairo_set_source_rgba(cr, 0.95, 0.9, 1, (frame < 1 ? 0.3 : 0.9) * (1 - t * 0.8));
        cairo_fill(cr);
    }
    for (int i = 0; i < 5; ++i) {
        // The quarter turn back puts the first star straight above the centre.
        const double a = i * 2 * kPi / 5 - kPi / 2;
        const double r = 20 + 34 * t;
        Painter::star(cr, 60 + r * std::cos(a), 60 + r * std::sin(a), 6 * (1 - t * 0.5), palette::kYellow);
    }
    return img;
}

Image snowflake() {
    Image img(64, 64);
    cairo_t* cr = img.cr();
    Painter::glow(cr, 32, 32, 32, palette::kSky, 0.9);
    Painter::icon(cr, Icon::Snowflake, 32, 32, 50);
    return img;
}

Image snowBurst(int frame) {
    // Frames 1..10: the taken snowflake bursts into a ring of small flakes.
    Image img(140, 140);
    cairo_t* cr = img.cr();
    // Frame 1 gives 0 and frame 10 gives 1, where the glow and the ring have faded out completely.
    const double t = (frame - 1) / 9.0;
    Painter::glow(cr, 70, 70, 30 + 40 * t, palette::kIce, 0.9 * (1 - t));
    // The original flake swells to 60, 70 and 80 pixels in the first three frames and is then
    // gone, leaving the small ones.
    if (frame <= 3) Painter::icon(cr, Icon::Snowflake, 70, 70, 50 * (1 + 0.2 * frame));
    for (int i = 0; i < 8; ++i) {
        // Adding t turns the ring of flakes by one radian, about 57 degrees, in the course of the
        // burst.
        const double a = i * kPi / 4 + t;
        const double r = 14 + 52 * t;
        Painter::icon(cr, Icon::Snowflake, 70 + r * std::cos(a), 70 + r * std::sin(a), 16 * (1 - t * 0.5),
                      Rgba::hex(0xFFFFFF, 1 - t * 0.7), Rgba::hex(0x2F9BEA, 1 - t * 0.7));
    }
    cairo_new_path(cr);
    cairo_arc(cr, 70, 70, 18 + 50 * t, 0, 2 * kPi);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.8 * (1 - t)}, 3);
    return img;
}

Image iceSheet() {
    // Lies over a frozen player's picture: translucent, frosted at the edges, cracked.
    Image img(360, 340);
    cairo_t* cr = img.cr();
    cairo_rectangle(cr, 0, 0, 360, 340);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 360, 340);
    // The alpha drops from 0.72 in two opposite corners to 0.5 along the middle, so the picture
    // underneath stays recognisable.
    cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.97, 1, 0.72);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.7, 0.9, 1, 0.5);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.85, 0.97, 1, 0.72);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Frost and cracks draw from one running sequence, so a change to the number of flakes or
    // their random calls also moves the cracks.
    unsigned seed = 13;
    for (int i = 0; i < 40; ++i) {
        // The first number picks the side and the second the place within it: x is within 50
        // pixels of the left or the right edge, while y may be anywhere.
        const double x = ArtKit::random(seed) < 0.5 ? ArtKit::random(seed) * 50 : 310 + ArtKit::random(seed) * 50;
        const double y = ArtKit::random(seed) * 340;
        Painter::icon(cr, Icon::Snowflake, x, y, 10 + ArtKit::random(seed) * 14, Rgba::hex(0xFFFFFF, 0.8),
                      Rgba::hex(0xFFFFFF, 0.0));
    }
    for (int i = 0; i < 6; ++i) {
        double x = 60 + ArtKit::random(seed) * 240, y = 40 + ArtKit::random(seed) * 260;
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        // A crack is a random walk of five segments. Subtracting 0.5 and scaling by 60 moves each
        // point at most 30 pixels along either axis.
        for (int k = 0; k < 5; ++k) {
            x += (ArtKit::random(seed) - 0.5) * 60;
            y += (ArtKit::random(seed) - 0.5) * 60;
            cairo_line_to(cr, x, y);
        }
        Painter::stroke(cr, Rgba{1, 1, 1, 0.85}, 1.5);
    }
    Painter::sparkle(cr, 80, 70, 24, palette::kIce, 1);
    Painter::sparkle(cr, 290, 250, 18, palette::kIce, 1);
    // The path is inset by half the 4-pixel line width, so the border fills the outermost 4 pixels
    // and none of it is cut off.
    cairo_rectangle(cr, 2, 2, 356, 336);
    Painter::stroke(cr, Rgba{1, 1, 1, 0.9}, 4);
    return img;
}

Image heart(bool full) {
    Image img(32, 30);
    Painter::icon(img.cr(), Icon::Heart, 16, 15, 28, full ? palette::kRed : Rgba::hex(0xD8D8D8),
                  full ? Rgba::hex(0x7A1010) : Rgba::hex(0x707070));
    return img;
}

Image dot(const Rgba& c) {
    Image img(24, 24);
    Painter::glossyCircle(img.cr(), 12, 12, 10, c, false);
    return img;
}

Image goodBadge() {
    Image img(220, 130);
    cairo_t* cr = img.cr();
    // The rays go first so that the stars and the word lie on top of them.
    Painter::rays(cr, 110, 65, 110, 16, palette::kYellow, 0.5, 0);
    Painter::star(cr, 40, 40, 18, palette::kYellow);
    Painter::star(cr, 184, 36, 14, palette::kYellow);
    ArtKit::title(cr, "GOOD!", 58, Rgba::hex(0xFFFFFF), palette::kYellow, 110, 68, 200);
    return img;
}

Image matchWord(bool win, const std::string& lang) {
    Image img(280, 110);
    cairo_t* cr = img.cr();
    // The word depends on the language, while the canvas and position are the same for both
    // results, so either picture fits the same place.
    const std::string text = ArtKit::word(win ? "win" : "lose", lang);
    if (win) ArtKit::title(cr, text, 70, Rgba::hex(0xFFF6A0), palette::kGold, 140, 56, 260);
    else ArtKit::title(cr, text, 64, Rgba::hex(0xDDE6F0), Rgba::hex(0x7A8CA0), 140, 56, 260, palette::kNavy);
    return img;
}

Image winLight() {
    Image img(320, 320);
    Painter::rays(img.cr(), 160, 160, 160, 20, palette::kYellow, 0.85, 0);
    Painter::glow(img.cr(), 160, 160, 110, Rgba::hex(0xFFFFFF), 0.7);
    return img;
}
} // namespace

void ModeArt::registerAll(ArtCatalog& c) {
    c.add("qiqiu%d.png", [](const ArtArgs& a) { return balloon(a.index()); });
    c.add("qiqiubao%d.png", [](const ArtArgs& a) { return balloonPop(a.index()); });
    c.add("tanqiu%d.png", [](const ArtArgs& a) { return pinball(a.index()); });
    // The position in this list is the kind passed to fruitLook, so the order must match its
    // cases, with the apple last as the default.
    const char* fruits[4] = {"xigua", "lanmei", "chengzi", "apple"};
    for (int kind = 0; kind < 4; ++kind) {
        // The loop variable is captured by value, because a recipe can run after the loop has
        // ended. Index 0 is the whole fruit and other numbers choose a half.
        c.add(std::string(fruits[kind]) + "%d.png", [kind](const ArtArgs& a) {
            return a.index() == 0 ? wholeFruit(kind) : fruitHalf(kind, a.index());
        });
        c.add(std::string(fruits[kind]) + "bao%d.png", [kind](const ArtArgs& a) { return fruitBurst(kind, a.index()); });
    }
    c.add("ddg%d.png", [](const ArtArgs& a) { return troublemaker(a.index()); });
    c.add("fensan%d.png", [](const ArtArgs& a) { return splitPoof(a.index()); });
    c.add("snow.png", [](const ArtArgs&) { return snowflake(); });
    c.add("snow_ani_%d.png", [](const ArtArgs& a) { return snowBurst(a.index()); });
    c.add("ice.png", [](const ArtArgs&) { return iceSheet(); });
    c.add("boold_full.png", [](const ArtArgs&) { return heart(true); });
    c.add("blood_empty.png", [](const ArtArgs&) { return heart(false); });
    c.add("red_point.png", [](const ArtArgs&) { return dot(palette::kRed); });
    c.add("blue_point.png", [](const ArtArgs&) { return dot(palette::kBlue); });
    c.add("good.png", [](const ArtArgs&) { return goodBadge(); });
    c.add("replay.png", [](const ArtArgs&) { return ArtKit::roundButton(96, palette::kGreen, false, Icon::Replay); });
    c.add("replay_click.png", [](const ArtArgs&) { return ArtKit::roundButton(96, palette::kGreen, true, Icon::Replay); });
    c.add("home.png", [](const ArtArgs&) { return ArtKit::roundButton(96, palette::kOrange, false, Icon::Home); });
    c.add("home_click.png", [](const ArtArgs&) { return ArtKit::roundButton(96, palette::kOrange, true, Icon::Home); });
    // The result words take their picture from the language argument and not from an index, as the
    // names end in a text placeholder.
    c.add("lose_word_%s.png", [](const ArtArgs& a) { return matchWord(false, a.lang); });
    c.add("win_word_%s.png", [](const ArtArgs& a) { return matchWord(true, a.lang); });
    c.add("win_light.png", [](const ArtArgs&) { return winLight(); });
}
