// The desert theme: dunes and mesas under a hot sky, with cacti, camels, palms, tents, clay pots,
// snakes, lizards, jeeps, wells and hot-air balloons. Layouts: rolling dunes, an oasis round a pool,
// a canyon between red walls seen close up, pyramids far away on a low horizon.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Lays out and paints desert scenes in a space about 360 wide and 340 high, with y growing
// downwards. compose() sets the style and horizon and scatters items by layout; drawBackdrop()
// paints the ground and sky behind them, and drawItem() paints one item at the origin. The scene
// must carry its layout and backdropSeed before compose() runs, because the pool and the canyon
// walls are worked out from that seed in both places and have to agree. These values index the
// table of kinds, so kKindCount has to stay last.
enum Kind {
    kCactus, kBarrelCactus, kCamel, kPalm, kTent, kPot, kSnake, kLizard, kRock, kTumbleweed, kVulture, kSun, kCloud,
    kJeep, kWell, kFlower, kBalloon, kKindCount
};

// Shared by several kinds: the dark for eyes, tyres, ropes and poles, the light for stripes on
// dark pots and balloons.
const Colour kDark = Colour::hex(0x3B2F2F);
const Colour kWhite = Colour::hex(0xFFF8EC);

class DesertTheme final : public Theme {
public:
    // Fills the table by enum value, so a new kind needs an entry here and a case in drawItem().
    // The two numbers after the name follow the size of the drawing: the tent spans -26 to 26,
    // which is 52. The number after the first flag equals the count of detail bits drawItem()
    // tests: 2 for cactus, tent and jeep, 0 for tumbleweed, vulture, sun and cloud, 1 for the
    // others. Change both together.
    DesertTheme() {
        m_kinds.resize(kKindCount);
        m_kinds[kCactus] = {"cactus", 30, 62, true, 2, true, true, true, true,
                            {Colour::hex(0x2D6A4F), Colour::hex(0x52B788), Colour::hex(0x1B4332), Colour::hex(0x95D5B2)}};
        m_kinds[kBarrelCactus] = {"barrel cactus", 18, 18, false, 1, true, true, true, true,
                                  {Colour::hex(0x40916C), Colour::hex(0x74C69D), Colour::hex(0x1B4332)}};
        m_kinds[kCamel] = {"camel", 52, 42, true, 1, true, true, true, true,
                           {Colour::hex(0xC8A165), Colour::hex(0x8D6A3F), Colour::hex(0xE6CFA7), Colour::hex(0x5E4B35)}};
        m_kinds[kPalm] = {"palm", 50, 84, true, 1, true, true, false, false,
                          {Colour::hex(0x52B788), Colour::hex(0x2D6A4F), Colour::hex(0x80B918)}};
        m_kinds[kTent] = {"tent", 52, 34, true, 2, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0xF1FAEE), Colour::hex(0x457B9D), Colour::hex(0xF4A261),
                           Colour::hex(0x6A4C93)}};
        m_kinds[kPot] = {"clay pot", 16, 22, false, 1, true, true, true, true,
                         {Colour::hex(0xBC6C25), Colour::hex(0x3D5A80), Colour::hex(0xF2E8CF), Colour::hex(0x6F1D1B)}};
        m_kinds[kSnake] = {"snake", 32, 10, true, 1, true, true, true, true,
                           {Colour::hex(0x9A031E), Colour::hex(0x5F0F40), Colour::hex(0xE09F3E), Colour::hex(0x386641)}};
        m_kinds[kLizard] = {"lizard", 24, 8, true, 1, true, true, true, true,
                            {Colour::hex(0x2A9D8F), Colour::hex(0xE76F51), Colour::hex(0x264653), Colour::hex(0xE9C46A)}};
        m_kinds[kRock] = {"rock", 32, 18, true, 1, true, true, true, true,
                          {Colour::hex(0x9C6644), Colour::hex(0x7F5539), Colour::hex(0xB08968), Colour::hex(0x6B705C)}};
        m_kinds[kTumbleweed] = {"tumbleweed", 18, 18, true, 0, true, true, true, true,
                                {Colour::hex(0xA68A64), Colour::hex(0x7F5539), Colour::hex(0xDDB892)}};
        m_kinds[kVulture] = {"vulture", 26, 12, true, 0, true, true, true, false,
                             {Colour::hex(0x3B2F2F), Colour::hex(0x6B4E3D), Colour::hex(0xF8F9FA)}};
        // Sun and cloud list a single colour, so there is no second one to change to.
        m_kinds[kSun] = {"sun", 44, 44, false, 0, false, false, false, false, {Colour::hex(0xFFE066)}};
        m_kinds[kCloud] = {"cloud", 60, 22, true, 0, false, true, true, false, {Colour::hex(0xFFFFFF)}};
        m_kinds[kJeep] = {"jeep", 52, 30, true, 2, true, true, true, true,
                          {Colour::hex(0x606C38), Colour::hex(0xBC4749), Colour::hex(0xF4F1DE), Colour::hex(0x3D405B)}};
        m_kinds[kWell] = {"well", 32, 38, false, 1, true, true, true, false,
                          {Colour::hex(0xB08968), Colour::hex(0x9C6644), Colour::hex(0xDDB892)}};
        m_kinds[kFlower] = {"desert flower", 14, 16, false, 1, true, true, true, true,
                            {Colour::hex(0xF72585), Colour::hex(0xFFBE0B), Colour::hex(0xFB5607), Colour::hex(0xFFFFFF)}};
        m_kinds[kBalloon] = {"hot-air balloon", 30, 46, false, 1, true, true, true, true,
                             {Colour::hex(0xE63946), Colour::hex(0x2A9D8F), Colour::hex(0xFFB703), Colour::hex(0x7209B7),
                              Colour::hex(0x3A86FF)}};
    }

    const char* name() const override { return "desert"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    // Wraps at 4, so 5 gives "oasis". The names must stand in the order of the case numbers in
    // compose() and drawBackdrop().
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"dunes", "oasis", "canyon", "pyramids"};
        return names[layout % 4];
    }

    // Layout 1: the pool's middle and half width.
    static double poolX(const Scene& s) { return 110 + static_cast<double>(s.backdropSeed % 140); }
    // The middle lies at 110 to 249 and the half width at 58 to 79. The width is taken from higher
    // bits so that it does not simply follow the position. A seed of 0x1234 gives a middle of 150
    // and a half width of 76, so the water reaches from 74 to 226.
    static double poolW(const Scene& s) { return 58 + static_cast<double>((s.backdropSeed >> 8) % 22); }
    // Needs the horizon, so compose() must set that first.
    static double poolY(const Scene& s) { return s.horizon + 70; }
    // Layout 2: the canyon's walls reach in from both sides down to the floor at the horizon.
    static double wallLeft(const Scene& s) { return 70 + static_cast<double>(s.backdropSeed % 40); }
    // Right wall at 250 to 289, left wall at 70 to 109, so at least 141 lies between the two.
    static double wallRight(const Scene& s) { return 250 + static_cast<double>((s.backdropSeed >> 8) % 40); }

    // Fills the scene from one random stream, so adding, removing or moving a draw changes
    // everything after it for the same seed. Each layout works from far to near: sky, a band of
    // small things below the horizon, then larger ones in front. d, from 0 to 1, raises the
    // counts.
    void compose(Rng& rng, double d, Scene& s) const override {
        s.style = rng.range(0, 2);
        // The mix for the open ground. Barrel cactus and rock hold two of the thirteen entries
        // each. Palms, wells and the things in the sky are left out, as they have calls of their
        // own.
        const std::vector<int> sand = {kCactus, kBarrelCactus, kBarrelCactus, kCamel, kPot, kSnake, kLizard, kRock,
                                       kTumbleweed, kFlower, kTent, kRock, kJeep};
        switch (s.layout) {
        // An unknown layout becomes dunes, here and in drawBackdrop() alike, so items and backdrop
        // still match.
        default:
        case 0: {
            s.horizon = rng.uniform(146, 170);
            const double h = s.horizon;
            place(rng, s, kSun, 40, 320, 40, 70, 1, 1, 0, 0);
            scatter(rng, s, {kCloud}, rng.range(0, 2), 30, 330, 30, h - 50, 0.8, 1.0, 0.1, 0);
            scatter(rng, s, {kVulture, kBalloon}, 1 + static_cast<int>(2 * d), 20, 340, 30, h - 30, 0.9, 1.1, 0.05, 0);
            // The cast cuts the fraction off, so the third plant comes only when d is exactly 1.
            scatter(rng, s, {kCactus, kCactus, kPalm}, 2 + static_cast<int>(d), 20, 340, h + 20, h + 50, 0.75, 0.9, 0.3);
            // Between 10 and 25 things; d = 0.5 gives 17, as 7.5 is cut to 7. The last argument
            // rises with d too, from 0.22 to 0.37.
            scatter(rng, s, sand, 10 + static_cast<int>(15 * d), 15, 345, h + 40, 334, 0.95, 1.5, 0.22 + 0.15 * d);
            break;
        }
        case 1: {
            s.horizon = rng.uniform(122, 142);
            const double h = s.horizon, px = poolX(s), pw = poolW(s), py = poolY(s);
            place(rng, s, kSun, 40, 320, 30, 50, 0.9, 0.9, 0, 0);
            scatter(rng, s, {kVulture, kBalloon}, 1 + static_cast<int>(d), 20, 340, 20, h - 30, 0.9, 1.0, 0.05, 0);
            // Palms round the pool, tents and camels on the sand about it.
            scatter(rng, s, {kPalm, kPalm}, 2 + rng.range(0, 1), px - pw - 20, px + pw + 20, py - 26, py - 20, 0.9, 1.0,
                    0.35);
            scatter(rng, s, {kTent, kCamel, kWell}, 2 + static_cast<int>(d), 20, 340, h + 24, h + 44, 0.75, 0.85, 0.3);
            // The strips left and right of the water start 6 beyond its edge. The limits 20 and
            // 340 keep each range the right way round; the present pool ranges reach 25 and 334 at
            // worst, so the limits matter only if the pool may grow or move further.
            scatter(rng, s, sand, 3 + static_cast<int>(4 * d), 12, std::max(20.0, px - pw - 6), py - 10, 334, 1.0, 1.35,
                    0.22 + 0.15 * d);
            scatter(rng, s, sand, 3 + static_cast<int>(4 * d), std::min(340.0, px + pw + 6), 348, py - 10, 334, 1.0,
                    1.35, 0.22 + 0.15 * d);
            // The green rim ends 30 below the pool's middle, so this band starts just in front of
            // it.
            scatter(rng, s, sand, 5 + static_cast<int>(7 * d), 15, 345, py + 34, 334, 1.15, 1.45, 0.22 + 0.15 * d);
            break;
        }
        case 2: {
            // Close up between the canyon walls: a narrow sky, a wide floor of large things.
            s.horizon = rng.uniform(188, 208);
            const double h = s.horizon;
            // The margin of 20 keeps flying things over open sky: down to h - 80 the left wall
            // leans in by less than 16 and the right one by less than 14.
            scatter(rng, s, {kVulture, kVulture, kBalloon}, 1 + static_cast<int>(d), wallLeft(s) + 20,
                    wallRight(s) - 20, 20, h - 80, 1.0, 1.1, 0.05, 0);
            scatter(rng, s, {kCactus, kBarrelCactus, kRock, kRock}, 2 + static_cast<int>(2 * d), 15, 345, h + 6, h + 20,
                    1.1, 1.2, 0.25);
            // Fewer things than on the dunes, 8 to 18, because their size factors are the largest
            // of the four layouts.
            scatter(rng, s, sand, 8 + static_cast<int>(10 * d), 15, 345, h + 30, 334, 1.3, 1.8, 0.22 + 0.15 * d);
            break;
        }
        case 3: {
            // Far away: pyramids on a low horizon under a wide sky, small things on the sand.
            s.horizon = rng.uniform(204, 226);
            const double h = s.horizon;
            place(rng, s, kSun, 40, 320, 40, 80, 1.2, 1.2, 0, 0);
            scatter(rng, s, {kCloud}, rng.range(1, 3), 30, 330, 30, h - 70, 0.8, 1.1, 0.1, 0);
            scatter(rng, s, {kBalloon, kBalloon, kVulture}, 2 + static_cast<int>(2 * d), 20, 340, 40, h - 40, 0.8, 1.2,
                    0.05, 1);
            // About half size and close under the horizon, which makes them read as far away.
            scatter(rng, s, {kCamel, kCamel, kPalm, kTent}, 2 + rng.range(0, 1), 20, 340, h + 6, h + 12, 0.5, 0.55, 0.25);
            scatter(rng, s, sand, 8 + static_cast<int>(12 * d), 15, 345, h + 24, 334, 0.85, 1.2, 0.22 + 0.15 * d);
            break;
        }
        }
    }

    // Runs 20 past the horizon because the ground is painted over it later. The first dune's crest
    // can sink to h + 5, and a sky ending at h would leave a bare strip there. style picks one of
    // three colour pairs.
    static void sky(cairo_t* cr, double h, int style) {
        static const Colour tops[] = {Colour::hex(0x4EA8DE), Colour::hex(0x48BFE3), Colour::hex(0xF4A261)};
        static const Colour lows[] = {Colour::hex(0xFFF1D0), Colour::hex(0xE0F7FA), Colour::hex(0xFFE5B4)};
        P::verticalGradient(cr, 0, 0, 360, h + 20, {{0, tops[style % 3]}, {1, lows[style % 3]}});
    }

    // Rows start at h - 12, h + 8 and h + 28 and each is filled down to 340, so they have to be
    // painted from back to front. Each row takes two random numbers, so a change of rows also
    // moves the ripples drawn after it.
    static void dunes(cairo_t* cr, Rng& rng, double h, int rows) {
        static const Colour rowsColours[] = {Colour::hex(0xE9C46A), Colour::hex(0xE7B75F), Colour::hex(0xF0CF8A)};
        for (int row = 0; row < rows; ++row) {
            const double base = h - 12 + row * 20, ph = rng.uniform(0, 6.28), f = rng.uniform(0.01, 0.02);
            cairo_move_to(cr, 0, 340);
            // Steps of 6 land exactly on 360, so the crest reaches the right edge.
            for (int x = 0; x <= 360; x += 6)
                cairo_line_to(cr, x, base - 12 * std::sin(ph + f * x) - 5 * std::sin(ph * 2 + 3 * f * x));
            cairo_line_to(cr, 360, 340);
            cairo_close_path(cr);
            P::flat(cr, rowsColours[row % 3]);
        }
    }

    // Starts 10 below the h passed in, so callers hand over a larger value to keep ripples further
    // from the horizon. Three random numbers go into each ripple.
    static void ripples(cairo_t* cr, Rng& rng, double h, int count) {
        for (int i = 0; i < count; ++i) {
            const double y = rng.uniform(h + 10, 336), x = rng.uniform(0, 360), l = rng.uniform(8, 20);
            cairo_move_to(cr, x - l, y);
            cairo_curve_to(cr, x - l / 2, y - 2, x + l / 2, y - 2, x + l, y);
            P::stroke(cr, Colour::hex(0xD4A24C), 1);
        }
    }

    // Uses its own stream from backdropSeed and nothing from compose()'s stream, so painting the
    // same scene again gives the same backdrop. That is what lets two pictures of one scene differ
    // in their items alone.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        switch (s.layout) {
        default:
        case 0:
            sky(cr, h, s.style);
            // A far mesa, then the dunes.
            {
                const double x0 = rng.uniform(-40, 200), w = rng.uniform(90, 150), top = rng.uniform(26, 40);
                P::polygon(cr, {{x0, h}, {x0 + 16, h - top}, {x0 + w - 16, h - top - 2}, {x0 + w, h}});
                P::flat(cr, Colour::hex(0xC58B5C));
                // At 0.6 of the height the slope has moved in by 16 * 0.6 = 9.6, so an inset of 10
                // keeps the band just inside the rock.
                P::line(cr, x0 + 10, h - top * 0.6, x0 + w - 10, h - top * 0.6, Colour::hex(0xA8704A), 1.5);
            }
            dunes(cr, rng, h, 3);
            ripples(cr, rng, h + 20, 30);
            break;
        case 1: {
            sky(cr, h, s.style);
            dunes(cr, rng, h, 2);
            // Covers the lower dunes from h + 20 to 340 with smooth sand for the pool to lie on;
            // the crests above it stay visible.
            P::verticalGradient(cr, 0, h + 20, 360, 320 - h, {{0, Colour::hex(0xF0CF8A)}, {1, Colour::hex(0xE0B665)}});
            // The pool with a green rim.
            const double px = poolX(s), pw = poolW(s), py = poolY(s);
            P::ellipse(cr, px, py, pw + 12, 30);
            P::flat(cr, Colour::hex(0x95D5B2));
            // The gradient fills a rectangle, and the clip cuts it to the pool's ellipse. Without
            // the restore, the ripples and whatever is drawn next would be cut to the pool as
            // well.
            cairo_save(cr);
            P::ellipse(cr, px, py, pw, 22);
            cairo_clip(cr);
            P::verticalGradient(cr, px - pw, py - 22, 2 * pw, 44, {{0, Colour::hex(0x48CAE4)}, {1, Colour::hex(0x0077B6)}});
            P::line(cr, px - pw * 0.5, py - 6, px + pw * 0.2, py - 8, Colour::hex(0xCAF0F8), 1.5);
            cairo_restore(cr);
            ripples(cr, rng, h + 30, 20);
            break;
        }
        case 2: {
            sky(cr, h, s.style);
            // Layered red walls from both sides; the floor between them.
            static const Colour layers[] = {Colour::hex(0xB5533C), Colour::hex(0xC8693F), Colour::hex(0x9E4A35)};
            const double l = wallLeft(s), r = wallRight(s);
            // Both walls end at h + 4 and the floor painted later starts at h, so no sky shows
            // along their feet.
            P::polygon(cr, {{0, 0}, {l - 20, 0}, {l, 60}, {l + 16, h - 60}, {l + 34, h + 4}, {0, h + 4}});
            P::flat(cr, layers[0]);
            P::polygon(cr, {{360, 0}, {r + 20, 0}, {r, 70}, {r - 14, h - 50}, {r - 30, h + 4}, {360, h + 4}});
            P::flat(cr, layers[1]);
            // Rock layers every 22, growing longer downwards as the walls lean in. With h = 200
            // they run from y = 24 to y = 178, eight on each side, and the lowest left one ends at
            // l + 14.2.
            for (double y = 24; y < h; y += 22) {
                P::line(cr, 0, y, l + 16 * y / h, y + 4, layers[2], 2);
                P::line(cr, r - 14 * y / h, y + 6, 360, y + 2, layers[2], 2);
            }
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xDDA15E)}, {1, Colour::hex(0xBC7A3E)}});
            ripples(cr, rng, h, 20);
            break;
        }
        case 3: {
            sky(cr, h, s.style);
            // Pyramids on the horizon, lit on one side.
            for (int i = 0; i < 3; ++i) {
                // w is half the base, and each later pyramid loses 8 more. With w = 50 the base is
                // 100 wide, the tip stands at h - 40 and the dark side meets the ground between x
                // + 15 and x + 50.
                const double x = rng.uniform(30, 330), w = rng.uniform(40, 70) - i * 8;
                P::polygon(cr, {{x - w, h + 2}, {x, h - w * 0.8}, {x + w, h + 2}});
                P::flat(cr, Colour::hex(0xD9A55B));
                P::polygon(cr, {{x, h - w * 0.8}, {x + w, h + 2}, {x + w * 0.3, h + 2}});
                P::flat(cr, Colour::hex(0xB7843F));
            }
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xF0CF8A)}, {1, Colour::hex(0xE1B05E)}});
            ripples(cr, rng, h, 26);
            break;
        }
        }
    }

    // Draws with the item's foot at the origin and upwards as negative y, so the caller must have
    // moved the origin to the item's place. Parts are painted from back to front. The detail bits
    // are independent of each other, and each changes one small feature; some add a part when set,
    // others remove one. A kind without a case draws nothing.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kCactus: {
            P::groundShadow(cr, 0, 0, 12, 2.5);
            P::roundedRect(cr, -6, -58, 12, 58, 6);
            P::shaded(cr, it.main);
            // Arms: the left one always, the right one as a detail.
            cairo_move_to(cr, -5, -26);
            cairo_line_to(cr, -14, -26);
            cairo_line_to(cr, -14, -42);
            // Outline by double stroke: the same path goes down dark at 8.4, then in the main
            // colour at 6, which leaves an edge of 1.2 on either side. Palm fronds, the camel's
            // neck and the snake are outlined in this way too, so both paths of a pair must be
            // changed together.
            P::stroke(cr, it.main.shade(-0.35), 8.4);
            cairo_move_to(cr, -5, -26);
            cairo_line_to(cr, -14, -26);
            cairo_line_to(cr, -14, -42);
            P::stroke(cr, it.main, 6);
            // This bit removes the arm when set, while bit 1 adds a flower: detail 0 is two arms
            // without a flower, detail 3 one arm with it.
            if (!(it.detail & 2)) {
                cairo_move_to(cr, 5, -34);
                cairo_line_to(cr, 13, -34);
                cairo_line_to(cr, 13, -46);
                P::stroke(cr, it.main.shade(-0.35), 7.4);
                cairo_move_to(cr, 5, -34);
                cairo_line_to(cr, 13, -34);
                cairo_line_to(cr, 13, -46);
                P::stroke(cr, it.main, 5);
            }
            P::line(cr, -1.5, -54, -1.5, -4, it.main.shade(-0.25), 0.8);
            if (it.detail & 1) {
                P::circle(cr, 0, -59, 4);
                P::flat(cr, Colour::hex(0xF72585));
            }
            break;
        }
        case kBarrelCactus: {
            P::groundShadow(cr, 0, 0, 10, 2);
            P::ellipse(cr, 0, -8, 9, 8.5);
            P::rounded(cr, it.main);
            // Ribs spread towards the foot, from 4.5 at the top to 5.4, to suggest a round body.
            for (double x : {-4.5, 0.0, 4.5})
                P::line(cr, x, -15, x * 1.2, -1, it.main.shade(-0.3), 0.8);
            if (it.detail & 1) {
                // Five petals 72 degrees apart, gathered in one path and filled once after the
                // loop.
                for (int i = 0; i < 5; ++i) {
                    const double a = i * 2 * M_PI / 5;
                    P::ellipse(cr, 2.6 * std::cos(a), -17 + 2.6 * std::sin(a), 2.2, 2.2);
                }
                P::flat(cr, Colour::hex(0xFFBE0B));
            }
            break;
        }
        case kCamel: {
            P::groundShadow(cr, 0, 0, 24, 3);
            // Legs come first, as they reach up to -18 and the body, whose underside is at -16,
            // hides their tops.
            for (double x : {-16.0, -10.0, 10.0, 16.0}) {
                P::roundedRect(cr, x - 2, -18, 4, 18, 1.5);
                P::shaded(cr, it.main.shade(-0.1), 0.7);
            }
            // Body with its hump, neck and head.
            cairo_move_to(cr, -20, -16);
            cairo_curve_to(cr, -22, -26, -14, -28, -8, -28);
            // The hump: with both control points at -40 the curve peaks at -37, level with the
            // head.
            cairo_curve_to(cr, -4, -40, 8, -40, 10, -28);
            cairo_curve_to(cr, 16, -28, 20, -24, 19, -16);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            cairo_move_to(cr, 16, -22);
            cairo_curve_to(cr, 22, -28, 22, -34, 24, -36);
            P::stroke(cr, it.main.shade(-0.3), 6.4);
            cairo_move_to(cr, 16, -22);
            cairo_curve_to(cr, 22, -28, 22, -34, 24, -36);
            P::stroke(cr, it.main, 4.4);
            P::ellipse(cr, 27, -37, 5, 3);
            P::shaded(cr, it.main, 0.8);
            P::circle(cr, 28, -38, 0.9);
            P::flat(cr, kDark);
            if (it.detail & 1) {
                // The blanket covers -30 to -18, so the stripe at -24 runs along its middle.
                P::roundedRect(cr, -10, -30, 14, 12, 2);
                P::shaded(cr, Colour::hex(0xE63946), 0.7);
                P::line(cr, -10, -24, 4, -24, Colour::hex(0xFFB703), 1.4);
            }
            break;
        }
        case kPalm: {
            P::groundShadow(cr, 0, 0, 16, 2.5);
            cairo_move_to(cr, -3, 0);
            cairo_curve_to(cr, -4, -30, 2, -56, 8, -70);
            cairo_line_to(cr, 12, -68);
            cairo_curve_to(cr, 6, -54, 2, -30, 3, 0);
            cairo_close_path(cr);
            P::shaded(cr, Colour::hex(0x9C6644));
            for (double a : {-2.6, -2.0, -1.2, -0.4, 0.3}) {
                cairo_move_to(cr, 10, -70);
                // A frond rises from the crown and droops, since its end is lowered by 10. For a =
                // -2.6 it leaves (10, -70), is pulled up towards -83 and ends near (-14, -74).
                // Negative angles point upwards here.
                cairo_curve_to(cr, 10 + 14 * std::cos(a), -70 + 14 * std::sin(a) - 6, 10 + 24 * std::cos(a),
                               -70 + 24 * std::sin(a), 10 + 28 * std::cos(a), -70 + 28 * std::sin(a) + 10);
                P::stroke(cr, it.main.shade(-0.3), 5.4);
                cairo_move_to(cr, 10, -70);
                cairo_curve_to(cr, 10 + 14 * std::cos(a), -70 + 14 * std::sin(a) - 6, 10 + 24 * std::cos(a),
                               -70 + 24 * std::sin(a), 10 + 28 * std::cos(a), -70 + 28 * std::sin(a) + 10);
                P::stroke(cr, it.main, 3.6);
            }
            if (it.detail & 1)
                for (double x : {6.0, 12.0}) {
                    P::circle(cr, x, -66, 3.2);
                    P::rounded(cr, Colour::hex(0x6F4518), 0.6);
                }
            break;
        }
        case kTent: {
            P::groundShadow(cr, 0, 0, 26, 3);
            P::polygon(cr, {{-26, 0}, {0, -30}, {26, 0}});
            P::shaded(cr, it.main);
            for (double x : {-13.0, 13.0})
                P::line(cr, 0, -30, x, 0, it.main.shade(-0.25), 1);
            // This bit swaps a closed flap 8 wide for a dark opening 12 wide, so there is a door
            // in both states.
            if (it.detail & 2) {
                P::polygon(cr, {{-6, 0}, {0, -14}, {6, 0}});
                P::flat(cr, kDark);
            } else {
                P::polygon(cr, {{-4, 0}, {0, -14}, {4, 0}});
                P::flat(cr, it.main.shade(-0.35));
            }
            if (it.detail & 1) {
                P::line(cr, 0, -30, 0, -42, kDark, 1.2);
                P::polygon(cr, {{0, -42}, {9, -39}, {0, -36}});
                P::flat(cr, Colour::hex(0xFFB703));
            }
            break;
        }
        case kPot: {
            P::groundShadow(cr, 0, 0, 8, 1.8);
            cairo_move_to(cr, -4, -20);
            cairo_line_to(cr, 4, -20);
            cairo_curve_to(cr, 4, -16, 9, -14, 8, -7);
            cairo_curve_to(cr, 7, -1, 4, 0, 0, 0);
            cairo_curve_to(cr, -4, 0, -7, -1, -8, -7);
            cairo_curve_to(cr, -9, -14, -4, -16, -4, -20);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            if (it.detail & 1) {
                // The band's colour depends on the pot's lightness, since a light band would be
                // lost on the cream pot.
                P::line(cr, -8, -9, 8, -9, it.main.luma() > 0.6 ? Colour::hex(0x6F1D1B) : kWhite, 2);
                P::line(cr, -7.5, -12, 7.5, -12, it.main.luma() > 0.6 ? Colour::hex(0x6F1D1B) : kWhite, 1);
            }
            break;
        }
        case kSnake: {
            cairo_move_to(cr, -15, -2);
            cairo_curve_to(cr, -10, -8, -4, 4, 2, -2);
            cairo_curve_to(cr, 6, -6, 10, -4, 12, -6);
            P::stroke(cr, it.main.shade(-0.4), 5.4);
            cairo_move_to(cr, -15, -2);
            cairo_curve_to(cr, -10, -8, -4, 4, 2, -2);
            cairo_curve_to(cr, 6, -6, 10, -4, 12, -6);
            P::stroke(cr, it.main, 3.6);
            if (it.detail & 1)
                for (double x : {-10.0, -4.0, 3.0})
                    P::line(cr, x, -5, x + 1, -1, Colour::hex(0xFFE066), 1.4);
            // The head comes after body and bands so that it covers the blunt end of the stroke.
            P::ellipse(cr, 14, -7, 3.5, 2.4);
            P::shaded(cr, it.main, 0.6);
            P::circle(cr, 15, -8, 0.7);
            P::flat(cr, kDark);
            break;
        }
        case kLizard: {
            cairo_move_to(cr, -12, -1);
            cairo_curve_to(cr, -6, -4, 0, -1, 6, -3);
            P::stroke(cr, it.main.shade(-0.3), 2.4);
            P::ellipse(cr, 4, -3, 6, 2.6);
            P::shaded(cr, it.main, 0.6);
            P::ellipse(cr, 11, -3.5, 2.6, 1.8);
            P::shaded(cr, it.main, 0.6);
            // Legs stick out above and below the body, so the lizard is seen from above.
            for (double x : {1.0, 7.0}) {
                P::line(cr, x, -2, x - 2, 0.5, it.main.shade(-0.3), 1.2);
                P::line(cr, x, -4, x - 2, -6.5, it.main.shade(-0.3), 1.2);
            }
            if (it.detail & 1)
                for (double x : {1.0, 4.0, 7.0}) {
                    P::circle(cr, x, -3.5, 0.9);
                    P::flat(cr, Colour::hex(0xFFF3B0));
                }
            break;
        }
        case kRock: {
            P::groundShadow(cr, 0, 0, 16, 2);
            P::polygon(cr, {{-16, 0}, {-12, -11}, {-2, -17}, {10, -14}, {16, -4}, {15, 0}});
            P::shaded(cr, it.main);
            if (it.detail & 1)
                P::line(cr, -2, -15, 2, -5, it.main.shade(-0.4), 1.2);
            P::shine(cr, -6, -11, 4, 2, 0.25);
            break;
        }
        case kTumbleweed: {
            P::circle(cr, 0, -9, 8.5);
            P::flat(cr, it.main, 0.35);
            for (int i = 0; i < 9; ++i) {
                // Nine starts 0.7 apart make 6.3, about one full turn, and each curl ends 2.6
                // further round the rim. All nine form one path with a single stroke.
                const double a = i * 0.7;
                cairo_move_to(cr, 8 * std::cos(a), -9 + 8 * std::sin(a));
                cairo_curve_to(cr, 0, -9, 3 * std::cos(a + 2), -9 + 3 * std::sin(a + 2),
                               8 * std::cos(a + 2.6), -9 + 8 * std::sin(a + 2.6));
            }
            P::stroke(cr, it.main.shade(-0.3), 1.1);
            break;
        }
        case kVulture: {
            cairo_move_to(cr, -13, -6);
            cairo_curve_to(cr, -8, -12, -3, -10, 0, -6);
            cairo_curve_to(cr, 3, -10, 8, -12, 13, -6);
            cairo_curve_to(cr, 8, -8, 3, -6, 0, -3);
            cairo_curve_to(cr, -3, -6, -8, -8, -13, -6);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.6);
            break;
        }
        case kSun:
            // The middle sits at -22 and the rays reach 22 out, so the lowest one ends at the
            // origin like the foot of any other item. The disc's radius of 13 leaves a gap of 4
            // before the rays.
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6;
                P::line(cr, 17 * std::cos(a), -22 + 17 * std::sin(a), 22 * std::cos(a), -22 + 22 * std::sin(a),
                        Colour::hex(0xFFB703), 2.2);
            }
            P::circle(cr, 0, -22, 13);
            P::rounded(cr, it.main, 0);
            break;
        case kCloud:
            // Four of the five circles touch y = 0 and the middle one stops at -2, which gives the
            // cloud a nearly flat base.
            P::blob(cr, {{{-18, -9}, 9}, {{-3, -14}, 12}, {{13, -10}, 10}, {{24, -6}, 6}, {{-27, -5}, 5}}, it.main, 0.8);
            break;
        case kJeep: {
            P::groundShadow(cr, 0, 0, 26, 3);
            P::roundedRect(cr, -24, -18, 48, 12, 3);
            P::shaded(cr, it.main);
            P::polygon(cr, {{-14, -18}, {-10, -28}, {12, -28}, {14, -18}});
            P::shaded(cr, it.main.shade(-0.1));
            P::polygon(cr, {{-8, -19}, {-6, -26}, {2, -26}, {2, -19}});
            P::shaded(cr, Colour::hex(0xA8DADC), 0.6);
            for (double x : {-14.0, 14.0}) {
                P::circle(cr, x, -5, 5.5);
                P::shaded(cr, kDark, 0.8);
                P::circle(cr, x, -5, 2.2);
                P::flat(cr, Colour::hex(0xADB5BD));
            }
            // A spare wheel at the back, reaching out to -29.5 and so past the body's edge at -24.
            if (it.detail & 1) {
                P::circle(cr, -25, -14, 4.5);
                P::shaded(cr, kDark, 0.8);
            }
            P::circle(cr, 23, -14, 1.8);
            // The lamp is drawn either way; the bit changes its colour alone.
            P::flat(cr, (it.detail & 2) ? Colour::hex(0xFFF3B0) : Colour::hex(0x6C757D));
            break;
        }
        case kWell: {
            P::groundShadow(cr, 0, 0, 17, 2.5);
            for (double x : {-13.0, 11.0}) {
                P::roundedRect(cr, x, -36, 2.5, 24, 0.8);
                P::shaded(cr, Colour::hex(0x6F4518), 0.6);
            }
            P::polygon(cr, {{-17, -34}, {0, -42}, {17, -34}});
            P::shaded(cr, Colour::hex(0x9C6644), 0.8);
            // The stone ring comes after the posts and hides their lower ends, which reach down to
            // -12.
            P::roundedRect(cr, -15, -14, 30, 14, 2);
            P::shaded(cr, it.main);
            // Joints at -11, -4, 3 and 10; the next, 17, would lie outside the ring.
            for (double x = -11; x < 14; x += 7)
                P::line(cr, x, -14, x, 0, it.main.shade(-0.3), 0.8);
            if (it.detail & 1) {
                // The bucket hangs between roof and ring, from -24 to -18, clear of the ring's top
                // at -14.
                P::line(cr, 0, -34, 0, -24, kDark, 0.8);
                P::roundedRect(cr, -3.5, -24, 7, 6, 1);
                P::shaded(cr, Colour::hex(0x3D5A80), 0.6);
            }
            break;
        }
        case kFlower: {
            P::line(cr, 0, 0, 0, -9, Colour::hex(0x40916C), 1.4);
            for (int i = 0; i < 5; ++i) {
                const double a = i * 2 * M_PI / 5;
                P::ellipse(cr, 3.6 * std::cos(a), -11 + 3.6 * std::sin(a), 3, 3);
            }
            P::flat(cr, it.main);
            P::circle(cr, 0, -11, 1.8);
            // The bit recolours the heart of the flower and leaves its outline as it is.
            P::flat(cr, (it.detail & 1) ? Colour::hex(0x6A040F) : Colour::hex(0xFFD166));
            break;
        }
        case kBalloon: {
            // Ropes first: the basket then covers their lower ends and the envelope closes over
            // the upper ones.
            P::line(cr, -5, -12, -4, -4, kDark, 0.7);
            P::line(cr, 5, -12, 4, -4, kDark, 0.7);
            P::roundedRect(cr, -5, -5, 10, 5, 1);
            P::shaded(cr, Colour::hex(0x9C6644), 0.6);
            cairo_move_to(cr, -5, -12);
            cairo_curve_to(cr, -18, -22, -16, -46, 0, -46);
            cairo_curve_to(cr, 16, -46, 18, -22, 5, -12);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // Set means plain: the bit takes the stripes away. Their colour follows the envelope's
            // lightness, as on the pot.
            if (!(it.detail & 1))
                for (double x : {-6.0, 6.0}) {
                    cairo_move_to(cr, x * 0.4, -12.5);
                    cairo_curve_to(cr, x * 1.6, -22, x * 1.6, -38, x * 0.3, -45.5);
                    P::stroke(cr, it.main.luma() > 0.55 ? Colour::hex(0x6A040F) : kWhite, 1.8);
                }
            break;
        }
        }
    }

private:
    // Filled in the constructor and only read afterwards; kinds() hands out a reference, which is
    // good as long as the theme lives.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is local to this file, so other code gets the theme through this function and sees it
// as a Theme.
std::unique_ptr<Theme> makeDesertTheme() { return std::make_unique<DesertTheme>(); }
