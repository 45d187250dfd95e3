// Drawing helpers shared by the scene themes (see Painter.h).
#include "tools/levelgen/Painter.h"

#include <cmath>

// Builds Cairo paths and paints them. The shape methods, such as ellipse, roundedRect, polygon and
// star, add closed outlines to the context's current path and draw nothing themselves; a painting
// method such as shaded, flat or stroke then consumes that path, so shapes come first and paint
// after. Painting clears the path but leaves the source, line width and any caps or joins it set
// on the context. Helpers such as line, groundShadow and blob do both steps, so a path still
// pending when they are called is painted along with theirs.
void Painter::setColour(cairo_t* cr, const Colour& c, double alpha) {
    if (alpha >= 1.0)
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
    else
        cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void Painter::ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0)
        return;
    // Four cubic arcs (without the save, scale and restore an arc of an ellipse would need).
    constexpr double k = 0.5522847498;
    // Control handles of about 0.5523 times the radius make a cubic curve follow a quarter circle
    // closely: for rx = 10 they are about 5.52 long.
    const double kx = rx * k, ky = ry * k;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cairo_curve_to(cr, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    cairo_close_path(cr);
}

void Painter::roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corners overlap: for a 40 by 10 box, r =
    // 8 is cut to 5, which gives semicircular ends.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo_arc would draw a line from the previous shape's end to the
    // first corner.
    cairo_new_sub_path(cr);
    // The sides need no calls of their own, as cairo_arc joins the current point to the start of
    // each arc with a straight line.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Painter::polygon(cairo_t* cr, std::initializer_list<Point> points) {
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

void Painter::star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    for (int i = 0; i < 2 * points; ++i) {
        // Tips and notches alternate at half steps. With y pointing down, -M_PI / 2 puts the first
        // tip straight up; a five-pointed star then turns 36 degrees per vertex, from a tip at -90
        // to a notch at -54.
        const double a = turn - M_PI / 2 + i * M_PI / points;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

namespace {

// Fills the current path with the gradient p (light, c at mid, dark) and, when outline > 0, strokes
// it in a darker c; clears the path and frees p.
void fillGradient(cairo_t* cr, cairo_pattern_t* p, const Colour& light, double mid, const Colour& c,
                  const Colour& dark, double outline) {
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, mid, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    if (outline > 0) {
        // The path has to survive the fill because the stroke below follows the same outline.
        cairo_fill_preserve(cr);
        Painter::setColour(cr, c.shade(-0.5));
        cairo_set_line_width(cr, outline);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    // Drops just this function's reference; the context holds its own for as long as the pattern
    // is its source.
    cairo_pattern_destroy(p);
}

} // namespace

void Painter::shaded(cairo_t* cr, const Colour& c, double outline) {
    double x0, y0, x1, y1;
    // Measured before painting, while the path still exists, so that the gradient fits the shape's
    // own height.
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    if (outline > 0)
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The plain colour sits slightly above the middle: for a shape from y = 20 to 120 it falls at
    // y = 65.
    fillGradient(cr, cairo_pattern_create_linear(0, y0, 0, y1), c.shade(0.22), 0.45, c, c.shade(-0.16), outline);
}

void Painter::rounded(cairo_t* cr, const Colour& c, double outline) {
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // The longer side sets the gradient's reach. A 100 by 60 box at the origin gets its highlight
    // at (35, 18) with radii 5 and 85, which covers the farthest corner, about 77 away.
    const double r = std::max(x1 - x0, y1 - y0);
    const double hx = x0 + (x1 - x0) * 0.35;
    const double hy = y0 + (y1 - y0) * 0.3;
    fillGradient(cr, cairo_pattern_create_radial(hx, hy, r * 0.05, hx, hy, r * 0.85), c.shade(0.35), 0.5, c,
                 c.shade(-0.22), outline);
}

void Painter::flat(cairo_t* cr, const Colour& c, double alpha) {
    setColour(cr, c, alpha);
    cairo_fill(cr);
}

void Painter::stroke(cairo_t* cr, const Colour& c, double width, double alpha) {
    setColour(cr, c, alpha);
    cairo_set_line_width(cr, width);
    // Round caps reach half the width past each end, so a line of width 6 is 3 longer at both
    // ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void Painter::line(cairo_t* cr, double x0, double y0, double x1, double y1, const Colour& c, double width) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    stroke(cr, c, width);
}

void Painter::groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    ellipse(cr, cx, cy, rx, ry);
    cairo_set_source_rgba(cr, 0.05, 0.08, 0.1, alpha);
    cairo_fill(cr);
}

void Painter::shine(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    ellipse(cr, cx, cy, rx, ry);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

void Painter::blob(cairo_t* cr, std::initializer_list<std::pair<Point, double>> circles, const Colour& c,
                   double outline, bool gradient) {
    // Outlines of every circle first, then the fills over them: only the outer rim stays visible.
    if (outline > 0) {
        for (const auto& [p, r] : circles)
            circle(cr, p.first, p.second, r);
        setColour(cr, c.shade(-0.45));
        // A stroke is centred on the rim and the fills cover its inner half, hence the doubling:
        // an outline of 3 is stroked at 6 and 3 stays visible outside.
        cairo_set_line_width(cr, outline * 2);
        cairo_stroke(cr);
    }
    // The stroke cleared the path, so the circles are added again for the fill.
    for (const auto& [p, r] : circles)
        circle(cr, p.first, p.second, r);
    if (gradient) {
        double x0, y0, x1, y1;
        // The extents span all the circles together, so one gradient runs across the whole blob
        // instead of restarting in each circle.
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        cairo_pattern_t* pat = cairo_pattern_create_linear(0, y0, 0, y1);
        const Colour top = c.shade(0.2);
        const Colour bottom = c.shade(-0.18);
        cairo_pattern_add_color_stop_rgb(pat, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(pat, 1, bottom.r, bottom.g, bottom.b);
        cairo_set_source(cr, pat);
        cairo_fill(cr);
        cairo_pattern_destroy(pat);
    } else {
        flat(cr, c);
    }
}

void Painter::verticalGradient(cairo_t* cr, double x, double y, double w, double h,
                               std::initializer_list<std::pair<double, Colour>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    // Stop positions are fractions of the height: with y = 100 and h = 200, a stop at 0.25 lies at
    // y = 150.
    for (const auto& [t, c] : stops)
        cairo_pattern_add_color_stop_rgb(p, t, c.r, c.g, c.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}
