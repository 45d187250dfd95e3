// The space theme: a starry sky with planets, rockets, saucers, satellites and comets over the
// grey surface of a moon where astronauts, rovers and aliens stand among craters. Layouts: the
// moon's skyline, a wide crater plain under the earth, a low ridge under a huge ringed planet, open
// space with nothing underfoot.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// The values index m_kinds and are stored in Item::kind. A new kind goes before kKindCount, which
// sizes the table, and needs its own row in the constructor and its own case in drawItem.
enum Kind {
    kPlanet, kRocket, kUfo, kSatellite, kComet, kStar, kAstronaut, kRover, kAlien, kFlag, kRock, kMoonlet,
    kKindCount
};

const Colour kWhite = Colour::hex(0xF8F9FA);
const Colour kDark = Colour::hex(0x22223B);

// Composition and painting meet in the Scene: compose writes style and horizon and scatters the
// items, and drawBackdrop later reads the same two fields to put the sky and ground where those
// items expect them. The theme itself holds nothing but the kind table, which stays unchanged
// after construction.
class SpaceTheme final : public Theme {
public:
    SpaceTheme() {
        // Sized before the rows are assigned, since operator[] does not grow a vector.
        m_kinds.resize(kKindCount);
        // The number after the first flag matches how many detail bits drawItem tests for the
        // kind: 3 here for bits 1, 2 and 4, and 0 for the comet. Keep the two in step when adding
        // a switch.
        m_kinds[kPlanet] = {"planet", 60, 60, true, 3, true, true, true, false,
                            {Colour::hex(0xF4A261), Colour::hex(0x90E0EF), Colour::hex(0xE76F51), Colour::hex(0xB5E48C),
                             Colour::hex(0xCDB4DB)}};
        m_kinds[kRocket] = {"rocket", 24, 60, false, 3, true, true, true, true,
                            {Colour::hex(0xE63946), Colour::hex(0x3A86FF), Colour::hex(0xFFB703), Colour::hex(0x2A9D8F)}};
        m_kinds[kUfo] = {"saucer", 44, 26, false, 2, true, true, true, true,
                         {Colour::hex(0xADB5BD), Colour::hex(0x80ED99), Colour::hex(0xFFC6FF), Colour::hex(0xFFD166)}};
        m_kinds[kSatellite] = {"satellite", 44, 24, true, 1, true, true, true, true,
                               {Colour::hex(0xE9ECEF), Colour::hex(0xFFD166), Colour::hex(0xADB5BD)}};
        m_kinds[kComet] = {"comet", 44, 16, true, 0, true, true, true, true,
                           {Colour::hex(0xBDE0FE), Colour::hex(0xFFF3B0), Colour::hex(0xFFC8DD)}};
        m_kinds[kStar] = {"star", 16, 16, false, 0, true, true, true, true,
                          {Colour::hex(0xFFE066), Colour::hex(0xFFFFFF), Colour::hex(0xFF99C8), Colour::hex(0x9BF6FF)}};
        m_kinds[kAstronaut] = {"astronaut", 22, 34, true, 2, true, true, true, true,
                               {Colour::hex(0xF8F9FA), Colour::hex(0xFFB703), Colour::hex(0xE63946)}};
        m_kinds[kRover] = {"rover", 40, 24, true, 1, true, true, true, true,
                           {Colour::hex(0xE9ECEF), Colour::hex(0xFFB703), Colour::hex(0x8ECAE6)}};
        m_kinds[kAlien] = {"alien", 20, 26, false, 2, true, true, true, true,
                           {Colour::hex(0x80ED99), Colour::hex(0xB388EB), Colour::hex(0xFF8FAB), Colour::hex(0x48CAE4)}};
        m_kinds[kFlag] = {"flag", 20, 36, true, 1, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0x3A86FF), Colour::hex(0xFFB703), Colour::hex(0x2A9D8F)}};
        m_kinds[kRock] = {"moon rock", 24, 12, true, 0, true, true, true, true,
                          {Colour::hex(0x9A8C98), Colour::hex(0x6C757D), Colour::hex(0xC9ADA7)}};
        m_kinds[kMoonlet] = {"moon", 30, 30, false, 1, true, true, true, false,
                             {Colour::hex(0xE9ECEF), Colour::hex(0xFFE5B4), Colour::hex(0xC9ADA7)}};
    }

    const char* name() const override { return "space"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"moon skyline", "crater plain", "ringed planet", "open space"};
        return names[layout % 4];
    }

    /** Layout 1: how far the plain's skyline rises or falls from the middle to the edges. */
    static double tilt(const Scene& s) { return s.layout == 1 ? static_cast<double>(s.backdropSeed % 61) - 30 : 0; }

    // The caller must set s.layout and s.backdropSeed first: the switch reads the layout, and
    // tilt() derives the plain's slope from the seed. Adding or moving a draw from rng changes
    // everything composed after it for the same seed.
    void compose(Rng& rng, double d, Scene& s) const override {
        // Must stay within 0 to 2, because drawBackdrop uses it directly as an index into its
        // three-colour sky tables.
        s.style = rng.range(0, 2);
        // Repeated entries give a kind more of the list: kStar holds three of the nine places.
        // kRocket is in both lists, so rockets can fly as well as stand on the ground.
        const std::vector<int> sky = {kRocket, kUfo, kSatellite, kComet, kStar, kStar, kStar, kUfo, kRocket};
        const std::vector<int> ground = {kAstronaut, kAstronaut, kRover, kAlien, kAlien, kFlag, kRock, kRock, kRocket};
        switch (s.layout) {
        default:
        case 0: {
            // horizon = the moon's skyline.
            s.horizon = rng.uniform(240, 262);
            const double h = s.horizon;
            scatter(rng, s, {kPlanet, kMoonlet}, rng.range(1, 2), 30, 330, 50, h - 60, 0.8, 1.1, 0.05, 0);
            // The cast drops the fraction, so the count rises in steps: d = 0.3 gives 9 + 2 = 11
            // and d = 0.5 gives 9 + 4 = 13.
            scatter(rng, s, sky, 9 + static_cast<int>(8 * d), 20, 340, 30, h - 12, 1.0, 1.3, 0.15 + 0.1 * d, 1);
            // Starting 18 below the horizon keeps feet on the ground, as the skyline's ripples dip
            // at most 7 below it.
            scatter(rng, s, ground, 4 + static_cast<int>(5 * d), 20, 340, h + 18, 334, 1.0, 1.4, 0.2 + 0.1 * d, 2);
            break;
        }
        case 1: {
            // A wide crater plain under a thin strip of sky; most things stand on the ground.
            s.horizon = rng.uniform(88, 150);
            // The skyline slopes by tilt in opposite directions at the two edges, so adding its
            // absolute value gives the level of the lower edge. With horizon 100 and tilt -20, h
            // is 120 and ground objects start at 144, below the ground line across the full width.
            const double h = s.horizon + std::abs(tilt(s));
            scatter(rng, s, {kPlanet, kMoonlet}, 1, 30, 330, 30, h - 30, 0.7, 0.8, 0.05, 0);
            scatter(rng, s, {kStar, kComet, kUfo, kSatellite}, 2 + static_cast<int>(2 * d), 20, 340, 20, h - 10, 0.8, 0.9,
                    0.1, 1);
            // The ground takes the larger share here: 10 objects at d = 0 and 23 at d = 1, against
            // 2 to 4 in the strip of sky.
            scatter(rng, s, ground, 10 + static_cast<int>(13 * d), 15, 345, h + 24, 334, 0.9, 1.55, 0.2 + 0.12 * d, 2);
            break;
        }
        case 2: {
            // A huge ringed planet fills the sky; a low ridge in front.
            s.horizon = rng.uniform(196, 214);
            const double h = s.horizon;
            // No planets or moonlets are scattered in this layout, since drawBackdrop already
            // paints the large planet.
            scatter(rng, s, sky, 6 + static_cast<int>(6 * d), 20, 340, 30, h - 14, 1.05, 1.3, 0.15 + 0.1 * d, 1);
            scatter(rng, s, ground, 5 + static_cast<int>(7 * d), 20, 340, h + 20, 334, 1.1, 1.5, 0.2 + 0.1 * d, 2);
            break;
        }
        case 3: {
            // No ground at all: things float all over the picture.
            s.horizon = 340;
            // 340 is also the y where surface() closes the ground, so this horizon leaves no room
            // for any.
            scatter(rng, s, {kPlanet, kPlanet, kMoonlet}, rng.range(2, 3), 40, 320, 60, 320, 1.0, 1.4, 0.05, 0);
            // With no ground list to scatter, one call supplies the bulk of the objects, 14 at d =
            // 0 and 26 at d = 1. The astronaut joins the sky kinds here.
            scatter(rng, s, {kRocket, kUfo, kSatellite, kComet, kStar, kAstronaut, kUfo, kRocket, kSatellite, kStar},
                    14 + static_cast<int>(12 * d), 18, 342, 30, 334, 0.95, 1.35, 0.15 + 0.1 * d, 1);
            break;
        }
        }
    }

    // Stars may fall anywhere down to h. Callers paint the ground afterwards, which covers those
    // lying behind a raised part of the skyline.
    static void starField(cairo_t* cr, Rng& rng, double h, int count) {
        for (int i = 0; i < count; ++i) {
            P::circle(cr, rng.uniform(0, 360), rng.uniform(0, h), rng.uniform(0.5, 1.4));
            P::flat(cr, kWhite, rng.uniform(0.5, 1.0));
        }
    }

    // Fills the ground below a rippled skyline around h, then adds craters. A positive tilt raises
    // the left edge and lowers the right one by that many pixels, because y grows downwards.
    static void surface(cairo_t* cr, Rng& rng, double h, int craters, double craterScale, double tilt = 0,
                        bool mars = false) {
        cairo_move_to(cr, 0, 340);
        cairo_line_to(cr, 0, h + 4 - tilt);
        // One random phase drives both sine waves, so the ripples differ between seeds but join
        // smoothly along the line. Together they move the skyline by at most 4 + 3 = 7 pixels.
        const double ph = rng.uniform(0, 6.28);
        for (int x = 0; x <= 360; x += 8)
            cairo_line_to(cr, x,
                          h + tilt * (x - 180) / 180 - 4 * std::sin(ph + x * 0.03) - 3 * std::sin(ph * 3 + x * 0.07));
        cairo_line_to(cr, 360, 340);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, h - 8, 0, 340);
        if (mars) {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.62, 0.33, 0.22);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.42, 0.2, 0.14);
        } else {
            cairo_pattern_add_color_stop_rgb(p, 0, 0.78, 0.78, 0.8);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.55, 0.6);
        }
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // The context holds its own reference from cairo_set_source, so this just gives up the one
        // obtained at creation.
        cairo_pattern_destroy(p);
        for (int i = 0; i < craters; ++i) {
            // The lowest the skyline can reach is h + |tilt| + 7, so starting at + 10 keeps crater
            // centres on the ground.
            const double y = rng.uniform(h + std::abs(tilt) + 10, 334), x = rng.uniform(0, 360);
            // Craters grow towards the viewer. At scale 1, one lying 70 below h gets a factor of
            // (70 + 30) / 100 = 1 and a radius of 6 to 16; one lying 10 below gets 0.4 of that.
            const double r = rng.uniform(6, 16) * (y - h + 30) / 100 * craterScale;
            P::ellipse(cr, x, y, r, r * 0.32);
            P::flat(cr, mars ? Colour::hex(0x5E2C1C) : Colour::hex(0x7D7F8C));
            // The lighter floor is smaller and shifted right and down, so the dark rim is 0.3 r
            // wide on the left but 0.1 r on the right, which makes the hollow look lit from one
            // side.
            P::ellipse(cr, x + r * 0.1, y + r * 0.06, r * 0.8, r * 0.22);
            P::flat(cr, mars ? Colour::hex(0x8A4A33) : Colour::hex(0x9EA0AB));
        }
    }

    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        // A fresh generator from the scene's seed makes repeated calls paint the same backdrop,
        // whatever the items are. The draws are shared in sequence: changing the star count, for
        // instance, also moves the earth and the craters painted after it.
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        static const Colour tops[] = {Colour::hex(0x0B132B), Colour::hex(0x10002B), Colour::hex(0x03071E)};
        static const Colour lows[] = {Colour::hex(0x3A506B), Colour::hex(0x5A189A), Colour::hex(0x1D3557)};
        switch (s.layout) {
        default:
        case 0:
        case 1: {
            // A crater plain on a red planet has a pale, dusty sky.
            const bool mars = s.layout == 1 && s.style == 2;
            // Either gradient runs to h + 40, which is enough to leave no gap above the ground: a
            // tilt of 30 plus 7 of ripple puts the skyline at h + 37 at the lowest.
            if (mars)
                P::verticalGradient(cr, 0, 0, 360, h + 40, {{0, Colour::hex(0xC98E73)}, {1, Colour::hex(0xF4D6C0)}});
            else
                P::verticalGradient(cr, 0, 0, 360, h + 40, {{0, tops[s.style]}, {1, lows[s.style]}});
            // Soft nebula clouds.
            for (int i = 0; i < 4; ++i) {
                // The max keeps the vertical range from turning around when the horizon is above y
                // = 60; for horizons under 80 the clouds lie between 20 and 40.
                P::ellipse(cr, rng.uniform(0, 360), rng.uniform(20, std::max(40.0, h - 40)), rng.uniform(40, 90),
                           rng.uniform(18, 36));
                P::flat(cr, i % 2 ? Colour::hex(0xC77DFF) : Colour::hex(0x4EA8DE), 0.12);
            }
            starField(cr, rng, h, s.layout == 0 ? 90 : 40);
            if (s.layout == 1) {
                // The blue earth rising over the plain.
                const double ex = rng.uniform(60, 300);
                // The disc reaches down to h + 4, so it has to be painted before surface(), which
                // covers whatever falls below the skyline.
                P::circle(cr, ex, h - 16, 20);
                P::shaded(cr, Colour::hex(0x4EA8DE), 1);
                P::blob(cr, {{{ex - 6, h - 22}, 6}, {{ex + 5, h - 14}, 7}}, Colour::hex(0x6BBF59), 0, false);
            }
            // The slope comes from the same tilt() that compose used to place the objects. It is 0
            // in layout 0, where the skyline stays level.
            surface(cr, rng, h, s.layout == 0 ? 9 : 16, s.layout == 0 ? 1 : 1.6, tilt(s), mars);
            break;
        }
        case 2: {
            // Ten pixels below h is enough here, as this layout has no tilt and the ripples go
            // down by at most 7.
            P::verticalGradient(cr, 0, 0, 360, h + 10, {{0, Colour::hex(0x1A1034)}, {1, Colour::hex(0x4B3F72)}});
            starField(cr, rng, h, 60);
            // The ringed planet: the back of the ring, the ball, the front of the ring.
            const double px = rng.uniform(110, 250), py = rng.uniform(90, 120), r = rng.uniform(58, 72);
            static const Colour balls[] = {Colour::hex(0xE9C46A), Colour::hex(0xF4A261), Colour::hex(0x90BE6D)};
            const Colour ball = balls[s.style % 3];
            // The full ring is painted first; the ball then hides its middle, and the front half
            // is painted once more on top.
            cairo_save(cr);
            cairo_translate(cr, px, py);
            cairo_rotate(cr, -0.28);
            P::ellipse(cr, 0, 0, r * 1.9, r * 0.45);
            P::ellipse(cr, 0, 0, r * 1.4, r * 0.28);
            // With both ellipses in one path, the even-odd rule leaves the area inside the inner
            // one empty. The winding rule could fill it and turn the ring into a disc.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            P::flat(cr, Colour::hex(0xD8C3A5), 0.85);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_restore(cr);
            P::circle(cr, px, py, r);
            P::rounded(cr, ball, 1.2);
            for (int band = -2; band <= 2; ++band) {
                // Every band sets its own clip inside a save and restore, because clips only
                // narrow; without the restore the ground would later be cut to the ball as well.
                cairo_save(cr);
                P::circle(cr, px, py, r);
                cairo_clip(cr);
                // The bands are wider than the ball on purpose: at 0.6 r from the centre the ball
                // is just 0.8 r to each side, and the clip trims the 1.1 r ellipse to its outline.
                P::ellipse(cr, px, py + band * r * 0.3, r * 1.1, r * 0.06);
                P::flat(cr, ball.shade(-0.2), 0.6);
                cairo_restore(cr);
            }
            cairo_save(cr);
            cairo_translate(cr, px, py);
            cairo_rotate(cr, -0.28);
            // The clip is set after the rotation, so it follows the ring's slant. It keeps the
            // half below the ring's long axis, and 2 r to each side leaves room for the 1.9 r
            // ellipse.
            cairo_rectangle(cr, -r * 2, 0, r * 4, r);
            cairo_clip(cr);
            P::ellipse(cr, 0, 0, r * 1.9, r * 0.45);
            P::ellipse(cr, 0, 0, r * 1.4, r * 0.28);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            P::flat(cr, Colour::hex(0xE9D8C0), 0.95);
            // Restoring also brings back the winding fill rule and lifts the clip, so the ground
            // is filled normally.
            cairo_restore(cr);
            surface(cr, rng, h, 10, 1.2);
            break;
        }
        case 3: {
            // Deep space: a diagonal band of the galaxy and two nebulae.
            P::verticalGradient(cr, 0, 0, 360, 340, {{0, tops[s.style]}, {1, lows[s.style].shade(-0.3)}});
            const double gy = rng.uniform(60, 280);
            // The band is 70 tall at the left edge. At the right it is 80 plus the random offset,
            // so between 20 and 140, and its two sides never cross.
            P::polygon(cr, {{0, gy - 60}, {0, gy + 10}, {360, gy - 40 + rng.uniform(-60, 60)}, {360, gy - 120}});
            P::flat(cr, Colour::hex(0x7B6FB0), 0.18);
            for (int i = 0; i < 2; ++i) {
                P::ellipse(cr, rng.uniform(40, 320), rng.uniform(40, 300), rng.uniform(60, 100), rng.uniform(30, 50));
                P::flat(cr, i ? Colour::hex(0xF15BB5) : Colour::hex(0x00BBF9), 0.12);
            }
            // The stars cover the full height, as this layout paints no ground over them.
            starField(cr, rng, 340, 140);
            break;
        }
        }
    }

    // Expects the origin at the item's anchor and an empty path, as SceneRenderer::drawItem
    // prepares them; negative y is upwards. The look depends on kind, main and detail alone. A
    // detail bit may add a part, remove one or recolour it, depending on the kind, and an unknown
    // kind draws nothing.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kPlanet: {
            const double r = 22;
            // The ring goes behind the planet, then its front half again over it.
            const auto ring = [cr] {
                // The hole between the ellipses is 6 narrower at the sides but just 2.5 at the
                // front, so the ring looks tilted away. The rule is set back by hand because the
                // first call is not inside a save and restore.
                P::ellipse(cr, 0, -30, 34, 8);
                P::ellipse(cr, 0, -30, 28, 5.5);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                P::flat(cr, Colour::hex(0xFFE8A3), 0.9);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            };
            if (it.detail & 1)
                ring();
            P::circle(cr, 0, -30, r);
            P::rounded(cr, it.main, 1);
            if (it.detail & 2) {
                // The stripes run the full 44 across, while the disc is about 39 wide at y = -40,
                // so they need the clip to end at its outline.
                cairo_save(cr);
                P::circle(cr, 0, -30, r);
                cairo_clip(cr);
                for (double y : {-40.0, -28.0, -19.0})
                    P::line(cr, -r, y, r, y + 4, it.main.shade(-0.3), 3);
                cairo_restore(cr);
            }
            if (it.detail & 1) {
                cairo_save(cr);
                // The box starts at the ring's centre line, y = -30, and so lets just the front
                // half be painted over the ball.
                cairo_rectangle(cr, -40, -30, 80, 12);
                cairo_clip(cr);
                ring();
                cairo_restore(cr);
            }
            if (it.detail & 4) {
                // This small moon is about 35 from the planet's centre, more than the two radii of
                // 22 and 4 together, so it stands clear of the ball.
                P::circle(cr, 26, -54, 4);
                P::rounded(cr, Colour::hex(0xE9ECEF), 0.6);
            }
            break;
        }
        case kRocket: {
            // Bit 4 removes the flame. Its tip reaches y = 4, slightly below the anchor.
            if (!(it.detail & 4)) {
                P::polygon(cr, {{-5, -8}, {5, -8}, {0, 4}});
                P::flat(cr, Colour::hex(0xFFB703));
                P::polygon(cr, {{-2.5, -8}, {2.5, -8}, {0, -1}});
                P::flat(cr, Colour::hex(0xFFF3B0));
            }
            P::polygon(cr, {{-7, -20}, {-13, -8}, {-7, -10}});
            P::polygon(cr, {{7, -20}, {13, -8}, {7, -10}});
            // Both fins are in one path and share this fill. Bit 2 gives them a fixed colour,
            // which leaves the nose as the one part showing main.
            P::shaded(cr, (it.detail & 2) ? Colour::hex(0x3A0CA3) : it.main.shade(-0.1), 0.8);
            cairo_move_to(cr, -7, -8);
            cairo_line_to(cr, -7, -36);
            cairo_curve_to(cr, -7, -46, -2, -52, 0, -56);
            cairo_curve_to(cr, 2, -52, 7, -46, 7, -36);
            cairo_line_to(cr, 7, -8);
            cairo_close_path(cr);
            P::shaded(cr, kWhite);
            // The nose cap shares the hull's tip at y = -56 but is narrower lower down, leaving a
            // white edge beside it.
            cairo_move_to(cr, -5.5, -44);
            cairo_curve_to(cr, -4, -49, -1.5, -52, 0, -56);
            cairo_curve_to(cr, 1.5, -52, 4, -49, 5.5, -44);
            cairo_close_path(cr);
            P::flat(cr, it.main);
            // Bit 1 works in reverse: setting it takes the porthole away.
            if (!(it.detail & 1)) {
                P::circle(cr, 0, -32, 3.6);
                P::shaded(cr, Colour::hex(0x48CAE4), 0.9);
            }
            break;
        }
        case kUfo: {
            // The beam is painted first so the saucer covers its top. It ends 14 below the anchor,
            // within the 0.4 * 26 + 6 = 16.4 that nominalArea allows at size 1.
            if (it.detail & 2) {
                P::polygon(cr, {{-8, -10}, {8, -10}, {16, 14}, {-16, 14}});
                P::flat(cr, Colour::hex(0xFFF3B0), 0.35);
            }
            P::ellipse(cr, 0, -18, 9, 7);
            P::shaded(cr, Colour::hex(0xA2D2FF), 0.8);
            P::ellipse(cr, 0, -12, 21, 5.5);
            P::shaded(cr, it.main);
            const int lights = (it.detail & 1) ? 3 : 5;
            for (int i = 0; i < lights; ++i) {
                // The outer lights stay at -12 and 12 for either count; the spacing is 24 / 4 = 6
                // for five lights and 24 / 2 = 12 for three. A count of one would divide by zero.
                P::circle(cr, -12 + i * 24.0 / (lights - 1), -11.5, 1.6);
                P::flat(cr, Colour::hex(0xFFE066));
            }
            break;
        }
        case kSatellite: {
            for (double sx : {-1.0, 1.0}) {
                // The panels span 7 to 21 on either side, and the dividing line at 14 falls in
                // their middle.
                P::roundedRect(cr, sx > 0 ? 7 : -21, -16, 14, 8, 0.5);
                P::shaded(cr, Colour::hex(0x3A86FF), 0.8);
                P::line(cr, sx > 0 ? 14 : -14, -16, sx > 0 ? 14 : -14, -8, Colour::hex(0xBDE0FE), 0.7);
            }
            P::roundedRect(cr, -6, -18, 12, 12, 2);
            P::shaded(cr, it.main);
            if (it.detail & 1) {
                P::line(cr, 0, -18, 4, -24, Colour::hex(0xADB5BD), 1);
                // The arc covers half a turn, so closing it with a straight line gives a half disc
                // for the dish.
                cairo_arc(cr, 5, -25, 4, M_PI * 0.9, M_PI * 1.9);
                cairo_close_path(cr);
                P::shaded(cr, Colour::hex(0xE9ECEF), 0.6);
            }
            break;
        }
        case kComet: {
            cairo_move_to(cr, 4, -10);
            cairo_line_to(cr, -20, -15);
            cairo_line_to(cr, -18, -8);
            cairo_line_to(cr, -22, -4);
            cairo_close_path(cr);
            // Both stops use the same colour and differ in alpha, so the tail fades into whatever
            // sky lies behind it.
            cairo_pattern_t* p = cairo_pattern_create_linear(4, 0, -22, 0);
            cairo_pattern_add_color_stop_rgba(p, 0, it.main.r, it.main.g, it.main.b, 0.9);
            cairo_pattern_add_color_stop_rgba(p, 1, it.main.r, it.main.g, it.main.b, 0);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            // Painted after the tail so the head hides the tail's pointed end at (4, -10).
            P::circle(cr, 6, -9, 5);
            P::rounded(cr, it.main, 0.8);
            break;
        }
        case kStar:
            P::star(cr, 0, -8, 8, 3.5, 5);
            P::shaded(cr, it.main, 0.8);
            break;
        case kAstronaut: {
            P::groundShadow(cr, 0, 0, 10, 2, 0.25);
            // The backpack comes before the torso, which starts at x = -6, so just its outer 2
            // units remain visible.
            P::roundedRect(cr, -8, -22, 5, 12, 2);
            P::shaded(cr, Colour::hex(0xCED4DA), 0.8);
            for (double x : {-5.0, 1.0}) {
                P::roundedRect(cr, x, -10, 5, 10, 2);
                P::shaded(cr, Colour::hex(0xE9ECEF), 0.8);
            }
            P::roundedRect(cr, -6, -24, 13, 15, 4);
            P::shaded(cr, Colour::hex(0xF1F3F5));
            P::roundedRect(cr, -2, -20, 6, 4, 1);
            // The chest patch is where main shows. A very light main would vanish against the
            // near-white suit, so red replaces it.
            P::flat(cr, it.main.luma() > 0.8 ? Colour::hex(0xE63946) : it.main);
            P::roundedRect(cr, 6, -22, 4, 10, 2);
            P::shaded(cr, Colour::hex(0xE9ECEF), 0.8);
            P::circle(cr, 0.5, -29, 7);
            P::shaded(cr, Colour::hex(0xF8F9FA));
            P::roundedRect(cr, -3.5, -32, 9, 6, 2.5);
            // Bit 2 swaps the dark visor for a golden one; its shape stays the same.
            P::shaded(cr, (it.detail & 2) ? Colour::hex(0xFFB703) : Colour::hex(0x1D3557), 0.7);
            if (it.detail & 1) {
                P::line(cr, 10, -12, 10, -38, Colour::hex(0xADB5BD), 1);
                P::polygon(cr, {{10, -38}, {20, -35}, {10, -31}});
                P::flat(cr, Colour::hex(0xE63946));
            }
            break;
        }
        case kRover: {
            P::groundShadow(cr, 0, 0, 19, 2, 0.25);
            P::roundedRect(cr, -16, -14, 32, 8, 2);
            P::shaded(cr, it.main);
            P::line(cr, 8, -14, 12, -22, Colour::hex(0x6C757D), 1.2);
            P::roundedRect(cr, 9, -26, 8, 5, 1);
            P::shaded(cr, Colour::hex(0x3A86FF), 0.6);
            if (it.detail & 1) {
                // The extra panel of bit 1 ends at y = -14, exactly on top of the body.
                P::roundedRect(cr, -14, -19, 14, 5, 1);
                P::shaded(cr, Colour::hex(0x3A86FF), 0.6);
            }
            for (double x : {-12.0, 0.0, 12.0}) {
                // Wheels come last to overlap the body's lower edge, and with radius 4 at y = -4
                // they touch the ground line.
                P::circle(cr, x, -4, 4);
                P::shaded(cr, Colour::hex(0x495057), 0.7);
            }
            break;
        }
        case kAlien: {
            P::groundShadow(cr, 0, 0, 9, 2, 0.25);
            P::roundedRect(cr, -6, -14, 12, 14, 5);
            P::shaded(cr, it.main);
            P::circle(cr, 0, -18, 7);
            P::shaded(cr, it.main);
            // Bit 2 removes the antennae. They start at y = -24, just inside the head whose top is
            // at -25, so no gap shows.
            if (!(it.detail & 2)) {
                P::line(cr, -3, -24, -6, -30, it.main.shade(-0.3), 1.2);
                P::line(cr, 3, -24, 6, -30, it.main.shade(-0.3), 1.2);
                P::circle(cr, -6, -30, 1.8);
                P::circle(cr, 6, -30, 1.8);
                P::flat(cr, Colour::hex(0xFFE066));
            }
            // Bit 1 replaces the two small eyes with one large eye in the middle of the face.
            if (it.detail & 1) {
                P::circle(cr, 0, -19, 3.2);
                P::flat(cr, kWhite);
                P::circle(cr, 0, -19, 1.6);
                P::flat(cr, kDark);
            } else {
                for (double x : {-2.8, 2.8}) {
                    P::circle(cr, x, -19, 2);
                    P::flat(cr, kWhite);
                    P::circle(cr, x, -19, 1);
                    P::flat(cr, kDark);
                }
            }
            break;
        }
        case kFlag: {
            P::line(cr, -6, 0, -6, -34, Colour::hex(0xADB5BD), 1.4);
            P::polygon(cr, {{-6, -34}, {12, -34}, {12, -22}, {-6, -22}});
            P::shaded(cr, it.main, 0.7);
            if (it.detail & 1) {
                // (3, -28) is the centre of the cloth, which spans x -6 to 12 and y -34 to -22.
                P::star(cr, 3, -28, 4, 1.8, 5);
                P::flat(cr, kWhite);
            }
            break;
        }
        case kRock: {
            cairo_move_to(cr, -11, 0);
            cairo_curve_to(cr, -12, -7, -4, -11, 2, -10);
            cairo_curve_to(cr, 9, -9, 12, -4, 11, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            break;
        }
        case kMoonlet: {
            P::circle(cr, 0, -15, 13);
            P::rounded(cr, it.main, 0.8);
            // These craters lie wholly inside the radius of 13, so they need no clip, unlike the
            // planet's stripes; the farthest reaches about 9.2 from the centre.
            for (auto [x, y, r] : {std::tuple{-4.0, -19.0, 3.0}, {5.0, -11.0, 2.2}, {3.0, -22.0, 1.6}}) {
                P::circle(cr, x, y, r);
                P::flat(cr, it.main.shade(-0.18));
            }
            // Bit 1 adds one more, darker crater, which also fits inside the disc.
            if (it.detail & 1) {
                P::circle(cr, -5, -9, 2.6);
                P::flat(cr, it.main.shade(-0.3));
            }
            break;
        }
        }
    }

private:
    // Indexed by Kind. kinds() hands out a reference to it, so callers must not use that after the
    // theme is destroyed.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is local to its translation unit, so other code obtains it here and uses it through
// Theme; the caller owns the result.
std::unique_ptr<Theme> makeSpaceTheme() { return std::make_unique<SpaceTheme>(); }
