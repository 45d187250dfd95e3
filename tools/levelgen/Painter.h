// Drawing helpers shared by the scene themes: paths for common shapes and the soft cartoon fill
// (a vertical light-to-dark gradient with a darker outline) that gives every object its shading.
#pragma once

#include "tools/levelgen/Colour.h"

#include <cairo.h>

#include <initializer_list>
#include <utility>

class Painter final {
public:
    using Point = std::pair<double, double>;

    static void setColour(cairo_t* cr, const Colour& c, double alpha = 1.0);

    // Paths (each starts a new sub-path; none fills).
    static void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
    static void circle(cairo_t* cr, double cx, double cy, double r) { ellipse(cr, cx, cy, r, r); }
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
    static void polygon(cairo_t* cr, std::initializer_list<Point> points);
    static void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0);

    /** Fills the current path with the shaded look and strokes its outline; clears the path. */
    static void shaded(cairo_t* cr, const Colour& c, double outline = 1.2);
    /** Like shaded, lit from the top left as a ball (radial gradient). */
    static void rounded(cairo_t* cr, const Colour& c, double outline = 1.2);
    /** Plain fill of the current path; clears the path. */
    static void flat(cairo_t* cr, const Colour& c, double alpha = 1.0);
    /** Strokes the current path with round caps and joins; clears the path. */
    static void stroke(cairo_t* cr, const Colour& c, double width, double alpha = 1.0);
    static void line(cairo_t* cr, double x0, double y0, double x1, double y1, const Colour& c, double width);

    /** A soft oval shadow on the ground. */
    static void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.18);
    /** A glossy highlight. */
    static void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.35);
    /** A union of circles with one common outline (bushes, clouds, tree crowns). */
    static void blob(cairo_t* cr, std::initializer_list<std::pair<Point, double>> circles, const Colour& c,
                     double outline = 1.2, bool gradient = true);
    /** A vertical gradient over a rectangle (skies, walls, water). */
    static void verticalGradient(cairo_t* cr, double x, double y, double w, double h,
                                 std::initializer_list<std::pair<double, Colour>> stops);
};
