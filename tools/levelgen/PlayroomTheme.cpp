// The playroom theme: a child's room full of toys: teddy bears, block towers, balls, trains,
// rubber ducks, robots, spinning tops, toy cars, stacking rings, drums and dinosaurs. Layouts: a rug
// under a window and a shelf, a toy cupboard of three shelves seen near, a wide bedroom floor from
// above, a low table top close up.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Builds and paints one of four toy-room scenes. The Kind values index the table filled in the
// constructor, form the lists compose hands to scatter, and select the case in drawItem, so these
// places must agree. compose reads s.layout and stores a style and a horizon in the Scene;
// drawBackdrop reads them back through the same shelf and window helpers, which is what lines the
// furniture up with the toys. drawItem paints a single item around its own origin, and the bits of
// its detail value switch small parts.
enum Kind {
    kTeddy, kBlocks, kBall, kTrain, kDuck, kRobot, kTop, kCar, kRings, kBooks, kDrum, kDinosaur, kPicture, kPlant,
    // kKindCount has to stay last, because the constructor sizes m_kinds by it. A new kind goes
    // before it and needs both an entry in the constructor and a case in drawItem.
    kLamp, kKite, kKindCount
};

const Colour kDark = Colour::hex(0x2B2D42);
const Colour kWhite = Colour::hex(0xFDFCF7);

// After construction the object itself no longer changes: compose leaves its choices in the Scene,
// and the drawing methods work from the Scene or Item they are given.
class PlayroomTheme final : public Theme {
public:
    PlayroomTheme() {
        // The table gets its full size first because the assignments below write by index. Their
        // order is free, but a kind without an assignment would keep an empty default entry.
        m_kinds.resize(kKindCount);
        // The two numbers after the name match the extent drawItem paints, in the same units. The
        // train, for example, has 54 by 24 and its engine and wagon run from x = -26 to 26 and up
        // to y = -24. Change them together with the drawing.
        m_kinds[kTeddy] = {"teddy bear", 28, 32, false, 2, true, true, true, true,
                           {Colour::hex(0xB5835A), Colour::hex(0xE9C46A), Colour::hex(0xF4ACB7), Colour::hex(0x8D6A4F),
                            Colour::hex(0xF8F9FA)}};
        m_kinds[kBlocks] = {"block tower", 20, 32, false, 2, true, true, true, true,
                            {Colour::hex(0xE63946), Colour::hex(0x457B9D), Colour::hex(0xFFB703), Colour::hex(0x2A9D8F)}};
        m_kinds[kBall] = {"ball", 18, 18, true, 1, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0x3A86FF), Colour::hex(0xFFBE0B), Colour::hex(0x8AC926),
                           Colour::hex(0xFFFFFF)}};
        m_kinds[kTrain] = {"toy train", 54, 24, true, 2, true, true, true, true,
                           {Colour::hex(0xD62828), Colour::hex(0x003049), Colour::hex(0x2A9D8F), Colour::hex(0xF77F00)}};
        m_kinds[kDuck] = {"rubber duck", 18, 16, true, 1, true, true, true, true,
                          {Colour::hex(0xFFD60A), Colour::hex(0xFF9F1C), Colour::hex(0x4CC9F0), Colour::hex(0xF72585)}};
        m_kinds[kRobot] = {"toy robot", 20, 32, false, 2, true, true, true, true,
                           {Colour::hex(0xADB5BD), Colour::hex(0x4361EE), Colour::hex(0xF72585), Colour::hex(0x06D6A0)}};
        m_kinds[kTop] = {"spinning top", 18, 20, false, 1, true, true, true, true,
                         {Colour::hex(0x7209B7), Colour::hex(0xF15BB5), Colour::hex(0x00BBF9), Colour::hex(0xFEE440)}};
        m_kinds[kCar] = {"toy car", 30, 16, true, 1, true, true, true, true,
                         {Colour::hex(0x3A86FF), Colour::hex(0xE63946), Colour::hex(0x8AC926), Colour::hex(0xFFBE0B),
                          Colour::hex(0x212529)}};
        m_kinds[kRings] = {"stacking rings", 18, 28, false, 1, true, true, true, true,
                           {Colour::hex(0x6A4C93), Colour::hex(0x1982C4), Colour::hex(0xFF595E)}};
        m_kinds[kBooks] = {"book stack", 26, 16, true, 1, true, true, true, true,
                           {Colour::hex(0x1D3557), Colour::hex(0xE76F51), Colour::hex(0x2A9D8F), Colour::hex(0xE9C46A)}};
        m_kinds[kDrum] = {"drum", 24, 20, false, 1, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0x3A0CA3), Colour::hex(0x06D6A0), Colour::hex(0xF8F9FA)}};
        m_kinds[kDinosaur] = {"toy dinosaur", 34, 24, true, 1, true, true, true, true,
                              {Colour::hex(0x52B788), Colour::hex(0x9B5DE5), Colour::hex(0xF3722C), Colour::hex(0x277DA1)}};
        m_kinds[kPicture] = {"picture", 32, 26, false, 1, true, true, true, false,
                             {Colour::hex(0xE9C46A), Colour::hex(0x264653), Colour::hex(0xE76F51), Colour::hex(0xF8F9FA)}};
        m_kinds[kPlant] = {"potted plant", 22, 34, false, 1, true, true, true, true,
                           {Colour::hex(0xBC6C25), Colour::hex(0xF1FAEE), Colour::hex(0x457B9D), Colour::hex(0xE5989B)}};
        m_kinds[kLamp] = {"lamp", 22, 42, false, 1, true, true, true, false,
                          {Colour::hex(0xFFB4A2), Colour::hex(0xB5E48C), Colour::hex(0x90E0EF), Colour::hex(0xFFFFFF)}};
        m_kinds[kKite] = {"kite", 24, 36, true, 1, true, true, true, false,
                          {Colour::hex(0xE63946), Colour::hex(0x2A9D8F), Colour::hex(0xFFB703), Colour::hex(0x7209B7)}};
    }

    const char* name() const override { return "playroom"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    // The index wraps at 4, so the layout must not be negative. The names follow the case order in
    // compose and drawBackdrop, and their number matches layoutCount.
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"rug and shelf", "toy cupboard", "bedroom floor", "table top"};
        return names[layout % 4];
    }

    // horizon = where the wall meets the floor (the table top in layout 3).
    static double shelfY(const Scene& s) { return 118 + (s.style % 3) * 6; }
    // Even styles put the window on the left and the shelf on the right, odd styles the reverse.
    // compose and drawBackdrop both ask here, so the shelf toys end up on the side where the shelf
    // is painted.
    static bool windowLeft(const Scene& s) { return s.style % 2 == 0; }
    // Layout 1: the three shelves of the cupboard.
    static double cupboardShelf(const Scene& s, int i) {
        // Shelf 0 lies at top, shelf 2 exactly on the horizon and shelf 1 halfway. With style 1
        // and horizon 290, top is 104 and the shelves are at 104, 197 and 290.
        const double top = 98 + (s.style % 3) * 6;
        return top + i * (s.horizon - top) / 2;
    }

    // s.layout must be set on entry. The style is drawn first because shelfY, windowLeft and
    // cupboardShelf depend on it, and cupboardShelf needs the horizon too. All draws come from one
    // generator in sequence, so adding, removing or reordering one changes the scenes that follow
    // from the same seed.
    void compose(Rng& rng, double d, Scene& s) const override {
        s.style = rng.range(0, 5);
        const std::vector<int> toys = {kTeddy, kBlocks, kBall, kTrain, kDuck, kRobot, kTop, kCar, kRings, kBooks, kDrum,
                                       kDinosaur, kBall, kCar};
        // Kinds for the shelves. The widest here is the car with 30; the train with 54 and the
        // dinosaur with 34 are left to the floor list.
        const std::vector<int> small = {kDuck, kTop, kCar, kRings, kBooks, kBall, kBlocks, kRobot, kTeddy};
        switch (s.layout) {
        // A layout outside 0 to 3 gets the rug scene. drawBackdrop has the same default, so the
        // items and the room still match.
        default:
        case 0: {
            // The highest horizon value, 206, still leaves floor for the toys: their range then
            // runs from 230 to 334. The lowest, 160, stays clear of the shelf, which is at 130 at
            // most.
            s.horizon = rng.uniform(160, 206);
            const double h = s.horizon, sh = shelfY(s);
            const bool left = windowLeft(s);
            // Pictures and kites hang over the shelf, on the wall half without the window. Their
            // lower edge is at 70 to 80, while the shelf starts at 118 or lower, which leaves room
            // for the toys standing on it.
            scatter(rng, s, {kPicture, kKite}, rng.range(1, 2), left ? 200 : 30, left ? 330 : 160, 70, 80, 1.1, 1.2, 0.05,
                    0);
            // The y range is just half a unit high and ends at the shelf's upper edge. Items are
            // drawn upwards from their base, so they stand on the board. The x range keeps within
            // the board, 190 to 340 on a shelf from 188 to 344.
            scatter(rng, s, small, 3 + static_cast<int>(3 * d), left ? 190 : 20, left ? 340 : 170, sh - 0.5, sh, 1.0, 1.0,
                    0.05 + 0.1 * d, 1);
            // One lamp or plant goes on the window's side, close to the wall. Its base at h + 10
            // to h + 14 lies behind the toys, which begin at h + 24.
            scatter(rng, s, {kLamp, kPlant}, 1, left ? 20 : 300, left ? 60 : 340, h + 10, h + 14, 1.3, 1.3, 0.1);
            // The number grows with d and the cast drops the fraction: d = 0.5 gives 9 + 6 = 15.
            // The lower limit 334 keeps the bases 6 units inside the picture's bottom edge at 340.
            scatter(rng, s, toys, 9 + static_cast<int>(13 * d), 15, 345, h + 24, 334, 1.1, 1.6, 0.22 + 0.15 * d);
            break;
        }
        case 1: {
            // Here the horizon is the lowest shelf, as cupboardShelf(s, 2) returns it. It has to
            // be set before the loop, and the shelves end up 84 to 100 units apart.
            s.horizon = rng.uniform(278, 298);
            for (int i = 0; i < 3; ++i)
                scatter(rng, s, small, 4 + static_cast<int>(3 * d), 14, 346, cupboardShelf(s, i) - 0.5,
                        cupboardShelf(s, i), 1.35, 1.35, 0.05 + 0.1 * d, 1);
            // A last row stands on the cupboard's bottom strip, which the backdrop paints from 334
            // down. The space under the lowest shelf is small, so the list holds low kinds of 16
            // to 18 units.
            scatter(rng, s, {kBall, kCar, kDuck}, 1 + static_cast<int>(d), 15, 345, 332, 336, 1.5, 1.5, 0.1, 1);
            break;
        }
        case 2: {
            // The bedroom floor from above: a strip of wall, a wide carpet, the bed at one side.
            s.horizon = rng.uniform(84, 130);
            const double h = s.horizon;
            // The bases stay at least 14 units above the floor line, clear of the 6 unit skirting
            // board that drawBackdrop puts there.
            scatter(rng, s, {kPicture, kPicture, kKite}, rng.range(2, 3), 20, 340, h - 20, h - 14, 0.8, 0.9, 0.05, 0);
            scatter(rng, s, toys, 13 + static_cast<int>(16 * d), 15, 345, h + 30, 334, 0.95, 1.45, 0.22 + 0.15 * d);
            break;
        }
        case 3: {
            // Close up on a low table: large toys on the top, the wall above.
            s.horizon = rng.uniform(120, 166);
            // In this layout the wall is painted down to h + 20, so the table's back edge lies
            // below the horizon. That is why no item of the table starts above h + 30.
            const double h = s.horizon;
            scatter(rng, s, {kPicture, kKite}, rng.range(1, 2), 30, 330, h - 40, h - 30, 1.5, 1.6, 0.05, 0);
            // Taller pieces form a back row at h + 30 to h + 40. The mixed toys start at h + 70,
            // so the two rows keep 30 units between their base lines.
            scatter(rng, s, {kLamp, kPlant, kTeddy, kRobot, kBlocks}, 2 + static_cast<int>(d), 20, 340, h + 30, h + 40,
                    1.5, 1.6, 0.2);
            scatter(rng, s, toys, 8 + static_cast<int>(8 * d), 15, 345, h + 70, 334, 1.6, 2.0, 0.22 + 0.12 * d);
            break;
        }
        }
    }

    // Paints the wall between y0 and y1 over the full width of 360. The pattern colours are shades
    // of c itself, so any paper colour works with both patterns.
    static void wallpaper(cairo_t* cr, double y0, double y1, const Colour& c, int style) {
        P::verticalGradient(cr, 0, y0, 360, y1 - y0, {{0, c.shade(-0.05)}, {1, c}});
        // Odd styles get stripes, even styles stars. The same parity sets the window side in
        // windowLeft, so in the rug layout stripes go with a window on the right.
        if (style % 2)
            for (double x = 9; x < 360; x += 18)
                P::line(cr, x, y0, x, y1, c.shade(-0.07), 6);
        else
            for (double y = y0 + 10; y < y1; y += 26)
                for (double x = (static_cast<int>(y) % 2) * 13 + 6; x < 360; x += 26) {
                    // star leaves a path and does not paint, so the flat call after it is what
                    // makes the star visible and clears the path for the next one.
                    P::star(cr, x, y, 4, 1.8, 5);
                    P::flat(cr, c.shade(-0.1));
                }
    }

    // Fills from y0 to the bottom edge at 340, so y0 must be less than 340.
    static void floorboards(cairo_t* cr, double y0, const Colour& c) {
        P::verticalGradient(cr, 0, y0, 360, 340 - y0, {{0, c}, {1, c.shade(-0.18)}});
        // The gaps between the joints grow by 14 percent each, which makes the boards seem nearer
        // towards the bottom. The joints lie 7, 14, about 22 and about 31 units below y0, and so
        // on.
        for (double y = y0 + 7, step = 7; y < 340; y += step, step *= 1.14)
            P::line(cr, 0, y, 360, y, c.shade(-0.28), 0.8);
    }

    // The rectangle is the glass alone. The frame reaches 6 units further on each side and the
    // curtains further still, so the caller has to leave a margin around it.
    static void window(cairo_t* cr, double x, double y, double w, double h) {
        P::roundedRect(cr, x - 6, y - 6, w + 12, h + 12, 3);
        P::flat(cr, kWhite);
        P::verticalGradient(cr, x, y, w, h, {{0, Colour::hex(0x90E0EF)}, {1, Colour::hex(0xE0FBFC)}});
        P::blob(cr, {{{x + w * 0.3, y + h * 0.4}, 8}, {{x + w * 0.42, y + h * 0.34}, 10}, {{x + w * 0.55, y + h * 0.4}, 7}},
                Colour::hex(0xFFFFFF), 0, false);
        // The middle bar comes after the cloud so that the cloud appears to be outside.
        P::line(cr, x + w / 2, y, x + w / 2, y + h, kWhite, 4);
        // Curtains.
        for (int side : {0, 1}) {
            // Each curtain leans inwards at its lower end. For x = 36 the left one has its centre
            // at 32 and runs from 22 to 42 at the top and from 28 to 46 at the bottom; the right
            // one mirrors this.
            const double cx = side ? x + w + 4 : x - 4;
            P::polygon(cr, {{cx - 10, y - 10}, {cx + 10, y - 10}, {cx + (side ? 4 : 14), y + h + 10},
                            {cx - (side ? 14 : 4), y + h + 10}});
            P::shaded(cr, Colour::hex(0xF4978E), 1);
        }
    }

    // Needs the style and horizon that compose stored. The generator is seeded anew from
    // s.backdropSeed on each call, so drawing the same scene again gives the same rug and bed
    // positions.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        static const Colour papers[] = {Colour::hex(0xDCEEF2), Colour::hex(0xFDE2E4), Colour::hex(0xE2F0CB),
                                        Colour::hex(0xFFF1C1), Colour::hex(0xE4DFF5), Colour::hex(0xFFE5D9)};
        static const Colour woods[] = {Colour::hex(0xD4A373), Colour::hex(0xBC8A5F), Colour::hex(0xE6CCB2)};
        // The style also fixes the wood and, through shelfY and cupboardShelf, the shelf height.
        // Styles 0 and 3, for instance, share the first wood and the highest shelf and differ in
        // paper and window side.
        const Colour paper = papers[s.style % 6];
        const Colour wood = woods[s.style % 3];
        switch (s.layout) {
        default:
        case 0: {
            wallpaper(cr, 0, h, paper, s.style);
            const bool left = windowLeft(s);
            // The two positions mirror each other around the picture's centre: 36 to 156 on the
            // left, 204 to 324 on the right. The shelf below does the same with 188 to 344 and 16
            // to 172.
            window(cr, left ? 36 : 204, 30, 120, 96);
            const double x0 = left ? 188 : 16, x1 = left ? 344 : 172, sh = shelfY(s);
            P::roundedRect(cr, x0, sh, x1 - x0, 7, 1.5);
            P::shaded(cr, wood);
            P::roundedRect(cr, 0, h - 8, 360, 8, 1);
            P::shaded(cr, kWhite, 0.8);
            // The floor follows the skirting board so that its top covers the half of the board's
            // outline that falls below h.
            floorboards(cr, h, wood);
            // The round rug.
            const double rx = rng.uniform(130, 230), ry = (h + 340) / 2 + 20;
            // The centre lies 20 units below the middle of the floor. At the largest horizon, 206,
            // that is 293, so the rug ends at 339, just inside the picture. rx between 130 and 230
            // keeps its sides within 0 to 360.
            P::ellipse(cr, rx, ry, 130, 46);
            P::flat(cr, Colour::hex(0x6D597A));
            // The bands are whole ellipses laid on each other, so they have to go from the largest
            // to the smallest.
            P::ellipse(cr, rx, ry, 112, 38);
            P::flat(cr, Colour::hex(0xB56576));
            P::ellipse(cr, rx, ry, 80, 26);
            P::flat(cr, Colour::hex(0xEAAC8B));
            break;
        }
        case 1: {
            // The cupboard: its sides, its back and three shelves.
            P::verticalGradient(cr, 0, 0, 360, 340, {{0, wood.shade(-0.35)}, {1, wood.shade(-0.2)}});
            // The back panel runs from 8 to 352 and leaves 8 units of the dark wood on each side,
            // which become the cupboard's side walls.
            cairo_rectangle(cr, 8, 0, 344, 340);
            P::flat(cr, paper.shade(-0.08));
            // 43 divides the panel's 344 units into eight equal boards.
            for (double x = 8; x < 352; x += 43)
                P::line(cr, x, 0, x, 340, paper.shade(-0.14), 1);
            for (int i = 0; i < 3; ++i) {
                // The same function gave compose the toys' base lines, so the upper edge of each
                // board is where they stand. The boards span all 360 units and cover the side
                // walls.
                const double y = cupboardShelf(s, i);
                P::roundedRect(cr, 0, y, 360, 9, 1.5);
                P::shaded(cr, wood);
            }
            P::verticalGradient(cr, 0, 334, 360, 6, {{0, wood}, {1, wood.shade(-0.2)}});
            break;
        }
        case 2: {
            wallpaper(cr, 0, h, paper, s.style);
            P::roundedRect(cr, 0, h - 6, 360, 6, 1);
            P::shaded(cr, kWhite, 0.8);
            // Carpet with a border, and the end of the bed at one side.
            static const Colour carpets[] = {Colour::hex(0x90BE6D), Colour::hex(0x4D908E), Colour::hex(0xF9C74F),
                                             Colour::hex(0xF1FAEE), Colour::hex(0x3A0CA3)};
            // The seed shifts the carpet choice, so one wallpaper can come with different carpets.
            // With style 4 and a seed remainder of 3 the index is 7 % 5 = 2.
            const Colour carpet = carpets[(s.style + s.backdropSeed % 5) % 5];
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, carpet.shade(0.1)}, {1, carpet.shade(-0.1)}});
            // The border is 300 units wide at the wall and 352 at the front, which gives the floor
            // its depth.
            P::polygon(cr, {{30, h + 14}, {330, h + 14}, {356, 334}, {4, 334}});
            P::stroke(cr, carpet.shade(-0.3), 3);
            const double bx = rng.uniform(230, 280);
            // The bed starts 40 units above the floor line and therefore has to follow the wall
            // and the carpet. Its right side lies at 372, beyond the edge at 360, so no outline
            // shows there and the bed seems to go on.
            P::polygon(cr, {{bx, h - 40}, {372, h - 40}, {372, h + 120}, {bx + 40, h + 96}});
            P::shaded(cr, Colour::hex(0x5E60CE), 1.2);
            P::roundedRect(cr, bx + 6, h - 56, 70, 26, 8);
            P::shaded(cr, kWhite, 1);
            break;
        }
        case 3: {
            // The wall goes 20 units past the horizon, to the line where the table's gradient
            // begins. Both use h + 20, and 320 - h is what remains down to 340.
            wallpaper(cr, 0, h + 20, paper, s.style);
            // The table top, seen from just above it.
            P::verticalGradient(cr, 0, h + 20, 360, 320 - h, {{0, wood.shade(0.08)}, {1, wood.shade(-0.12)}});
            P::line(cr, 0, h + 20, 360, h + 20, wood.shade(-0.4), 2);
            // Grain lines spread out by a factor of 1.2 towards the viewer: they lie 40, 56, about
            // 75 and about 98 units below h. The opposite control points, 3 up and 3 down, bend
            // each into a slight wave.
            for (double y = h + 40, step = 16; y < 340; y += step, step *= 1.2) {
                cairo_move_to(cr, 0, y);
                cairo_curve_to(cr, 120, y - 3, 240, y + 3, 360, y);
                P::stroke(cr, wood.shade(-0.15), 0.9);
            }
            break;
        }
        }
    }

    // Items are drawn around the middle of their base: y = 0 is the ground and negative y goes up.
    // The position in the scene is not applied here, so the caller must have set the
    // transformation. Later shapes cover earlier ones, so the order within each case matters.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kTeddy: {
            P::groundShadow(cr, 0, 0, 13, 2);
            P::ellipse(cr, 0, -10, 10, 10);
            P::shaded(cr, it.main);
            for (double x : {-8.0, 8.0}) {
                P::ellipse(cr, x, -3, 5, 3.5);
                P::shaded(cr, it.main, 0.8);
            }
            // The head reaches from -32 to -16 and the body up to -20, so they overlap by 4 units
            // and the head must come second to look like the front.
            P::circle(cr, 0, -24, 8);
            P::shaded(cr, it.main);
            for (double x : {-6.5, 6.5}) {
                P::circle(cr, x, -31, 3.2);
                P::shaded(cr, it.main, 0.8);
            }
            P::ellipse(cr, 0, -21.5, 3.5, 2.6);
            P::flat(cr, it.main.shade(0.4));
            P::circle(cr, 0, -22.5, 1.1);
            P::flat(cr, kDark);
            for (double x : {-3.0, 3.0}) {
                P::circle(cr, x, -26, 1);
                P::flat(cr, kDark);
            }
            // Each optional part hangs on its own bit, so the bow and the patch below combine
            // freely. Both halves of the bow are gathered in one path and filled at once.
            if (it.detail & 1) {
                P::polygon(cr, {{-5, -17}, {0, -15}, {-5, -13}});
                P::polygon(cr, {{5, -17}, {0, -15}, {5, -13}});
                P::flat(cr, Colour::hex(0xE63946));
            }
            if (it.detail & 2) {
                P::roundedRect(cr, 2, -12, 6, 6, 1);
                P::flat(cr, Colour::hex(0x457B9D));
            }
            break;
        }
        case kBlocks: {
            P::groundShadow(cr, 0, 0, 11, 1.8);
            Colour cs[] = {it.main, it.second, it.third};
            // Neighbouring blocks must not share a colour. Each is compared with the one below
            // after that may have been changed: three equal colours become plain, shaded, plain.
            for (int i = 1; i < 3; ++i)
                if (cs[i] == cs[i - 1])
                    cs[i] = cs[i].shade(0.35);
            // A set bit takes the top block away. The remaining blocks keep their colours and
            // places, since each depends on its index alone.
            const int count = (it.detail & 1) ? 2 : 3;
            for (int i = 0; i < count; ++i) {
                const double x = (i % 2 ? 1.5 : -1.5);
                P::roundedRect(cr, x - 9, -10 - i * 10, 18, 10, 1.5);
                P::shaded(cr, cs[i]);
                if (it.detail & 2) {
                    P::circle(cr, x, -5 - i * 10, 2.4);
                    P::flat(cr, kWhite);
                }
            }
            break;
        }
        case kBall: {
            P::groundShadow(cr, 0, 0, 9, 1.6);
            P::circle(cr, 0, -9, 9);
            P::rounded(cr, it.main);
            // A white band would hardly show on a pale ball, so colours with a luma above 0.7 get
            // a red one.
            const Colour band = it.main.luma() > 0.7 ? Colour::hex(0xE63946) : kWhite;
            cairo_save(cr);
            // rounded has cleared the path, so the circle is built again as the clip. The bands
            // are 11 units in half width against a radius of 9, and the clip trims them to the
            // ball's edge.
            P::circle(cr, 0, -9, 9);
            cairo_clip(cr);
            P::ellipse(cr, 0, -9, 11, 3);
            P::flat(cr, band);
            if (it.detail & 1) {
                P::ellipse(cr, 0, -9, 3, 11);
                P::flat(cr, band);
            }
            // Ends the clip. Cairo can only narrow a clip, so without the save and restore pair it
            // would also cut whatever is drawn next.
            cairo_restore(cr);
            P::shine(cr, -3, -13, 2.5, 1.8, 0.5);
            break;
        }
        case kTrain: {
            P::groundShadow(cr, 0, 0, 27, 2.5);
            // The engine with its cab and funnel, and a wagon behind.
            P::roundedRect(cr, 2, -16, 24, 10, 2);
            P::shaded(cr, it.main);
            P::roundedRect(cr, 2, -24, 10, 10, 1.5);
            P::shaded(cr, it.main.shade(-0.15));
            P::roundedRect(cr, 18, -22, 5, 7, 1);
            P::shaded(cr, kDark, 0.7);
            // This bit works the other way round: when it is set, the wagon is missing together
            // with its coupling and wheels.
            if (!(it.detail & 2)) {
                P::roundedRect(cr, -26, -15, 24, 9, 2);
                // If both colours are equal, the wagon takes a shade of the main one, so it stays
                // distinct from the engine.
                P::shaded(cr, it.second == it.main ? it.main.shade(0.3) : it.second);
                P::line(cr, -2, -9, 2, -9, kDark, 1.5);
                for (double x : {-20.0, -8.0}) {
                    P::circle(cr, x, -4, 3.5);
                    P::shaded(cr, kDark, 0.6);
                }
            }
            for (double x : {8.0, 20.0}) {
                P::circle(cr, x, -4, 4);
                P::shaded(cr, kDark, 0.6);
            }
            if (it.detail & 1) {
                // The two puffs overlap and share one path and one fill, so they merge into a
                // single cloud.
                P::circle(cr, 21, -28, 3);
                P::circle(cr, 18, -33, 4);
                P::flat(cr, Colour::hex(0xDEE2E6));
            }
            break;
        }
        case kDuck: {
            P::groundShadow(cr, 0, 0, 8, 1.5);
            cairo_move_to(cr, -9, -5);
            // The control points at y = 1 do not push the belly below the ground. The curve's
            // lowest point is (-5 + 3 + 3 - 5) / 8 = -0.5.
            cairo_curve_to(cr, -9, 1, 8, 1, 8, -5);
            cairo_curve_to(cr, 8, -8, 4, -8, 2, -7);
            cairo_curve_to(cr, -3, -9, -7, -9, -9, -5);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            P::circle(cr, 3, -11, 4.5);
            P::shaded(cr, it.main);
            P::polygon(cr, {{7, -11.5}, {11, -10.5}, {7, -9}});
            P::flat(cr, Colour::hex(0xF77F00));
            P::circle(cr, 4.5, -12.5, 0.9);
            P::flat(cr, kDark);
            if (it.detail & 1) {
                P::roundedRect(cr, -1, -17, 8, 2.5, 1);
                P::flat(cr, Colour::hex(0x3A0CA3));
            }
            break;
        }
        case kRobot: {
            P::groundShadow(cr, 0, 0, 10, 1.8);
            // The legs come first; the body reaches down to -7 and covers their upper end at -8.
            for (double x : {-6.0, 2.0}) {
                P::roundedRect(cr, x, -8, 4, 8, 1);
                P::shaded(cr, it.main.shade(-0.2), 0.6);
            }
            P::roundedRect(cr, -8, -20, 16, 13, 2);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -6, -29, 12, 9, 2);
            P::shaded(cr, it.main);
            for (double x : {-3.0, 3.0}) {
                P::circle(cr, x, -25, 1.4);
                P::flat(cr, Colour::hex(0x4CC9F0));
            }
            P::circle(cr, 0, -14, 2.2);
            // Bit 2 changes the colour of the chest light, while bit 1 below removes the aerial.
            P::flat(cr, (it.detail & 2) ? Colour::hex(0xFF006E) : Colour::hex(0x495057));
            if (!(it.detail & 1)) {
                P::line(cr, 0, -29, 0, -33, kDark, 1);
                P::circle(cr, 0, -34, 1.6);
                P::flat(cr, Colour::hex(0xFFBE0B));
            }
            break;
        }
        case kTop: {
            P::groundShadow(cr, 0, 0, 6, 1.2);
            P::polygon(cr, {{-9, -10}, {9, -10}, {0, 0}});
            P::shaded(cr, it.main);
            P::ellipse(cr, 0, -10, 9, 3);
            P::shaded(cr, it.main.shade(0.2), 0.8);
            P::roundedRect(cr, -1.2, -18, 2.4, 7, 1);
            P::flat(cr, kDark);
            // The stripe fits the cone: at y = -7 its half width is 9 * 0.7 = 6.3, and the line
            // runs from -6 to 6.
            if (it.detail & 1)
                P::line(cr, -6, -7, 6, -7, kWhite, 1.6);
            break;
        }
        case kCar: {
            P::groundShadow(cr, 0, 0, 15, 2);
            P::roundedRect(cr, -14, -11, 28, 7, 3);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -7, -16, 13, 6, 2.5);
            P::shaded(cr, it.main.shade(0.1));
            P::roundedRect(cr, -5, -15, 9, 4, 1.5);
            P::flat(cr, Colour::hex(0xCAF0F8));
            // Radius and height are both 3.5, so the wheels touch the ground at y = 0. They follow
            // the body because they overlap its lower edge at -4.
            for (double x : {-8.0, 8.0}) {
                P::circle(cr, x, -3.5, 3.5);
                P::shaded(cr, kDark, 0.6);
            }
            if (it.detail & 1) {
                P::line(cr, -13, -8, 13, -8, kWhite, 1.4);
            }
            break;
        }
        case kRings: {
            P::groundShadow(cr, 0, 0, 9, 1.5);
            P::roundedRect(cr, -8, -3, 16, 3, 1);
            P::shaded(cr, Colour::hex(0xD4A373), 0.6);
            P::roundedRect(cr, -1.5, -26, 3, 24, 1);
            P::shaded(cr, Colour::hex(0xD4A373), 0.6);
            static const Colour rings[] = {Colour::hex(0xE63946), Colour::hex(0xF77F00), Colour::hex(0xFFD60A),
                                           Colour::hex(0x52B788)};
            const int count = (it.detail & 1) ? 3 : 4;
            for (int i = 0; i < count; ++i) {
                // The rings narrow upwards: half widths 8, 6.6, 5.2 and 3.8. They are painted from
                // the bottom, so each lies over the one below.
                const double w = 8 - i * 1.4;
                P::ellipse(cr, 0, -5.5 - i * 4.6, w, 2.6);
                // The item's colour shows in the lowest ring; the others are coloured by position.
                // Bit 1 leaves out the top one.
                P::shaded(cr, i == 0 ? it.main : rings[i], 0.6);
            }
            break;
        }
        case kBooks: {
            P::groundShadow(cr, 0, 0, 13, 1.5);
            // The second and third colours are shaded in opposite directions, which keeps the
            // books apart even when the item's colours are equal.
            const Colour cs[] = {it.main, it.second.shade(0.25), it.third.shade(-0.2)};
            const int count = (it.detail & 1) ? 2 : 3;
            for (int i = 0; i < count; ++i) {
                const double x = i == 1 ? 2 : -1;
                // Higher books are narrower and the middle one is shifted to the right: they span
                // -13 to 11, -9 to 13 and -11 to 9.
                P::roundedRect(cr, x - 12 + i, -5 - i * 5, 24 - 2 * i, 5, 1);
                P::shaded(cr, cs[i], 0.7);
                P::line(cr, x + 8 - i, -4.5 - i * 5, x + 8 - i, -0.5 - i * 5, kWhite, 1);
            }
            break;
        }
        case kDrum: {
            P::groundShadow(cr, 0, 0, 12, 1.8);
            P::roundedRect(cr, -11, -15, 22, 15, 2);
            P::shaded(cr, it.main);
            for (double x = -9; x <= 9; x += 6)
                P::line(cr, x, -14, x + 3, -1, Colour::hex(0xFFD166), 1);
            // The skin comes after the lacing and hides the upper ends of the lines, which start
            // at -14 inside the ellipse.
            P::ellipse(cr, 0, -15, 11, 3.2);
            P::shaded(cr, kWhite, 0.8);
            if (it.detail & 1) {
                P::line(cr, -4, -16, -12, -26, Colour::hex(0x9C6644), 1.6);
                P::line(cr, 4, -16, 12, -26, Colour::hex(0x9C6644), 1.6);
            }
            break;
        }
        case kDinosaur: {
            P::groundShadow(cr, 0, 0, 16, 2);
            for (double x : {-6.0, 4.0}) {
                P::roundedRect(cr, x, -8, 4, 8, 1.5);
                P::shaded(cr, it.main.shade(-0.1), 0.6);
            }
            // One closed outline from the tail tip over the back and neck to the head, then along
            // the belly to the tail again. As one path it gets a single gradient and no seams.
            cairo_move_to(cr, -17, -6);
            cairo_curve_to(cr, -10, -8, -10, -16, 0, -16);
            cairo_curve_to(cr, 8, -16, 10, -12, 12, -18);
            cairo_curve_to(cr, 13, -22, 18, -22, 18, -18);
            cairo_curve_to(cr, 18, -14, 14, -13, 12, -8);
            cairo_curve_to(cr, 8, -5, -6, -4, -17, -6);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            P::circle(cr, 15.5, -19, 0.9);
            P::flat(cr, kDark);
            if (it.detail & 1)
                for (double x : {-6.0, -1.0, 4.0}) {
                    P::polygon(cr, {{x - 2, -15.5}, {x, -20}, {x + 2, -15.5}});
                    P::flat(cr, Colour::hex(0xFFBE0B));
                }
            break;
        }
        case kPicture: {
            // Hangs on the wall: a frame with a little landscape.
            P::roundedRect(cr, -16, -26, 32, 26, 1.5);
            P::shaded(cr, it.main);
            P::verticalGradient(cr, -12, -22, 24, 18, {{0, Colour::hex(0x90E0EF)}, {1, Colour::hex(0xCAF0F8)}});
            P::polygon(cr, {{-12, -4}, {-4, -14}, {4, -8}, {8, -12}, {12, -4}});
            P::flat(cr, Colour::hex(0x52B788));
            // Bit 1 moves the disc to the left and also changes its colour in the next line, so
            // both tests must use the same bit.
            P::circle(cr, (it.detail & 1) ? -6 : 6, -18, 2.6);
            P::flat(cr, (it.detail & 1) ? Colour::hex(0xF8F9FA) : Colour::hex(0xFFBE0B));
            break;
        }
        case kPlant: {
            P::groundShadow(cr, 0, 0, 10, 1.8);
            for (double a : {-0.7, -0.25, 0.2, 0.65}) {
                // The angle is measured from straight up. For a = -0.7 the leaf's centre is at
                // about (-7.7, -27.2).
                P::ellipse(cr, 12 * std::sin(a), -18 - 12 * std::cos(a), 4, 7);
                P::shaded(cr, Colour::hex(0x40916C), 0.7);
            }
            if (it.detail & 1) {
                P::circle(cr, 0, -30, 3);
                P::flat(cr, Colour::hex(0xF72585));
            }
            P::polygon(cr, {{-8, -13}, {8, -13}, {6, 0}, {-6, 0}});
            P::shaded(cr, it.main);
            break;
        }
        case kLamp: {
            P::groundShadow(cr, 0, 0, 9, 1.6);
            P::roundedRect(cr, -7, -4, 14, 4, 1.5);
            P::shaded(cr, Colour::hex(0x6C757D), 0.6);
            P::roundedRect(cr, -1.5, -28, 3, 25, 1);
            P::shaded(cr, Colour::hex(0x6C757D), 0.6);
            P::polygon(cr, {{-7, -40}, {7, -40}, {11, -26}, {-11, -26}});
            // Bit 1 replaces the item's colour on the shade by a fixed one, so such lamps look
            // alike whatever their main colour is. The shade follows the pole to cover its top.
            P::shaded(cr, (it.detail & 1) ? Colour::hex(0xFFF3B0) : it.main);
            break;
        }
        case kKite: {
            // The sail ends at -10 and the tail fills the rest down to 0, so the height of 36 in
            // the kind table includes the tail. Like the picture, the kite casts no shadow.
            P::polygon(cr, {{0, -36}, {11, -22}, {0, -10}, {-11, -22}});
            P::shaded(cr, it.main);
            P::line(cr, 0, -36, 0, -10, kDark, 0.8);
            P::line(cr, -11, -22, 11, -22, kDark, 0.8);
            cairo_move_to(cr, 0, -10);
            cairo_curve_to(cr, 4, -6, -4, -3, 2, 0);
            P::stroke(cr, kDark, 0.8);
            if (it.detail & 1)
                for (double y : {-6.0, -2.0}) {
                    P::polygon(cr, {{-2, y - 1.5}, {2, y - 1.5}, {0, y + 1.5}});
                    P::flat(cr, Colour::hex(0xF72585));
                }
            break;
        }
        }
    }

private:
    // Indexed by Kind. kinds() returns a reference to it, which is valid only as long as the theme
    // lives.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is local to this file, so other code gets it through this function alone, as a Theme
// that the caller owns.
std::unique_ptr<Theme> makePlayroomTheme() { return std::make_unique<PlayroomTheme>(); }
