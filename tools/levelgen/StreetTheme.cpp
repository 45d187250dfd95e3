// The street theme: a row of town houses over a pavement and a road, with cars, lamps, trees,
// benches, bins, bicycles and dogs. Layouts: houses over the pavement and the road, a market square
// before far houses, the street at night seen close up, a park across the road from far houses.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Composes street scenes and paints them on an area 360 wide and 340 high. compose picks a horizon
// for the chosen layout and fills the scene with houses and scattered things; drawBackdrop paints
// sky, skyline and ground from that same horizon, so it needs a composed scene, and drawItem
// paints one item around its own origin. The two layout switches repeat the same offsets, so a
// kerb moved in one must move in the other. Kind values index the table filled in the constructor,
// and kKindCount must stay last because it sizes that table.
enum Kind {
    kHouse, kCar, kLamp, kTree, kHydrant, kMailbox, kBench, kBin, kCone, kBicycle, kDog, kBalloons,
    kCloud, kBird, kPlanter, kKindCount
};

const Colour kGlass = Colour::hex(0x9FD3F2);
const Colour kDark = Colour::hex(0x2F3542);
// Shared by the lamp head and the lit house window, so a change here alters both.
const Colour kLit = Colour::hex(0xFFE08A);

// The kind table is the only state, so what gets painted depends on the arguments alone: layout,
// horizon and backdropSeed of the scene, and kind, shape, detail and colours of the item.
class StreetTheme final : public Theme {
public:
    StreetTheme() {
        // The entries below are assigned by index, which needs the slots to exist already;
        // indexing an empty vector would be undefined behaviour.
        m_kinds.resize(kKindCount);
        // The number after the first flag equals the count of detail bits the drawing code reads
        // for that kind: 5 for a house (1, 2, 4, 8 and 16), 2 for a car, 0 for a cloud. Keep the
        // two in step when a bit is added or dropped. The width of 100 is also the step that
        // houseRow uses.
        m_kinds[kHouse] = {"house", 100, 120, false, 5, false, false, false, false,
                           {Colour::hex(0xF4A261), Colour::hex(0xE9C46A), Colour::hex(0x8AB17D), Colour::hex(0xE76F51),
                            Colour::hex(0xA8DADC), Colour::hex(0xF1FAEE), Colour::hex(0xCDB4DB)}};
        m_kinds[kCar] = {"car", 64, 30, true, 2, true, true, true, true,
                         {Colour::hex(0xE63946), Colour::hex(0x457B9D), Colour::hex(0xF4D35E), Colour::hex(0x2A9D8F),
                          Colour::hex(0xF1FAEE), Colour::hex(0x1D3557)}};
        m_kinds[kLamp] = {"street lamp", 16, 80, true, 1, true, true, false, false,
                          {Colour::hex(0x2F3E46), Colour::hex(0x355070), Colour::hex(0x6D597A)}};
        m_kinds[kTree] = {"tree", 44, 74, false, 2, true, true, true, false,
                          {Colour::hex(0x52B788), Colour::hex(0x2D6A4F), Colour::hex(0x95D5B2)}};
        m_kinds[kHydrant] = {"hydrant", 14, 22, false, 1, true, true, true, true,
                             {Colour::hex(0xD62828), Colour::hex(0xF77F00), Colour::hex(0xFCBF49), Colour::hex(0x3A86FF)}};
        m_kinds[kMailbox] = {"mailbox", 16, 34, true, 1, true, true, true, true,
                             {Colour::hex(0x1D4ED8), Colour::hex(0xDC2626), Colour::hex(0x15803D), Colour::hex(0xFACC15)}};
        m_kinds[kBench] = {"bench", 54, 26, false, 1, true, true, true, true,
                           {Colour::hex(0x8D5524), Colour::hex(0x2A9D8F), Colour::hex(0x6C757D), Colour::hex(0xC1121F)}};
        m_kinds[kBin] = {"bin", 18, 26, false, 1, true, true, true, true,
                         {Colour::hex(0x2B9348), Colour::hex(0x6C757D), Colour::hex(0x0077B6), Colour::hex(0xF9C74F)}};
        m_kinds[kCone] = {"cone", 14, 18, false, 1, true, true, true, true,
                          {Colour::hex(0xFF6B00), Colour::hex(0xFFD000), Colour::hex(0xE5383B)}};
        m_kinds[kBicycle] = {"bicycle", 40, 26, true, 1, true, true, true, true,
                             {Colour::hex(0xE63946), Colour::hex(0x1D3557), Colour::hex(0x2A9D8F), Colour::hex(0xFFB703)}};
        m_kinds[kDog] = {"dog", 28, 22, true, 1, true, true, true, true,
                         {Colour::hex(0xC68B59), Colour::hex(0x3D2B1F), Colour::hex(0xF2E2C6), Colour::hex(0x8C8C8C)}};
        m_kinds[kBalloons] = {"balloons", 26, 50, true, 1, true, true, true, true,
                              {Colour::hex(0xFF595E), Colour::hex(0xFFCA3A), Colour::hex(0x8AC926), Colour::hex(0x1982C4),
                               Colour::hex(0x6A4C93)}};
        m_kinds[kCloud] = {"cloud", 66, 26, true, 0, false, true, true, false, {Colour::hex(0xFFFFFF)}};
        m_kinds[kBird] = {"pigeon", 16, 14, true, 0, true, true, true, false,
                          {Colour::hex(0x8D99AE), Colour::hex(0x5C677D), Colour::hex(0xEDF2F4)}};
        m_kinds[kPlanter] = {"planter", 24, 24, false, 1, true, true, true, true,
                             {Colour::hex(0xBC6C25), Colour::hex(0x606C38), Colour::hex(0xDDA15E), Colour::hex(0xF1F1F1)}};
    }

    const char* name() const override { return "street"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"houses and road", "market square", "street at night", "park by the road"};
        // The names must stay in the order of the case labels in compose and drawBackdrop. The
        // remainder wraps larger numbers, so 6 gives the same name as 2; a negative layout would
        // index before the array.
        return names[layout % 4];
    }

    /** A row of houses standing on the line y, edge to edge, sized about size. */
    void houseRow(Rng& rng, Scene& s, double y, double size) const {
        // Starting at or left of the edge for most draws lets the first house be cut off by the
        // picture, so the row seems to run on beyond it.
        double x = rng.uniform(-30, 10) * size;
        while (x < 350) {
            const double k = rng.uniform(0.78, 1.0) * size;
            // A house is drawn evenly to both sides of its origin, so its x is the left edge plus
            // half the width. With x = -10 and k = 0.9 the centre is 35, and the next house starts
            // between 76 and 82.
            s.items.push_back(makeItem(rng, kHouse, x + 50 * k, y, k, 0));
            // The step is far larger than the 4 it can lose, so x always grows and the loop ends.
            // A small overlap or gap keeps the row from looking ruled.
            x += 100 * k + rng.uniform(-4, 2);
        }
    }

    // Each layout sets the horizon first, because the positions after it are offsets from it. The
    // random draws come from one generator in sequence, so adding, removing or moving one changes
    // what follows for the same seed. Counts grow with d in whole steps, since the casts drop the
    // fraction.
    void compose(Rng& rng, double d, Scene& s) const override {
        s.style = rng.range(0, 1);
        const std::vector<int> pavement = {kHydrant, kMailbox, kBench, kBin, kCone, kBicycle, kDog, kBalloons, kPlanter};
        switch (s.layout) {
        default:
        case 0: {
            // horizon = the line where the houses stand on the pavement.
            s.horizon = rng.uniform(160, 196);
            const double hb = s.horizon;
            // Must match the kerb in drawBackdrop. With the horizon between 160 and 196 the kerb
            // lies between 218 and 254, which leaves at least 86 units of road below it.
            const double kerb = hb + 58;
            scatter(rng, s, {kCloud}, rng.range(1, 3), 30, 330, 30, 70, 0.8, 1.0, 0.1, 0);
            houseRow(rng, s, hb, 1.0);
            // The upper limit depends on the horizon but stays above the lower one: the smallest
            // horizon, 160, gives 50 against 40.
            scatter(rng, s, {kBird}, rng.range(0, 2) + static_cast<int>(2 * d), 20, 340, 40, hb - 110, 0.9, 1.0, 0.05, 0);
            scatter(rng, s, {kLamp, kTree, kTree, kPlanter}, 2 + static_cast<int>(2 * d), 15, 345, hb + 10, kerb - 8, 0.8,
                    0.95, 0.2);
            // With d = 0.5 this asks for 8 + 6 = 14 things. The range ends 2 above the kerb, so
            // they stand on the pavement and not on the road.
            scatter(rng, s, pavement, 8 + static_cast<int>(12 * d), 15, 345, hb + 14, kerb - 2, 0.8, 1.0, 0.25 + 0.15 * d);
            // Cars in two lanes.
            scatter(rng, s, {kCar}, rng.range(1, 2) + static_cast<int>(d), 20, 340, kerb + 30, kerb + 34, 1.0, 1.0, 0.1);
            // The near lane has fixed positions because the road always ends at 340, while the far
            // lane moves with the kerb. For a horizon of 180 the far wheels stand at 268 to 272,
            // the painted dashes at 291 and the near wheels at 326 to 334.
            scatter(rng, s, {kCar, kCar, kBicycle}, rng.range(1, 2) + static_cast<int>(d), 20, 340, 326, 334, 1.15, 1.15,
                    0.1);
            break;
        }
        case 1: {
            // Far houses over a wide square; the things on the square are near and large.
            s.horizon = rng.uniform(100, 122);
            const double hb = s.horizon;
            houseRow(rng, s, hb, 0.62);
            scatter(rng, s, {kBird}, rng.range(1, 3), 20, 340, 14, hb - 80, 0.9, 1.0, 0.05, 0);
            scatter(rng, s, {kTree, kLamp, kTree}, 2 + static_cast<int>(d), 15, 345, hb + 14, hb + 40, 0.75, 0.9, 0.2);
            // The range starts at hb + 50, below the trees and lamps, which end at hb + 40. It
            // runs almost to the bottom edge, since this layout has no road.
            scatter(rng, s, pavement, 9 + static_cast<int>(12 * d), 15, 345, hb + 50, 334, 1.0, 1.45, 0.22 + 0.15 * d);
            // Here the birds are on the paving, from hb + 60 down, while the earlier call keeps
            // its birds in the sky above hb - 80.
            scatter(rng, s, {kBird, kBird}, 1 + static_cast<int>(2 * d), 20, 340, hb + 60, 330, 1.2, 1.4, 0.1, 2);
            break;
        }
        case 2: {
            // Close up at night: tall houses, a narrow pavement, parked cars in front.
            s.horizon = rng.uniform(206, 240);
            const double hb = s.horizon;
            houseRow(rng, s, hb, 1.3);
            scatter(rng, s, {kLamp, kLamp, kTree}, 2 + static_cast<int>(d), 15, 345, hb + 12, hb + 22, 1.1, 1.2, 0.2);
            scatter(rng, s, pavement, 8 + static_cast<int>(8 * d), 15, 345, hb + 16, hb + 50, 1.1, 1.3, 0.25 + 0.15 * d);
            // Only one lane is used. The pavement ends at hb + 56, at most 296, so these fixed
            // positions lie on the road for any horizon this layout can pick.
            scatter(rng, s, {kCar, kCar, kBicycle}, 2 + static_cast<int>(d), 20, 340, 326, 336, 1.35, 1.35, 0.1);
            break;
        }
        case 3: {
            // Far houses, the road across the middle, a park at the front.
            s.horizon = rng.uniform(128, 146);
            const double hb = s.horizon;
            // drawBackdrop computes the same value as rd and paints the road from there to 40
            // below it. The cars at road + 24 to road + 28 stand within that strip, and everything
            // placed from road + 56 on stands on the lawn.
            const double road = hb + 22;
            scatter(rng, s, {kCloud}, rng.range(2, 3), 30, 330, 24, 60, 0.8, 1.0, 0.1, 0);
            houseRow(rng, s, hb, 0.72);
            scatter(rng, s, {kCar}, rng.range(1, 2) + static_cast<int>(d), 20, 340, road + 24, road + 28, 0.85, 0.85,
                    0.1);
            scatter(rng, s, {kTree, kTree, kLamp}, 2 + static_cast<int>(2 * d), 15, 345, road + 56, road + 80, 0.95, 1.05,
                    0.25);
            scatter(rng, s, {kBench, kDog, kBin, kBicycle, kBalloons, kPlanter, kCone, kBird, kDog},
                    7 + static_cast<int>(11 * d), 15, 345, road + 70, 334, 1.0, 1.35, 0.22 + 0.15 * d);
            break;
        }
        }
    }

    // Adds one block after another to a single path and fills them all at once at the end. Gaps
    // are never negative, so blocks do not overlap, and the last one may run past the right edge.
    static void skyline(cairo_t* cr, Rng& rng, double base, const Colour& c) {
        for (double x = -10; x < 360;) {
            const double w = rng.uniform(18, 36), h = rng.uniform(40, 95);
            // Every block ends exactly at base and is 100 to 155 high. With base = 180 and h = 50
            // it spans 70 to 180.
            cairo_rectangle(cr, x, base - 60 - h, w, h + 60);
            x += w + rng.uniform(0, 6);
        }
        P::flat(cr, c);
    }

    // Slab sets the spacing of the joints: rows are one slab apart and the slanted joints 1.9
    // slabs. A height of 58 with slab 14 gives rows at 14, 28, 42 and 56 below the top. The
    // gradient goes first, or it would cover the joints.
    static void pavement(cairo_t* cr, double y0, double y1, double slab) {
        P::verticalGradient(cr, 0, y0, 360, y1 - y0, {{0, Colour::hex(0xD9D4CC)}, {1, Colour::hex(0xC9C2B8)}});
        for (double y = y0 + slab; y < y1; y += slab)
            P::line(cr, 0, y, 360, y, Colour::hex(0xB9B1A6), 0.8);
        for (double x = 10; x < 360; x += slab * 1.9)
            P::line(cr, x, y0, x - 8, y1, Colour::hex(0xB9B1A6), 0.8);
    }

    // The top 5 units are the kerb stone and the asphalt fills the rest, so y1 must lie more than
    // 5 below y0.
    static void road(cairo_t* cr, double y0, double y1) {
        cairo_rectangle(cr, 0, y0, 360, 5);
        P::flat(cr, Colour::hex(0x8E8A84));
        P::verticalGradient(cr, 0, y0 + 5, 360, y1 - y0 - 5, {{0, Colour::hex(0x5A5F66)}, {1, Colour::hex(0x444950)}});
        // The shift of 2 makes up for the kerb strip, which moves the middle of the asphalt down
        // by 2.5. From 238 to 340 the dashes cover 291 to 294 and the asphalt has its middle at
        // 291.5.
        const double mid = (y0 + y1) / 2 + 2;
        for (double x = 5; x < 360; x += 40) {
            cairo_rectangle(cr, x, mid, 22, 3);
            P::flat(cr, Colour::hex(0xF1F1F1));
        }
    }

    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        // A fresh generator from the stored seed makes every drawing of the same scene repeat the
        // same backdrop. It is separate from the generator compose uses, so changes here do not
        // move any items.
        Rng rng(s.backdropSeed);
        const double hb = s.horizon;
        switch (s.layout) {
        default:
        case 0: {
            const double kerb = hb + 58;
            P::verticalGradient(cr, 0, 0, 360, hb, {{0, Colour::hex(0x74B9FF)}, {1, Colour::hex(0xDFF3FF)}});
            skyline(cr, rng, hb, Colour::hex(0xB8D4E8));
            pavement(cr, hb, kerb, 14);
            road(cr, kerb, 340);
            break;
        }
        case 1: {
            P::verticalGradient(cr, 0, 0, 360, hb, {{0, Colour::hex(0x90CAF9)}, {1, Colour::hex(0xF3E5F5)}});
            // The base lies 20 below the horizon, and the ground painted next covers that part.
            // This sinks the skyline, so it shows 80 to 135 units above the horizon.
            skyline(cr, rng, hb + 20, Colour::hex(0xC5CAE9));
            // Cobbles in rows that widen towards the front, and a round fountain.
            P::verticalGradient(cr, 0, hb, 360, 340 - hb, {{0, Colour::hex(0xCFC4B4)}, {1, Colour::hex(0xB3A591)}});
            // Each row moves down by the old step before the step grows by 12 percent: the first
            // rows lie at hb + 6, hb + 12 and hb + 18.72. Rows whose whole-number y is odd shift
            // by 0.7 steps, half the 1.4 step pitch, which breaks up the vertical joints.
            for (double y = hb + 6, step = 6; y < 340; y += step, step *= 1.12)
                for (double x = (static_cast<int>(y) % 2) * step * 0.7; x < 360; x += step * 1.4) {
                    P::roundedRect(cr, x, y, step * 1.2, step * 0.8, step * 0.3);
                    P::flat(cr, Colour::hex(0xA8998A), 0.45);
                }
            // This range keeps the basin, 46 to either side, clear of the picture edges: it spans
            // at least 44 to 316.
            const double fx = rng.uniform(90, 270), fy = hb + 44;
            P::ellipse(cr, fx, fy, 46, 12);
            P::shaded(cr, Colour::hex(0xB0BEC5), 1.2);
            P::ellipse(cr, fx, fy - 2, 38, 8);
            P::flat(cr, Colour::hex(0x64B5F6));
            P::roundedRect(cr, fx - 4, fy - 34, 8, 32, 2);
            P::shaded(cr, Colour::hex(0xCFD8DC), 0.8);
            // The sign of a sends the jet left or right and its size sets the reach: 0.9 lands 27
            // units from the column, 0.3 lands 9. Both fall inside the water, which is 38 wide to
            // each side.
            for (double a : {-0.9, -0.3, 0.3, 0.9}) {
                cairo_move_to(cr, fx, fy - 34);
                cairo_curve_to(cr, fx + a * 14, fy - 46, fx + a * 26, fy - 30, fx + a * 30, fy - 6);
                P::stroke(cr, Colour::hex(0xE3F2FD), 1.6);
            }
            break;
        }
        case 2: {
            // Night: a dark sky with stars and the moon, the road at the front.
            P::verticalGradient(cr, 0, 0, 360, hb, {{0, Colour::hex(0x0D1B2A)}, {1, Colour::hex(0x33415C)}});
            for (int i = 0; i < 50; ++i) {
                P::circle(cr, rng.uniform(0, 360), rng.uniform(0, hb - 60), rng.uniform(0.5, 1.3));
                // Each star is filled on its own because each has its own opacity.
                P::flat(cr, Colour::hex(0xFFFFFF), rng.uniform(0.5, 1.0));
            }
            P::circle(cr, rng.uniform(40, 320), rng.uniform(20, 40), 14);
            P::flat(cr, Colour::hex(0xFFF3C4));
            // Painted after the stars and moon so that the blocks hide those behind them. Raising
            // the base by 40 puts the tops 140 to 195 above the house line, so some rise over the
            // tallest possible house, 120 * 1.3 = 156.
            skyline(cr, rng, hb - 40, Colour::hex(0x1B263B));
            pavement(cr, hb, hb + 56, 16);
            road(cr, hb + 56, 340);
            break;
        }
        case 3: {
            const double rd = hb + 22;
            P::verticalGradient(cr, 0, 0, 360, hb, {{0, Colour::hex(0x5FA8D3)}, {1, Colour::hex(0xCAE9FF)}});
            skyline(cr, rng, hb, Colour::hex(0xAFC9DE));
            pavement(cr, hb, rd, 8);
            road(cr, rd, rd + 40);
            // The park: a low hedge, the lawn and a gravel walk.
            P::verticalGradient(cr, 0, rd + 40, 360, 300 - rd, {{0, Colour::hex(0x8BC34A)}, {1, Colour::hex(0x5E9E2F)}});
            for (int x = -10; x < 370; x += 12)
                P::circle(cr, x + rng.uniform(-2, 2), rd + 46, rng.uniform(6, 9));
            // One fill after the loop colours the whole row of circles. They reach up to rd + 37
            // and so cover the lower edge of the road, which is why the road has to be painted
            // first.
            P::flat(cr, Colour::hex(0x3E7D32));
            const double wy = rng.uniform(rd + 90, 300);
            cairo_move_to(cr, 0, wy);
            cairo_curve_to(cr, 120, wy - 20, 240, wy + 24, 360, wy - 6);
            P::stroke(cr, Colour::hex(0xE6D3A3), 18);
            break;
        }
        }
    }

    // Shapes stand on y = 0 and extend upwards into negative y, centred near x = 0, so the context
    // must already be moved to the item's place. Later shapes cover earlier ones, which makes the
    // order within a case matter. Detail is a set of independent bits; shape is read only for
    // houses, and the second and third colours only for balloons.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kHouse: drawHouse(cr, it); break;
        case kCar: {
            P::groundShadow(cr, 0, 0, 32, 3.5, 0.3);
            cairo_move_to(cr, -31, -6);
            cairo_line_to(cr, -30, -15);
            cairo_line_to(cr, -18, -17);
            cairo_line_to(cr, -10, -27);
            cairo_line_to(cr, 12, -27);
            cairo_line_to(cr, 21, -17);
            cairo_line_to(cr, 31, -15);
            cairo_line_to(cr, 32, -6);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // Both panes go into one path and are shaded together. The 3 units left between them
            // show the body colour as a post.
            P::polygon(cr, {{-15, -17}, {-9, -24.5}, {-1, -24.5}, {-1, -17}});
            P::polygon(cr, {{2, -17}, {2, -24.5}, {11, -24.5}, {17, -17}});
            P::shaded(cr, kGlass, 0.8);
            if (it.detail & 1) {
                P::roundedRect(cr, -8, -32, 14, 5, 1);
                P::shaded(cr, Colour::hex(0xFFD60A), 0.8);
            }
            for (double wx : {-19.0, 19.0}) {
                P::circle(cr, wx, -5, 6);
                P::shaded(cr, kDark, 0.8);
                P::circle(cr, wx, -5, 2.5);
                P::flat(cr, Colour::hex(0xBFC0C0));
            }
            P::ellipse(cr, 29.5, -12, 2, 1.8);
            P::flat(cr, (it.detail & 2) ? Colour::hex(0xFFF3B0) : Colour::hex(0xF4F4F4));
            P::shine(cr, -4, -22, 5, 1.5, 0.4);
            break;
        }
        case kLamp: {
            P::groundShadow(cr, 0, 0, 6, 1.5);
            P::roundedRect(cr, -2, -64, 4, 64, 1.5);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -4, -6, 8, 6, 1);
            P::shaded(cr, it.main);
            cairo_move_to(cr, 0, -64);
            cairo_curve_to(cr, 0, -76, 10, -76, 10, -70);
            P::stroke(cr, it.main.shade(-0.2), 2.5);
            // The head hangs from the end of the curved arm at (10, -70), so moving one means
            // moving the other.
            P::polygon(cr, {{5, -70}, {15, -70}, {13, -63}, {7, -63}});
            P::shaded(cr, (it.detail & 1) ? kLit : Colour::hex(0xD9E2EC), 0.8);
            break;
        }
        case kTree: {
            P::roundedRect(cr, -10, -8, 20, 8, 2);
            P::shaded(cr, Colour::hex(0x9C6644));
            P::roundedRect(cr, -2.5, -36, 5, 30, 1);
            P::shaded(cr, Colour::hex(0x7F5539));
            // The crown reaches down to -30 and hides the top of the trunk, which ends at -36.
            P::blob(cr, {{{-12, -46}, 12}, {{0, -58}, 15}, {{12, -46}, 12}, {{0, -42}, 12}}, it.main);
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-12, -48}, {4, -62}, {10, -44}, {-3, -44}}) {
                    P::circle(cr, x, y, 2.8);
                    P::shaded(cr, Colour::hex(0xFFB4C8), 0.6);
                }
            if (it.detail & 2) {
                P::roundedRect(cr, -10, -9, 20, 3, 1);
                P::flat(cr, Colour::hex(0xF1F1F1));
            }
            break;
        }
        case kHydrant: {
            P::groundShadow(cr, 0, 0, 7, 1.5);
            P::roundedRect(cr, -5, -16, 10, 16, 2);
            P::shaded(cr, it.main);
            // With y pointing down, the angles from pi to two pi pass over the top, giving a dome
            // from -16 up to -21. The path must be empty here, since cairo_arc would otherwise
            // draw a line from the current point.
            cairo_arc(cr, 0, -16, 5, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -8, -12, 16, 4, 1.5);
            P::shaded(cr, it.main.shade(-0.1));
            if (it.detail & 1) {
                P::roundedRect(cr, -6, -5, 12, 3, 1);
                P::flat(cr, Colour::hex(0xF8F9FA));
            }
            break;
        }
        case kMailbox: {
            P::groundShadow(cr, 0, 0, 6, 1.5);
            P::roundedRect(cr, -1.5, -18, 3, 18, 1);
            P::shaded(cr, Colour::hex(0x6C584C));
            P::roundedRect(cr, -8, -32, 16, 14, 6);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -5, -27, 8, 2, 1);
            P::flat(cr, kDark);
            if (it.detail & 1) {
                P::line(cr, 8, -22, 8, -34, Colour::hex(0x444444), 1.2);
                P::polygon(cr, {{8, -34}, {14, -32}, {8, -30}});
                P::flat(cr, Colour::hex(0xE63946));
            }
            break;
        }
        case kBench: {
            P::groundShadow(cr, 0, 0, 26, 2.5);
            // These are the left edges of legs 3 wide, so -21 and 18 are symmetric: the legs cover
            // -21 to -18 and 18 to 21.
            for (double x : {-21.0, 18.0}) {
                P::roundedRect(cr, x, -12, 3, 12, 0.5);
                P::shaded(cr, Colour::hex(0x333333), 0.6);
            }
            P::roundedRect(cr, -25, -14, 50, 4, 1);
            P::shaded(cr, it.main);
            // Slats are counted from the top, at -26, -21.5 and -17, so the bit leaves only the
            // highest. The third ends at -14, where the seat begins.
            const int slats = (it.detail & 1) ? 1 : 3;
            for (int i = 0; i < slats; ++i) {
                P::roundedRect(cr, -25, -26 + i * 4.5, 50, 3, 1);
                P::shaded(cr, it.main);
            }
            break;
        }
        case kBin: {
            P::groundShadow(cr, 0, 0, 9, 2);
            P::polygon(cr, {{-8, -20}, {8, -20}, {6.5, 0}, {-6.5, 0}});
            P::shaded(cr, it.main);
            for (double x : {-3.0, 0.0, 3.0})
                P::line(cr, x, -17, x * 0.9, -3, it.main.shade(-0.3), 0.8);
            // The bit opens the lid: it is raised to -28 and joined to the rim by a short line at
            // the left. Otherwise its lower edge rests on the rim at -20.
            if (it.detail & 1) {
                P::roundedRect(cr, -9, -28, 18, 3, 1.5);
                P::shaded(cr, it.main.shade(-0.2));
                P::line(cr, -9, -25, -8, -20, it.main.shade(-0.4), 1);
            } else {
                P::roundedRect(cr, -9, -23, 18, 3, 1.5);
                P::shaded(cr, it.main.shade(-0.2));
            }
            break;
        }
        case kCone: {
            P::groundShadow(cr, 0, 0, 7, 1.5);
            P::roundedRect(cr, -7, -2.5, 14, 2.5, 0.5);
            P::shaded(cr, it.main.shade(-0.1));
            P::polygon(cr, {{-5.5, -2.5}, {5.5, -2.5}, {1.2, -17}, {-1.2, -17}});
            P::shaded(cr, it.main);
            if (!(it.detail & 1)) {
                // Half widths of 4 and 3 follow the taper; the cone itself is about 3.9 wide to
                // each side at -8 and 2.8 at -11.5. This stripe appears when the bit is clear.
                P::polygon(cr, {{-4, -8}, {4, -8}, {3, -11.5}, {-3, -11.5}});
                P::flat(cr, Colour::hex(0xFFFFFF));
            }
            break;
        }
        case kBicycle: {
            P::groundShadow(cr, 0, 0, 20, 2);
            for (double wx : {-12.0, 12.0}) {
                P::circle(cr, wx, -8, 7.5);
                P::stroke(cr, kDark, 1.6);
            }
            // The frame is three open lines in one path. Each cairo_move_to starts a new piece
            // without a joining line, and one stroke draws them all.
            cairo_move_to(cr, -12, -8);
            cairo_line_to(cr, -3, -19);
            cairo_line_to(cr, 8, -19);
            cairo_line_to(cr, 12, -8);
            cairo_move_to(cr, -3, -19);
            cairo_line_to(cr, 1, -8);
            cairo_line_to(cr, 8, -19);
            cairo_move_to(cr, -12, -8);
            cairo_line_to(cr, 1, -8);
            P::stroke(cr, it.main, 1.8);
            P::line(cr, 8, -19, 10, -24, kDark, 1.4);
            P::line(cr, 8, -24, 13, -24, kDark, 1.6);
            P::roundedRect(cr, -6, -23, 7, 2.5, 1);
            P::flat(cr, kDark);
            if (it.detail & 1) {
                P::roundedRect(cr, 9, -19, 8, 6, 1);
                P::shaded(cr, Colour::hex(0xC9A227), 0.7);
            }
            break;
        }
        case kDog: {
            P::groundShadow(cr, 0, 0, 13, 2);
            // The legs come before the body, which hides their upper ends: they start at -8 and
            // the body reaches down to -6.
            for (double lx : {-8.0, -4.0, 5.0, 9.0}) {
                P::roundedRect(cr, lx - 1.5, -8, 3, 8, 1);
                P::shaded(cr, it.main.shade(-0.1), 0.7);
            }
            P::ellipse(cr, 0, -11, 11, 5);
            P::shaded(cr, it.main);
            cairo_move_to(cr, -10, -12);
            cairo_curve_to(cr, -15, -14, -15, -19, -13, -21);
            P::stroke(cr, it.main.shade(-0.2), 2);
            P::circle(cr, 10, -17, 5);
            P::shaded(cr, it.main);
            P::ellipse(cr, 14.5, -16, 2.5, 2);
            P::shaded(cr, it.main.shade(0.1), 0.6);
            P::ellipse(cr, 8, -18, 2, 4.5);
            P::shaded(cr, it.main.shade(-0.35), 0.6);
            P::circle(cr, 11, -18.5, 0.9);
            P::flat(cr, kDark);
            if (it.detail & 1) {
                P::roundedRect(cr, 5.5, -14, 3, 5, 1);
                P::flat(cr, Colour::hex(0xE63946));
            }
            break;
        }
        case kBalloons: {
            const double xs[3] = {-7, 0, 7};
            const double ys[3] = {-38, -46, -36};
            const Colour cs[3] = {it.main, it.second, it.third};
            // The bit drops the last balloon, and both loops use the count so that no string is
            // left without one.
            const int count = (it.detail & 1) ? 2 : 3;
            for (int i = 0; i < count; ++i) {
                cairo_move_to(cr, 0, 0);
                // Strings end 7 below each centre, just inside a balloon 7.5 high to each side, so
                // the balloons painted afterwards hide the ends.
                cairo_line_to(cr, xs[i], ys[i] + 7);
            }
            P::stroke(cr, Colour::hex(0x555555), 0.7);
            for (int i = 0; i < count; ++i) {
                P::ellipse(cr, xs[i], ys[i], 6, 7.5);
                P::rounded(cr, cs[i], 0.8);
            }
            break;
        }
        case kCloud:
            P::blob(cr, {{{-18, -10}, 10}, {{-2, -15}, 13}, {{14, -11}, 10}, {{24, -6}, 6}, {{-28, -6}, 6}}, it.main, 0.8);
            break;
        case kBird: {
            P::ellipse(cr, 0, -6, 6, 4.5);
            P::shaded(cr, it.main, 0.7);
            P::circle(cr, 5, -10, 3);
            P::shaded(cr, it.main, 0.7);
            P::polygon(cr, {{7.5, -10.5}, {10, -9.5}, {7.5, -8.8}});
            P::flat(cr, Colour::hex(0xF4A261));
            P::line(cr, -1, -2, -1, 0, Colour::hex(0xE76F51), 1);
            P::line(cr, 2, -2, 2, 0, Colour::hex(0xE76F51), 1);
            break;
        }
        case kPlanter: {
            P::groundShadow(cr, 0, 0, 12, 2);
            P::blob(cr, {{{-6, -14}, 6}, {{0, -18}, 7}, {{6, -14}, 6}}, Colour::hex(0x40916C), 0.8);
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-6, -16}, {1, -21}, {6, -14}}) {
                    P::circle(cr, x, y, 2.4);
                    P::shaded(cr, Colour::hex(0xFFD6E0), 0.5);
                }
            // The pot goes last to cover the lower leaves, which reach down to -8 while the pot's
            // rim is at -10.
            P::roundedRect(cr, -11, -10, 22, 10, 1.5);
            P::shaded(cr, it.main);
            break;
        }
        }
    }

private:
    // Shape bit 1 makes the house taller and bit 2 gives it a gable; the detail bits add the small
    // features independently. Detail 19, for example, is 16 + 2 + 1: awning, chimney and a lit
    // window.
    void drawHouse(cairo_t* cr, const Item& it) const {
        const bool tall = it.shape & 1;
        const double w = 96, h = tall ? 96 : 76;
        cairo_rectangle(cr, -w / 2, -h, w, h);
        P::shaded(cr, it.main);
        // Roof: gabled or flat with a cornice.
        if (it.shape & 2) {
            P::polygon(cr, {{-w / 2 - 4, -h}, {0, -h - 24}, {w / 2 + 4, -h}});
            P::shaded(cr, Colour::hex(0x9D4E3F));
            if (it.detail & 2) {
                // The chimney's foot at -h - 6 lies inside the sloping roof, which is 12 to 16
                // high at this x, so no gap shows beneath it. The flat roof needs its own position
                // because its top is only 6 above the wall.
                P::roundedRect(cr, 18, -h - 22, 8, 16, 1);
                P::shaded(cr, Colour::hex(0x7F3B2E), 0.8);
            }
        } else {
            P::roundedRect(cr, -w / 2 - 3, -h - 6, w + 6, 7, 1);
            P::shaded(cr, it.main.shade(-0.3));
            if (it.detail & 2) {
                P::roundedRect(cr, 20, -h - 16, 8, 11, 1);
                P::shaded(cr, Colour::hex(0x7F3B2E), 0.8);
            }
        }
        // Windows in two or three floors; detail 1 lights one, detail 4 adds a flower box.
        const int floors = tall ? 3 : 2;
        for (int f = 0; f < floors; ++f) {
            for (int c = 0; c < 3; ++c) {
                if (f == 0 && c == 1)
                    continue;
                // Rows are counted from the top down: a tall house has them at -86, -60 and -34, a
                // low one at -66 and -40. Columns start at -34, -8 and 18, which is symmetric for
                // windows 16 wide.
                const double x = -34 + c * 26, y = -h + 10 + f * 26;
                P::roundedRect(cr, x, y, 16, 16, 1.5);
                const bool lit = (it.detail & 1) && f == floors - 1 && c == 0;
                P::shaded(cr, lit ? kLit : Colour::hex(0x5C7A99), 0.9);
                P::line(cr, x + 8, y, x + 8, y + 16, Colour::hex(0xF1F1F1), 1);
                P::line(cr, x, y + 8, x + 16, y + 8, Colour::hex(0xF1F1F1), 1);
                if ((it.detail & 4) && f == 0 && c == 2) {
                    P::roundedRect(cr, x - 2, y + 16, 20, 4, 1);
                    P::shaded(cr, Colour::hex(0x8D5524), 0.6);
                    for (int k = 0; k < 4; ++k) {
                        P::circle(cr, x + 1 + k * 5, y + 15, 2.2);
                        P::flat(cr, Colour::hex(0xE63946));
                    }
                }
            }
        }
        // Door and awning.
        P::roundedRect(cr, -8, -26, 16, 26, 2);
        P::shaded(cr, (it.detail & 8) ? Colour::hex(0x2B2D42) : Colour::hex(0xC1121F));
        P::circle(cr, 4, -13, 1.2);
        P::flat(cr, Colour::hex(0xFFD166));
        if (it.detail & 16)
            for (int k = 0; k < 4; ++k) {
                // Four stripes of 6 units cover -12 to 12, wider than the door by 4 on each side,
                // and end 1 above its top edge.
                P::polygon(cr, {{-12 + k * 6, -32}, {-6 + k * 6, -32}, {-6 + k * 6, -27}, {-12 + k * 6, -27}});
                P::flat(cr, k % 2 ? Colour::hex(0xFFFFFF) : Colour::hex(0x2A9D8F));
            }
    }

    // Filled once in the constructor and not changed afterwards. kinds() hands out a reference to
    // it, which is valid only while the theme exists.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is local to this source file, so other code gets a theme through this function. Each
// call builds a separate one, owned by the caller.
std::unique_ptr<Theme> makeStreetTheme() { return std::make_unique<StreetTheme>(); }
