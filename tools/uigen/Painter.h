// Drawing primitives of the game's look: glossy candy buttons, paper panels, stars, shines, rays
// and the icon set, all drawn with Cairo paths so that every picture shares one style.
#pragma once

#include "Rgba.h"

#include <cairo.h>

enum class Icon {
    Clock, Magnifier, Snowflake, Skip, Share, Music, MusicOff, Gift, More, Help, Target, Album, Wheel,
    Back, Home, Replay, Trophy, Video, Close, Star, Pause, Slots, Lock, Unlock, Check, Heart, Play, Delete, Cloud
};

class Painter final {
public:
    static void color(cairo_t* cr, const Rgba& c);
    /** Strokes the current path in c, width pixels wide; clears the path. */
    static void stroke(cairo_t* cr, const Rgba& c, double width);
    static void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
    static void vertical(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);
    static void radial(cairo_t* cr, double cx, double cy, double r, const Rgba& inner, const Rgba& outer);
    /** A blurred shadow of a rounded rectangle, `spread` pixels wide, lowered by dy. */
    static void shadowRect(cairo_t* cr, double x, double y, double w, double h, double r, double spread, double alpha,
                           double dy);
    static void shadowCircle(cairo_t* cr, double cx, double cy, double r, double spread, double alpha, double dy);
    /** A candy button body: dark rim, gradient body, gloss on the upper half. Pressed ones sit lower and darker. */
    static void glossyRect(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& base,
                           bool pressed);
    static void glossyCircle(cairo_t* cr, double cx, double cy, double r, const Rgba& base, bool pressed);
    /** A wooden-rimmed paper panel (dialogs, lists). */
    static void panel(cairo_t* cr, double x, double y, double w, double h, double r, const Rgba& rim, const Rgba& paper);
    static void starPath(cairo_t* cr, double cx, double cy, double rOut, double rIn, int points, double rotationDeg);
    static void star(cairo_t* cr, double cx, double cy, double r, const Rgba& c);
    /** A four-pointed twinkle with a soft glow. */
    static void sparkle(cairo_t* cr, double cx, double cy, double r, const Rgba& c, double alpha);
    static void rays(cairo_t* cr, double cx, double cy, double r, int count, const Rgba& c, double alpha,
                     double rotationDeg);
    static void glow(cairo_t* cr, double cx, double cy, double r, const Rgba& c, double alpha);
    /** A ribbon banner with folded ends. */
    static void ribbon(cairo_t* cr, double x, double y, double w, double h, const Rgba& c);
    /** A white icon with a dark outline, centred on (cx, cy), about `size` pixels large. */
    static void icon(cairo_t* cr, Icon kind, double cx, double cy, double size, const Rgba& fill = Rgba::hex(0xFFFFFF),
                     const Rgba& outline = Rgba::hex(0x4A2A10));
    /** Fills the current path with `fill` and strokes it with `outline` (outline under the fill). */
    static void fillOutlined(cairo_t* cr, const Rgba& fill, const Rgba& outline, double width);
};
