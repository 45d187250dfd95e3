// The forest theme: pines and leafy trees on a mossy floor under sun rays, with mushrooms,
// stumps, ferns, berries, hedgehogs, foxes, owls and rabbits. Layouts: a woodland path, a clearing
// with a stream, deep woods of dark trunks seen close up, a hillside sloping across the picture.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// The values index m_kinds, fill the kind lists in compose and select the case in drawItem. A new
// kind goes before kKindCount, which must stay last because it sizes the table, and needs both an
// entry in the constructor and a drawing case.
enum Kind {
    kPine, kOak, kMushrooms, kStump, kRock, kFern, kBerries, kHedgehog, kFox, kOwl, kRabbit, kLog, kFlower,
    kBird, kAcorn, kKindCount
};

// Shared by the trunks of both trees and the owl's branch, so a change here shows in all three.
const Colour kBark = Colour::hex(0x7F5539);
const Colour kDark = Colour::hex(0x2B2D42);

// compose chooses the horizon and style and scatters items; drawBackdrop and drawItem later paint
// from the stored Scene. Hill and stream shapes are not stored: the static helpers work them out
// again from backdropSeed and horizon, so items and picture agree as long as both sides use the
// same helpers and neither value changes in between. Pictures are laid out on an area 360 wide and
// 340 high, with y growing downwards.
class ForestTheme final : public Theme {
public:
    // The table is resized first because the entries are assigned by index; their order below does
    // not matter. An entry left out would stay default-constructed, without a name or colours.
    ForestTheme() {
        m_kinds.resize(kKindCount);
        // The 56 matches the pine's lowest tier in drawItem, which runs from -28 to 28.
        m_kinds[kPine] = {"pine", 56, 120, false, 2, true, false, false, false,
                          {Colour::hex(0x2D6A4F), Colour::hex(0x1B4332), Colour::hex(0x40916C)}};
        m_kinds[kOak] = {"oak", 76, 110, false, 2, true, false, false, false,
                         {Colour::hex(0x74C69D), Colour::hex(0x52B788), Colour::hex(0xD9A441)}};
        m_kinds[kMushrooms] = {"mushrooms", 22, 18, true, 1, true, true, true, true,
                               {Colour::hex(0xD62828), Colour::hex(0xA0522D), Colour::hex(0xF77F00), Colour::hex(0xFFF1E6)}};
        m_kinds[kStump] = {"stump", 30, 22, false, 2, true, true, true, true,
                           {Colour::hex(0x9C6644), Colour::hex(0x7F5539), Colour::hex(0xB08968)}};
        m_kinds[kRock] = {"rock", 34, 20, true, 1, true, true, true, true,
                          {Colour::hex(0x8D99AE), Colour::hex(0x6C757D), Colour::hex(0xADB5BD)}};
        m_kinds[kFern] = {"fern", 30, 24, true, 0, true, true, true, true,
                          {Colour::hex(0x55A630), Colour::hex(0x2B9348), Colour::hex(0x80B918)}};
        m_kinds[kBerries] = {"berry bush", 32, 22, false, 1, true, true, true, true,
                             {Colour::hex(0x386641), Colour::hex(0x6A994E), Colour::hex(0x31572C)}};
        m_kinds[kHedgehog] = {"hedgehog", 24, 14, true, 1, true, true, true, true,
                              {Colour::hex(0x6F4E37), Colour::hex(0x9C6644), Colour::hex(0x3E2C23)}};
        m_kinds[kFox] = {"fox", 36, 24, true, 1, true, true, true, true,
                         {Colour::hex(0xE76F51), Colour::hex(0xF4A261), Colour::hex(0xBC4749)}};
        m_kinds[kOwl] = {"owl", 18, 24, false, 2, true, true, true, true,
                         {Colour::hex(0xA47148), Colour::hex(0x6F4E37), Colour::hex(0xD4A373)}};
        m_kinds[kRabbit] = {"rabbit", 20, 24, true, 1, true, true, true, true,
                            {Colour::hex(0xE9E3D5), Colour::hex(0xA68A64), Colour::hex(0x6B705C)}};
        m_kinds[kLog] = {"log", 50, 14, true, 1, true, true, true, true,
                         {Colour::hex(0x8B5E34), Colour::hex(0x6F4518), Colour::hex(0xA47148)}};
        m_kinds[kFlower] = {"bluebells", 14, 22, true, 1, true, true, true, true,
                            {Colour::hex(0x5E60CE), Colour::hex(0xF8F9FA), Colour::hex(0xFF70A6), Colour::hex(0xFFD60A)}};
        m_kinds[kBird] = {"bird", 16, 12, true, 0, true, true, true, false,
                          {Colour::hex(0xE63946), Colour::hex(0x1D3557), Colour::hex(0xFFB703)}};
        m_kinds[kAcorn] = {"acorn", 8, 10, false, 0, true, true, true, true,
                                  {Colour::hex(0xB5651D), Colour::hex(0x8B5E34)}};
    }

    const char* name() const override { return "forest"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    // The names stand in the order of the layout cases in compose and drawBackdrop, and their
    // number must match layoutCount.
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"woodland path", "stream clearing", "deep woods", "hillside"};
        return names[layout % 4];
    }

    // Layout 3: the ground line climbs from the left edge to a crest and falls to the right edge.
    static double crestX(const Scene& s) { return 40 + static_cast<double>(s.backdropSeed % 280); }
    // With a non-negative seed the crest lies 40 to 79 above the horizon. The edges reach at most
    // 10 above it, so the hill rises by at least 30 from either side.
    static double crestY(const Scene& s) { return s.horizon - 40 - static_cast<double>((s.backdropSeed >> 8) % 40); }
    // Each edge takes its own bits of the seed, so the two heights differ from each other. For a
    // non-negative seed they run from 10 above the horizon to 59 below it.
    static double edgeY(const Scene& s, bool right) {
        return s.horizon - 10 + static_cast<double>((s.backdropSeed >> (right ? 18 : 12)) % 70);
    }
    // Two straight lines that meet at the crest. With horizon 160 and seed 1000 the crest is at x
    // 200, y 117 and the left edge at y 150, so x 100 gives 150 - 33 * 100 / 200 = 133.5. crestX
    // stays between 40 and 319 for a non-negative seed, so neither division meets zero. The
    // horizon must be set before this is called.
    static double ground(const Scene& s, double x) {
        const double cx = crestX(s), cy = crestY(s);
        return x < cx ? edgeY(s, false) + (cy - edgeY(s, false)) * x / cx
                      : cy + (edgeY(s, true) - cy) * (x - cx) / (360 - cx);
    }
    // Layout 1: the stream's middle where it enters at the horizon and leaves at the front.
    static double streamTop(const Scene& s) { return 60 + static_cast<double>(s.backdropSeed % 240); }
    // Has the same range as streamTop but starts from shifted seed bits, so the stream can slant
    // either way. Seed 1000 gives 100 at the top and 63 at the bottom.
    static double streamBottom(const Scene& s) { return 60 + static_cast<double>((s.backdropSeed >> 8) % 240); }

    // Reads s.layout and s.backdropSeed, so the caller must set both beforehand. Each case sets
    // the horizon first, since the bands and the terrain helpers depend on it. A larger d raises
    // the item counts; the casts drop fractions, so 2 * d adds nothing until d reaches 0.5.
    void compose(Rng& rng, double d, Scene& s) const override {
        // drawBackdrop turns style 2 into an evening sky; the deep woods ignore it.
        s.style = rng.range(0, 2);
        // Fifteen entries for twelve kinds: mushrooms, ferns and bluebells appear twice. Pines,
        // oaks and birds are left out because they get their own bands.
        const std::vector<int> floor = {kMushrooms, kMushrooms, kStump, kRock, kFern, kFern, kBerries, kHedgehog,
                                        kFox, kOwl, kRabbit, kLog, kFlower, kFlower, kAcorn};
        // An unknown layout falls into the woodland path, as it does in drawBackdrop, so items and
        // background still match.
        switch (s.layout) {
        default:
        case 0: {
            s.horizon = rng.uniform(150, 175);
            const double h = s.horizon;
            // The horizon is at least 150 here, so the band from 30 to h - 50 is at least 70 deep.
            scatter(rng, s, {kBird}, rng.range(0, 2) + static_cast<int>(2 * d), 20, 340, 30, h - 50, 0.9, 1.0, 0.05, 0);
            // Tall trees at the back, a few nearer.
            scatter(rng, s, {kPine, kPine, kOak}, 3 + rng.range(0, 1), 10, 350, h + 8, h + 40, 0.75, 0.95, 0.3);
            // Starts at h + 40, where the tree band ends, so floor items stay in front of the
            // trees. With d at 0.5 the count is 12 + 8 = 20.
            scatter(rng, s, floor, 12 + static_cast<int>(16 * d), 15, 345, h + 40, 334, 0.9, 1.6, 0.22 + 0.15 * d);
            break;
        }
        case 1: {
            s.horizon = rng.uniform(108, 160);
            const double h = s.horizon;
            scatter(rng, s, {kBird}, rng.range(1, 3) + static_cast<int>(d), 20, 340, 20, h - 40, 0.9, 1.0, 0.05, 0);
            // The ground is painted from h + 6 down, so no tree is asked to stand above its upper
            // edge.
            scatter(rng, s, {kPine, kOak, kPine}, 2 + rng.range(0, 2), 10, 350, h + 6, h + 20, 0.55, 0.65, 0.3);
            // Both banks of the stream.
            const double x0 = std::min(streamTop(s), streamBottom(s)) - 40;
            // The 40 on each side clears the stream's ends at both horizon and front. With ends at
            // 100 and 250, the left bank runs from 12 to 60 and the right one from 290 to 348.
            const double x1 = std::max(streamTop(s), streamBottom(s)) + 40;
            // A bank is used only if its strip is more than 38 wide; a stream close to the
            // picture's edge leaves too little room. The test for the right bank below does the
            // same.
            if (x0 > 50)
                scatter(rng, s, floor, 4 + static_cast<int>(7 * d), 12, x0, h + 30, 334, 0.8, 1.4, 0.22 + 0.15 * d);
            if (x1 < 310)
                scatter(rng, s, floor, 4 + static_cast<int>(7 * d), x1, 348, h + 30, 334, 0.8, 1.4, 0.22 + 0.15 * d);
            // This batch covers the full width whatever the stream does, so the floor gets items
            // even when both bank strips are skipped, for example with stream ends at 80 and 280.
            scatter(rng, s, floor, 4 + static_cast<int>(6 * d), 15, 345, h + 30, 334, 0.8, 1.4, 0.22 + 0.15 * d);
            break;
        }
        case 2: {
            // Deep woods, near: big trunks at the back, a low floor with large things on it.
            s.horizon = rng.uniform(196, 218);
            const double h = s.horizon;
            scatter(rng, s, {kOwl, kOwl, kBird}, 1 + static_cast<int>(2 * d), 20, 340, h - 60, h - 20, 1.2, 1.3, 0.1, 0);
            // The horizon is below 219, so about 100 units of floor remain for these items.
            scatter(rng, s, floor, 11 + static_cast<int>(12 * d), 15, 345, h + 16, 334, 1.3, 1.9, 0.22 + 0.15 * d);
            break;
        }
        case 3: {
            // A slope across the picture: trees along the crest, things down the hillside.
            s.horizon = rng.uniform(140, 186);
            scatter(rng, s, {kBird}, rng.range(1, 2) + static_cast<int>(d), 20, 340, 20, 70, 0.9, 1.0, 0.05, 0);
            // Four strips, each 86 wide, cover x from 8 to 352. Working strip by strip lets the
            // bands follow the slope and gives each strip one tree request.
            for (int strip = 0; strip < 4; ++strip) {
                const double x0 = 8 + strip * 86, x1 = x0 + 86;
                // y grows downwards, so the maximum is the lower end of the strip. The line bends
                // only upwards at the crest, so no point between the ends lies lower, and anything
                // placed below g is on the hill across the whole strip.
                const double g = std::max(ground(s, x0), ground(s, x1));
                scatter(rng, s, {kPine, kPine, kOak}, 1, x0, x1, g + 4, g + 14, 0.6, 0.7, 0.3);
                // Counts grow from left to right: with d at 1 the strips ask for 6, 8, 10 and 12
                // items.
                scatter(rng, s, floor, 2 + static_cast<int>((strip + 2) * (0.8 + 1.2 * d)), x0, x1, g + 20, 334, 0.9,
                        1.5, 0.22 + 0.15 * d);
            }
            break;
        }
        }
    }

    // Reaches 10 below h, while the ground starts at h + 6 or higher, so no bare strip shows
    // between them. The list types are written out because a conditional expression cannot take
    // bare braced lists.
    static void sky(cairo_t* cr, double h, bool evening) {
        P::verticalGradient(cr, 0, 0, 360, h + 10,
                            evening ? std::initializer_list<std::pair<double, Colour>>{{0, Colour::hex(0xF6C28B)},
                                                                                      {1, Colour::hex(0xFBE7C6)}}
                                    : std::initializer_list<std::pair<double, Colour>>{{0, Colour::hex(0xA8DADC)},
                                                                                      {1, Colour::hex(0xE8F6EF)}});
    }

    // The second row stands 8 lower, is 12 shorter and darker, so it reads as nearer. Must be
    // painted before the ground, which covers the feet of that row.
    static void farTrees(cairo_t* cr, Rng& rng, double h) {
        for (int row = 0; row < 2; ++row) {
            const double base = h + row * 8;
            // Steps are at most 18, the width of one tree, so neighbours touch or overlap and the
            // row has no gaps at its foot.
            for (double x = -10 + row * 9; x < 370; x += rng.uniform(10, 18)) {
                const double th = rng.uniform(40, 80) - row * 12;
                P::polygon(cr, {{x - 9, base}, {x, base - th}, {x + 9, base}});
            }
            // The whole row is gathered into one path and filled once here.
            P::flat(cr, row == 0 ? Colour::hex(0x95B8A3) : Colour::hex(0x6F9A7F));
        }
    }

    // Each tuft is a V that grows towards the front to suggest depth: with h at 160, a root at y
    // 250 gives 3 + 6 * 90 / 180 = 6. h must stay below 340, and it assumes level ground, so the
    // hillside has a loop of its own.
    static void tufts(cairo_t* cr, Rng& rng, double h, int count, const Colour& c) {
        for (int i = 0; i < count; ++i) {
            const double y = rng.uniform(h + 14, 338), x = rng.uniform(0, 360);
            const double l = 3 + 6 * (y - h) / (340 - h);
            cairo_move_to(cr, x - l * 0.5, y - l);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x + l * 0.5, y - l);
            P::stroke(cr, c, 1.1);
        }
    }

    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        // Starts afresh from the scene's seed on each call instead of sharing compose's generator.
        // Adding, removing or moving a draw shifts the random values of everything painted after
        // it, which changes the look of existing scenes.
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        const bool evening = s.style == 2;
        switch (s.layout) {
        default:
        case 0: {
            sky(cr, h, evening);
            farTrees(cr, rng, h);
            P::verticalGradient(cr, 0, h + 6, 360, 340 - h - 6, {{0, Colour::hex(0x7FB069)}, {1, Colour::hex(0x4F772D)}});
            // A path of earth and patches of moss.
            const double px = rng.uniform(110, 250);
            // Traces the left side down, crosses the front and returns up the right side. The path
            // widens from 16 at the horizon to 100 at the front.
            cairo_move_to(cr, px - 8, h + 6);
            cairo_curve_to(cr, px - 30, h + 80, px + 60, h + 120, px - 40, 340);
            cairo_line_to(cr, px + 60, 340);
            cairo_curve_to(cr, px + 140, h + 120, px + 20, h + 80, px + 8, h + 6);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0xC9A978));
            // Comes after the path, so that moss can also lie on it.
            for (int i = 0; i < 14; ++i) {
                P::ellipse(cr, rng.uniform(0, 360), rng.uniform(h + 20, 336), rng.uniform(10, 26), rng.uniform(3, 7));
                P::flat(cr, Colour::hex(0x90BE6D), 0.5);
            }
            tufts(cr, rng, h, 60, Colour::hex(0x3F6B2A));
            // Sun rays through the canopy.
            for (int i = 0; i < 3; ++i) {
                const double x = rng.uniform(40, 320);
                // Each ray widens from 26 at the top to 50 at the bottom, and all lean to the
                // right by the same amount.
                P::polygon(cr, {{x, 0}, {x + 26, 0}, {x + 90, 340}, {x + 40, 340}});
                P::flat(cr, Colour::hex(0xFFFDE7), 0.16);
            }
            break;
        }
        case 1: {
            sky(cr, h, evening);
            farTrees(cr, rng, h);
            P::verticalGradient(cr, 0, h + 6, 360, 340 - h - 6, {{0, Colour::hex(0x9CC56B)}, {1, Colour::hex(0x5E8C31)}});
            // The stream, widening towards the front, with pale banks.
            const double t = streamTop(s), b = streamBottom(s);
            cairo_move_to(cr, t - 6, h + 6);
            cairo_curve_to(cr, t - 30, h + 90, b + 30, 260, b - 44, 340);
            cairo_line_to(cr, b + 44, 340);
            cairo_curve_to(cr, b + 70, 260, t + 30, h + 90, t + 6, h + 6);
            cairo_close_path(cr);
            // The outline is stroked first and the path kept for the clip. The water then hides
            // the inner half of the 8-wide stroke, leaving about 4 of bank on each side.
            cairo_set_line_width(cr, 8);
            P::setColour(cr, Colour::hex(0xD8C9A3));
            cairo_stroke_preserve(cr);
            // A clip can only be narrowed, so the save and restore are what let the glints and
            // tufts outside the stream be drawn afterwards.
            cairo_save(cr);
            cairo_clip(cr);
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0x8FD3E8)}, {1, Colour::hex(0x3A8DB8)}});
            cairo_restore(cr);
            for (int i = 0; i < 10; ++i) {
                const double y = rng.uniform(h + 30, 330);
                // Follows the straight line between the two stream ends. With t 100, b 250, h 140
                // and y 240 the middle is 100 + 150 * 100 / 200 = 175.
                const double mid = t + (b - t) * (y - h) / (340 - h);
                P::line(cr, mid - 8, y, mid + 8, y, Colour::hex(0xE0F4FB), 1.2);
            }
            tufts(cr, rng, h, 50, Colour::hex(0x4F772D));
            break;
        }
        case 2: {
            // Dim woods: dark trunks in three depths, a brown floor.
            P::verticalGradient(cr, 0, 0, 360, h + 10, {{0, Colour::hex(0x2D4A3E)}, {1, Colour::hex(0x6B8F71)}});
            // One colour for each row of the loop below, lightest at the back.
            static const Colour trunks[] = {Colour::hex(0x50624F), Colour::hex(0x3A4A3A), Colour::hex(0x2A2F26)};
            for (int row = 0; row < 3; ++row) {
                // Nearer rows stand closer together and are wider: gaps shrink from 50-90 to 34-74
                // while widths grow from 10-18 to 28-36.
                for (double x = rng.uniform(-20, 20); x < 370; x += rng.uniform(50, 90) - row * 8) {
                    const double w = 10 + row * 9 + rng.uniform(0, 8);
                    cairo_rectangle(cr, x, 0, w, h + 8 + row * 4);
                    P::flat(cr, trunks[row]);
                }
            }
            // Must follow the trunks, which run on below h; the floor covers their feet and gives
            // them a common ground line.
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0x6D5A3F)}, {1, Colour::hex(0x4A3C28)}});
            for (int i = 0; i < 20; ++i) {
                P::ellipse(cr, rng.uniform(0, 360), rng.uniform(h + 10, 336), rng.uniform(8, 20), rng.uniform(2, 5));
                P::flat(cr, Colour::hex(0xB5651D), 0.5);
            }
            for (int i = 0; i < 2; ++i) {
                const double x = rng.uniform(60, 300);
                P::polygon(cr, {{x, 0}, {x + 20, 0}, {x + 70, 340}, {x + 30, 340}});
                P::flat(cr, Colour::hex(0xFFFDE7), 0.12);
            }
            break;
        }
        case 3: {
            // Uses the lower of the two edges, so sky lies behind the hill's outline on both
            // sides.
            sky(cr, std::max(edgeY(s, false), edgeY(s, true)), evening);
            // Far hills behind the hill, then the hill itself with its crest.
            P::polygon(cr, {{0, edgeY(s, true) - 40}, {360, edgeY(s, false) - 50}, {360, 340}, {0, 340}});
            // The ridge above swaps the two edge heights, so it tends to tilt against the hill in
            // front.
            P::flat(cr, Colour::hex(0x9DB8A8));
            P::polygon(cr, {{0, edgeY(s, false)}, {crestX(s), crestY(s)}, {360, edgeY(s, true)}, {360, 340}, {0, 340}});
            // The gradient fills a rectangle, so the clip cuts it to the hill's outline; the
            // restore frees the tufts from it.
            cairo_save(cr);
            cairo_clip(cr);
            P::verticalGradient(cr, 0, crestY(s), 360, 340 - crestY(s),
                                {{0, Colour::hex(0x8DBB5E)}, {1, Colour::hex(0x557A2E)}});
            cairo_restore(cr);
            for (int i = 0; i < 50; ++i) {
                // Roots are measured from the slope at their own x, not from the horizon. A root
                // 100 below the ground line gets a length of 3 + 5 * 100 / 200 = 5.5.
                const double x = rng.uniform(0, 360), g = ground(s, x);
                const double y = rng.uniform(g + 8, 338), l = 3 + 5 * (y - g) / 200;
                cairo_move_to(cr, x - l * 0.5, y - l);
                cairo_line_to(cr, x, y);
                cairo_line_to(cr, x + l * 0.5, y - l);
                P::stroke(cr, Colour::hex(0x3F6B2A), 1.1);
            }
            break;
        }
        }
    }

    // Shapes stand on y = 0 around x = 0 and rise into negative y, so the context must already be
    // moved to the item's place. Later shapes cover earlier ones, so the order within a case
    // matters. Bits 1 and 2 of detail select variants independently; 3 shows both. A kind without
    // a case draws nothing.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kPine: {
            P::groundShadow(cr, 0, 0, 22, 4);
            P::roundedRect(cr, -4, -20, 8, 20, 1);
            P::shaded(cr, kBark);
            // The tiers start at y -14, -38, -62 and -86 with half-widths 28, 23, 18 and 13. Each
            // is 40 high but only 24 above the last, so they overlap by 16, and each higher one is
            // a little lighter.
            for (int i = 0; i < 4; ++i) {
                const double y = -14 - i * 24, w = 28 - i * 5;
                P::polygon(cr, {{-w, y}, {0, y - 40}, {w, y}});
                P::shaded(cr, it.main.shade(i * 0.05));
            }
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-14, -20}, {10, -42}, {-6, -64}, {16, -18}}) {
                    P::ellipse(cr, x, y, 2.5, 3.5);
                    P::shaded(cr, Colour::hex(0x9C6644), 0.6);
                }
            if (it.detail & 2) {
                P::ellipse(cr, 12, -52, 7, 3.5);
                P::shaded(cr, Colour::hex(0xB08968), 0.7);
                P::circle(cr, 12, -56, 2.5);
                P::shaded(cr, Colour::hex(0xE63946), 0.6);
            }
            break;
        }
        case kOak: {
            P::groundShadow(cr, 0, 0, 28, 5);
            P::polygon(cr, {{-8, 0}, {-5, -52}, {5, -52}, {8, 0}});
            P::shaded(cr, kBark);
            P::line(cr, 0, -40, 14, -58, kBark, 3);
            // The crown reaches down to about -40, so the hollow at -28 stays visible below it.
            if (it.detail & 1) {
                P::ellipse(cr, 0, -28, 3.5, 5);
                P::flat(cr, Colour::hex(0x2B1B0E));
            }
            P::blob(cr, {{{-22, -62}, 18}, {{0, -80}, 24}, {{22, -62}, 18}, {{-8, -56}, 16}, {{12, -56}, 16},
                         {{-16, -84}, 13}, {{16, -86}, 13}},
                    it.main);
            // Drawn after the crown, which would otherwise hide them.
            if (it.detail & 2)
                for (auto [x, y] : {std::pair{-20, -66}, {-4, -88}, {14, -72}, {24, -60}, {-10, -58}}) {
                    P::circle(cr, x, y, 3.4);
                    P::rounded(cr, Colour::hex(0xE63946), 0.6);
                }
            break;
        }
        case kMushrooms: {
            P::groundShadow(cr, 0, 0, 11, 2);
            // The first pair fixes the type of the whole list, so it must hold doubles; with whole
            // numbers the 0.7 size would be cut to 0.
            for (auto [x, s] : {std::pair{-5.0, 1.0}, {6.0, 0.7}}) {
                P::roundedRect(cr, x - 2.5 * s, -10 * s, 5 * s, 10 * s, 2 * s);
                P::shaded(cr, Colour::hex(0xF5EBDC), 0.6);
                // With y pointing down, the arc from pi to 2 pi passes over the top and gives a
                // half disc. It starts just below the stalk's top and hides it.
                cairo_arc(cr, x, -9 * s, 8 * s, M_PI, 2 * M_PI);
                cairo_close_path(cr);
                P::shaded(cr, it.main, 0.8);
                if (!(it.detail & 1))
                    for (double dx : {-3.5, 1.0, 4.0}) {
                        // Spots further from the middle sit lower to follow the cap: an offset of
                        // 1 gives -12.1, an offset of 4 gives -10.9, before scaling.
                        P::circle(cr, x + dx * s, -12.5 * s + std::abs(dx) * 0.4 * s, 1.3 * s);
                        P::flat(cr, Colour::hex(0xFFFFFF));
                    }
            }
            break;
        }
        case kStump: {
            P::groundShadow(cr, 0, 0, 15, 2.5);
            cairo_move_to(cr, -13, 0);
            cairo_line_to(cr, -11, -16);
            cairo_line_to(cr, 11, -16);
            cairo_line_to(cr, 13, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // The cut face is centred on the body's top edge and has the same half-width of 11, so
            // the sides meet it exactly.
            P::ellipse(cr, 0, -16, 11, 3.5);
            P::shaded(cr, Colour::hex(0xDDB892), 0.8);
            P::ellipse(cr, 0, -16, 6, 1.8);
            P::stroke(cr, Colour::hex(0xB08968), 0.8);
            if (it.detail & 1) {
                P::blob(cr, {{{-8, -3}, 4}, {{-3, -2}, 3.5}}, Colour::hex(0x90BE6D), 0.5);
            }
            if (it.detail & 2) {
                P::roundedRect(cr, 2, -27, 3, 12, 1);
                P::shaded(cr, Colour::hex(0x6F4518), 0.6);
                P::polygon(cr, {{5, -27}, {12, -25}, {12, -21}, {5, -22}});
                P::shaded(cr, Colour::hex(0xADB5BD), 0.6);
            }
            break;
        }
        case kRock: {
            cairo_move_to(cr, -16, 0);
            cairo_curve_to(cr, -17, -10, -8, -19, 2, -18);
            cairo_curve_to(cr, 12, -17, 17, -8, 16, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            P::shine(cr, -3, -13, 6, 2.5, 0.25);
            if (it.detail & 1)
                P::blob(cr, {{{-6, -17}, 4}, {{0, -18}, 4.5}, {{6, -17}, 3.5}}, Colour::hex(0x6A994E), 0.5);
            break;
        }
        case kFern: {
            // The fronds twice: a dark outline, then the colour over it.
            const auto fronds = [cr] {
                // Seven fronds fan out from one root; the middle tip is at height 22 and the outer
                // ones at 13. The added 4 in x makes the whole plant lean right. Stroking uses up
                // the path, so it has to be built again for the second colour.
                for (int i = -3; i <= 3; ++i) {
                    const double a = i * 0.35;
                    cairo_move_to(cr, 0, 0);
                    cairo_curve_to(cr, 6 * std::sin(a), -10, 14 * std::sin(a) + 2, -18 + std::abs(i) * 2,
                                   16 * std::sin(a) + 4, -22 + std::abs(i) * 3);
                }
            };
            fronds();
            P::stroke(cr, it.main.shade(-0.3), 3.4);
            fronds();
            P::stroke(cr, it.main, 2.2);
            break;
        }
        case kBerries: {
            P::groundShadow(cr, 0, 0, 15, 2.5);
            P::blob(cr, {{{-9, -9}, 8}, {{1, -14}, 10}, {{10, -8}, 7}}, it.main);
            const Colour berry = (it.detail & 1) ? Colour::hex(0x3A0CA3) : Colour::hex(0xE5383B);
            for (auto [x, y] : {std::pair{-10, -10}, {-4, -16}, {4, -18}, {9, -10}, {2, -8}, {-6, -5}}) {
                P::circle(cr, x, y, 2.2);
                P::rounded(cr, berry, 0.5);
            }
            break;
        }
        case kHedgehog: {
            P::groundShadow(cr, 0, 0, 12, 2);
            for (int i = 0; i < 9; ++i) {
                // Nine spines go over the back in steps of pi / 8, from left to right. Their tips
                // lie on a larger ellipse than their feet, and the body painted next covers the
                // feet.
                const double a = M_PI + i * M_PI / 8;
                P::polygon(cr, {{-2 + 9 * std::cos(a - 0.15), -4 + 7 * std::sin(a - 0.15)},
                                {-2 + 13 * std::cos(a), -4 + 11 * std::sin(a)},
                                {-2 + 9 * std::cos(a + 0.15), -4 + 7 * std::sin(a + 0.15)}});
            }
            P::flat(cr, it.main.shade(-0.3));
            P::ellipse(cr, -2, -5, 10, 6);
            P::shaded(cr, it.main);
            P::polygon(cr, {{6, -8}, {13, -3}, {6, -1}});
            P::shaded(cr, Colour::hex(0xE6CCB2), 0.6);
            // Nose and eye go into one path and share the fill.
            P::circle(cr, 13, -3, 1.1);
            P::circle(cr, 8, -5.5, 0.8);
            P::flat(cr, kDark);
            if (it.detail & 1) {
                P::circle(cr, -3, -13, 3.5);
                P::rounded(cr, Colour::hex(0xD62828), 0.6);
            }
            break;
        }
        case kFox: {
            P::groundShadow(cr, 0, 0, 16, 2.5);
            // Tail and legs come before the body, which hides where they join.
            cairo_move_to(cr, -10, -10);
            cairo_curve_to(cr, -20, -8, -24, -16, -18, -22);
            cairo_curve_to(cr, -18, -16, -14, -14, -9, -14);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.8);
            // Here a clear bit adds the white tip, so a fox with detail 0 has one.
            if (!(it.detail & 1)) {
                P::circle(cr, -18.5, -20.5, 2.6);
                P::flat(cr, Colour::hex(0xFFFFFF));
            }
            for (double lx : {-7.0, -3.0, 6.0, 9.0}) {
                P::roundedRect(cr, lx - 1.3, -8, 2.6, 8, 1);
                P::shaded(cr, kDark, 0.5);
            }
            P::ellipse(cr, 0, -11, 11, 5.5);
            P::shaded(cr, it.main);
            P::polygon(cr, {{7, -12}, {9, -24}, {12, -17}, {15, -24}, {16, -12}, {20, -9}, {10, -8}});
            P::shaded(cr, it.main, 0.8);
            P::polygon(cr, {{14, -12}, {20, -9}, {15, -8}});
            P::flat(cr, Colour::hex(0xFFFFFF));
            P::circle(cr, 13.5, -14.5, 0.9);
            P::circle(cr, 20, -9, 0.9);
            P::flat(cr, kDark);
            break;
        }
        case kOwl: {
            P::ellipse(cr, 0, -10, 8, 10);
            P::shaded(cr, it.main);
            P::ellipse(cr, 0, -8, 5, 6);
            P::flat(cr, it.main.shade(0.35));
            P::polygon(cr, {{-7, -17}, {-6, -23}, {-3, -18}});
            P::polygon(cr, {{7, -17}, {6, -23}, {3, -18}});
            P::flat(cr, it.main.shade(-0.2));
            for (double sx : {-3.2, 3.2}) {
                P::circle(cr, sx, -15, 3.2);
                P::flat(cr, Colour::hex(0xFFFFFF));
                // The set bit closes the eyes with a line; otherwise each gets a pupil.
                if (it.detail & 1) {
                    P::line(cr, sx - 2, -15, sx + 2, -15, kDark, 1);
                } else {
                    P::circle(cr, sx, -15, 1.6);
                    P::flat(cr, kDark);
                }
            }
            P::polygon(cr, {{-1.2, -13}, {1.2, -13}, {0, -10.5}});
            P::flat(cr, Colour::hex(0xFFB703));
            if (it.detail & 2) {
                P::roundedRect(cr, -8, -1, 16, 2.5, 1);
                P::shaded(cr, kBark, 0.6);
            }
            break;
        }
        case kRabbit: {
            P::groundShadow(cr, 0, 0, 10, 2);
            P::ellipse(cr, -2, -7, 8, 6.5);
            P::shaded(cr, it.main);
            P::circle(cr, -9.5, -8, 2.5);
            P::flat(cr, Colour::hex(0xFFFFFF));
            P::circle(cr, 5, -14, 4.5);
            P::shaded(cr, it.main);
            // The offset moves the ear centres from y -24 to about -20, so the ears are not
            // shorter but sink further behind the head's top line.
            const double ear = (it.detail & 1) ? -6 : -10;
            P::ellipse(cr, 3, -14 + ear, 1.8, 5);
            P::ellipse(cr, 6.5, -14 + ear + 0.5, 1.8, 5);
            P::shaded(cr, it.main, 0.7);
            P::circle(cr, 7, -15, 0.9);
            P::flat(cr, kDark);
            break;
        }
        case kLog: {
            P::groundShadow(cr, 0, 0, 25, 2.5);
            P::roundedRect(cr, -22, -12, 42, 12, 4);
            P::shaded(cr, it.main);
            // The cut end is 12 high like the log and centred on its right edge, so it closes the
            // shape.
            P::ellipse(cr, 20, -6, 4, 6);
            P::shaded(cr, Colour::hex(0xDDB892), 0.8);
            P::ellipse(cr, 20, -6, 2, 3);
            P::stroke(cr, Colour::hex(0xB08968), 0.7);
            if (it.detail & 1) {
                P::circle(cr, -10, -15, 3);
                P::rounded(cr, Colour::hex(0xF77F00), 0.6);
                P::roundedRect(cr, -11, -13, 2, 2, 0.5);
                P::flat(cr, Colour::hex(0xF5EBDC));
            }
            break;
        }
        case kFlower: {
            P::line(cr, 0, 0, 0, -18, Colour::hex(0x2D6A4F), 1.5);
            P::ellipse(cr, -3, -4, 4, 1.6);
            P::flat(cr, Colour::hex(0x40916C));
            // Bells hang downwards from y -17 in steps of 4, so the variant with two keeps the
            // upper pair and leaves the lower stem bare.
            const int bells = (it.detail & 1) ? 2 : 4;
            for (int i = 0; i < bells; ++i) {
                P::ellipse(cr, 3 + i * 0.5, -17 + i * 4, 2.6, 3);
                P::shaded(cr, it.main, 0.6);
            }
            break;
        }
        // No ground shadow, since compose places birds above the horizon.
        case kBird: {
            P::ellipse(cr, 0, -5, 6, 4);
            P::shaded(cr, it.main, 0.7);
            P::circle(cr, 5, -8, 3);
            P::shaded(cr, it.main, 0.7);
            P::polygon(cr, {{7.5, -8.5}, {10.5, -7.5}, {7.5, -6.8}});
            P::flat(cr, Colour::hex(0xFFB703));
            P::polygon(cr, {{-5, -6}, {-11, -9}, {-10, -4}});
            P::flat(cr, it.main.shade(-0.2));
            break;
        }
        case kAcorn: {
            P::ellipse(cr, 0, -4, 3.5, 4);
            P::rounded(cr, it.main, 0.6);
            // The cup is an upper half disc slightly wider than the nut, painted over its top.
            cairo_arc(cr, 0, -7, 4, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            P::shaded(cr, Colour::hex(0x7F5539), 0.6);
            P::line(cr, 0, -11, 1, -13, Colour::hex(0x6F4518), 1);
            break;
        }
        }
    }

private:
    // Filled once by the constructor. kinds() hands out a reference to it, which is valid only
    // while the theme exists.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is local to this source file, so other code gets the theme only through this function
// and the Theme interface. The caller owns the result.
std::unique_ptr<Theme> makeForestTheme() { return std::make_unique<ForestTheme>(); }
