// The winter theme: snowy hills, a frozen pond and cabins under a pale sky, with snowmen, snowy
// pines, sleds, presents, penguins and lanterns. Layouts: snowy hills with a cabin, a village at
// dusk, a ski slope falling across the picture, a frozen lake under the mountains.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Supplies the winter pictures: a table of object kinds, four layouts that place them, and the
// drawing of backdrops and objects. The enum values are the link between these parts, since they
// index the kind table, fill the lists given to scatter and select the case in drawItem. compose
// chooses style and horizon and places the objects; drawBackdrop later reads those fields and
// seeds its own generator from the scene, so both must derive the slope and the lake shore in the
// same way. Heights that appear in both, such as the village lane, have to be changed together.
enum Kind {
    kPine, kSnowman, kCabin, kSled, kPresent, kPenguin, kLantern, kSkis, kRobin, kSnowballs, kBirch, kMitten,
    kKindCount
};

const Colour kSnow = Colour::hex(0xF7FBFF);
const Colour kDark = Colour::hex(0x2B2D42);

class WinterTheme final : public Theme {
public:
    // The table is sized first because the entries are assigned by index. Each entry fills
    // KindInfo by position: name, width, height, mirrorable, details, recolourable, removable,
    // resizable, addable, palette. The details number has to match the bits that drawItem tests
    // for the kind, or a switch would change nothing.
    WinterTheme() {
        m_kinds.resize(kKindCount);
        m_kinds[kPine] = {"snowy pine", 44, 76, false, 2, true, true, true, false,
                          {Colour::hex(0x2D6A4F), Colour::hex(0x1B4332), Colour::hex(0x40916C)}};
        // Not recolourable: drawItem paints the balls with kSnow and ignores the item's main
        // colour. The nose and the arm point to one side, so a flip shows.
        m_kinds[kSnowman] = {"snowman", 30, 50, true, 3, false, true, true, true, {kSnow}};
        // A set piece: it cannot be recoloured, removed, resized or added, which leaves its three
        // detail bits as what may vary.
        m_kinds[kCabin] = {"cabin", 80, 76, false, 3, false, false, false, false, {Colour::hex(0xA0522D)}};
        m_kinds[kSled] = {"sled", 36, 14, true, 1, true, true, true, true,
                          {Colour::hex(0xD62828), Colour::hex(0x1D3557), Colour::hex(0x9C6644), Colour::hex(0x2A9D8F)}};
        m_kinds[kPresent] = {"present", 18, 20, false, 1, true, true, true, true,
                             {Colour::hex(0xE63946), Colour::hex(0x457B9D), Colour::hex(0x2A9D8F), Colour::hex(0xFFB703),
                              Colour::hex(0x6A4C93)}};
        m_kinds[kPenguin] = {"penguin", 18, 26, true, 1, true, true, true, true,
                             {Colour::hex(0x212529), Colour::hex(0x1D3557), Colour::hex(0x495057)}};
        // Not addable, like the pine and the birch, so scattering only these kinds leaves no zone
        // behind.
        m_kinds[kLantern] = {"lantern", 12, 56, false, 1, true, true, false, false,
                             {Colour::hex(0x343A40), Colour::hex(0x6D597A), Colour::hex(0x1D3557)}};
        m_kinds[kSkis] = {"skis", 16, 34, true, 1, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0xFFB703), Colour::hex(0x3A86FF)}};
        m_kinds[kRobin] = {"robin", 14, 12, true, 0, true, true, true, true,
                           {Colour::hex(0x7F5539), Colour::hex(0x6C757D)}};
        m_kinds[kSnowballs] = {"snowballs", 20, 12, false, 1, false, true, true, true, {kSnow}};
        m_kinds[kBirch] = {"birch", 36, 70, false, 1, false, true, false, false, {Colour::hex(0xE9ECEF)}};
        m_kinds[kMitten] = {"mitten", 10, 14, true, 1, true, true, true, true,
                            {Colour::hex(0xE63946), Colour::hex(0x3A86FF), Colour::hex(0x2A9D8F), Colour::hex(0xFFB703)}};
    }

    const char* name() const override { return "winter"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"snowy hills", "village at dusk", "ski slope", "frozen lake"};
        return names[layout % 4];
    }

    // Layout 2: the slope runs from slopeLeft at x = 0 down to slopeRight at x = 360.
    static double slopeLeft(const Scene& s) { return s.horizon - 20 - static_cast<double>(s.backdropSeed % 60); }
    // Both slope ends come from backdropSeed, so the seed must already be set when compose runs.
    // With horizon 160 and seed 1000 the left end is 160 - 20 - 40 = 100, and the right end is 160
    // + 20 + 3 = 183, as 1000 >> 8 is 3.
    static double slopeRight(const Scene& s) { return s.horizon + 20 + static_cast<double>((s.backdropSeed >> 8) % 50); }
    // Straight line between the two ends: for 100 and 183, the middle of the picture at x = 180
    // lies at 141.5.
    static double ground(const Scene& s, double x) { return slopeLeft(s) + (slopeRight(s) - slopeLeft(s)) * x / 360.0; }
    // Layout 3: the far shore of the lake is the horizon, its near shore lakeFront.
    static double lakeFront(const Scene& s) { return s.horizon + 62 + (s.style % 2) * 10; }

    // Places everything in unmirrored coordinates. The style is drawn before the layouts because
    // lakeFront depends on it, and each layout sets the horizon before using any height derived
    // from it. Difficulty raises the object counts and the overlap allowed among the foreground
    // objects.
    void compose(Rng& rng, double d, Scene& s) const override {
        s.style = rng.range(0, 2);
        // Repeated kinds are picked more often: snowmen, presents and penguins fill two of the
        // twelve places each. The pine can be scattered from this list but is left out of the
        // zone, as it is not addable.
        const std::vector<int> snow = {kSnowman, kSnowman, kSled, kPresent, kPresent, kPenguin, kPenguin, kSkis, kRobin,
                                       kSnowballs, kPine, kMitten};
        switch (s.layout) {
        default:
        case 0: {
            s.horizon = rng.uniform(140, 170);
            const double h = s.horizon;
            // Cabins and trees along the hills.
            s.items.push_back(makeItem(rng, kCabin, rng.uniform(60, 300), h + 30, rng.uniform(0.8, 0.95), 1));
            scatter(rng, s, {kPine, kPine, kBirch}, 3 + static_cast<int>(2 * d), 10, 350, h + 6, h + 40, 0.65, 0.85, 0.3);
            // The cast drops the fraction, so difficulty adds a lantern here only once it reaches
            // 1.
            scatter(rng, s, {kLantern}, rng.range(0, 1) + static_cast<int>(d), 20, 340, h + 50, h + 90, 0.85, 0.95, 0.1);
            // At difficulty 0.5 this tries 9 + 8 = 17 objects and accepts an overlap of 0.295.
            // This call leaves the layout's only zone, so added objects land in this foreground
            // area.
            scatter(rng, s, snow, 9 + static_cast<int>(16 * d), 15, 345, h + 50, 334, 0.9, 1.45, 0.22 + 0.15 * d);
            break;
        }
        case 1: {
            // A village at dusk: a row of cabins, lanterns along the lane, near things large.
            s.horizon = rng.uniform(136, 188);
            const double h = s.horizon;
            // x is the left edge of the next cabin, and the first may start slightly outside the
            // picture.
            double x = rng.uniform(-10, 60);
            while (x < 330) {
                const double k = rng.uniform(0.7, 1.05);
                // A cabin is 80 units wide, so its anchor lies 40 * k to the right of its left
                // edge. With x = 20 and k = 1 it spans 20 to 100, and the next one starts between
                // 110 and 190. The gap of at least 10 keeps the row free of overlaps without going
                // through place.
                s.items.push_back(makeItem(rng, kCabin, x + 40 * k, h + 24, k, 1));
                x += 80 * k + rng.uniform(10, 90);
            }
            // This band surrounds the lane that drawBackdrop paints from h + 60 to h + 72, so the
            // posts stand along it.
            scatter(rng, s, {kLantern, kLantern}, 2 + static_cast<int>(d), 20, 340, h + 56, h + 70, 1.0, 1.05, 0.1);
            scatter(rng, s, snow, 7 + static_cast<int>(12 * d), 15, 345, h + 70, 334, 1.15, 1.6, 0.22 + 0.15 * d);
            break;
        }
        case 2: {
            s.horizon = rng.uniform(150, 170);
            // Four strips of 86 units cover x from 8 to 352, because one rectangular area could
            // not follow the falling ground.
            for (int strip = 0; strip < 4; ++strip) {
                const double x0 = 8 + strip * 86, x1 = x0 + 86;
                // Takes the ground at the strip's right end, its lowest point, so that objects
                // further left also stand on snow and not in the sky.
                const double g = ground(s, x1);
                scatter(rng, s, {kPine, kPine, kBirch}, 1 + rng.range(0, 1), x0, x1, g + 4, g + 16, 0.6, 0.75, 0.3);
                // Strips further down the slope get more objects: at difficulty 0 the first strip
                // tries 2 + 1 = 3 and the last 2 + 3 = 5. Each strip leaves its own zone, so
                // additions follow the slope as well.
                scatter(rng, s, {kSkis, kSled, kSnowman, kPenguin, kPresent, kSnowballs, kRobin, kMitten, kSled},
                        2 + static_cast<int>((strip + 2) * (0.7 + 1.1 * d)), x0, x1, g + 24, 334, 0.9, 1.5,
                        0.22 + 0.15 * d);
            }
            break;
        }
        case 3: {
            // A frozen lake below the mountains; small things on the ice and the near shore.
            s.horizon = rng.uniform(150, 168);
            const double h = s.horizon, f = lakeFront(s);
            scatter(rng, s, {kPine, kPine, kBirch}, 4 + static_cast<int>(2 * d), 10, 350, h + 2, h + 8, 0.45, 0.5, 0.3);
            // The margins keep the anchors on the ice. With horizon 160 and style 1 the near shore
            // is at 232, so they range from 180 to 226. This area becomes a zone beside that of
            // the near shore.
            scatter(rng, s, {kPenguin, kSled, kPenguin, kRobin, kSnowballs}, 2 + static_cast<int>(3 * d), 20, 340,
                    h + 20, f - 6, 0.7, 0.9, 0.2);
            scatter(rng, s, snow, 7 + static_cast<int>(12 * d), 15, 345, f + 16, 334, 0.95, 1.35, 0.22 + 0.15 * d);
            break;
        }
        }
    }

    // Runs 20 units below h so that the land painted afterwards overlaps its lower edge. The list
    // types are written out because a bare braced list cannot be an operand of the conditional
    // operator.
    static void sky(cairo_t* cr, double h, bool dusk) {
        P::verticalGradient(cr, 0, 0, 360, h + 20,
                            dusk ? std::initializer_list<std::pair<double, Colour>>{{0, Colour::hex(0x3D5A80)},
                                                                                   {1, Colour::hex(0xE0C3FC)}}
                                 : std::initializer_list<std::pair<double, Colour>>{{0, Colour::hex(0x98C1D9)},
                                                                                   {1, Colour::hex(0xEEF4FA)}});
    }

    static void mountains(cairo_t* cr, Rng& rng, double h, int count, double scale) {
        for (int i = 0; i < count; ++i) {
            const double x = rng.uniform(-20, 380), w = rng.uniform(50, 90) * scale, hh = rng.uniform(40, 80) * scale;
            P::polygon(cr, {{x - w, h}, {x, h - hh}, {x + w, h}});
            P::flat(cr, Colour::hex(0xA9BCD0));
            // At 0.7 of the height a triangle is 0.3 of its width, so the outer corners of the cap
            // lie exactly on the flanks. For w = 60 and hh = 50 they are 18 to each side and 15
            // below the peak. The last two points make the lower edge jagged.
            P::polygon(cr, {{x - w * 0.3, h - hh * 0.7}, {x, h - hh}, {x + w * 0.3, h - hh * 0.7}, {x + w * 0.1, h - hh * 0.62},
                            {x - w * 0.1, h - hh * 0.72}});
            P::flat(cr, kSnow);
        }
    }

    // Called last in each layout, so the flakes lie over sky and land alike and further random
    // draws here do not move other features.
    static void snowfall(cairo_t* cr, Rng& rng, int count) {
        for (int i = 0; i < count; ++i) {
            P::circle(cr, rng.uniform(0, 360), rng.uniform(0, 330), rng.uniform(0.8, 1.8));
            P::flat(cr, Colour::hex(0xFFFFFF), 0.85);
        }
    }

    // Seeding from the scene makes repeated calls paint the same backdrop. The features share one
    // generator, so an extra draw in a layout shifts the random features that follow it there.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        const bool dusk = s.style == 2;
        switch (s.layout) {
        default:
        case 0: {
            sky(cr, h, dusk);
            mountains(cr, rng, h, 4, 1);
            // Rolling snow fields.
            for (int row = 0; row < 2; ++row) {
                // The rows start at h - 10 and h + 8 and swing by 10. The factor 0.017 turns 360
                // units into about 6.1 radians, nearly one full wave across the picture.
                const double base = h - 10 + row * 18, ph = rng.uniform(0, 6.28);
                cairo_move_to(cr, 0, 340);
                for (int x = 0; x <= 360; x += 6)
                    cairo_line_to(cr, x, base - 10 * std::sin(ph + x * 0.017));
                cairo_line_to(cr, 360, 340);
                cairo_close_path(cr);
                P::flat(cr, row == 0 ? Colour::hex(0xDCE8F4) : Colour::hex(0xEAF2FA));
            }
            // The nearer wave dips to h + 18 at most, so this plain field starts just below it and
            // runs to 340.
            P::verticalGradient(cr, 0, h + 20, 360, 320 - h, {{0, Colour::hex(0xF1F6FC)}, {1, Colour::hex(0xD7E3F0)}});
            // A frozen pond.
            const double px = rng.uniform(60, 300), py = rng.uniform(h + 70, h + 120);
            P::ellipse(cr, px, py, rng.uniform(50, 70), rng.uniform(12, 18));
            P::shaded(cr, Colour::hex(0xA9D6E5), 1);
            P::line(cr, px - 20, py - 4, px + 6, py + 2, Colour::hex(0xE3F2FD), 1.2);
            snowfall(cr, rng, 60);
            break;
        }
        case 1: {
            // Dusk over the village: a deep sky with the first stars, blue snow.
            static const Colour tops[] = {Colour::hex(0x1B2A4A), Colour::hex(0x6D597A), Colour::hex(0x0B132B)};
            static const Colour lows[] = {Colour::hex(0xB48EAE), Colour::hex(0xFFCDB2), Colour::hex(0x3A506B)};
            // This layout takes its sky from the paired tables by style, so the dusk flag has no
            // effect here.
            P::verticalGradient(cr, 0, 0, 360, h + 20, {{0, tops[s.style % 3]}, {1, lows[s.style % 3]}});
            for (int i = 0; i < 40; ++i) {
                P::circle(cr, rng.uniform(0, 360), rng.uniform(0, h - 40), rng.uniform(0.5, 1.2));
                P::flat(cr, Colour::hex(0xFFFFFF), rng.uniform(0.5, 1.0));
            }
            // The treetops collect in one path that is filled once after the loop. Their bases at
            // h + 4 vanish under the snow, which is painted from h downward.
            for (double x = -10; x < 370; x += rng.uniform(14, 22)) {
                const double th = rng.uniform(30, 60);
                P::polygon(cr, {{x - 10, h + 4}, {x, h - th}, {x + 10, h + 4}});
            }
            P::flat(cr, Colour::hex(0x2E3A59));
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xC9D6EA)}, {1, Colour::hex(0x9FB3D1)}});
            cairo_rectangle(cr, 0, h + 60, 360, 12);
            P::flat(cr, Colour::hex(0xB3C3DC));
            snowfall(cr, rng, 40);
            break;
        }
        case 2: {
            // Uses the right end, where the ground is lowest, so the sky reaches down to the snow
            // over the whole width.
            sky(cr, slopeRight(s), dusk);
            mountains(cr, rng, slopeRight(s) - 20, 3, 1.2);
            // This outline becomes the clip that shapes the gradient into a slope. cairo_save does
            // not affect the current path, so it can be built beforehand; the restore lifts the
            // clip again, otherwise the snowfall would be missing from the sky.
            P::polygon(cr, {{0, slopeLeft(s)}, {360, slopeRight(s)}, {360, 340}, {0, 340}});
            cairo_save(cr);
            cairo_clip(cr);
            P::verticalGradient(cr, 0, slopeLeft(s), 360, 340 - slopeLeft(s),
                                {{0, Colour::hex(0xF4F8FC)}, {1, Colour::hex(0xD3E0EE)}});
            cairo_restore(cr);
            // Ski tracks down the slope.
            for (int i = 0; i < 3; ++i) {
                // Each track starts 6 units below the surface at its own x and bends left and then
                // right before it leaves the picture at the bottom.
                const double x = rng.uniform(40, 320), g = ground(s, x);
                cairo_move_to(cr, x, g + 6);
                cairo_curve_to(cr, x - 40, g + 80, x + 40, g + 140, x - 20, 340);
                P::stroke(cr, Colour::hex(0xBFD0E3), 1.4);
            }
            snowfall(cr, rng, 50);
            break;
        }
        case 3: {
            const double f = lakeFront(s);
            sky(cr, h, dusk);
            mountains(cr, rng, h, 5, 1.4);
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xEAF2FA)}, {1, Colour::hex(0xD7E3F0)}});
            // The ice, from the far shore to the near one, with cracks and a gleam.
            cairo_move_to(cr, 0, h + 8);
            // The far shore runs left to right and the near shore back from right to left, so the
            // closed outline does not cross itself.
            cairo_curve_to(cr, 120, h + 2, 240, h + 14, 360, h + 6);
            cairo_line_to(cr, 360, f);
            cairo_curve_to(cr, 240, f + 8, 120, f - 6, 0, f + 4);
            cairo_close_path(cr);
            P::shaded(cr, Colour::hex(0x9CCBE0), 1.2);
            for (int i = 0; i < 6; ++i) {
                // The near shore is at least 62 below the horizon, so this range spans at least 38
                // units and keeps the starting points on the ice.
                const double x = rng.uniform(20, 340), y = rng.uniform(h + 16, f - 8);
                P::line(cr, x, y, x + rng.uniform(-24, 24), y + rng.uniform(-5, 5), Colour::hex(0xE3F2FD), 1);
            }
            snowfall(cr, rng, 50);
            break;
        }
        }
    }

    // Shape calls such as circle or polygon add to the current path, and the following flat,
    // shaded, rounded or stroke paints it, so each shape needs its paint call before the next
    // colour. Later shapes cover earlier ones. Detail bits are tested one by one; some add a part
    // and others take one away.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kPine: {
            P::groundShadow(cr, 0, 0, 16, 3, 0.14);
            P::roundedRect(cr, -3, -12, 6, 12, 1);
            P::shaded(cr, Colour::hex(0x7F5539));
            for (int i = 0; i < 3; ++i) {
                // The tiers start at -8, -26 and -44 with half widths 22, 17 and 12. Each is 32
                // tall, so neighbours overlap by 14 and the tip reaches -76, matching the nominal
                // size of 44 by 76.
                const double y = -8 - i * 18, w = 22 - i * 5;
                P::polygon(cr, {{-w, y}, {0, y - 32}, {w, y}});
                P::shaded(cr, it.main);
                // At y - 14 the tier is about 0.56 * w to each side, so 0.55 keeps the snow just
                // inside the green.
                P::polygon(cr, {{-w * 0.55, y - 14}, {0, y - 32}, {w * 0.55, y - 14}, {w * 0.2, y - 12}, {-w * 0.25, y - 15}});
                P::flat(cr, kSnow);
            }
            if (it.detail & 1) {
                P::star(cr, 0, -72, 5, 2.2, 5);
                P::shaded(cr, Colour::hex(0xFFD60A), 0.6);
            }
            // Only the first entry names its type; the loop deduces the list type from it, and the
            // other braces convert to the same tuple.
            if (it.detail & 2)
                for (auto [x, y, c] : {std::tuple{-10.0, -14.0, 0xE63946}, {8.0, -30.0, 0x3A86FF}, {-4.0, -44.0, 0xFFB703},
                                       {12.0, -12.0, 0x8338EC}}) {
                    P::circle(cr, x, y, 2.5);
                    P::rounded(cr, Colour::hex(static_cast<std::uint32_t>(c)), 0.5);
                }
            break;
        }
        case kSnowman: {
            P::groundShadow(cr, 0, 0, 13, 2.5, 0.14);
            P::circle(cr, 0, -11, 11);
            P::rounded(cr, kSnow, 0.9);
            P::circle(cr, 0, -28, 8);
            P::rounded(cr, kSnow, 0.9);
            P::circle(cr, 0, -41, 6);
            P::rounded(cr, kSnow, 0.9);
            // This bit and the hat's work in reverse: a set bit removes the part. Detail 0 is a
            // snowman with buttons and hat but no scarf, while 5 has a scarf and buttons but no
            // hat.
            if (!(it.detail & 2))
                for (double y : {-14.0, -26.0, -31.0}) {
                    P::circle(cr, 0, y, 1.3);
                    P::flat(cr, kDark);
                }
            P::polygon(cr, {{1, -41}, {9, -40}, {1, -39}});
            P::flat(cr, Colour::hex(0xF77F00));
            P::circle(cr, -2, -43, 0.9);
            P::circle(cr, 2.5, -43, 0.9);
            P::flat(cr, kDark);
            if (!(it.detail & 1)) {
                P::roundedRect(cr, -7, -47.5, 14, 2.5, 1);
                P::roundedRect(cr, -4.5, -55, 9, 8, 1);
                P::shaded(cr, kDark, 0.6);
            }
            if (it.detail & 4) {
                P::roundedRect(cr, -7, -36, 14, 3.5, 1.5);
                P::roundedRect(cr, 3, -35, 3.5, 9, 1.5);
                P::shaded(cr, Colour::hex(0xE63946), 0.6);
            }
            P::line(cr, 7, -28, 16, -36, Colour::hex(0x6F4518), 1.4);
            break;
        }
        case kCabin: {
            P::groundShadow(cr, 0, 0, 42, 4, 0.14);
            cairo_rectangle(cr, -34, -44, 68, 44);
            P::shaded(cr, it.main);
            // The plank lines come before the door and the windows, which then cover them.
            for (double y = -40; y < 0; y += 7)
                P::line(cr, -34, y, 34, y, it.main.shade(-0.3), 1);
            P::roundedRect(cr, -9, -28, 18, 28, 1);
            P::shaded(cr, Colour::hex(0x6F4518));
            if (it.detail & 4) {
                P::circle(cr, 0, -20, 5);
                P::circle(cr, 0, -20, 2.8);
                // The even-odd rule leaves the inner circle open, so the wreath is a ring with the
                // door showing through. The rule stays set on the context, so it must be put back
                // before later fills.
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                P::shaded(cr, Colour::hex(0x2D6A4F), 0.6);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            }
            for (double x : {-27.0, 15.0}) {
                P::roundedRect(cr, x, -34, 12, 11, 1);
                // The left window follows the first detail bit, while the right one is lit in
                // every case.
                const bool lit = x < 0 ? (it.detail & 1) : true;
                P::shaded(cr, lit ? Colour::hex(0xFFD166) : Colour::hex(0x3D5A80), 0.8);
                P::line(cr, x + 6, -34, x + 6, -23, it.main.shade(-0.4), 1);
            }
            // Painted before the roof so that the roof and its snow overlap the chimney's foot.
            P::roundedRect(cr, 18, -70, 8, 18, 1);
            P::shaded(cr, Colour::hex(0x6C757D));
            if (it.detail & 2)
                for (int i = 0; i < 3; ++i) {
                    // The puffs drift right, rise and grow: (22, -74) with radius 3, (26, -80)
                    // with 4 and (30, -86) with 5.
                    P::circle(cr, 22 + i * 4, -74 - i * 6, 3 + i);
                    P::flat(cr, Colour::hex(0xCED4DA), 0.9);
                }
            P::polygon(cr, {{-40, -42}, {0, -66}, {40, -42}});
            P::shaded(cr, Colour::hex(0x6F4518));
            // Runs along the upper edge of the roof and back along a lower one, which leaves the
            // dark gable visible beneath the snow.
            P::polygon(cr, {{-42, -41}, {0, -69}, {42, -41}, {36, -38}, {0, -62}, {-36, -38}});
            P::shaded(cr, kSnow, 0.8);
            break;
        }
        case kSled: {
            P::groundShadow(cr, 0, 0, 18, 2, 0.14);
            cairo_move_to(cr, -17, 0);
            cairo_line_to(cr, 14, 0);
            cairo_curve_to(cr, 19, 0, 20, -5, 17, -6);
            P::stroke(cr, Colour::hex(0x495057), 1.6);
            for (double x : {-10.0, 8.0})
                P::line(cr, x, 0, x, -5, Colour::hex(0x495057), 1.4);
            P::roundedRect(cr, -16, -9, 30, 4, 1.5);
            P::shaded(cr, it.main);
            if (it.detail & 1) {
                cairo_move_to(cr, 14, -7);
                cairo_curve_to(cr, 22, -14, 26, -4, 30, -8);
                P::stroke(cr, Colour::hex(0xDDB892), 1.3);
            }
            break;
        }
        case kPresent: {
            P::groundShadow(cr, 0, 0, 10, 2, 0.14);
            P::roundedRect(cr, -8, -15, 16, 15, 1.5);
            P::shaded(cr, it.main);
            // Chosen from the item's current colour and not from the palette, so the ribbon still
            // contrasts after the present is recoloured or made lighter or darker.
            const Colour ribbon = it.main.luma() > 0.6 ? Colour::hex(0xD62828) : Colour::hex(0xFFE066);
            cairo_rectangle(cr, -1.5, -15, 3, 15);
            P::flat(cr, ribbon);
            if (!(it.detail & 1)) {
                P::ellipse(cr, -3.5, -17, 3.5, 2.2);
                P::ellipse(cr, 3.5, -17, 3.5, 2.2);
                P::shaded(cr, ribbon, 0.6);
            }
            break;
        }
        case kPenguin: {
            P::groundShadow(cr, 0, 0, 9, 2, 0.14);
            P::ellipse(cr, 0, -11, 8, 11);
            P::shaded(cr, it.main);
            // The belly, eye and beak sit right of the middle, so the penguin faces right until it
            // is flipped.
            P::ellipse(cr, 1.5, -10, 5, 8);
            P::flat(cr, Colour::hex(0xFFFFFF));
            P::circle(cr, 2.5, -19, 1);
            P::flat(cr, kDark);
            P::polygon(cr, {{6, -18}, {10, -17}, {6, -15.5}});
            P::flat(cr, Colour::hex(0xF77F00));
            P::ellipse(cr, -2, 0, 3, 1.2);
            P::ellipse(cr, 3, 0, 3, 1.2);
            P::flat(cr, Colour::hex(0xF77F00));
            if (it.detail & 1) {
                P::roundedRect(cr, -7, -15, 14, 3, 1.2);
                P::roundedRect(cr, -6, -14, 3, 7, 1.2);
                P::shaded(cr, Colour::hex(0xE63946), 0.5);
            }
            break;
        }
        case kLantern: {
            P::roundedRect(cr, -1.5, -44, 3, 44, 1);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -5, -54, 10, 11, 2);
            // The bit switches only the glass between lit and dark; post, cap and snow stay the
            // same.
            P::shaded(cr, (it.detail & 1) ? Colour::hex(0xFFD166) : Colour::hex(0x6C7A89), 0.8);
            P::polygon(cr, {{-6.5, -54}, {6.5, -54}, {0, -60}});
            P::shaded(cr, it.main);
            P::ellipse(cr, 0, -60, 4, 1.5);
            P::flat(cr, kSnow);
            break;
        }
        case kSkis: {
            P::groundShadow(cr, 0, 0, 8, 1.5, 0.14);
            for (double x : {-3.0, 3.0}) {
                P::roundedRect(cr, x - 1.6, -32, 3.2, 32, 1.5);
                P::shaded(cr, it.main, 0.6);
            }
            if (it.detail & 1) {
                P::line(cr, -7, 0, -4, -30, Colour::hex(0x495057), 1.2);
                P::line(cr, 7, 0, 4, -30, Colour::hex(0x495057), 1.2);
                // The baskets sit on the leaning poles: 4 units above the ground a pole has moved
                // in from 7 to 6.6.
                P::circle(cr, -6.5, -4, 2);
                P::circle(cr, 6.5, -4, 2);
                P::stroke(cr, Colour::hex(0x495057), 0.8);
            }
            break;
        }
        case kRobin: {
            P::ellipse(cr, 0, -5, 6, 4.5);
            P::shaded(cr, it.main, 0.7);
            P::ellipse(cr, 2.5, -4, 3.2, 3);
            P::flat(cr, Colour::hex(0xF3722C));
            P::circle(cr, 4.5, -9, 3);
            P::shaded(cr, it.main, 0.7);
            P::polygon(cr, {{7, -9.5}, {9.5, -8.8}, {7, -8}});
            P::flat(cr, Colour::hex(0xFFB703));
            P::polygon(cr, {{-5, -6}, {-10, -8}, {-9, -3.5}});
            // Derived from the main colour, so the tail changes along with the body when the robin
            // is recoloured.
            P::flat(cr, it.main.shade(-0.2));
            break;
        }
        case kSnowballs: {
            P::groundShadow(cr, 0, 0, 10, 2, 0.14);
            // The two lower balls are 8 apart with radius 3.8, so they nearly touch; the third
            // comes last and rests over the gap between them.
            for (auto [x, y] : {std::pair{-5.0, -3.5}, {3.0, -3.5}, {-1.0, -9.0}}) {
                P::circle(cr, x, y, 3.8);
                P::rounded(cr, kSnow, 0.8);
            }
            if (it.detail & 1) {
                P::circle(cr, 8, -3, 3.2);
                P::rounded(cr, kSnow, 0.8);
            }
            break;
        }
        case kBirch: {
            P::groundShadow(cr, 0, 0, 12, 2.5, 0.14);
            P::roundedRect(cr, -3, -62, 6, 62, 2);
            P::shaded(cr, it.main);
            for (double y = -56; y < -4; y += 9)
                P::line(cr, -2.5, y, 1, y + 1, kDark, 1.3);
            // Each move starts a separate line, so a single stroke paints all three twigs.
            cairo_move_to(cr, 0, -40);
            cairo_line_to(cr, 14, -56);
            cairo_move_to(cr, 0, -30);
            cairo_line_to(cr, -13, -46);
            cairo_move_to(cr, 0, -52);
            cairo_line_to(cr, -8, -66);
            P::stroke(cr, it.main.shade(-0.35), 1.6);
            if (it.detail & 1) {
                P::ellipse(cr, 11, -57, 5, 3);
                P::shaded(cr, Colour::hex(0x7F5539), 0.6);
            }
            break;
        }
        case kMitten: {
            // The cuff hides the lower end of the hand and rests on the anchor line. The thumb is
            // on the left only, which is why a flip shows.
            P::roundedRect(cr, -4, -12, 8, 12, 3.5);
            P::shaded(cr, it.main, 0.7);
            P::ellipse(cr, -4.5, -6, 2, 3);
            P::shaded(cr, it.main, 0.7);
            P::roundedRect(cr, -4.5, -2.5, 9, 2.5, 1);
            P::flat(cr, kSnow);
            if (it.detail & 1) {
                P::star(cr, 0.5, -8, 2.8, 1.2, 5);
                P::flat(cr, kSnow);
            }
            break;
        }
        }
    }

private:
    // Filled once by the constructor. It must keep one entry per Kind in enum order, as the base
    // class looks up an item's kind here without a bounds check.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is local to this file, so this factory is how other code obtains the theme; the caller
// owns the result.
std::unique_ptr<Theme> makeWinterTheme() { return std::make_unique<WinterTheme>(); }
