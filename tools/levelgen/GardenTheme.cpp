// The garden theme: lawn, hedges and hills under a summer sky, with flowers, bushes, gnomes,
// snails, watering cans and butterflies. Layouts: a lawn before rolling hills, a flower border
// along a brick wall seen close up, a pond in the middle of the lawn, a wide meadow far away.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Kind numbers tie the theme together. The constructor files one table entry under each number,
// compose passes the numbers to place and scatter to fill a scene, and drawItem turns the number
// kept in an item into a shape. The ground behind the items is painted separately by drawBackdrop,
// from settings that compose leaves in the same scene. Coordinates take the picture as 360 wide
// with the ground ending at y = 340, and y grows downwards. A new kind goes before kKindCount,
// which sizes the table, and needs a table entry and a case in drawItem.
enum Kind {
    kDaisy, kTulip, kBush, kTree, kCan, kBirdhouse, kGnome, kMushroom, kSnail, kLadybug,
    kButterfly, kBench, kPot, kCloud, kSun, kBird, kKindCount
};

// Stalks and leaves use this fixed green, so on daisies, tulips and pots the item's main colour
// changes the petals or the pot and leaves the greenery alone.
const Colour kLeaf = Colour::hex(0x4E9A3A);
const Colour kWood = Colour::hex(0x9C6B3E);

// The object's own state is the table of kinds, which the constructor fills and no later method
// changes, so one theme can serve many scenes. What compose and drawBackdrop must agree on travels
// in the Scene: compose writes style and horizon, and drawBackdrop reads them back. Layout and
// backdropSeed must be set before compose runs, because it reads both and sets neither.
class GardenTheme final : public Theme {
public:
    // Entries are stored by index after the resize, so the order of the statements is free, but
    // the values inside an entry are positional and must follow KindInfo. The number after the
    // first flag equals the count of detail bits that drawItem tests for the kind: 2 for the
    // daisy, which tests bits 1 and 2, and 0 for the cloud, which tests none. Keep the two in step
    // when adding a variation.
    GardenTheme() {
        m_kinds.resize(kKindCount);
        m_kinds[kDaisy] = {"daisy", 20, 36, false, 2, true, true, true, true,
                           {Colour::hex(0xFFFFFF), Colour::hex(0xF7A8C8), Colour::hex(0xB9A4F0), Colour::hex(0xFFD84A),
                            Colour::hex(0xE5553F)}};
        m_kinds[kTulip] = {"tulip", 16, 38, false, 1, true, true, true, true,
                           {Colour::hex(0xE8383D), Colour::hex(0xF5A623), Colour::hex(0xF36FA8), Colour::hex(0x8E44AD),
                            Colour::hex(0xFFE066)}};
        m_kinds[kBush] = {"bush", 62, 40, false, 2, true, true, true, true,
                          {Colour::hex(0x3F8F3A), Colour::hex(0x6DBE45), Colour::hex(0x2E6B34), Colour::hex(0x8CC152)}};
        m_kinds[kTree] = {"tree", 80, 120, false, 2, true, false, false, false,
                          {Colour::hex(0x4CA84A), Colour::hex(0x3B8C3E), Colour::hex(0x77C04B)}};
        m_kinds[kCan] = {"watering can", 36, 26, true, 1, true, true, true, true,
                         {Colour::hex(0x3A7BD5), Colour::hex(0x2ECC71), Colour::hex(0xE74C3C), Colour::hex(0xF1C40F),
                          Colour::hex(0x95A5A6)}};
        m_kinds[kBirdhouse] = {"birdhouse", 26, 66, false, 2, true, true, true, false,
                               {Colour::hex(0xD9534F), Colour::hex(0x5BC0DE), Colour::hex(0xF0AD4E), Colour::hex(0xEEE8D5)}};
        m_kinds[kGnome] = {"gnome", 20, 34, true, 2, true, true, true, true,
                           {Colour::hex(0xD62D20), Colour::hex(0x0057E7), Colour::hex(0x008744), Colour::hex(0xFFA700)}};
        m_kinds[kMushroom] = {"mushroom", 18, 18, false, 1, true, true, true, true,
                              {Colour::hex(0xD7263D), Colour::hex(0xA0522D), Colour::hex(0xF46036), Colour::hex(0xF2E8CF)}};
        m_kinds[kSnail] = {"snail", 24, 16, true, 1, true, true, true, true,
                           {Colour::hex(0xE0A458), Colour::hex(0xC06C84), Colour::hex(0x6C5B7B), Colour::hex(0xF8B195)}};
        m_kinds[kLadybug] = {"ladybug", 12, 10, true, 1, true, true, true, true,
                             {Colour::hex(0xE3170A), Colour::hex(0xF9A620), Colour::hex(0xFFEA00)}};
        m_kinds[kButterfly] = {"butterfly", 22, 18, false, 1, true, true, true, true,
                               {Colour::hex(0xFF9F1C), Colour::hex(0x2EC4B6), Colour::hex(0xE71D36), Colour::hex(0x9B5DE5),
                                Colour::hex(0xFEE440)}};
        m_kinds[kBench] = {"bench", 62, 32, false, 1, true, true, true, false,
                           {Colour::hex(0xA0522D), Colour::hex(0x2E8B57), Colour::hex(0x4682B4), Colour::hex(0xCD5C5C)}};
        m_kinds[kPot] = {"flower pot", 22, 34, false, 1, true, true, true, true,
                         {Colour::hex(0xC8553D), Colour::hex(0x3D5A80), Colour::hex(0xF2F2F2), Colour::hex(0x588157)}};
        m_kinds[kCloud] = {"cloud", 70, 30, true, 0, false, true, true, false, {Colour::hex(0xFFFFFF)}};
        // The two 44s match the drawing: the rays reach 22 out from a centre 22 above the foot, so
        // the sun spans -22 to 22 across and -44 to 0 in height.
        m_kinds[kSun] = {"sun", 44, 44, false, 0, false, false, false, false, {Colour::hex(0xFFD23F)}};
        m_kinds[kBird] = {"bird", 18, 12, false, 0, true, true, true, false,
                          {Colour::hex(0x2B4162), Colour::hex(0xB80C09), Colour::hex(0x6B4E3D)}};
    }

    const char* name() const override { return "garden"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    // The remainder maps 4 back to the first name, and its divisor must stay equal to the length
    // of the array and to layoutCount. The layout must not be negative. The returned text has
    // static lifetime, so callers need not copy it.
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"lawn and hills", "flower border", "pond", "far meadow"};
        return names[layout % 4];
    }

    // Each case picks the horizon first, because the height ranges that follow are measured from
    // it. The argument d adds to the base counts and is cut to a whole number: 12 + 20 * d gives
    // 12 items at d = 0, 22 at 0.5 and 32 at 1. The calls share one rng, so adding, removing or
    // swapping a draw changes the results of those after it.
    void compose(Rng& rng, double d, Scene& s) const override {
        s.style = rng.range(0, 2);
        const std::vector<int> lawn = {kDaisy, kDaisy, kTulip, kTulip, kMushroom, kSnail, kGnome, kCan, kPot, kLadybug,
                                       kBush};
        switch (s.layout) {
        // A layout number without its own case is composed as layout 0. drawBackdrop falls back in
        // the same way, so the items and the ground still belong together.
        default:
        case 0: {
            // The lower limit keeps room for the sky ranges below: at h = 140 the clouds still
            // have the band from 40 to 90.
            s.horizon = rng.uniform(140, 175);
            const double h = s.horizon;
            // Sky: the sun, clouds and a few birds.
            place(rng, s, kSun, 40, 320, 50, 70, 1, 1, 0, 0);
            scatter(rng, s, {kCloud}, rng.range(2, 3), 30, 330, 40, h - 50, 0.8, 1.1, 0.1, 0);
            scatter(rng, s, {kBird}, rng.range(1, 2) + static_cast<int>(2 * d), 20, 340, 40, h - 30, 0.9, 1.1, 0.05, 0);
            // Back row on the horizon.
            if (rng.chance(0.8))
                place(rng, s, kTree, 30, 330, h + 25, h + 45, 0.9, 1.0, 0.2);
            // These stand in front of the hedge in the backdrop. Its circles are centred at h + 2
            // with a radius of at most 13, so the hedge ends by h + 15, while this row starts at h
            // + 20.
            scatter(rng, s, {kBush, kBush, kBirdhouse}, 2 + static_cast<int>(2 * d), 20, 340, h + 20, h + 60, 0.8, 1.0,
                    0.35);
            if (rng.chance(0.6))
                place(rng, s, kBench, 60, 300, h + 50, h + 90, 0.85, 1.0, 0.2);
            // The lawn: flowers and garden things, more of them later.
            scatter(rng, s, lawn, 12 + static_cast<int>(20 * d), 15, 345, h + 35, 332, 0.7, 1.25, 0.22 + 0.15 * d);
            scatter(rng, s, {kButterfly}, 1 + static_cast<int>(2 * d), 20, 340, h - 10, 300, 0.9, 1.1, 0.1, 2);
            break;
        }
        case 1: {
            // Close up: the wall stands high, the flowers are large.
            s.horizon = rng.uniform(88, 112);
            // A horizon this high in the picture leaves at least 228 units of ground (340 - 112)
            // for items drawn at 1.2 times their size and more.
            const double h = s.horizon;
            scatter(rng, s, {kBird}, rng.range(1, 2), 20, 340, 16, h - 50, 1.0, 1.1, 0.05, 0);
            scatter(rng, s, {kBirdhouse}, rng.range(0, 1), 30, 330, h + 30, h + 34, 1.1, 1.1, 0.1);
            // The border along the wall, then the lawn.
            scatter(rng, s, {kTulip, kTulip, kDaisy, kBush, kPot}, 5 + static_cast<int>(5 * d), 10, 350, h + 30, h + 58,
                    1.25, 1.35, 0.25 + 0.1 * d);
            // The range starts at h + 80 to stay on the lawn, since the wavy edge of the earth bed
            // in drawBackdrop comes down to h + 69 at most. The border plants above end at h + 58
            // for the same reason: the bed's edge rises no higher than h + 59, so they keep their
            // feet on earth.
            scatter(rng, s, {kGnome, kCan, kPot, kSnail, kMushroom, kDaisy, kTulip, kLadybug, kBench},
                    8 + static_cast<int>(12 * d), 15, 345, h + 80, 334, 1.2, 1.6, 0.2 + 0.15 * d);
            scatter(rng, s, {kButterfly}, 2 + static_cast<int>(2 * d), 20, 340, h + 10, 300, 1.2, 1.3, 0.1, 2);
            break;
        }
        case 2: {
            // The horizon has to be stored before pondY is called further down, because the pond's
            // height in the picture is measured from it.
            s.horizon = rng.uniform(128, 176);
            const double h = s.horizon;
            place(rng, s, kSun, 40, 320, 40, 60, 0.9, 0.9, 0, 0);
            scatter(rng, s, {kCloud}, rng.range(1, 3), 30, 330, 30, h - 40, 0.8, 1.0, 0.1, 0);
            scatter(rng, s, {kTree, kBush, kBush, kBirdhouse}, 2 + static_cast<int>(2 * d), 20, 340, h + 18, h + 40, 0.8,
                    0.95, 0.3);
            // Around the pond: both banks and the front.
            const double px = pondX(s), pw = pondW(s);
            // The strip stops 8 units short of the water, which is 2 beyond the stone rim, as the
            // rim is 6 wide. With a seed that is not negative, the tightest case is a centre of
            // 110 and a half width of 79: the strip then runs from 12 to 23. The floor of 20 stops
            // the range from turning over if the pond is ever made wider.
            scatter(rng, s, lawn, 3 + static_cast<int>(5 * d), 12, std::max(20.0, px - pw - 8), h + 50, 330, 0.9, 1.2,
                    0.2 + 0.15 * d);
            // This mirrors the left bank. At the other extreme, a centre of 249 with a half width
            // of 79, the strip still runs from 336 to 348.
            scatter(rng, s, lawn, 3 + static_cast<int>(5 * d), std::min(340.0, px + pw + 8), 348, h + 50, 330, 0.9, 1.2,
                    0.2 + 0.15 * d);
            // The rim reaches 30 below the pond's centre, so starting at 34 keeps the feet clear
            // of the stones. The deepest pond has its centre at 176 + 70 + 35 = 281, which still
            // leaves the band from 315 to 334.
            scatter(rng, s, lawn, 6 + static_cast<int>(8 * d), 15, 345, pondY(s) + 34, 334, 1.05, 1.3, 0.2 + 0.15 * d);
            scatter(rng, s, {kButterfly}, 1 + static_cast<int>(2 * d), 20, 340, h, 300, 0.9, 1.1, 0.1, 2);
            break;
        }
        case 3: {
            // Far away: a big sky over a wide meadow of small flowers.
            s.horizon = rng.uniform(200, 226);
            // With the horizon at 200 to 226 there are just 114 to 140 units of ground, and the
            // small scales below suit that distance: trees at 0.55 to 0.6 beside 0.9 to 1.0 in
            // layout 0.
            const double h = s.horizon;
            place(rng, s, kSun, 40, 320, 40, 90, 1.2, 1.2, 0, 0);
            scatter(rng, s, {kCloud}, rng.range(3, 4), 25, 335, 30, h - 50, 0.9, 1.3, 0.08, 0);
            scatter(rng, s, {kBird}, rng.range(2, 3) + static_cast<int>(2 * d), 20, 340, 30, h - 30, 0.9, 1.1, 0.05, 0);
            scatter(rng, s, {kTree, kTree, kBush}, 2 + rng.range(0, 1), 20, 340, h + 8, h + 16, 0.55, 0.6, 0.2);
            scatter(rng, s, lawn, 11 + static_cast<int>(16 * d), 12, 348, h + 22, 334, 0.7, 1.0, 0.22 + 0.15 * d);
            scatter(rng, s, {kButterfly}, 1 + static_cast<int>(2 * d), 20, 340, h - 30, 320, 0.8, 0.9, 0.1, 2);
            break;
        }
        }
    }

    // The pond of layout 2: centre and half width.
    static double pondX(const Scene& s) { return 110 + (s.backdropSeed % 140); }
    // The remainder is taken before the sum, so the half width runs from 62 to 79 for a seed that
    // is not negative. Shifting the seed by 8 here and by 16 in pondY keeps the three measures
    // from moving in step.
    static double pondW(const Scene& s) { return 62 + (s.backdropSeed >> 8) % 18; }
    // Both compose and drawBackdrop call these helpers instead of storing a pond in the scene. The
    // pond therefore stays where the items left room for it, as long as seed and horizon are
    // unchanged between the two calls.
    static double pondY(const Scene& s) { return s.horizon + 70 + static_cast<double>((s.backdropSeed >> 16) % 36); }

    // The gradient runs 40 past the given height, so its palest stop lies below the horizon and
    // the ground painted later covers it. With h = 160 it ends at 200, and the stop at 0.7 falls
    // on y = 140. The ground must be painted after the sky.
    static void sky(cairo_t* cr, double h, int style) {
        static const Colour tops[] = {Colour::hex(0x6EC6F0), Colour::hex(0x4EA8DE), Colour::hex(0x8ECAE6)};
        P::verticalGradient(cr, 0, 0, 360, h + 40,
                            {{0, tops[style % 3]}, {0.7, Colour::hex(0xBFE8F7)}, {1, Colour::hex(0xE9F7FB)}});
    }

    // Each tuft is a small V whose point is its foot. Blades grow towards the front: with h = 160
    // and scale 1, a tuft at y = 250 gets 3 + 6 * 90 / 180 = 6 units. The height h must stay below
    // 328, or the range for y turns over.
    static void tufts(cairo_t* cr, Rng& rng, double h, int count, double scale) {
        for (int i = 0; i < count; ++i) {
            const double y = rng.uniform(h + 10, 338);
            const double x = rng.uniform(0, 360);
            const double l = (3 + 6 * (y - h) / (340 - h)) * scale;
            cairo_move_to(cr, x - l * 0.5, y - l);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x + l * 0.5, y - l);
            P::stroke(cr, Colour::hex(0x4F8A2A), 1.1);
        }
    }

    // The random numbers come from a new Rng seeded by the scene, not from the one compose used,
    // so painting a scene again gives the same backdrop. Layers go from back to front, and several
    // rely on a later one to cover their lower edge, so the order of the blocks matters. Style and
    // horizon must already be set by compose.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        switch (s.layout) {
        default:
        case 0: {
            sky(cr, h, s.style);
            // Two rows of rolling hills.
            for (int row = 0; row < 2; ++row) {
                const Colour c = row == 0 ? Colour::hex(0x9ACD7B) : Colour::hex(0x76B852);
                // The rows sit at h - 28 and h - 12. The two waves together swing by at most 20,
                // so the near row can dip to h + 8, below the horizon. The lawn painted afterwards
                // from h hides that part.
                const double base = h - 28 + row * 16;
                const double ph = rng.uniform(0, 6.28);
                const double f = rng.uniform(0.012, 0.02);
                // The outline starts and ends at the bottom of the picture, so the fill is solid
                // below the crest. The step of 6 divides 360 exactly, which puts the last point on
                // the right edge.
                cairo_move_to(cr, 0, 340);
                for (int x = 0; x <= 360; x += 6)
                    cairo_line_to(cr, x, base - 14 * std::sin(ph + f * x) - 6 * std::sin(ph * 2 + 3 * f * x));
                cairo_line_to(cr, 360, 340);
                cairo_close_path(cr);
                P::flat(cr, c);
            }
            // The lawn.
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0x8BC34A)}, {1, Colour::hex(0x5E9E2F)}});
            // A gravel path winding to the front.
            const double px = rng.uniform(120, 240);
            cairo_move_to(cr, px - 6, h);
            // One side runs down to the front and the other comes back up, so the control points
            // of the second curve stand in reverse order. The path is 12 wide at the horizon and
            // 100 wide at the bottom, from px - 60 to px + 40.
            cairo_curve_to(cr, px - 40, h + 60, px + 50, h + 110, px - 60, 340);
            cairo_line_to(cr, px + 40, 340);
            cairo_curve_to(cr, px + 120, h + 110, px + 10, h + 60, px + 6, h);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0xE6D3A3));
            // A low hedge along the horizon.
            for (int x = -10; x < 370; x += 14)
                P::circle(cr, x + rng.uniform(-3, 3), h + 2, rng.uniform(9, 13));
            // The circles of the loop gather in one path and are filled together here. Because
            // this follows the lawn and the path, the hedge also hides the far end of the gravel.
            P::flat(cr, Colour::hex(0x3E7D32));
            tufts(cr, rng, h, 70, 1);
            break;
        }
        case 1: {
            // Less 40 here cancels the extra 40 inside sky, so the gradient ends exactly at h,
            // behind the wall.
            sky(cr, h - 40, s.style);
            // A brick wall with a coping, its top some way above the horizon.
            static const Colour bricks[] = {Colour::hex(0xB5523B), Colour::hex(0xC9A27E), Colour::hex(0x9E5A44)};
            const Colour brick = bricks[s.style % 3];
            // The wall top lies between h - 72 and h - 56. The rectangle goes down to h + 30, and
            // its foot disappears under the earth bed, which starts at h + 24.
            const double top = h - 56 - rng.uniform(0, 16);
            cairo_rectangle(cr, 0, top, 360, h - top + 30);
            P::flat(cr, brick.shade(-0.25));
            // Rows are 10 apart, and odd ones start half a brick to the left to give the bond. The
            // start at top + 6 makes the quotients 0.6, 1.6, 2.6 and so on, well away from whole
            // numbers, so rounding cannot flip a row's parity.
            for (double y = top + 6; y < h + 30; y += 10)
                for (double x = (static_cast<int>((y - top) / 10) % 2) ? -12 : 0; x < 360; x += 24) {
                    // A brick of 22 by 8 in a cell of 24 by 10 leaves 2 units on each side of its
                    // neighbours, where the darker rectangle shows through as mortar.
                    P::roundedRect(cr, x + 1, y + 1, 22, 8, 1.5);
                    P::flat(cr, brick.shade(rng.uniform(-0.08, 0.08)));
                }
            cairo_rectangle(cr, -2, top - 4, 364, 8);
            P::shaded(cr, Colour::hex(0xD8D2C4), 1);
            // Climbing ivy patches on the wall.
            for (int i = 0; i < 3; ++i) {
                const double x = rng.uniform(0, 360);
                // The twelve circles of a patch share one fill. Ivy can hang down to h + 27, and
                // the bed painted next trims it at h + 24.
                for (int k = 0; k < 12; ++k)
                    P::circle(cr, x + rng.uniform(-22, 22), rng.uniform(top, h + 20), rng.uniform(4, 7));
                P::flat(cr, Colour::hex(0x3F7D3A));
            }
            // The bed of earth along the wall, then the lawn with a stepping-stone path.
            P::verticalGradient(cr, 0, h + 26, 360, 340 - h, {{0, Colour::hex(0x93C655)}, {1, Colour::hex(0x5E9E2F)}});
            // The bed's upper edge is straight and its lower edge waves between h + 59 and h + 69.
            // The ranges for the border and the lawn in compose depend on these numbers, so change
            // them together.
            cairo_move_to(cr, 0, h + 24);
            for (int x = 0; x <= 360; x += 12)
                cairo_line_to(cr, x, h + 64 + 5 * std::sin(x * 0.05 + h));
            cairo_line_to(cr, 360, h + 24);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0x7A5A3A));
            const double sx = rng.uniform(60, 300);
            // Stones are 34 apart and grow towards the front. The row drifts towards the middle by
            // 0.4 per unit of height: with sx = 80 the second stone is at 80 + 13.6 = 93.6, while
            // a start right of 180 drifts left. This keeps the path inside the picture.
            for (double y = h + 84; y < 350; y += 34) {
                const double x = sx + 0.4 * (y - h - 84) * (sx > 180 ? -1 : 1);
                P::ellipse(cr, x, y, 18 + (y - h) * 0.08, 6 + (y - h) * 0.03);
                P::shaded(cr, Colour::hex(0xCFC7B8), 1);
            }
            // Passing h + 70 makes the first tufts start at h + 80, below the earth bed.
            tufts(cr, rng, h + 70, 40, 1.4);
            break;
        }
        case 2: {
            sky(cr, h, s.style);
            for (int x = -10; x < 370; x += 16)
                P::circle(cr, x + rng.uniform(-3, 3), h - 4, rng.uniform(12, 18));
            // Centres are at most 22 apart (16 plus 3 of jitter on either side) and radii are at
            // least 12, so neighbours overlap and the row has no gaps. The lawn drawn next cuts it
            // off at the horizon.
            P::flat(cr, Colour::hex(0x5C9E48));
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0x8BC34A)}, {1, Colour::hex(0x5E9E2F)}});
            // The pond with a rim of stones and lily pads.
            const double px = pondX(s), pw = pondW(s), py = pondY(s);
            // The stones are a full ellipse, and the smaller water ellipse painted over it leaves
            // a ring 6 wide at the sides and 5 at top and bottom.
            P::ellipse(cr, px, py, pw + 6, 30);
            P::shaded(cr, Colour::hex(0xA8A396), 1);
            // The gradient fills a rectangle, so it is clipped to the water's ellipse. A clip in
            // cairo can only shrink until the state is restored; without the save and restore
            // here, the tufts and whatever is painted later would show inside the pond alone.
            cairo_save(cr);
            P::ellipse(cr, px, py, pw, 25);
            cairo_clip(cr);
            P::verticalGradient(cr, px - pw, py - 25, 2 * pw, 50, {{0, Colour::hex(0x4FA3C7)}, {1, Colour::hex(0x2B6F93)}});
            for (int i = 0; i < 5; ++i) {
                const double a = rng.uniform(0, 6.28), r = rng.uniform(0.2, 0.75);
                P::ellipse(cr, px + std::cos(a) * pw * r, py + std::sin(a) * 20 * r, 8, 3.5);
                P::flat(cr, Colour::hex(0x52B788));
            }
            cairo_restore(cr);
            tufts(cr, rng, h, 50, 1);
            break;
        }
        case 3: {
            sky(cr, h, s.style);
            // Far blue hills and a green band of near ones.
            const double ph = rng.uniform(0, 6.28);
            // The two waves add up to at most 17, so the crest stays between h - 35 and h - 1 and
            // does not sink below the horizon. The base at h + 2 is covered by the meadow, which
            // leaves no seam.
            cairo_move_to(cr, 0, h + 2);
            for (int x = 0; x <= 360; x += 6)
                cairo_line_to(cr, x, h - 18 - 12 * std::sin(ph + x * 0.011) - 5 * std::sin(ph * 3 + x * 0.04));
            cairo_line_to(cr, 360, h + 2);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0x9DB8C9));
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xA3CF62)}, {1, Colour::hex(0x6EA83A)}});
            // Swathes of wild flowers as soft colour.
            for (int i = 0; i < 6; ++i) {
                P::ellipse(cr, rng.uniform(0, 360), rng.uniform(h + 20, 330), rng.uniform(30, 60), rng.uniform(5, 9));
                P::flat(cr, i % 2 ? Colour::hex(0xF2E863) : Colour::hex(0xE8A0BF), 0.35);
            }
            tufts(cr, rng, h, 50, 0.8);
            break;
        }
        }
    }

    // Shapes are drawn around the item's foot at the origin, with negative y going up, and the
    // code here reads just kind, detail and the two colours. Position and scale must therefore
    // already be set on cr. Bits of detail switch parts independently, and some of them take a
    // part away instead of adding one. A kind without a case draws nothing.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kDaisy: {
            P::line(cr, 0, 0, 0, -22, kLeaf.shade(-0.2), 2);
            P::ellipse(cr, -5, -8, 5, 2.2);
            P::shaded(cr, kLeaf, 0.8);
            // Bit 2 removes the second leaf, so a detail of 0 still shows both.
            if (!(it.detail & 2)) {
                P::ellipse(cr, 5, -13, 5, 2.2);
                P::shaded(cr, kLeaf, 0.8);
            }
            // Eight petals stand 45 degrees apart on a circle of radius 6 around the head: i = 0
            // lies at (6, -26) and i = 2 at (0, -20). They are shaded as one path, and the centre
            // goes on last to cover the place where they meet.
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                P::ellipse(cr, 6 * std::cos(a), -26 + 6 * std::sin(a), 4.2, 4.2);
            }
            P::shaded(cr, it.main, 0.8);
            P::circle(cr, 0, -26, 4);
            P::rounded(cr, (it.detail & 1) ? Colour::hex(0x5D3A1A) : Colour::hex(0xFFC107), 0.7);
            break;
        }
        case kTulip: {
            P::line(cr, 0, 0, 0, -24, kLeaf.shade(-0.2), 2.2);
            // The sign mirrors the single leaf to the other side of the stalk; the bloom stays as
            // it is.
            const double side = (it.detail & 1) ? -1 : 1;
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, side * 10, -6, side * 10, -14, side * 6, -20);
            cairo_curve_to(cr, side * 4, -12, side * 2, -6, 0, 0);
            P::shaded(cr, kLeaf, 0.8);
            cairo_move_to(cr, -7, -30);
            cairo_line_to(cr, -4, -37);
            cairo_line_to(cr, 0, -32);
            cairo_line_to(cr, 4, -37);
            cairo_line_to(cr, 7, -30);
            // This curve rounds the bottom of the bloom. Its lowest point is at -30 / 4 - 22 * 3 /
            // 4 = -24, exactly where the stalk ends.
            cairo_curve_to(cr, 7, -22, -7, -22, -7, -30);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.9);
            break;
        }
        case kBush: {
            P::groundShadow(cr, 0, 0, 30, 5);
            P::blob(cr, {{{-18, -14}, 14}, {{0, -22}, 18}, {{18, -14}, 14}, {{-8, -10}, 12}, {{10, -10}, 12}}, it.main);
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-16, -18}, {-4, -30}, {8, -22}, {20, -14}, {0, -12}, {-12, -8}}) {
                    P::circle(cr, x, y, 2.6);
                    P::rounded(cr, Colour::hex(0xD7263D), 0.6);
                }
            if (it.detail & 2)
                for (auto [x, y] : {std::pair{-20, -12}, {-6, -24}, {12, -30}, {16, -10}}) {
                    P::star(cr, x, y, 4, 1.8, 5);
                    P::shaded(cr, Colour::hex(0xFFF4C2), 0.6);
                }
            break;
        }
        case kTree: {
            P::groundShadow(cr, 0, 0, 34, 6);
            P::polygon(cr, {{-7, 0}, {-5, -50}, {5, -50}, {7, 0}});
            P::shaded(cr, kWood);
            if (it.detail & 2) {
                P::ellipse(cr, 0, -26, 3.2, 4.5);
                P::flat(cr, Colour::hex(0x2B1B0E));
            }
            // The crown comes after the trunk and hides its top: the lowest ball reaches down to
            // -40, while the trunk goes up to -50.
            P::blob(cr, {{{-22, -64}, 20}, {{0, -86}, 26}, {{22, -64}, 20}, {{0, -58}, 18}, {{-14, -92}, 14}, {{16, -92}, 14}},
                    it.main);
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-24, -66}, {-6, -96}, {12, -78}, {26, -62}, {-4, -60}, {20, -96}, {-18, -84}}) {
                    P::circle(cr, x, y, 4);
                    P::rounded(cr, Colour::hex(0xE53935), 0.7);
                }
            break;
        }
        case kCan: {
            P::groundShadow(cr, 0, 0, 16, 3);
            // The spout is painted before the body, which then covers its lower end between x = 8
            // and 10.
            cairo_move_to(cr, 8, -12);
            cairo_line_to(cr, 20, -24);
            cairo_line_to(cr, 22, -21);
            cairo_line_to(cr, 10, -7);
            cairo_close_path(cr);
            P::shaded(cr, it.main.shade(-0.1));
            if (it.detail & 1) {
                P::ellipse(cr, 21, -23, 2.5, 4);
                P::shaded(cr, Colour::hex(0x555555), 0.6);
            }
            P::roundedRect(cr, -12, -20, 22, 20, 3);
            P::shaded(cr, it.main);
            // With y growing downwards, the arc from 180 to 360 degrees is the upper half, so the
            // handle rises above the can to about -28.
            cairo_arc(cr, -2, -20, 8, M_PI, 2 * M_PI);
            P::stroke(cr, it.main.shade(-0.4), 2.2);
            P::shine(cr, -7, -14, 2.5, 5, 0.3);
            break;
        }
        case kBirdhouse: {
            P::roundedRect(cr, -2.5, -40, 5, 40, 1);
            P::shaded(cr, kWood);
            P::roundedRect(cr, -10, -58, 20, 20, 2);
            P::shaded(cr, it.main);
            P::polygon(cr, {{-14, -56}, {0, -68}, {14, -56}});
            P::shaded(cr, Colour::hex(0x8D5B3A));
            // Bit 1 closes the entrance, while bit 2 seats a bird on the ridge at -68. The two can
            // occur together.
            if (!(it.detail & 1)) {
                P::circle(cr, 0, -50, 3.6);
                P::flat(cr, Colour::hex(0x2B1B0E));
            }
            if (it.detail & 2) {
                P::ellipse(cr, 5, -68, 5, 3.5);
                P::shaded(cr, Colour::hex(0x2B4162), 0.7);
                P::circle(cr, 9, -71, 2.6);
                P::shaded(cr, Colour::hex(0x2B4162), 0.7);
            }
            break;
        }
        case kGnome: {
            P::groundShadow(cr, 0, 0, 10, 2.5);
            P::roundedRect(cr, -7, -14, 14, 14, 4);
            // Mixing the second colour half and half with a fixed blue draws all coats towards
            // blue, whatever colour the item carries.
            P::shaded(cr, it.second.mix(Colour::hex(0x3355AA), 0.5));
            P::circle(cr, 0, -18, 5);
            P::shaded(cr, Colour::hex(0xF5C6A5), 0.7);
            if (!(it.detail & 1)) {
                P::polygon(cr, {{-5, -17}, {5, -17}, {0, -8}});
                P::shaded(cr, Colour::hex(0xF2F2F2), 0.7);
            }
            P::polygon(cr, {{-6, -21}, {6, -21}, {3, -34}});
            P::shaded(cr, it.main, 0.8);
            if (it.detail & 2) {
                P::line(cr, 8, -2, 10, -20, kWood, 1.6);
                P::polygon(cr, {{7, -2}, {13, -2}, {12, 3}, {8, 3}});
                P::shaded(cr, Colour::hex(0x9E9E9E), 0.6);
            }
            break;
        }
        case kMushroom: {
            P::groundShadow(cr, 0, 0, 8, 2);
            P::roundedRect(cr, -3.5, -9, 7, 9, 2);
            P::shaded(cr, Colour::hex(0xF5EBDC), 0.7);
            // The half circle has its flat side at -8, and closing the path draws that underside.
            // The stalk reaches up to -9, so the cap painted over it leaves no gap.
            cairo_arc(cr, 0, -8, 9, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.8);
            // The first pair fixes the element type of the whole list. Its values are doubles,
            // which keeps the fractions of the later spots.
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-4.5, -11.0}, {2.0, -14.0}, {5.5, -10.0}}) {
                    P::circle(cr, x, y, 1.6);
                    P::flat(cr, Colour::hex(0xFFFFFF));
                }
            break;
        }
        case kSnail: {
            P::groundShadow(cr, 0, 0, 12, 2);
            cairo_move_to(cr, -12, 0);
            cairo_curve_to(cr, -10, -4, 8, -4, 10, -6);
            cairo_line_to(cr, 12, -10);
            cairo_line_to(cr, 13, -4);
            cairo_line_to(cr, 12, 0);
            cairo_close_path(cr);
            P::shaded(cr, Colour::hex(0xC9B18A), 0.7);
            P::line(cr, 11, -9, 13, -14, Colour::hex(0x8A7550), 0.9);
            P::circle(cr, -2, -8, 7);
            P::rounded(cr, it.main, 0.9);
            if (it.detail & 1) {
                cairo_arc(cr, -2, -8, 4, 0, 1.6 * M_PI);
                P::stroke(cr, it.main.shade(-0.5), 1.1);
            }
            break;
        }
        case kLadybug: {
            // The head is drawn first, so the body overlaps its rear half and just the front
            // shows.
            P::circle(cr, 5, -4, 2.5);
            P::flat(cr, Colour::hex(0x222222));
            P::ellipse(cr, 0, -4, 5.5, 4.5);
            P::rounded(cr, it.main, 0.7);
            P::line(cr, 0, -8.5, 0, 0.5, Colour::hex(0x222222), 0.7);
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-2.5, -5.5}, {2.5, -5.5}, {-2.5, -2.0}, {2.5, -2.0}}) {
                    P::circle(cr, x, y, 1.1);
                    P::flat(cr, Colour::hex(0x222222));
                }
            break;
        }
        case kButterfly: {
            // The factor mirrors the wings about the body, which is painted after the loop to
            // cover the inner edges.
            for (double sx : {-1.0, 1.0}) {
                P::ellipse(cr, sx * 6, -12, 6, 6.5);
                P::shaded(cr, it.main, 0.8);
                P::ellipse(cr, sx * 5, -4, 4, 4);
                P::shaded(cr, it.main.shade(-0.15), 0.8);
                if (it.detail & 1) {
                    P::circle(cr, sx * 6, -12, 2.2);
                    P::flat(cr, Colour::hex(0xFFFFFF));
                }
            }
            P::ellipse(cr, 0, -8, 1.4, 7);
            P::flat(cr, Colour::hex(0x333333));
            P::line(cr, 0, -15, 3, -19, Colour::hex(0x333333), 0.7);
            break;
        }
        case kBench: {
            P::groundShadow(cr, 0, 0, 30, 3);
            for (double x : {-24.0, 22.0}) {
                P::roundedRect(cr, x, -14, 3, 14, 0.5);
                P::shaded(cr, Colour::hex(0x444444), 0.6);
            }
            P::roundedRect(cr, -29, -17, 58, 4, 1);
            P::shaded(cr, it.main);
            // Slats are counted from the top, so bit 1 drops the lowest one. With three, the last
            // ends at -17.5, just above the seat at -17.
            const int slats = (it.detail & 1) ? 2 : 3;
            for (int i = 0; i < slats; ++i) {
                P::roundedRect(cr, -29, -31 + i * 5, 58, 3.5, 1);
                P::shaded(cr, it.main);
            }
            break;
        }
        case kPot: {
            P::groundShadow(cr, 0, 0, 11, 2.5);
            // Three stems fan out from one point at angles of -0.5, 0 and 0.5 radians; the right
            // one ends near (6.7, -24.3). They start at -12, below the rim at -13, so the pot
            // painted later hides the join.
            for (double a : {-0.5, 0.0, 0.5}) {
                cairo_move_to(cr, 0, -12);
                cairo_line_to(cr, 14 * std::sin(a), -12 - 14 * std::cos(a));
            }
            P::stroke(cr, kLeaf.shade(-0.2), 1.6);
            P::ellipse(cr, -5, -22, 5, 2.5);
            P::ellipse(cr, 5, -24, 5, 2.5);
            P::shaded(cr, kLeaf, 0.7);
            if (it.detail & 1) {
                P::star(cr, 0, -28, 5, 2.5, 5);
                P::shaded(cr, Colour::hex(0xFF6F91), 0.7);
            }
            P::polygon(cr, {{-9, -13}, {9, -13}, {7, 0}, {-7, 0}});
            P::shaded(cr, it.main);
            P::roundedRect(cr, -10, -15, 20, 4, 1);
            P::shaded(cr, it.main.shade(0.1));
            break;
        }
        case kCloud:
            P::blob(cr, {{{-20, -10}, 10}, {{-4, -16}, 14}, {{14, -12}, 11}, {{26, -7}, 7}, {{-30, -6}, 6}, {{4, -7}, 9}},
                    it.main, 0.8);
            break;
        case kSun:
            // Twelve rays at 30 degrees run from radius 17 to 22. The disc has a radius of 13,
            // which leaves a ring of open sky between them.
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6;
                P::line(cr, 17 * std::cos(a), -22 + 17 * std::sin(a), 22 * std::cos(a), -22 + 22 * std::sin(a),
                        Colour::hex(0xFFB703), 2.2);
            }
            P::circle(cr, 0, -22, 13);
            P::rounded(cr, it.main, 0);
            break;
        case kBird:
            // The upper edge of both wings is traced from left to right and the lower edge back
            // again, giving one closed outline.
            cairo_move_to(cr, -9, -8);
            cairo_curve_to(cr, -5, -12, -2, -10, 0, -6);
            cairo_curve_to(cr, 2, -10, 5, -12, 9, -8);
            cairo_curve_to(cr, 5, -9, 2, -7, 0, -3);
            cairo_curve_to(cr, -2, -7, -5, -9, -9, -8);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.6);
            break;
        }
    }

private:
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class sits in the unnamed namespace, so other files reach it through this function alone.
// The caller owns the returned theme.
std::unique_ptr<Theme> makeGardenTheme() { return std::make_unique<GardenTheme>(); }
