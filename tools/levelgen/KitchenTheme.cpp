// The kitchen theme: a tiled wall with a window and a shelf over a wooden counter, crowded with
// pots, kettles, cups, jars, bottles and fruit. Layouts: window and shelf over the counter, a dining
// table in the room, pantry shelves along the wall, the counter top seen close up from above.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// The values index m_kinds and select the branch in drawItem, so a new kind goes before kKindCount
// and needs both a row in the constructor and a case there.
enum Kind {
    kPot, kKettle, kCup, kJar, kBottle, kBowl, kToaster, kBoard, kPlant, kApple, kLemon, kPlate, kClock,
    kUtensil, kTeapot, kShaker, kTowel, kKindCount
};

const Colour kDark = Colour::hex(0x2F3542);
const Colour kSteel = Colour::hex(0xB8C2CC);

// compose() chooses the style and horizon and places the items, and drawBackdrop() and drawItem()
// turn the result into pixels. Nothing about the furniture is stored in the scene: both compose()
// and drawBackdrop() work it out again from style, horizon and backdropSeed. A coordinate changed
// in one of them must be changed in the other, or things will float beside their shelf or table.
class KitchenTheme final : public Theme {
public:
    KitchenTheme() {
        // The rows below are assigned by index, so the vector needs its full size first. A kind
        // left without a row would keep a default-constructed entry.
        m_kinds.resize(kKindCount);
        // The fields are positional. The fifth one equals the number of detail bits that drawItem
        // tests for the kind: 2 for the pot (knob and steam), 1 for the kettle, 0 for the lemon.
        // Keep the two in step when a variant is added.
        m_kinds[kPot] = {"pot", 40, 30, false, 2, true, true, true, true,
                         {Colour::hex(0xD62828), Colour::hex(0x2A9D8F), Colour::hex(0x264653), Colour::hex(0xF4A261),
                          Colour::hex(0xB8C2CC)}};
        m_kinds[kKettle] = {"kettle", 34, 32, true, 1, true, true, true, true,
                            {Colour::hex(0xE76F51), Colour::hex(0x8ECAE6), Colour::hex(0xF1FAEE), Colour::hex(0x1D3557)}};
        m_kinds[kCup] = {"cup", 18, 16, true, 1, true, true, true, true,
                         {Colour::hex(0xF1FAEE), Colour::hex(0xE63946), Colour::hex(0xFFB703), Colour::hex(0x219EBC),
                          Colour::hex(0x8338EC)}};
        m_kinds[kJar] = {"jar", 18, 26, false, 2, true, true, true, true,
                         {Colour::hex(0xE9C46A), Colour::hex(0xE76F51), Colour::hex(0x90BE6D), Colour::hex(0x9D4EDD)}};
        m_kinds[kBottle] = {"bottle", 12, 38, false, 1, true, true, true, true,
                            {Colour::hex(0x2A9D8F), Colour::hex(0x6A994E), Colour::hex(0xBC4749), Colour::hex(0x3A86FF)}};
        m_kinds[kBowl] = {"fruit bowl", 42, 26, false, 2, true, true, true, true,
                          {Colour::hex(0x48CAE4), Colour::hex(0xF1FAEE), Colour::hex(0xE9C46A), Colour::hex(0x6D6875)}};
        m_kinds[kToaster] = {"toaster", 34, 24, true, 1, true, true, true, true,
                             {Colour::hex(0xB8C2CC), Colour::hex(0xE63946), Colour::hex(0x90E0EF), Colour::hex(0xFFD166)}};
        m_kinds[kBoard] = {"cutting board", 50, 10, true, 2, true, true, true, true,
                           {Colour::hex(0xC9A66B), Colour::hex(0xA47148), Colour::hex(0xE6CCB2)}};
        m_kinds[kPlant] = {"herb pot", 22, 30, false, 1, true, true, true, true,
                           {Colour::hex(0xBC6C25), Colour::hex(0xF1FAEE), Colour::hex(0x457B9D)}};
        m_kinds[kApple] = {"apple", 12, 12, true, 1, true, true, true, true,
                           {Colour::hex(0xD62828), Colour::hex(0x80B918), Colour::hex(0xF9C74F)}};
        m_kinds[kLemon] = {"lemon", 14, 10, true, 0, true, true, true, true,
                           {Colour::hex(0xFFE066), Colour::hex(0x90BE6D), Colour::hex(0xF8961E)}};
        m_kinds[kPlate] = {"plate", 26, 28, false, 1, true, true, true, true,
                           {Colour::hex(0xF1FAEE), Colour::hex(0xA8DADC), Colour::hex(0xFFCAD4), Colour::hex(0xE9C46A)}};
        // The last flag is false for the clock, the ladle and the towel alone, the three kinds
        // that hang instead of standing on something.
        m_kinds[kClock] = {"clock", 36, 36, false, 2, true, false, true, false,
                           {Colour::hex(0xE63946), Colour::hex(0x2A9D8F), Colour::hex(0xFFB703)}};
        m_kinds[kUtensil] = {"ladle", 10, 40, true, 1, true, true, true, false,
                             {Colour::hex(0xB8C2CC), Colour::hex(0x9C6644), Colour::hex(0xE63946)}};
        m_kinds[kTeapot] = {"teapot", 34, 28, true, 2, true, true, true, true,
                            {Colour::hex(0xFFFFFF), Colour::hex(0xF4A261), Colour::hex(0x6A4C93), Colour::hex(0x52B788)}};
        m_kinds[kShaker] = {"shaker", 8, 16, false, 1, true, true, true, true,
                            {Colour::hex(0xF8F9FA), Colour::hex(0x343A40)}};
        m_kinds[kTowel] = {"tea towel", 18, 30, false, 1, true, true, true, false,
                           {Colour::hex(0xF8F9FA), Colour::hex(0xFFD6A5), Colour::hex(0xA8DADC), Colour::hex(0xE63946)}};
    }

    const char* name() const override { return "kitchen"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    // Must agree with the names below and with the cases in compose() and drawBackdrop().
    int layoutCount() const override { return 4; }
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"window and shelf", "dining table", "pantry shelves", "counter close up"};
        // The modulo keeps a non-negative layout inside the table, so 4 gives the first name
        // again. A negative layout would still produce a negative index.
        return names[layout % 4];
    }

    // horizon = top of the counter (of the table in layout 1); the shelf hangs at shelfY.
    static double shelfY(const Scene& s) { return 96 + (s.style % 3) * 6; }
    // Layout 1: the table's ends and the line where the wall meets the floor.
    static double tableX0(const Scene& s) { return 30 + static_cast<double>(s.backdropSeed % 50); }
    // The left end lies in 30..79 and the right end in 250..329, so the table is 171 to 299 wide
    // and the insets used in compose() always leave room between the ends.
    static double tableX1(const Scene& s) { return 250 + static_cast<double>((s.backdropSeed >> 8) % 80); }
    // With the horizon at 160..214 in layout 1, the floor line falls at 196..250.
    static double floorY(const Scene& s) { return s.horizon + 36; }
    // Layout 2: the three shelves, from the top.
    static double pantryShelf(const Scene& s, int i) {
        // Shelf 0 is at top, shelf 2 exactly at the horizon and shelf 1 halfway. With style 0 and
        // a horizon of 286 that gives 86, 186 and 286.
        const double top = 86 + (s.style % 3) * 8;
        return top + i * (s.horizon - top) / 2;
    }

    // Expects s.layout to be set already, and for layout 1 s.backdropSeed too, since the table's
    // ends come from it. Item counts have a fixed part and a part that grows with d, cut down to a
    // whole number: 3 + static_cast<int>(3 * d) is 4 for d = 0.5. The calls share one generator,
    // so adding or moving one changes everything drawn after it.
    void compose(Rng& rng, double d, Scene& s) const override {
        // Has to come before the layouts, because shelfY(), pantryShelf() and the side of the
        // window depend on it. Style 5, for example, puts the window on the right and the shelf at
        // 96 + 2 * 6 = 108.
        s.style = rng.range(0, 5);
        const std::vector<int> tall = {kPot, kKettle, kToaster, kTeapot, kBowl, kBoard, kPlant, kBottle};
        const std::vector<int> small = {kCup, kApple, kLemon, kJar, kShaker, kApple, kCup, kPlate};
        switch (s.layout) {
        // An unknown layout is composed as the window and shelf. drawBackdrop() falls back in the
        // same way, so items and background still match.
        default:
        case 0: {
            s.horizon = rng.uniform(196, 226);
            const double c = s.horizon, sh = shelfY(s);
            // drawBackdrop() repeats this test. Even styles have the window on the left and the
            // shelf and rail on the right, odd styles the reverse.
            const bool windowLeft = s.style % 2 == 0;
            // The wall: a clock and hanging ladles on the rail.
            place(rng, s, kClock, windowLeft ? 250 : 110, windowLeft ? 320 : 170, 76, 80, 1.2, 1.3, 0, 0);
            // The same ends as r0 and r1 in drawBackdrop(), where the rail is drawn at y = 150. A
            // ladle reaches 40 units up from its anchor, which is why the anchors below are at 190
            // to 192.
            const double railX0 = windowLeft ? 170 : 20, railX1 = windowLeft ? 340 : 190;
            scatter(rng, s, {kUtensil}, 2 + static_cast<int>(2 * d), railX0 + 8, railX1 - 8, 190, 192, 1.1, 1.1, 0.1, 0);
            // The shelf.
            const double shelfX0 = windowLeft ? 175 : 15, shelfX1 = windowLeft ? 345 : 185;
            // The anchors sit on the top edge of the board, sh, and stay 8 units inside its ends,
            // so that nothing stands half over the edge.
            scatter(rng, s, {kJar, kJar, kPlate, kCup, kBottle, kShaker, kPlant}, 3 + static_cast<int>(3 * d),
                    shelfX0 + 8, shelfX1 - 8, sh - 0.5, sh, 1.15, 1.15, 0.05 + 0.1 * d, 1);
            // The counter, from the back to its front edge.
            scatter(rng, s, tall, 4 + static_cast<int>(4 * d), 20, 340, c + 2, c + 6, 1.4, 1.4, 0.15 + 0.15 * d, 1);
            // The counter top is a strip 18 units deep. The back row at c + 2 to c + 6 and this
            // front row at c + 10 to c + 16 both stay on it, clear of the cupboard doors.
            scatter(rng, s, small, 3 + static_cast<int>(6 * d), 15, 345, c + 10, c + 16, 1.45, 1.55, 0.15 + 0.15 * d, 1);
            // Tea towels on the cupboard handles.
            for (double x = 4; x < 360; x += 72)
                if (rng.chance(0.3 + 0.3 * d))
                    s.items.push_back(makeItem(rng, kTowel, x + 32, c + 72, 1.1, 2));
            break;
        }
        case 1: {
            // A room: the table in the middle, plants and pots standing on the floor.
            s.horizon = rng.uniform(160, 214);
            // The same helpers give drawBackdrop() its table and floor, so the items land on the
            // table that is painted later.
            const double t = s.horizon, x0 = tableX0(s), x1 = tableX1(s), fl = floorY(s);
            place(rng, s, kClock, 40, 320, 70, 80, 1.3, 1.4, 0, 0);
            scatter(rng, s, {kPlate, kPlate}, rng.range(1, 2), 30, 330, 120, 124, 1.1, 1.1, 0.05, 0);
            // The table top is 30 units deep from t. The tall things take its back part and the
            // small ones its front part, so that the small ones are not lost behind the others.
            scatter(rng, s, tall, 3 + static_cast<int>(3 * d), x0 + 18, x1 - 18, t + 4, t + 10, 1.2, 1.3,
                    0.15 + 0.15 * d, 1);
            scatter(rng, s, small, 5 + static_cast<int>(5 * d), x0 + 14, x1 - 14, t + 16, t + 24, 1.3, 1.4,
                    0.15 + 0.15 * d, 1);
            // These stand on the floor in front of the table. The lowest floor line is 214 + 36 =
            // 250, so the band starts at 320 at most and stays above its lower limit of 334. A
            // horizon beyond 228 would turn the range upside down.
            scatter(rng, s, {kPlant, kPlant, kBowl, kPot}, 2 + static_cast<int>(2 * d), 15, 345, fl + 70, 334, 1.4, 1.6,
                    0.2, 2);
            break;
        }
        case 2: {
            // Pantry shelves along the whole wall, seen near.
            s.horizon = rng.uniform(276, 300);
            const std::vector<int> jars = {kJar, kJar, kBottle, kShaker, kCup, kPlant, kPlate, kJar, kBowl, kTeapot};
            // The shelves are at least (276 - 102) / 2 = 87 units apart, which leaves headroom for
            // the tallest things on them.
            for (int i = 0; i < 3; ++i) {
                const double y = pantryShelf(s, i);
                scatter(rng, s, jars, 4 + static_cast<int>(3 * d), 14, 346, y - 0.5, y, 1.35, 1.35, 0.05 + 0.1 * d, 1);
            }
            // A last row stands at the very bottom, on the cupboard top that drawBackdrop() paints
            // from y = 334.
            scatter(rng, s, {kApple, kLemon, kCup, kApple}, 2 + static_cast<int>(2 * d), 15, 345, 330, 334, 1.5, 1.5, 0.1,
                    1);
            break;
        }
        case 3: {
            // The counter top from above: a wide surface, large things on it.
            s.horizon = rng.uniform(112, 132);
            const double c = s.horizon;
            scatter(rng, s, {kUtensil}, 2 + static_cast<int>(2 * d), 20, 340, c - 28, c - 26, 1.3, 1.3, 0.1, 0);
            // Seen from above, depth becomes height in the picture: the tall things keep to a band
            // at the back, and the mixed ones fill everything from c + 90 down to 334 and are
            // given larger sizes, as they are nearer.
            scatter(rng, s, tall, 3 + static_cast<int>(3 * d), 20, 340, c + 40, c + 70, 1.5, 1.6, 0.18 + 0.12 * d, 1);
            scatter(rng, s, {kBoard, kBowl, kPlate, kCup, kApple, kLemon, kJar, kShaker, kTeapot, kCup},
                    7 + static_cast<int>(7 * d), 15, 345, c + 90, 334, 1.6, 1.9, 0.18 + 0.12 * d, 1);
            break;
        }
        }
    }

    // Covers the full width between y0 and y1. Nothing is clipped, so the last row may reach below
    // y1: from 0 to 95 with size 20 the last row starts at 80 and ends at 99. Both callers paint
    // the counter from y1 downwards afterwards, which hides the excess, so that order must stay.
    static void tiles(cairo_t* cr, double y0, double y1, const Colour& tile, double size) {
        cairo_rectangle(cr, 0, y0, 360, y1 - y0);
        P::flat(cr, tile.shade(0.35));
        for (double y = y0; y < y1; y += size)
            for (double x = ((static_cast<int>((y - y0) / size) % 2) ? -size / 2 : 0); x < 360; x += size) {
                // Each tile is inset by 1 on every side, so the lighter fill underneath shows as
                // joints 2 units wide.
                P::roundedRect(cr, x + 1, y + 1, size - 2, size - 2, 2);
                P::flat(cr, tile);
            }
    }

    // wx, wy, ww and wh describe the glass. The frame goes 6 units further on each side, which
    // callers must allow for when they place something next to it.
    static void window(cairo_t* cr, double wx, double wy, double ww, double wh) {
        P::roundedRect(cr, wx - 6, wy - 6, ww + 12, wh + 12, 3);
        P::flat(cr, Colour::hex(0xF8F9FA));
        P::verticalGradient(cr, wx, wy, ww, wh, {{0, Colour::hex(0x7EC8E3)}, {1, Colour::hex(0xD6F0FA)}});
        // The clip keeps the greenery and the cloud inside the glass. It has to be undone before
        // the glazing bars, and before anything else the caller draws.
        cairo_save(cr);
        cairo_rectangle(cr, wx, wy, ww, wh);
        cairo_clip(cr);
        // These offsets are fixed and do not scale with the width. In a window only 80 wide, the
        // third circle starts at 110 - 28 = 82 and is clipped away completely.
        P::blob(cr, {{{wx + 30, wy + wh - 10}, 26}, {{wx + 60, wy + wh + 4}, 30}, {{wx + 110, wy + wh}, 28}},
                Colour::hex(0x95D5B2), 0, false);
        P::blob(cr, {{{wx + ww * 0.7, wy + 30}, 8}, {{wx + ww * 0.8, wy + 26}, 10}, {{wx + ww * 0.9, wy + 30}, 7}},
                Colour::hex(0xFFFFFF), 0, false);
        cairo_restore(cr);
        P::line(cr, wx + ww / 2, wy, wx + ww / 2, wy + wh, Colour::hex(0xF8F9FA), 5);
        P::line(cr, wx, wy + wh / 2, wx + ww, wy + wh / 2, Colour::hex(0xF8F9FA), 5);
    }

    // Paints from back to front, so later shapes cover earlier ones. It reads the scene without
    // changing it and expects the style and horizon that compose() chose.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        const double c = s.horizon, sh = shelfY(s);
        static const Colour walls[] = {Colour::hex(0xFFF3E0), Colour::hex(0xE8F4EA), Colour::hex(0xEAF2FB)};
        static const Colour tileColours[] = {Colour::hex(0xA8DADC), Colour::hex(0xFFD6A5), Colour::hex(0xCDB4DB)};
        const Colour wall = walls[s.style % 3];
        // Dividing by 2 first makes the tile change at a different pace from the wall: styles 0 to
        // 5 give six different pairs of wall and tile.
        const Colour tile = tileColours[(s.style / 2) % 3];
        switch (s.layout) {
        default:
        case 0: {
            const bool windowLeft = s.style % 2 == 0;
            P::verticalGradient(cr, 0, 0, 360, c, {{0, wall.shade(-0.06)}, {1, wall}});
            // Drawn before the window, which may reach down into the tiled band and then has to
            // cover it.
            tiles(cr, c - 70, c, tile, 14);
            // The window with a view of the sky and a tree.
            const double ww = 110 + static_cast<double>(s.backdropSeed % 40), wh = 80 + static_cast<double>((s.backdropSeed >> 6) % 30);
            // On the left the window starts at 12 to 31. On the right its position follows from
            // its width, so that the glass always ends at 340.
            const double wx = windowLeft ? 12 + static_cast<double>((s.backdropSeed >> 12) % 20) : 340 - ww;
            // The glass ends at 41 + 109 = 150 at the lowest and the sill at 160, well above the
            // counter, which starts at 196 or below.
            const double wy = 18 + static_cast<double>((s.backdropSeed >> 18) % 24);
            window(cr, wx, wy, ww, wh);
            P::roundedRect(cr, wx - 10, wy + wh + 4, ww + 20, 6, 2);
            P::shaded(cr, Colour::hex(0xE9ECEF));
            // Shelf and utensil rail on the other side.
            const double x0 = windowLeft ? 175 : 15, x1 = windowLeft ? 345 : 185;
            // The upper edge is exactly sh, the line on which compose() stands the items.
            P::roundedRect(cr, x0, sh, x1 - x0, 6, 1.5);
            P::shaded(cr, Colour::hex(0xB08968));
            for (double bx : {x0 + 14, x1 - 20}) {
                P::polygon(cr, {{bx, sh + 6}, {bx + 6, sh + 6}, {bx + 6, sh + 18}});
                P::flat(cr, Colour::hex(0x7F5539));
            }
            const double r0 = windowLeft ? 170 : 20, r1 = windowLeft ? 340 : 190;
            P::line(cr, r0, 150, r1, 150, kSteel.shade(-0.2), 3);
            // Counter top and cupboards.
            P::verticalGradient(cr, 0, c, 360, 18, {{0, Colour::hex(0xC9A66B)}, {1, Colour::hex(0xA47E4E)}});
            P::line(cr, 0, c + 18, 360, c + 18, Colour::hex(0x7F5539), 2);
            static const Colour doors[] = {Colour::hex(0x6C9A8B), Colour::hex(0xF1E3C8), Colour::hex(0x2F3E56),
                                           Colour::hex(0xB5838D)};
            // The seed moves the choice by 0 to 2 places, so the door colour is not tied to the
            // wall colour. Style 5 with a shift of 2 gives 7 % 4 = 3, the last colour.
            const Colour door = doors[(s.style + s.backdropSeed % 3) % 4];
            P::verticalGradient(cr, 0, c + 19, 360, 340 - c, {{0, door}, {1, door.shade(-0.18)}});
            // Five columns, each 64 wide with a gap of 8, the last ending at 356. compose() steps
            // through the same columns to hang the towels.
            for (double x = 4; x < 360; x += 72) {
                P::roundedRect(cr, x, c + 26, 64, 28, 3);
                P::stroke(cr, door.shade(-0.35), 1.5);
                P::roundedRect(cr, x, c + 60, 64, 340 - c, 3);
                P::stroke(cr, door.shade(-0.35), 1.5);
                // The upper handle is centred on x + 32. A towel has its anchor at x + 32, c + 72
                // and size 1.1, so its top edge is 33 units higher, at c + 39, right on this
                // handle.
                P::roundedRect(cr, x + 24, c + 38, 16, 3, 1.5);
                P::flat(cr, Colour::hex(0xDEE2E6));
                P::roundedRect(cr, x + 24, c + 70, 16, 3, 1.5);
                P::flat(cr, Colour::hex(0xDEE2E6));
            }
            // Drawn last, because the outlines of the lower doors run on to y = 400 and this strip
            // has to cross them.
            P::verticalGradient(cr, 0, 322, 360, 18, {{0, Colour::hex(0xB08968)}, {1, Colour::hex(0x9C6644)}});
            break;
        }
        case 1: {
            const double fl = floorY(s), x0 = tableX0(s), x1 = tableX1(s);
            // Light or dark walls and floors, so that no two rooms look alike.
            static const Colour papers[] = {Colour::hex(0xF6E7CB), Colour::hex(0x3D5A80), Colour::hex(0xE2ECE9),
                                            Colour::hex(0x6B4E71), Colour::hex(0xDDE5B6)};
            static const Colour floors[] = {Colour::hex(0xB08968), Colour::hex(0xE6CCB2), Colour::hex(0x6F4518)};
            // The seed shifts the choice by 0 to 4, so every style can get any of the five papers.
            const Colour paper = papers[(s.style + s.backdropSeed % 5) % 5];
            const Colour boards = floors[(s.backdropSeed >> 4) % 3];
            P::verticalGradient(cr, 0, 0, 360, fl, {{0, paper.shade(-0.08)}, {1, paper}});
            for (double x = 12; x < 360; x += 24)
                P::line(cr, x, 0, x, fl, paper.shade(-0.06), 5);
            const double ww = 80 + static_cast<double>((s.backdropSeed >> 8) % 60);
            // The width is 80 to 139, so the modulus is never below 181. The left edge starts at
            // 20 and the glass ends at 339 at most, whatever the seed.
            window(cr, 20 + static_cast<double>((s.backdropSeed >> 14) % static_cast<int>(320 - ww)), 16, ww, 70 + ww * 0.15);
            // Wooden floor boards.
            P::verticalGradient(cr, 0, fl, 360, 340 - fl, {{0, boards}, {1, boards.shade(-0.2)}});
            // Each gap is 15% wider than the one before (8, 9.2, 10.6 and so on), which makes the
            // floor seem to come towards the viewer.
            for (double y = fl + 8, step = 8; y < 340; y += step, step *= 1.15)
                P::line(cr, 0, y, 360, y, boards.shade(-0.3), 0.8);
            // The table: top, cloth and legs.
            const double t = s.horizon;
            // The legs come before the top, which covers their upper 4 units, so no gap shows at
            // the joint.
            for (double lx : {x0 + 10, x1 - 16}) {
                // The t cancels out: the feet are always at fl + 88, which is 338 for the lowest
                // floor line and so just inside the picture.
                P::roundedRect(cr, lx, t + 26, 6, fl + 62 - t, 1.5);
                P::shaded(cr, Colour::hex(0x7F5539), 0.8);
            }
            P::roundedRect(cr, x0, t, x1 - x0, 30, 3);
            P::shaded(cr, tile.shade(0.2), 1.2);
            for (double x = x0 + 8; x < x1 - 4; x += 16) {
                cairo_rectangle(cr, x, t + 2, 8, 26);
                P::flat(cr, tile.shade(-0.05), 0.6);
            }
            break;
        }
        case 2: {
            P::verticalGradient(cr, 0, 0, 360, 340, {{0, wall.shade(-0.12)}, {1, wall.shade(-0.02)}});
            for (double x = 0; x < 360; x += 30)
                P::line(cr, x, 0, x, 340, wall.shade(-0.16), 1);
            // The shelves with brackets, and a low cupboard top at the bottom.
            for (int i = 0; i < 3; ++i) {
                // Same helper as in compose(), so the jars stand on the upper edge of this board.
                const double y = pantryShelf(s, i);
                P::roundedRect(cr, 0, y, 360, 8, 1.5);
                P::shaded(cr, Colour::hex(0xB08968));
                for (double bx : {40.0, 180.0, 320.0}) {
                    P::polygon(cr, {{bx, y + 8}, {bx + 8, y + 8}, {bx + 8, y + 24}});
                    P::flat(cr, Colour::hex(0x7F5539));
                }
            }
            P::verticalGradient(cr, 0, 334, 360, 6, {{0, Colour::hex(0xC9A66B)}, {1, Colour::hex(0xA47E4E)}});
            break;
        }
        case 3: {
            tiles(cr, 0, c - 20, tile, 20);
            // Has to follow the tiles, which would otherwise paint over the rail.
            P::line(cr, 0, c - 62, 360, c - 62, kSteel.shade(-0.2), 3);
            // The counter top, its grain widening towards the front.
            P::verticalGradient(cr, 0, c - 20, 360, 360 - c, {{0, Colour::hex(0xD9B991)}, {1, Colour::hex(0xB88B5A)}});
            P::line(cr, 0, c - 20, 360, c - 20, Colour::hex(0x7F5539), 2);
            // The gaps grow by 18% each time: 10, 11.8, 13.9 and so on. The curve bends 3 units up
            // and then 3 down, but starts and ends at the same height.
            for (double y = c - 8, step = 10; y < 340; y += step, step *= 1.18) {
                cairo_move_to(cr, 0, y);
                cairo_curve_to(cr, 120, y - 3, 240, y + 3, 360, y);
                P::stroke(cr, Colour::hex(0xB08968), 0.9);
            }
            break;
        }
        }
    }

    // Draws in the item's own coordinates: the anchor is at (0, 0) and the body extends upwards
    // into negative y, so the caller has to set position and size on cr first. Bits 1 and 2 of
    // detail switch variants on and off independently. An unknown kind draws nothing.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kPot: {
            P::groundShadow(cr, 0, 0, 20, 2.5, 0.2);
            // Both handles go into one path and are filled together. They come before the body,
            // which overlaps their inner ends by 1 unit.
            P::roundedRect(cr, -24, -20, 8, 4, 2);
            P::roundedRect(cr, 16, -20, 8, 4, 2);
            P::shaded(cr, kDark);
            P::roundedRect(cr, -17, -24, 34, 24, 4);
            P::shaded(cr, it.main);
            P::ellipse(cr, 0, -24, 18, 3.5);
            P::shaded(cr, it.main.shade(-0.25));
            // The knob is there when the bit is clear, so the plain pot with detail 0 has one. Bit
            // 2 adds three wisps of steam, with or without the knob.
            if (!(it.detail & 1)) {
                P::roundedRect(cr, -3.5, -30, 7, 5, 2);
                P::shaded(cr, kDark);
            }
            if (it.detail & 2)
                for (int i = 0; i < 3; ++i) {
                    cairo_move_to(cr, -6 + i * 6, -32);
                    cairo_curve_to(cr, -9 + i * 6, -36, -3 + i * 6, -40, -6 + i * 6, -44);
                    P::stroke(cr, Colour::hex(0x9AA5B1), 1.6);
                }
            P::shine(cr, -10, -14, 3, 6, 0.3);
            break;
        }
        case kKettle: {
            P::groundShadow(cr, 0, 0, 15, 2.2);
            cairo_move_to(cr, 10, -10);
            cairo_line_to(cr, 20, -20);
            cairo_line_to(cr, 22, -18);
            cairo_line_to(cr, 13, -5);
            cairo_close_path(cr);
            P::shaded(cr, it.main.shade(-0.1));
            cairo_move_to(cr, -13, 0);
            cairo_curve_to(cr, -16, -14, -10, -22, 0, -22);
            cairo_curve_to(cr, 10, -22, 16, -14, 13, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // In cairo y points down and angles grow clockwise, so this arc from 189 to 351
            // degrees passes over the top and forms the handle.
            cairo_arc(cr, 0, -21, 9, M_PI * 1.05, M_PI * 1.95);
            P::stroke(cr, kDark, 2.4);
            P::circle(cr, 0, -23, 2.2);
            P::flat(cr, kDark);
            if (it.detail & 1) {
                P::circle(cr, 0, -10, 4);
                P::flat(cr, Colour::hex(0xFFFFFF));
                P::circle(cr, 0, -10, 2);
                P::flat(cr, Colour::hex(0xE63946));
            }
            P::shine(cr, -7, -13, 2.5, 5, 0.35);
            break;
        }
        case kCup: {
            P::groundShadow(cr, 0, 0, 9, 1.5);
            // A full ring, of which the body drawn next hides the left part, leaving only the ear
            // of the cup.
            P::circle(cr, 7.5, -8, 4);
            P::stroke(cr, it.main.shade(-0.3), 2);
            P::polygon(cr, {{-7, -14}, {7, -14}, {5.5, 0}, {-5.5, 0}});
            P::shaded(cr, it.main);
            if (it.detail & 1) {
                P::circle(cr, 0, -7, 2.6);
                // The dot takes its colour from the brightness of the cup: red on a light one,
                // white on a dark one, so that it stays visible.
                P::flat(cr, it.main.luma() > 0.6 ? Colour::hex(0xE63946) : Colour::hex(0xFFFFFF));
            }
            break;
        }
        case kJar: {
            P::groundShadow(cr, 0, 0, 9, 1.5);
            P::roundedRect(cr, -8, -20, 16, 20, 3);
            P::shaded(cr, Colour::hex(0xE3F2FD), 0.9);
            // The main colour is that of the contents; the glass is always the same pale blue.
            // Label and lid colour depend on separate bits, which gives four looks per colour.
            P::roundedRect(cr, -7, -15, 14, 14, 2.5);
            P::flat(cr, it.main);
            if (!(it.detail & 2)) {
                P::roundedRect(cr, -5, -12, 10, 6, 1);
                P::flat(cr, Colour::hex(0xFFFFFF));
            }
            P::roundedRect(cr, -8.5, -25, 17, 5, 1.5);
            P::shaded(cr, (it.detail & 1) ? Colour::hex(0xD62828) : Colour::hex(0x3D405B));
            break;
        }
        case kBottle: {
            P::groundShadow(cr, 0, 0, 6, 1.2);
            cairo_move_to(cr, -5, 0);
            cairo_line_to(cr, -5, -22);
            cairo_curve_to(cr, -5, -27, -2, -27, -2, -30);
            cairo_line_to(cr, -2, -34);
            cairo_line_to(cr, 2, -34);
            cairo_line_to(cr, 2, -30);
            cairo_curve_to(cr, 2, -27, 5, -27, 5, -22);
            cairo_line_to(cr, 5, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -2.5, -37, 5, 4, 1);
            P::flat(cr, Colour::hex(0xC9A66B));
            if (!(it.detail & 1)) {
                P::roundedRect(cr, -5, -16, 10, 8, 1);
                P::flat(cr, Colour::hex(0xFFF3E0));
            }
            P::shine(cr, -2.5, -12, 1, 6, 0.4);
            break;
        }
        case kBowl: {
            P::groundShadow(cr, 0, 0, 19, 2.2);
            // The fruit is drawn first so that the bowl, painted last, hides its lower half and
            // the fruit seems to lie inside. Only the bowl takes the main colour.
            P::circle(cr, -9, -15, 6);
            P::rounded(cr, Colour::hex(0xD62828), 0.8);
            P::circle(cr, 8, -16, 6);
            P::rounded(cr, Colour::hex(0x80B918), 0.8);
            if (!(it.detail & 1)) {
                cairo_move_to(cr, -12, -21);
                cairo_curve_to(cr, -4, -30, 8, -30, 14, -22);
                cairo_curve_to(cr, 6, -25, -4, -25, -12, -19);
                cairo_close_path(cr);
                P::shaded(cr, Colour::hex(0xFFE066), 0.8);
            }
            if (it.detail & 2) {
                P::ellipse(cr, 0, -19, 5, 6);
                P::rounded(cr, Colour::hex(0x6A4C93), 0.8);
            }
            cairo_move_to(cr, -20, -13);
            cairo_curve_to(cr, -18, 0, 18, 0, 20, -13);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            break;
        }
        case kToaster: {
            P::groundShadow(cr, 0, 0, 16, 2);
            // The slices reach from -28 to -18 and the body starts at -21, so the body has to be
            // drawn after them to hide their lower ends.
            if (it.detail & 1) {
                P::roundedRect(cr, -10, -28, 8, 10, 1.5);
                P::roundedRect(cr, 2, -28, 8, 10, 1.5);
                P::shaded(cr, Colour::hex(0xD4A373), 0.8);
            }
            P::roundedRect(cr, -16, -21, 32, 21, 6);
            P::shaded(cr, it.main);
            P::line(cr, -10, -21, -2, -21, kDark, 1.5);
            P::line(cr, 2, -21, 10, -21, kDark, 1.5);
            P::roundedRect(cr, 14, -14, 5, 3, 1);
            P::flat(cr, kDark);
            P::shine(cr, -9, -12, 3, 5, 0.35);
            break;
        }
        case kBoard: {
            P::groundShadow(cr, 0, 0, 24, 2);
            P::roundedRect(cr, -24, -5, 48, 5, 2);
            P::shaded(cr, it.main);
            P::circle(cr, 20, -2.5, 1.2);
            P::flat(cr, it.main.shade(-0.5));
            P::circle(cr, -10, -9, 5);
            P::rounded(cr, Colour::hex(0xE63946), 0.7);
            if (!(it.detail & 1)) {
                cairo_move_to(cr, 0, -6);
                cairo_line_to(cr, 16, -10);
                cairo_line_to(cr, 16, -6);
                cairo_close_path(cr);
                P::shaded(cr, Colour::hex(0xF77F00), 0.7);
            }
            if (it.detail & 2) {
                P::roundedRect(cr, -22, -14, 8, 2.5, 1);
                P::flat(cr, kDark);
                P::polygon(cr, {{-14, -14}, {6, -14.5}, {6, -11.5}, {-14, -11.5}});
                P::shaded(cr, kSteel, 0.6);
            }
            break;
        }
        case kPlant: {
            P::groundShadow(cr, 0, 0, 10, 1.8);
            // Each cairo_move_to starts a new stem in the same path, and the single stroke after
            // the loop draws all five. The next loop repeats the end point formula to put a leaf
            // on every tip: i = -2 ends at (-10, -22), i = 0 at (0, -26).
            for (int i = -2; i <= 2; ++i) {
                cairo_move_to(cr, 0, -12);
                cairo_curve_to(cr, i * 3, -18, i * 5, -22, i * 5, -26 + std::abs(i) * 2);
            }
            P::stroke(cr, Colour::hex(0x2D6A4F), 1.4);
            for (int i = -2; i <= 2; ++i) {
                P::ellipse(cr, i * 5, -26 + std::abs(i) * 2, 3, 2);
                P::flat(cr, Colour::hex(0x52B788));
            }
            if (it.detail & 1)
                for (int i : {-1, 1}) {
                    P::circle(cr, i * 5, -20, 2.2);
                    P::flat(cr, Colour::hex(0xF8F9FA));
                }
            // Drawn last, so that the rim covers the spot where the stems meet.
            P::polygon(cr, {{-9, -12}, {9, -12}, {7, 0}, {-7, 0}});
            P::shaded(cr, it.main);
            break;
        }
        case kApple:
            P::groundShadow(cr, 0, 0, 6, 1.2);
            P::circle(cr, 0, -5.5, 5.5);
            P::rounded(cr, it.main, 0.7);
            P::line(cr, 0, -10, 1, -13, Colour::hex(0x6F4518), 1.1);
            if (it.detail & 1) {
                P::ellipse(cr, 3.5, -12.5, 2.8, 1.4);
                P::flat(cr, Colour::hex(0x38B000));
            }
            break;
        case kLemon:
            P::groundShadow(cr, 0, 0, 7, 1.2);
            P::ellipse(cr, 0, -4.5, 7, 4.5);
            P::rounded(cr, it.main, 0.7);
            P::circle(cr, 7, -4.5, 1.2);
            P::flat(cr, it.main.shade(-0.2));
            break;
        case kPlate: {
            // The plate stands upright, facing the viewer. Its lower edge is at -1, inside the
            // small stand that is drawn over it and reaches from -2 to 0.
            P::circle(cr, 0, -13, 12);
            P::shaded(cr, it.main, 0.9);
            P::circle(cr, 0, -13, 8);
            P::stroke(cr, it.main.shade(-0.2), 1);
            if (it.detail & 1) {
                P::circle(cr, 0, -13, 10);
                P::stroke(cr, Colour::hex(0x1D3557), 1.6);
            }
            P::roundedRect(cr, -8, -2, 16, 2, 1);
            P::flat(cr, Colour::hex(0x7F5539));
            break;
        }
        case kClock: {
            P::circle(cr, 0, -17, 16);
            P::shaded(cr, it.main);
            P::circle(cr, 0, -17, 12.5);
            P::shaded(cr, Colour::hex(0xFFFFFF), 0.8);
            // Twelve marks, 30 degrees apart; every third one, at 12, 3, 6 and 9 o'clock, is
            // thicker.
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6;
                P::line(cr, 10 * std::cos(a), -17 + 10 * std::sin(a), 11.5 * std::cos(a), -17 + 11.5 * std::sin(a), kDark,
                        i % 3 == 0 ? 1.6 : 0.8);
            }
            // Angles in radians, clockwise from 12 o'clock. Angle 0 points to the right for cos
            // and sin, hence the M_PI / 2 subtracted below. Detail 0 shows about a quarter past
            // one: 0.6 is 34 degrees and 1.6 is 92. Detail 3 shows about twenty to five.
            const double hour = (it.detail & 1) ? 2.4 : 0.6, minute = (it.detail & 2) ? 4.2 : 1.6;
            P::line(cr, 0, -17, 6 * std::cos(hour - M_PI / 2), -17 + 6 * std::sin(hour - M_PI / 2), kDark, 2);
            P::line(cr, 0, -17, 9 * std::cos(minute - M_PI / 2), -17 + 9 * std::sin(minute - M_PI / 2), kDark, 1.3);
            break;
        }
        case kUtensil: {
            // Hangs from the rail 40 units above its anchor.
            P::line(cr, 0, -40, 0, -37, kSteel.shade(-0.3), 1.5);
            cairo_arc(cr, 0, -40, 2.5, 0, 2 * M_PI);
            P::stroke(cr, kSteel.shade(-0.3), 1);
            P::roundedRect(cr, -1.5, -37, 3, 26, 1);
            P::shaded(cr, it.main, 0.7);
            if (it.detail & 1) {
                P::roundedRect(cr, -6, -12, 12, 12, 2);
                P::shaded(cr, it.main, 0.8);
                for (double x : {-2.5, 0.0, 2.5})
                    P::line(cr, x, -10, x, -2, it.main.shade(-0.3), 0.8);
            } else {
                // The half circle from 0 to M_PI runs through the bottom, as y points down.
                // Closing the path gives the ladle its straight upper edge.
                cairo_arc(cr, 1, -7, 6, 0, M_PI);
                cairo_close_path(cr);
                P::shaded(cr, it.main, 0.8);
            }
            break;
        }
        case kTeapot: {
            P::groundShadow(cr, 0, 0, 15, 2);
            cairo_move_to(cr, -12, -12);
            cairo_curve_to(cr, -18, -14, -20, -20, -22, -22);
            cairo_line_to(cr, -19, -23);
            cairo_curve_to(cr, -16, -18, -14, -17, -11, -17);
            P::shaded(cr, it.main.shade(-0.1));
            // The right half of a circle. Like the spout, it is drawn before the body, which
            // covers the places where they join.
            cairo_arc(cr, 13, -11, 5, -M_PI / 2, M_PI / 2);
            P::stroke(cr, it.main.shade(-0.3), 2.2);
            P::ellipse(cr, 0, -11, 13, 11);
            P::shaded(cr, it.main);
            P::ellipse(cr, 0, -22, 6, 2);
            P::shaded(cr, it.main.shade(-0.1));
            P::circle(cr, 0, -25, 2);
            P::shaded(cr, (it.detail & 2) ? Colour::hex(0xFFB703) : it.main, 0.7);
            if (it.detail & 1)
                for (double a : {-0.8, 0.0, 0.8}) {
                    // The three dots lie on a shallow curve around the belly: the middle one at
                    // (0, -8), the outer ones at about 5 to either side and 0.9 higher.
                    P::circle(cr, 7 * std::sin(a), -11 + 3 * std::cos(a), 2.2);
                    P::flat(cr, it.main.luma() > 0.6 ? Colour::hex(0x3A86FF) : Colour::hex(0xFFFFFF));
                }
            break;
        }
        case kTowel: {
            // Hangs from a cupboard handle 30 units above its anchor.
            P::polygon(cr, {{-7, -30}, {7, -30}, {8, 0}, {-8, 0}});
            P::shaded(cr, it.main, 0.8);
            const Colour stripe = it.main.luma() > 0.6 ? Colour::hex(0xD62828) : Colour::hex(0xF8F9FA);
            // Both branches need the same type, so the vectors are spelled out. The braces matter
            // too: they make a list with one stripe at -8, not a vector of a given size.
            for (double y : (it.detail & 1) ? std::vector<double>{-8} : std::vector<double>{-8, -4})
                P::line(cr, -7.6, y, 7.6, y, stripe, 2);
            P::roundedRect(cr, -6, -32, 12, 4, 1.5);
            P::flat(cr, it.main.shade(-0.2));
            break;
        }
        case kShaker: {
            P::groundShadow(cr, 0, 0, 4.5, 1);
            P::roundedRect(cr, -3.5, -13, 7, 13, 2);
            P::shaded(cr, Colour::hex(0xE3F2FD), 0.7);
            P::roundedRect(cr, -3, -8, 6, 7.5, 1.5);
            // The main colour is not painted itself; its brightness only decides between a light
            // and a dark filling.
            P::flat(cr, it.main.luma() > 0.5 ? Colour::hex(0xF8F9FA) : Colour::hex(0x495057));
            P::roundedRect(cr, -3.8, -16, 7.6, 4, 1.5);
            P::shaded(cr, (it.detail & 1) ? Colour::hex(0xE63946) : kSteel, 0.6);
            break;
        }
        }
    }

private:
    // Filled once in the constructor and indexed by Kind. kinds() hands out a reference to it,
    // which is valid only as long as the theme exists.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is local to this file, so this function is the way for other code to get one. The
// caller owns the result.
std::unique_ptr<Theme> makeKitchenTheme() { return std::make_unique<KitchenTheme>(); }
