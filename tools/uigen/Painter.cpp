// Drawing primitives of the game's look: glossy candy buttons, paper panels, stars, shines, rays
// and the icon set, all drawn with Cairo paths so that every picture shares one style.
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void Painter::color(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The line is centred on the path, so half its width falls outside the shape. The path is used up
// here; a caller that needs it again must draw with a preserving call first.
void Painter::stroke(cairo_t* cr, const Rgba& c, double width) {
    color(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Adds a closed rectangle to the current path without clearing it, so several shapes can be filled
// together, but a leftover path would be painted too. The four arcs run clockwise from the upper
// right corner, and cairo_arc itself draws the straight sides between them.
void Painter::roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held between 0 and half the shorter side. A 20 by 10 box asked for radius 8
    // gets 5; without the limit the corner arcs would overlap. Callers rely on this when they
    // subtract a rim from a small radius.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    // Without a new sub-path, cairo_arc would draw a line from the previous point to the first
    // corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Sets the source for the next fill or stroke and leaves the path alone. y0 and y1 are drawing
// coordinates, not offsets into the shape; beyond them the end colours continue.
void Painter::vertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so releasing ours here is right and
    // keeps the gradient usable.
    cairo_pattern_destroy(p);
}

// The counterpart of vertical for round shading: inner at the centre, outer at distance r and
// everywhere beyond it.
void Painter::radial(cairo_t* cr, double cx, double cy, double r, const Rgba& inner, const Rgba& outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Imitates a blur by stacking rectangles that shrink by a pixel per side, each with an equal share
// of alpha. With spread 3 and alpha 0.35, each layer has about 0.117; the outermost pixel gets one
// layer, while the middle gets three and reaches about 0.31. Start with an empty path, since
// roundRect adds to whatever is there.
void Painter::shadowRect(cairo_t* cr, double x, double y, double w, double h, double r, double spread, double alpha,
                         double dy) {
    // A fractional spread is cut to whole steps, and the minimum of one avoids dividing alpha by
    // zero.
    const int steps = std::max(1, static_cast<int>(spread));
    for (int i = steps; i >= 1; --i) {
        const double k = static_cast<double>(i);
        roundRect(cr, x - k, y - k + dy, w + 2 * k, h + 2 * k, r + k);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
        cairo_fill(cr);
    }
}

// Same stacking as shadowRect, with circles. It discards any path the caller had begun.
void Painter::shadowCircle(cairo_t* cr, double cx, double cy, double r, double spread, double alpha, double dy) {
    const int steps = std::max(1, static_cast<int>(spread));
    for (int i = steps; i >= 1; --i) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy + dy, r + i, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / steps);
        cairo_fill(cr);
    }
}

// Paints from back to front: shadow, dark rim, body, lower lip, gloss, highlight. A pressed button
// is darker, and its top edge moves down 2 pixels while its bottom edge stays, so it seems to sink
// without leaving its place.
void Painter::glossyRect(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& base,
                         bool pressed) {
    const double shift = pressed ? 2 : 0;
    const Rgba body = pressed ? base.shade(-0.18) : base;
    cairo_save(cr);
    // The shadow reaches past the given rectangle, at most 2 pixels sideways and 5 below, so
    // callers must leave that margin. A pressed button lies flat and has none.
    if (!pressed) shadowRect(cr, x + 1, y + 2, w - 2, h - 2, r, 3, 0.35, 2);
    // Rim.
    roundRect(cr, x, y + shift, w, h - shift, r);
    vertical(cr, y, y + h, body.shade(-0.45), body.shade(-0.62));
    cairo_fill(cr);
    // Body.
    const double rim = std::max(2.0, h * 0.06);
    // The rim is 6 percent of the height but at least 2 pixels, so small buttons keep a visible
    // edge. A button 50 high gets a rim of 3 pixels. The corner radius shrinks by the rim to keep
    // both curves parallel.
    roundRect(cr, x + rim, y + shift + rim, w - 2 * rim, h - shift - 2 * rim, r - rim);
    vertical(cr, y + shift + rim, y + h - rim, body.shade(0.30), body.shade(-0.12));
    cairo_fill(cr);
    // Lower lip, the "thickness" of the candy.
    roundRect(cr, x + rim, y + shift + h * 0.62, w - 2 * rim, h - shift - h * 0.62 - rim, r - rim);
    // The lip starts fully transparent at 62 percent of the height and darkens towards the rim, so
    // its upper edge does not show as a line.
    vertical(cr, y + h * 0.62, y + h - rim, body.shade(-0.05).alpha(0), body.shade(-0.30).alpha(0.8));
    cairo_fill(cr);
    // Gloss.
    const double gi = rim + std::max(2.0, h * 0.05);
    // The gloss stays inside the body and covers a little less than the upper half. For a raised
    // button 50 high, it starts 4.4 pixels below the top and is 20.25 high.
    roundRect(cr, x + gi, y + shift + gi * 0.8, w - 2 * gi, (h - shift) * 0.46 - gi * 0.5, std::max(1.0, r - gi));
    vertical(cr, y + shift + gi, y + shift + h * 0.5, Rgba::hex(0xFFFFFF, pressed ? 0.35 : 0.65),
             Rgba::hex(0xFFFFFF, 0.06));
    cairo_fill(cr);
    // A small highlight dot at the upper left.
    cairo_new_path(cr);
    // The dot's distance from the left edge grows with the corner radius, which keeps it inside
    // the curve. With height 50 and radius 22 it sits 17.6 pixels in and 11.5 down, 3 in radius.
    cairo_arc(cr, x + gi + r * 0.55, y + shift + gi + h * 0.12, std::max(1.5, h * 0.06), 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.4 : 0.85);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The round version of glossyRect with the same layers except the lower lip and dot.
void Painter::glossyCircle(cairo_t* cr, double cx, double cy, double r, const Rgba& base, bool pressed) {
    const double shift = pressed ? 2 : 0;
    const Rgba body = pressed ? base.shade(-0.18) : base;
    cairo_save(cr);
    if (!pressed) shadowCircle(cr, cx, cy, r - 2, 3, 0.35, 2);
    // Pressing moves the centre down 1 pixel and takes 1 from the radius, so the top drops by 2
    // and the bottom stays put. The changed cy serves all the layers that follow.
    cy += shift / 2;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r - shift / 2, 0, 2 * kPi);
    vertical(cr, cy - r, cy + r, body.shade(-0.45), body.shade(-0.65));
    cairo_fill(cr);
    const double rim = std::max(2.0, r * 0.09);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r - rim - shift / 2, 0, 2 * kPi);
    // The inner circle of the gradient is moved up and left, which makes the disc look like a ball
    // lit from there. The plain body colour is reached at 70 percent. The stops are opaque
    // whatever alpha the base colour has.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.4, r * 0.1, cx, cy, r);
    const Rgba hi = body.shade(0.35), lo = body.shade(-0.2);
    cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.7, body.r, body.g, body.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_new_path(cr);
    // The gloss is an ellipse made from a unit circle under a scale. The scale is undone before
    // the gradient is set, so that its ends are in normal pixels; the path survives because
    // cairo_restore does not touch it.
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * 0.40);
    cairo_scale(cr, r * 0.62, r * 0.36);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    vertical(cr, cy - r * 0.78, cy - r * 0.04, Rgba::hex(0xFFFFFF, pressed ? 0.35 : 0.7), Rgba::hex(0xFFFFFF, 0.04));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Builds a framed sheet from back to front: shadow, coloured rim, light edge line, paper, dots,
// rivets. The shadow extends outside the rectangle, so the canvas needs some room, mostly below.
void Painter::panel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& rim, const Rgba& paper) {
    cairo_save(cr);
    shadowRect(cr, x + 2, y + 3, w - 4, h - 4, r, 5, 0.4, 3);
    roundRect(cr, x, y, w, h, r);
    vertical(cr, y, y + h, rim.shade(0.15), rim.shade(-0.25));
    cairo_fill(cr);
    roundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, r - 1.5);
    stroke(cr, Rgba{1, 1, 1, 0.35}, 1.5);
    // The frame is 4.5 percent of the shorter side and at least 6 pixels: a 400 by 300 panel gets
    // 13.5.
    const double b = std::max(6.0, std::min(w, h) * 0.045);
    roundRect(cr, x + b, y + b, w - 2 * b, h - 2 * b, std::max(2.0, r - b * 0.7));
    vertical(cr, y + b, y + h - b, paper.shade(0.25), paper.shade(-0.04));
    // The path is kept so that the paper's border follows exactly the edge just filled.
    cairo_fill_preserve(cr);
    stroke(cr, rim.shade(-0.5).alpha(0.6), 2);
    // Faint polka dots make the paper feel printed rather than flat.
    cairo_save(cr);
    roundRect(cr, x + b + 2, y + b + 2, w - 2 * b - 4, h - 2 * b - 4, std::max(2.0, r - b));
    // Dots are placed up to the paper's edge, so the clip cuts them off 2 pixels inside it. The
    // inner save and restore confine the clip; otherwise the rivets on the rim would vanish.
    cairo_clip(cr);
    const Rgba dot = paper.shade(-0.08);
    // Rows are 18 pixels apart, and each second row is shifted by 9, half the spacing. Dividing
    // the distance from the top by 18 gives the row number: with a frame of 6, the distances 16,
    // 34 and 52 give 0, 1 and 2, so only the middle one is shifted.
    for (double py = y + b + 10; py < y + h - b; py += 18)
        for (double px = x + b + 10 + (static_cast<int>((py - y) / 18) % 2) * 9; px < x + w - b; px += 18) {
            cairo_new_path(cr);
            cairo_arc(cr, px, py, 2.2, 0, 2 * kPi);
            color(cr, dot.alpha(0.5));
            cairo_fill(cr);
        }
    cairo_restore(cr);
    // Rivets in the corners of the rim.
    const double rv = b * 0.35;
    // Part of the radius is added because a rounded corner cuts away the outer area. With a frame
    // of 13.5 and radius 30, each rivet centre is 15.75 pixels from both edges and its radius is
    // about 4.7.
    const double cxs[2] = {x + b * 0.5 + r * 0.3, x + w - b * 0.5 - r * 0.3};
    const double cys[2] = {y + b * 0.5 + r * 0.3, y + h - b * 0.5 - r * 0.3};
    for (double cx : cxs)
        for (double cy : cys) {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, rv, 0, 2 * kPi);
            radial(cr, cx - rv * 0.3, cy - rv * 0.3, rv * 1.2, Rgba::hex(0xFFF3C0), rim.shade(-0.3));
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Only adds the outline; the caller fills or strokes it. Corners alternate between the outer and
// inner radius, so 5 points make 10 corners 36 degrees apart. Subtracting a quarter turn makes
// rotation 0 point straight up, as y grows downwards.
void Painter::starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rotationDeg) {
    cairo_new_sub_path(cr);
    const double rot = rotationDeg * kPi / 180 - kPi / 2;
    for (int i = 0; i < points * 2; ++i) {
        const double a = rot + i * kPi / points;
        const double r = (i % 2 == 0) ? rOut : rIn;
        const double px = cx + r * std::cos(a), py = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

// The star is drawn slightly below cy because its top tip reaches a full r, but its lower tips
// only about 0.81 r, which would make it look too high.
void Painter::star(cairo_t* cr, double cx, double cy, double r, const Rgba& c) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    starPath(cr, cx, cy + r * 0.06, r, r * 0.48, 5, 0);
    color(cr, c.shade(-0.55));
    cairo_set_line_width(cr, std::max(1.5, r * 0.16));
    // The outline goes first and the fill covers its inner half. For r 22 the line is about 3.5
    // wide and 1.8 of it remains visible. Round joins keep the sharp tips from growing spikes.
    cairo_stroke_preserve(cr);
    radial(cr, cx - r * 0.2, cy - r * 0.3, r * 1.1, c.shade(0.55), c.shade(-0.1));
    cairo_fill(cr);
    cairo_new_path(cr);
    // A smaller white star, moved up and left at low alpha, serves as the shine.
    starPath(cr, cx - r * 0.05, cy - r * 0.05, r * 0.55, r * 0.26, 5, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws a soft glow and a four-pointed star over it. Each side is a curve whose two control points
// coincide at 0.16 r from the centre on both axes; this pulls the sides inwards and leaves thin
// arms.
void Painter::sparkle(cairo_t* cr, double cx, double cy, double r, const Rgba& c, double alpha) {
    cairo_save(cr);
    glow(cr, cx, cy, r * 0.9, c, alpha * 0.6);
    cairo_new_path(cr);
    const double w = r * 0.16;
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + w, cy - w, cx + w, cy - w, cx + r, cy);
    cairo_curve_to(cr, cx + w, cy + w, cx + w, cy + w, cx, cy + r);
    cairo_curve_to(cr, cx - w, cy + w, cx - w, cy + w, cx - r, cy);
    cairo_curve_to(cr, cx - w, cy - w, cx - w, cy - w, cx, cy - r);
    cairo_close_path(cr);
    radial(cr, cx, cy, r, Rgba::hex(0xFFFFFF, alpha), c.alpha(alpha * 0.7));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Each ray fills 45 percent of its share of the circle: with 12 rays the share is 30 degrees and
// the ray 13.5. The colour fades to nothing at r, which hides the straight outer edges. A count of
// zero draws nothing.
void Painter::rays(cairo_t* cr, double cx, double cy, double r, int count, const Rgba& c, double alpha,
                   double rotationDeg) {
    cairo_save(cr);
    for (int i = 0; i < count; ++i) {
        const double a0 = rotationDeg * kPi / 180 + i * 2 * kPi / count;
        const double half = kPi / count * 0.45;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a0 - half), cy + r * std::sin(a0 - half));
        cairo_line_to(cr, cx + r * std::cos(a0 + half), cy + r * std::sin(a0 + half));
        cairo_close_path(cr);
        radial(cr, cx, cy, r, c.alpha(alpha), c.alpha(0));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The strength comes from the alpha argument alone; the alpha of the colour is ignored. Any path
// in progress is dropped, since cairo_save does not keep paths, so call this before building one.
void Painter::glow(cairo_t* cr, double cx, double cy, double r, const Rgba& c, double alpha) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
    // At 45 percent of the radius the strength is already down to 45 percent, where an even fade
    // would leave 55. This gives a brighter core and a softer edge.
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// The band fills the given rectangle, but the tails stick out by 0.55 h on both sides and hang
// 0.28 h lower, plus their outline. A ribbon 40 high therefore needs about 24 free pixels left and
// right.
void Painter::ribbon(cairo_t* cr, double x, double y, double w, double h, const Rgba& c) {
    cairo_save(cr);
    const double tail = h * 0.55, drop = h * 0.28;
    // Tails behind the band.
    for (int side = 0; side < 2; ++side) {
        const double sx = side == 0 ? x : x + w;
        const double dir = side == 0 ? -1 : 1;
        cairo_new_path(cr);
        // The tail begins a little inside the band, which is painted later and hides the joint.
        // The factor dir mirrors the same shape for the other end, and the middle point cuts the
        // notch.
        cairo_move_to(cr, sx - dir * tail * 0.2, y + drop);
        cairo_line_to(cr, sx + dir * tail, y + drop);
        cairo_line_to(cr, sx + dir * tail * 0.55, y + drop + h * 0.5);
        cairo_line_to(cr, sx + dir * tail, y + drop + h);
        cairo_line_to(cr, sx - dir * tail * 0.2, y + drop + h);
        cairo_close_path(cr);
        fillOutlined(cr, c.shade(-0.28), c.shade(-0.6), 2);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + w * 0.3, y - h * 0.12, x + w * 0.7, y - h * 0.12, x + w, y);
    cairo_line_to(cr, x + w, y + h);
    cairo_curve_to(cr, x + w * 0.7, y + h - h * 0.12, x + w * 0.3, y + h - h * 0.12, x, y + h);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 3);
    color(cr, c.shade(-0.6));
    // The outline is stroked before the fill, so only the outer 1.5 of its 3 pixels stay visible.
    cairo_stroke_preserve(cr);
    vertical(cr, y, y + h, c.shade(0.3), c.shade(-0.15));
    cairo_fill(cr);
    cairo_new_path(cr);
    // The light line uses the band's upper curve moved down by 0.18 h, so both bend alike.
    cairo_move_to(cr, x + 6, y + h * 0.18);
    cairo_curve_to(cr, x + w * 0.3, y + h * 0.06, x + w * 0.7, y + h * 0.06, x + w - 6, y + h * 0.18);
    stroke(cr, Rgba{1, 1, 1, 0.45}, 2);
    cairo_restore(cr);
}

// The line is stroked at double width because the fill then covers its inner half; width 2 strokes
// 4 pixels and shows 2 outside the shape. Where parts of one path overlap, the fill also hides the
// lines between them. The path is used up, and the round joins and caps stay set in the context.
void Painter::fillOutlined(cairo_t* cr, const Rgba& fill, const Rgba& outline, double width) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    color(cr, outline);
    cairo_set_line_width(cr, width * 2);
    cairo_stroke_preserve(cr);
    color(cr, fill);
    cairo_fill(cr);
}

// Strokes the current path twice: a wide dark line, then the icon colour on top.
static void strokeOutlined(cairo_t* cr, const Rgba& fill, const Rgba& outline, double width, double outlineWidth) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Painter::color(cr, outline);
    cairo_set_line_width(cr, width + 2 * outlineWidth);
    cairo_stroke_preserve(cr);
    Painter::stroke(cr, fill, width);
}

// Coordinates are fractions of u, half the icon size, measured from the centre, so one drawing
// serves every size. Some icons have fixed colours and use fill little or not at all. Parts
// painted later cover earlier ones, so the order within a case matters.
void Painter::icon(cairo_t* cr, Icon kind, double cx, double cy, double s, const Rgba& fill, const Rgba& outline) {
    cairo_save(cr);
    // Saving the state does not save the path. Cases such as Home, Heart and Check begin with a
    // bare move and depend on this clearing.
    cairo_new_path(cr);
    // Small icons keep a readable outline: size 30 gives 1.8, but size 20 gives 1.5 instead of
    // 1.2.
    const double o = std::max(1.5, s * 0.06); // outline width
    const double u = s / 2;                    // half size
    switch (kind) {
    case Icon::Clock: {
        // Alarm clock: bells, body, hands.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_arc(cr, cx + side * u * 0.55, cy - u * 0.62, u * 0.28, 0, 2 * kPi);
            fillOutlined(cr, Rgba::hex(0xFFD23F), outline, o);
        }
        // The body comes after the bells and covers their lower parts. It sits slightly below the
        // centre to make room for them.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy + u * 0.08, u * 0.78, 0, 2 * kPi);
        fillOutlined(cr, Rgba::hex(0xEF4036), outline, o);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy + u * 0.08, u * 0.58, 0, 2 * kPi);
        color(cr, fill);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy + u * 0.08);
        cairo_line_to(cr, cx, cy - u * 0.32);
        cairo_move_to(cr, cx, cy + u * 0.08);
        cairo_line_to(cr, cx + u * 0.3, cy + u * 0.22);
        color(cr, outline);
        cairo_set_line_width(cr, o * 1.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        // "+" badge: this icon adds time.
        cairo_new_path(cr);
        // The badge overlaps the lower right of the body and reaches 0.92 u from the centre, still
        // inside the icon's box.
        cairo_arc(cr, cx + u * 0.62, cy + u * 0.62, u * 0.3, 0, 2 * kPi);
        fillOutlined(cr, Rgba::hex(0x52C234), outline, o * 0.8);
        cairo_new_path(cr);
        cairo_move_to(cr, cx + u * 0.48, cy + u * 0.62);
        cairo_line_to(cr, cx + u * 0.76, cy + u * 0.62);
        cairo_move_to(cr, cx + u * 0.62, cy + u * 0.48);
        cairo_line_to(cr, cx + u * 0.62, cy + u * 0.76);
        stroke(cr, Rgba{1, 1, 1, 1}, o);
        break;
    }
    case Icon::Magnifier: {
        cairo_new_path(cr);
        // The handle starts under the lens, about 0.47 u from the lens centre against a radius of
        // 0.55 u, so the lens drawn next hides its end.
        cairo_move_to(cr, cx + u * 0.18, cy + u * 0.18);
        cairo_line_to(cr, cx + u * 0.78, cy + u * 0.78);
        strokeOutlined(cr, Rgba::hex(0xC9782E), outline, u * 0.3, o);
        cairo_new_path(cr);
        cairo_arc(cr, cx - u * 0.15, cy - u * 0.15, u * 0.55, 0, 2 * kPi);
        fillOutlined(cr, Rgba::hex(0xFFD23F), outline, o);
        cairo_new_path(cr);
        cairo_arc(cr, cx - u * 0.15, cy - u * 0.15, u * 0.38, 0, 2 * kPi);
        radial(cr, cx - u * 0.3, cy - u * 0.3, u * 0.5, Rgba::hex(0xFFFFFF), Rgba::hex(0x8FD8FF));
        cairo_fill(cr);
        cairo_new_path(cr);
        // A quarter arc from 180 to 270 degrees, which is the upper left of the glass.
        cairo_arc(cr, cx - u * 0.26, cy - u * 0.26, u * 0.15, kPi, 1.5 * kPi);
        stroke(cr, Rgba{1, 1, 1, 0.9}, o);
        break;
    }
    case Icon::Snowflake: {
        cairo_new_path(cr);
        // Each arm is a spoke with two twigs that leave its middle at 45 degrees to either side.
        // All six arms stay in one path, so strokeOutlined shows no dark lines where they meet.
        for (int i = 0; i < 6; ++i) {
            const double a = i * kPi / 3 - kPi / 2;
            const double ex = cx + u * 0.85 * std::cos(a), ey = cy + u * 0.85 * std::sin(a);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, ex, ey);
            for (int side = -1; side <= 1; side += 2) {
                const double bx = cx + u * 0.5 * std::cos(a), by = cy + u * 0.5 * std::sin(a);
                const double ba = a + side * kPi / 4;
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + u * 0.3 * std::cos(ba), by + u * 0.3 * std::sin(ba));
            }
        }
        strokeOutlined(cr, Rgba::hex(0xBFEFFF), Rgba::hex(0x1E3A6E), u * 0.14, o * 0.9);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, u * 0.16, 0, 2 * kPi);
        fillOutlined(cr, Rgba::hex(0xFFFFFF), Rgba::hex(0x1E3A6E), o * 0.7);
        break;
    }
    case Icon::Skip:
    case Icon::Play: {
        const int count = kind == Icon::Skip ? 2 : 1;
        const double w = kind == Icon::Skip ? u * 0.62 : u * 0.9;
        // Skip starts at 0.74 u left of the centre: two triangles of 0.62 u end at 0.5 u, and the
        // bar ends at 0.74 u, which balances the group. Play is moved right by 0.1 u instead,
        // because a triangle's weight lies near its flat side.
        double x0 = cx - (count * w) / 2 - (kind == Icon::Skip ? u * 0.12 : -u * 0.1);
        for (int i = 0; i < count; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, x0 + i * w, cy - u * 0.62);
            cairo_line_to(cr, x0 + i * w + w, cy);
            cairo_line_to(cr, x0 + i * w, cy + u * 0.62);
            cairo_close_path(cr);
            fillOutlined(cr, kind == Icon::Skip ? Rgba::hex(0x52C234) : fill, outline, o);
        }
        if (kind == Icon::Skip) {
            cairo_new_path(cr);
            roundRect(cr, x0 + 2 * w + u * 0.02, cy - u * 0.62, u * 0.22, u * 1.24, u * 0.06);
            fillOutlined(cr, Rgba::hex(0x52C234), outline, o);
        }
        break;
    }
    case Icon::Share: {
        const double px[3] = {cx - u * 0.5, cx + u * 0.45, cx + u * 0.45};
        const double py[3] = {cy, cy - u * 0.5, cy + u * 0.5};
        cairo_new_path(cr);
        // The path passes through the left point in the middle, so two lines form one joined
        // angle. The discs drawn afterwards cover its ends.
        cairo_move_to(cr, px[1], py[1]);
        cairo_line_to(cr, px[0], py[0]);
        cairo_line_to(cr, px[2], py[2]);
        strokeOutlined(cr, fill, outline, u * 0.16, o);
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, px[i], py[i], u * 0.26, 0, 2 * kPi);
            fillOutlined(cr, fill, outline, o);
        }
        break;
    }
    case Icon::Music:
    case Icon::MusicOff: {
        cairo_new_path(cr);
        // Stem, beam and second stem form one open line, so the corners join cleanly.
        cairo_move_to(cr, cx - u * 0.22, cy + u * 0.45);
        cairo_line_to(cr, cx - u * 0.22, cy - u * 0.55);
        cairo_line_to(cr, cx + u * 0.55, cy - u * 0.75);
        cairo_line_to(cr, cx + u * 0.55, cy + u * 0.3);
        strokeOutlined(cr, fill, outline, u * 0.16, o);
        for (double nx : {cx - u * 0.42, cx + u * 0.35}) {
            cairo_new_path(cr);
            cairo_save(cr);
            // Each head lies 0.05 u below the end of its own stem, hence the two heights. The
            // scale is undone before outlining; otherwise the outline would be squeezed along with
            // the ellipse.
            cairo_translate(cr, nx, nx < cx ? cy + u * 0.5 : cy + u * 0.35);
            cairo_rotate(cr, -0.4);
            cairo_scale(cr, u * 0.3, u * 0.22);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            fillOutlined(cr, fill, outline, o);
        }
        // The crossed-out version is the same note with a red bar laid over it.
        if (kind == Icon::MusicOff) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - u * 0.8, cy - u * 0.8);
            cairo_line_to(cr, cx + u * 0.8, cy + u * 0.8);
            strokeOutlined(cr, Rgba::hex(0xEF4036), outline, u * 0.18, o);
        }
        break;
    }
    case Icon::Gift: {
        roundRect(cr, cx - u * 0.7, cy - u * 0.15, u * 1.4, u * 0.95, u * 0.1);
        fillOutlined(cr, Rgba::hex(0xFF5C8A), outline, o);
        cairo_new_path(cr);
        roundRect(cr, cx - u * 0.8, cy - u * 0.45, u * 1.6, u * 0.36, u * 0.1);
        fillOutlined(cr, Rgba::hex(0xFF7FA6), outline, o);
        cairo_new_path(cr);
        // The ribbon runs from the top of the lid to the bottom of the box: 1.25 u down from -0.45
        // u is 0.8 u, where the box ends.
        cairo_rectangle(cr, cx - u * 0.13, cy - u * 0.45, u * 0.26, u * 1.25);
        color(cr, Rgba::hex(0xFFD23F));
        cairo_fill(cr);
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_save(cr);
            cairo_translate(cr, cx + side * u * 0.25, cy - u * 0.62);
            // The sign of side mirrors both position and tilt, so the two loops lean away from
            // each other.
            cairo_rotate(cr, side * 0.5);
            cairo_scale(cr, u * 0.3, u * 0.18);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            fillOutlined(cr, Rgba::hex(0xFFD23F), outline, o);
        }
        break;
    }
    case Icon::More: {
        for (int i = -1; i <= 1; ++i) {
            cairo_new_path(cr);
            cairo_arc(cr, cx + i * u * 0.55, cy, u * 0.2, 0, 2 * kPi);
            fillOutlined(cr, fill, outline, o);
        }
        break;
    }
    case Icon::Help: {
        cairo_new_path(cr);
        // The hook sweeps clockwise from 189 to 405 degrees, over the top and round to the lower
        // right. The next line continues from that end to the stem, so hook and stem are one
        // stroke.
        cairo_arc(cr, cx, cy - u * 0.25, u * 0.42, kPi * 1.05, kPi * 2.25);
        cairo_line_to(cr, cx, cy + u * 0.28);
        strokeOutlined(cr, fill, outline, u * 0.24, o);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy + u * 0.7, u * 0.15, 0, 2 * kPi);
        fillOutlined(cr, fill, outline, o);
        break;
    }
    case Icon::Target: {
        const Rgba rings[3] = {Rgba::hex(0xEF4036), fill, Rgba::hex(0xEF4036)};
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            // The radii are 0.8, 0.54 and 0.28 u, painted from large to small so that each disc
            // leaves a ring of the one before. The inner discs get a thinner outline to keep the
            // rings clear.
            cairo_arc(cr, cx - u * 0.08, cy + u * 0.08, u * (0.8 - i * 0.26), 0, 2 * kPi);
            fillOutlined(cr, rings[i], outline, i == 0 ? o : o * 0.4);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, cx - u * 0.08, cy + u * 0.08);
        cairo_line_to(cr, cx + u * 0.75, cy - u * 0.75);
        strokeOutlined(cr, Rgba::hex(0xFFD23F), outline, u * 0.12, o * 0.8);
        break;
    }
    case Icon::Album: {
        cairo_save(cr);
        // The origin moves to the icon's centre before the turn of about 7 degrees, so the page
        // tilts around its own middle and the coordinates below no longer need cx and cy.
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -0.12);
        roundRect(cr, -u * 0.8, -u * 0.62, u * 1.6, u * 1.24, u * 0.12);
        fillOutlined(cr, fill, outline, o);
        cairo_new_path(cr);
        cairo_rectangle(cr, -u * 0.62, -u * 0.45, u * 1.24, u * 0.8);
        color(cr, Rgba::hex(0x8FD8FF));
        cairo_fill(cr);
        cairo_new_path(cr);
        // The hills start and end at the lower corners of the blue window, whose bottom is at
        // -0.45 u + 0.8 u = 0.35 u.
        cairo_move_to(cr, -u * 0.62, u * 0.35);
        cairo_line_to(cr, -u * 0.2, -u * 0.12);
        cairo_line_to(cr, u * 0.1, u * 0.15);
        cairo_line_to(cr, u * 0.3, -u * 0.02);
        cairo_line_to(cr, u * 0.62, u * 0.35);
        cairo_close_path(cr);
        color(cr, Rgba::hex(0x52C234));
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_arc(cr, u * 0.35, -u * 0.22, u * 0.12, 0, 2 * kPi);
        color(cr, Rgba::hex(0xFFD23F));
        cairo_fill(cr);
        cairo_restore(cr);
        break;
    }
    case Icon::Wheel: {
        const Rgba seg[2] = {Rgba::hex(0xFFD23F), Rgba::hex(0xFF5C8A)};
        // Eight wedges of 45 degrees alternate between two colours; with an even number, the last
        // and first also differ.
        for (int i = 0; i < 8; ++i) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, u * 0.8, i * kPi / 4, (i + 1) * kPi / 4);
            cairo_close_path(cr);
            color(cr, seg[i % 2]);
            cairo_fill(cr);
        }
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, u * 0.8, 0, 2 * kPi);
        // The rim is stroked after the wedges to cover their outer edges.
        stroke(cr, outline, o * 1.6);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, u * 0.18, 0, 2 * kPi);
        fillOutlined(cr, fill, outline, o);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - u * 0.18, cy - u * 0.98);
        cairo_line_to(cr, cx + u * 0.18, cy - u * 0.98);
        // The pointer's tip lies at 0.62 u above the centre, inside the wheel's radius of 0.8 u,
        // so it overlaps the rim.
        cairo_line_to(cr, cx, cy - u * 0.62);
        cairo_close_path(cr);
        fillOutlined(cr, Rgba::hex(0xEF4036), outline, o * 0.8);
        break;
    }
    case Icon::Back: {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - u * 0.75, cy);
        cairo_line_to(cr, cx - u * 0.1, cy - u * 0.62);
        cairo_line_to(cr, cx - u * 0.1, cy - u * 0.28);
        // The first curve runs along the upper side to the tail's tip and the second returns along
        // the lower side, so the tail narrows to a point.
        cairo_curve_to(cr, cx + u * 0.55, cy - u * 0.3, cx + u * 0.8, cy + u * 0.1, cx + u * 0.7, cy + u * 0.7);
        cairo_curve_to(cr, cx + u * 0.5, cy + u * 0.25, cx + u * 0.2, cy + u * 0.22, cx - u * 0.1, cy + u * 0.24);
        cairo_line_to(cr, cx - u * 0.1, cy + u * 0.62);
        cairo_close_path(cr);
        fillOutlined(cr, fill, outline, o);
        break;
    }
    case Icon::Home: {
        cairo_move_to(cr, cx - u * 0.85, cy - u * 0.02);
        cairo_line_to(cr, cx, cy - u * 0.8);
        cairo_line_to(cr, cx + u * 0.85, cy - u * 0.02);
        cairo_line_to(cr, cx + u * 0.62, cy - u * 0.02);
        cairo_line_to(cr, cx + u * 0.62, cy + u * 0.72);
        cairo_line_to(cr, cx - u * 0.62, cy + u * 0.72);
        cairo_line_to(cr, cx - u * 0.62, cy - u * 0.02);
        cairo_close_path(cr);
        fillOutlined(cr, fill, outline, o);
        cairo_new_path(cr);
        // The door's bottom, 0.2 u + 0.52 u, meets the wall's base at 0.72 u.
        roundRect(cr, cx - u * 0.18, cy + u * 0.2, u * 0.36, u * 0.52, u * 0.08);
        color(cr, Rgba::hex(0xC9782E));
        cairo_fill(cr);
        break;
    }
    case Icon::Replay: {
        // The ring runs 324 degrees, from -63 to 261, and leaves a gap of 36 at the top for the
        // arrowhead.
        cairo_arc(cr, cx, cy, u * 0.58, -kPi * 0.35, kPi * 1.45);
        strokeOutlined(cr, fill, outline, u * 0.22, o);
        // This must stay equal to the start angle of the arc above, since the arrowhead is placed
        // on that end of the ring.
        const double a = -kPi * 0.35;
        const double ex = cx + u * 0.58 * std::cos(a), ey = cy + u * 0.58 * std::sin(a);
        cairo_new_path(cr);
        cairo_move_to(cr, ex + u * 0.32, ey - u * 0.05);
        cairo_line_to(cr, ex - u * 0.12, ey - u * 0.38);
        cairo_line_to(cr, ex - u * 0.14, ey + u * 0.2);
        cairo_close_path(cr);
        fillOutlined(cr, fill, outline, o);
        break;
    }
    case Icon::Trophy: {
        cairo_move_to(cr, cx - u * 0.55, cy - u * 0.72);
        cairo_line_to(cr, cx + u * 0.55, cy - u * 0.72);
        cairo_curve_to(cr, cx + u * 0.55, cy + u * 0.05, cx + u * 0.2, cy + u * 0.2, cx + u * 0.12, cy + u * 0.3);
        cairo_line_to(cr, cx + u * 0.12, cy + u * 0.5);
        cairo_line_to(cr, cx + u * 0.42, cy + u * 0.62);
        cairo_line_to(cr, cx + u * 0.42, cy + u * 0.8);
        cairo_line_to(cr, cx - u * 0.42, cy + u * 0.8);
        cairo_line_to(cr, cx - u * 0.42, cy + u * 0.62);
        cairo_line_to(cr, cx - u * 0.12, cy + u * 0.5);
        cairo_line_to(cr, cx - u * 0.12, cy + u * 0.3);
        cairo_curve_to(cr, cx - u * 0.2, cy + u * 0.2, cx - u * 0.55, cy + u * 0.05, cx - u * 0.55, cy - u * 0.72);
        cairo_close_path(cr);
        for (int side = -1; side <= 1; side += 2) {
            // The handles join the cup's path as separate circles, so a single outline surrounds
            // the whole trophy. Without the new sub-path, a line would link the shapes.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + side * u * 0.58, cy - u * 0.38, u * 0.22, 0, 2 * kPi);
        }
        // The winding rule fills the overlap of cup and handles, because all of them run
        // clockwise. With the even-odd rule the overlaps would become holes.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        fillOutlined(cr, Rgba::hex(0xFFB400), outline, o);
        cairo_new_path(cr);
        starPath(cr, cx, cy - u * 0.3, u * 0.22, u * 0.1, 5, 0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
        break;
    }
    case Icon::Video: {
        roundRect(cr, cx - u * 0.8, cy - u * 0.55, u * 1.6, u * 1.1, u * 0.22);
        fillOutlined(cr, fill, outline, o);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - u * 0.22, cy - u * 0.32);
        cairo_line_to(cr, cx + u * 0.38, cy);
        cairo_line_to(cr, cx - u * 0.22, cy + u * 0.32);
        cairo_close_path(cr);
        color(cr, Rgba::hex(0xEF4036));
        cairo_fill(cr);
        break;
    }
    case Icon::Close:
    case Icon::Delete: {
        // Both diagonals are in one path, so the cross gets one common outline with no seam in the
        // middle.
        cairo_move_to(cr, cx - u * 0.5, cy - u * 0.5);
        cairo_line_to(cr, cx + u * 0.5, cy + u * 0.5);
        cairo_move_to(cr, cx + u * 0.5, cy - u * 0.5);
        cairo_line_to(cr, cx - u * 0.5, cy + u * 0.5);
        strokeOutlined(cr, fill, outline, u * 0.3, o);
        break;
    }
    case Icon::Star: {
        // Fill and outline are not used here; star derives its own dark edge from the yellow.
        star(cr, cx, cy, u * 0.85, Rgba::hex(0xFFD23F));
        break;
    }
    case Icon::Heart: {
        cairo_move_to(cr, cx, cy + u * 0.75);
        // The two curves mirror each other and meet in the notch 0.35 u above the centre; their
        // control points lie further out to swell the lobes.
        cairo_curve_to(cr, cx - u * 1.1, cy, cx - u * 0.7, cy - u * 0.9, cx, cy - u * 0.35);
        cairo_curve_to(cr, cx + u * 0.7, cy - u * 0.9, cx + u * 1.1, cy, cx, cy + u * 0.75);
        cairo_close_path(cr);
        fillOutlined(cr, fill, outline, o);
        cairo_new_path(cr);
        cairo_arc(cr, cx - u * 0.38, cy - u * 0.28, u * 0.13, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
        cairo_fill(cr);
        break;
    }
    case Icon::Pause: {
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            // The bars are centred 0.32 u to each side and are 0.34 u wide, which leaves a gap of
            // 0.3 u between them.
            roundRect(cr, cx + side * u * 0.32 - u * 0.17, cy - u * 0.6, u * 0.34, u * 1.2, u * 0.1);
            fillOutlined(cr, fill, outline, o);
        }
        break;
    }
    case Icon::Cloud: {
        // A puffy cloud (one path of circles: the outline only goes round the outside) with a flat
        // bottom, and the arrows of a slot going up and coming down.
        cairo_new_path(cr);
        // Each row holds a centre x, a centre y and a radius in units of u. The two outer and the
        // two low circles all end between 0.48 and 0.54 u below the centre, and that makes the
        // bottom nearly flat.
        const double circles[6][3] = {{-0.62, 0.2, 0.3},  {-0.25, -0.12, 0.42}, {0.22, -0.26, 0.44},
                                      {0.62, 0.14, 0.34}, {-0.22, 0.3, 0.24},   {0.26, 0.3, 0.24}};
        for (const auto& c : circles) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + c[0] * u, cy + c[1] * u, c[2] * u, 0, 2 * kPi);
        }
        fillOutlined(cr, Rgba::hex(0xFFFFFF), outline, o);
        const Rgba arrow = Rgba::hex(0x2F9BEA);
        for (int side = -1; side <= 1; side += 2) {
            const double x = cx + side * u * 0.2;
            const double tip = side < 0 ? cy - u * 0.3 : cy + u * 0.36;
            const double tail = side < 0 ? cy + u * 0.36 : cy - u * 0.3;
            // The barbs of the arrowhead start 0.2 u behind the tip, so the sign changes with the
            // direction: the left arrow points up and the right one down.
            const double back = side < 0 ? tip + u * 0.2 : tip - u * 0.2;
            cairo_new_path(cr);
            cairo_move_to(cr, x, tail);
            cairo_line_to(cr, x, tip);
            cairo_move_to(cr, x - u * 0.16, back);
            cairo_line_to(cr, x, tip);
            cairo_line_to(cr, x + u * 0.16, back);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            stroke(cr, arrow, u * 0.13);
        }
        break;
    }
    case Icon::Slots: {
        // Three stacked save cards.
        for (int i = 2; i >= 0; --i) {
            cairo_new_path(cr);
            // Card 2 is drawn first and card 0 last, so the front card lies on top. Each card
            // behind moves 0.12 u right and 0.22 u down and turns darker, by 12 and then 24
            // percent.
            roundRect(cr, cx - u * 0.7 + i * u * 0.12, cy - u * 0.6 + i * u * 0.22, u * 1.2, u * 0.8, u * 0.12);
            fillOutlined(cr, i == 0 ? fill : fill.shade(-0.12 * i), outline, o);
        }
        cairo_new_path(cr);
        starPath(cr, cx - u * 0.1, cy - u * 0.2, u * 0.25, u * 0.11, 5, 0);
        color(cr, Rgba::hex(0xFFB400));
        cairo_fill(cr);
        break;
    }
    case Icon::Lock:
    case Icon::Unlock: {
        cairo_new_path(cr);
        // The closed shackle is a half circle standing on the top edge of the body. The open one
        // is moved right and up and stops 9 degrees short. The body is painted afterwards and
        // covers the feet of the closed one.
        if (kind == Icon::Lock) cairo_arc(cr, cx, cy - u * 0.15, u * 0.4, kPi, 2 * kPi);
        else cairo_arc(cr, cx + u * 0.45, cy - u * 0.3, u * 0.4, kPi, 1.95 * kPi);
        strokeOutlined(cr, Rgba::hex(0xD0D4DA), outline, u * 0.18, o);
        cairo_new_path(cr);
        roundRect(cr, cx - u * 0.6, cy - u * 0.15, u * 1.2, u * 0.9, u * 0.15);
        fillOutlined(cr, Rgba::hex(0xFFB400), outline, o);
        cairo_new_path(cr);
        // The circle and the slot below it share one path and are filled together as the keyhole.
        cairo_arc(cr, cx, cy + u * 0.2, u * 0.12, 0, 2 * kPi);
        cairo_rectangle(cr, cx - u * 0.05, cy + u * 0.2, u * 0.1, u * 0.28);
        color(cr, outline);
        cairo_fill(cr);
        break;
    }
    case Icon::Check: {
        cairo_move_to(cr, cx - u * 0.6, cy);
        cairo_line_to(cr, cx - u * 0.15, cy + u * 0.45);
        cairo_line_to(cr, cx + u * 0.65, cy - u * 0.5);
        strokeOutlined(cr, fill, outline, u * 0.3, o);
        break;
    }
    }
    // Gives back the caller's source, line settings, transform and fill rule. The path is not
    // restored; each case ends with a fill or stroke that has already emptied it.
    cairo_restore(cr);
}
