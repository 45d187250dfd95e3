// The castle theme: stone walls and towers with banners, shields, barrels, carts, wells,
// torches, chests, cannons, crowns, helmets, ravens and a friendly dragon. Layouts: the courtyard
// before the curtain wall, the great hall inside, the castle on its hill far away, the battlements
// seen close up.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Supplies the castle pictures: a table of item kinds, a step that places items in a scene, and
// the Cairo code that paints the backdrop and the items. compose() needs the scene's layout and
// backdropSeed, and sets the style and horizon that drawBackdrop() reads later, so it has to run
// first. Both take the wall line, the tower positions and the merlon line from the same static
// helpers, which keeps items lined up with the masonry. The enum values index m_kinds and select
// the cases of drawItem(), so a new kind needs a value before kKindCount, a table row and a
// drawing case.
enum Kind {
    kBanner, kShield, kBarrel, kCart, kWell, kTorch, kChest, kCannon, kCrown, kHelmet, kDragon, kRaven, kCloud, kSack,
    kCandles, kFlag, kKindCount
};

const Colour kDark = Colour::hex(0x2B2D42);
const Colour kIron = Colour::hex(0x6C757D);
const Colour kGold = Colour::hex(0xFFC300);

class CastleTheme final : public Theme {
public:
    CastleTheme() {
        // Must come before the rows below: they assign by index, and operator[] does not grow a
        // vector. A kind without a row would keep a default KindInfo.
        m_kinds.resize(kKindCount);
        m_kinds[kBanner] = {"banner", 20, 44, false, 1, true, true, true, false,
                            {Colour::hex(0xC1121F), Colour::hex(0x003566), Colour::hex(0x2D6A4F), Colour::hex(0x7209B7),
                             Colour::hex(0xFFC300)}};
        // The 22 and 26 match the outline in drawItem(), x from -11 to 11 and y from -26 to 0, so
        // a change to the drawn shape should be compared with these numbers.
        m_kinds[kShield] = {"shield", 22, 26, false, 2, true, true, true, true,
                            {Colour::hex(0xC1121F), Colour::hex(0x0077B6), Colour::hex(0xF8F9FA), Colour::hex(0x2D6A4F)}};
        m_kinds[kBarrel] = {"barrel", 18, 24, false, 1, true, true, true, true,
                            {Colour::hex(0x9C6644), Colour::hex(0x7F4F24), Colour::hex(0xB08968)}};
        m_kinds[kCart] = {"cart", 52, 30, true, 1, true, true, true, true,
                          {Colour::hex(0xA47148), Colour::hex(0x6F4518), Colour::hex(0xC8553D)}};
        m_kinds[kWell] = {"well", 34, 40, false, 1, true, true, true, false,
                          {Colour::hex(0xADB5BD), Colour::hex(0x8D99AE), Colour::hex(0xCED4DA)}};
        m_kinds[kTorch] = {"torch", 10, 30, false, 1, true, true, true, false,
                           {Colour::hex(0x6F4518), Colour::hex(0x495057)}};
        m_kinds[kChest] = {"chest", 28, 20, false, 1, true, true, true, true,
                           {Colour::hex(0x9C6644), Colour::hex(0x7B2CBF), Colour::hex(0xC1121F), Colour::hex(0x1D3557)}};
        m_kinds[kCannon] = {"cannon", 42, 22, true, 1, true, true, true, true,
                            {Colour::hex(0x343A40), Colour::hex(0x6C757D), Colour::hex(0xB08968)}};
        m_kinds[kCrown] = {"crown", 22, 18, false, 1, true, true, true, true,
                           {Colour::hex(0xC1121F), Colour::hex(0x3A0CA3), Colour::hex(0x2D6A4F)}};
        m_kinds[kHelmet] = {"helmet", 18, 24, true, 1, true, true, true, true,
                            {Colour::hex(0xADB5BD), Colour::hex(0xFFC300), Colour::hex(0x6C757D)}};
        m_kinds[kDragon] = {"dragon", 52, 36, true, 1, true, true, true, true,
                            {Colour::hex(0x52B788), Colour::hex(0xE63946), Colour::hex(0x7209B7), Colour::hex(0xF77F00)}};
        m_kinds[kRaven] = {"raven", 20, 12, true, 0, true, true, true, false,
                           {Colour::hex(0x212529), Colour::hex(0x495057), Colour::hex(0xF8F9FA)}};
        m_kinds[kCloud] = {"cloud", 60, 22, true, 0, false, true, true, false, {Colour::hex(0xFFFFFF)}};
        m_kinds[kSack] = {"sack", 18, 22, true, 1, true, true, true, true,
                          {Colour::hex(0xDDB892), Colour::hex(0xB08968), Colour::hex(0xE9EDC9)}};
        m_kinds[kCandles] = {"candlestick", 20, 28, false, 1, true, true, true, true,
                             {Colour::hex(0xFFC300), Colour::hex(0xADB5BD), Colour::hex(0x9C6644)}};
        m_kinds[kFlag] = {"flag", 24, 50, true, 1, true, true, true, false,
                          {Colour::hex(0xC1121F), Colour::hex(0x003566), Colour::hex(0xFFC300), Colour::hex(0x2D6A4F)}};
    }

    const char* name() const override { return "castle"; }
    // The position in this vector equals the Kind value. The reference stays valid as long as the
    // theme object lives.
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    // Has to agree with the names in layoutName() and with the cases 0 to 3 in compose() and
    // drawBackdrop().
    int layoutCount() const override { return 4; }
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"courtyard", "great hall", "castle on the hill", "battlements"};
        // The remainder wraps larger numbers, so 5 gives "great hall". The layout must not be
        // negative, as the remainder would be negative too.
        return names[layout % 4];
    }

    // Layout 0: the curtain wall's top, and its two towers.
    static double wallTop(const Scene& s) { return s.horizon - 92; }
    // Derives the tower centres from the seed alone, without drawing from an Rng, so compose() and
    // drawBackdrop() get the same x without storing it. A seed of 1000 gives 40 + 40 = 80 for
    // tower 0; 1000 >> 8 is 3, which gives 263 for tower 1.
    static double towerX(const Scene& s, int i) {
        return i == 0 ? 40 + static_cast<double>(s.backdropSeed % 60) : 260 + static_cast<double>((s.backdropSeed >> 8) % 60);
    }
    // Layout 3: the walk behind the merlons.
    static double merlonTop(const Scene& s) { return s.horizon + 60; }

    // Fills the scene for one layout. The difficulty d raises the item counts through truncating
    // casts: in the courtyard, 9 + 14 * d gives 9 items at d = 0 and 16 at d = 0.5. The calls
    // share one rng, so adding, removing or reordering a call changes what the later ones get from
    // the same seed.
    void compose(Rng& rng, double d, Scene& s) const override {
        s.style = rng.range(0, 2);
        const std::vector<int> yard = {kBarrel, kBarrel, kCart, kChest, kSack, kSack, kShield, kHelmet, kCannon, kCrown,
                                       kBarrel, kShield};
        switch (s.layout) {
        // A layout number outside 0 to 3 is composed as the courtyard. drawBackdrop() has the same
        // default, so items and backdrop still belong together.
        default:
        case 0: {
            s.horizon = rng.uniform(150, 170);
            const double h = s.horizon;
            // With the horizon at 150 to 170 the wall top lies at 58 to 78. The upper bound for
            // clouds is then 28 to 48, which stays above the lower bound of 20.
            scatter(rng, s, {kCloud}, rng.range(1, 2), 30, 330, 20, wallTop(s) - 30, 0.8, 1.0, 0.1, 0);
            // The cast truncates, so the count stays at 1 until d reaches 1.
            scatter(rng, s, {kRaven, kDragon}, 1 + static_cast<int>(d), 20, 340, 20, wallTop(s) - 10, 0.8, 1.0, 0.05, 0);
            // The flags are placed directly because their x must be that of the towers. Their feet
            // at wallTop - 58 fall within the tower's merlons, which drawBackdrop() paints from
            // wallTop - 60 to wallTop - 50, so the poles rise out of the battlements.
            for (int i = 0; i < 2; ++i)
                s.items.push_back(makeItem(rng, kFlag, towerX(s, i), wallTop(s) - 58, 0.9, 0));
            // A banner hangs from a rod 44 units above its anchor. At scale 1 an anchor at wallTop
            // + 56 puts the rod at wallTop + 12, so the whole banner lies on the wall face and not
            // against the sky.
            scatter(rng, s, {kBanner, kBanner, kTorch}, 2 + static_cast<int>(2 * d), 60, 300, wallTop(s) + 56,
                    wallTop(s) + 62, 1.0, 1.0, 0.05, 0);
            scatter(rng, s, {kWell}, 1, 60, 300, h + 30, h + 50, 1.0, 1.05, 0.1);
            // The bounds begin 30 below the foot of the wall and stop at 334, short of the 340
            // where the painted ground ends.
            scatter(rng, s, yard, 9 + static_cast<int>(14 * d), 15, 345, h + 30, 334, 1.0, 1.5, 0.22 + 0.15 * d);
            break;
        }
        case 1: {
            // The great hall: banners and torches along the wall, a long table, things on the flags.
            s.horizon = rng.uniform(190, 210);
            const double h = s.horizon;
            scatter(rng, s, {kBanner, kBanner, kShield}, 3 + static_cast<int>(d), 20, 340, 112, 118, 1.3, 1.3, 0.05, 0);
            scatter(rng, s, {kTorch, kTorch}, 2, 20, 340, h - 40, h - 36, 1.2, 1.2, 0.2, 0);
            // These stand on the long table, which drawBackdrop() paints from x 60 to 300 with its
            // upper edge at h + 8. The x range of 70 to 290 and the y range of h + 8 to h + 12
            // keep their feet on it, so the table and these bounds must move together.
            scatter(rng, s, {kCandles, kCrown, kChest, kCandles, kHelmet}, 3 + static_cast<int>(2 * d), 70, 290, h + 8,
                    h + 12, 1.05, 1.1, 0.2, 1);
            // The table legs end at h + 52, so a start at h + 60 keeps the feet of the floor items
            // in front of the table.
            scatter(rng, s, {kBarrel, kChest, kSack, kShield, kHelmet, kCandles, kCrown, kCannon},
                    6 + static_cast<int>(9 * d), 15, 345, h + 60, 334, 1.25, 1.6, 0.22 + 0.15 * d);
            break;
        }
        case 2: {
            // Far away: the castle on its hill under a wide sky, a meadow at the front.
            s.horizon = rng.uniform(186, 228);
            const double h = s.horizon;
            scatter(rng, s, {kCloud}, rng.range(2, 3), 30, 330, 20, h - 110, 0.9, 1.2, 0.1, 0);
            scatter(rng, s, {kDragon, kRaven, kRaven}, 2 + static_cast<int>(2 * d), 20, 340, 30, h - 60, 0.8, 1.2, 0.05, 1);
            // The ground starts at h, so these bounds keep the feet in the meadow and off the
            // distant hill.
            scatter(rng, s, {kCart, kBarrel, kSack, kWell, kFlag, kShield, kCannon, kSack, kBarrel},
                    8 + static_cast<int>(12 * d), 15, 345, h + 26, 334, 0.85, 1.25, 0.22 + 0.15 * d);
            break;
        }
        case 3: {
            // On the battlements: merlons across the front, the land far below behind them.
            s.horizon = rng.uniform(150, 168);
            const double m = merlonTop(s);
            scatter(rng, s, {kCloud}, rng.range(1, 3), 30, 330, 20, s.horizon - 40, 0.9, 1.1, 0.1, 0);
            scatter(rng, s, {kDragon, kRaven, kRaven}, 1 + static_cast<int>(2 * d), 20, 340, 30, s.horizon - 10, 1.0, 1.3,
                    0.05, 0);
            // The feet are set at the line of the merlon tops: with the horizon at 160, m is 220
            // and the range is 218 to 220.
            scatter(rng, s, {kFlag, kFlag, kTorch}, 2, 20, 340, m - 2, m, 1.2, 1.2, 0.3);
            // The walk is painted from m + 40 downwards, so m + 44 is the first height at which
            // these items stand on it.
            scatter(rng, s, {kCannon, kCannon, kBarrel, kShield, kHelmet, kSack, kChest, kBarrel},
                    6 + static_cast<int>(8 * d), 15, 345, m + 44, 336, 1.4, 1.8, 0.22 + 0.12 * d);
            break;
        }
        }
    }

    // Paints the sky down to 20 units past h. The wall or land painted next starts at or above
    // that edge and covers it, so no bare strip shows at the join.
    static void sky(cairo_t* cr, double h, int style) {
        static const Colour tops[] = {Colour::hex(0x74C0FC), Colour::hex(0x5C7CFA), Colour::hex(0xF4A261)};
        static const Colour lows[] = {Colour::hex(0xE7F5FF), Colour::hex(0xDBE4FF), Colour::hex(0xFFE8CC)};
        P::verticalGradient(cr, 0, 0, 360, h + 20, {{0, tops[style % 3]}, {1, lows[style % 3]}});
    }

    // Fills a rectangle and draws the joints over it. Courses are half of size high and stones are
    // size wide: with size 22 the rows are 11 high and the upright joints 22 apart.
    static void stones(cairo_t* cr, double x0, double y0, double x1, double y1, const Colour& c, double size) {
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        P::flat(cr, c);
        for (double y = y0 + size * 0.5; y < y1; y += size * 0.5)
            P::line(cr, x0, y, x1, y, c.shade(-0.2), 0.8);
        // Odd rows shift their upright joints by half a stone, which gives the masonry bond. The
        // joints of the last row are cut off at y1, so they do not run out of the block when its
        // height is no multiple of the row height.
        int row = 0;
        for (double y = y0; y < y1; y += size * 0.5, ++row)
            for (double x = x0 + (row % 2) * size * 0.5; x < x1; x += size)
                P::line(cr, x, y, x, std::min(y1, y + size * 0.5), c.shade(-0.2), 0.8);
    }

    // Draws blocks of width step with gaps of the same width. Only the left edge is tested against
    // x1, so the last block may reach past it: from -4 to 364 with step 12, the last one starts at
    // 356 and ends at 368, beyond the picture's right side.
    static void merlons(cairo_t* cr, double x0, double x1, double top, double depth, const Colour& c, double step) {
        for (double x = x0; x < x1; x += step * 2) {
            cairo_rectangle(cr, x, top, step, depth);
            P::flat(cr, c);
        }
    }

    // x is the centre and top is the roof line. The merlons stand 10 units above top and start 4
    // units outside the left side, so a caller has to allow for that extra height.
    static void tower(cairo_t* cr, double x, double top, double bottom, double w, const Colour& c) {
        cairo_rectangle(cr, x - w / 2, top, w, bottom - top);
        P::shaded(cr, c, 1);
        merlons(cr, x - w / 2 - 4, x + w / 2 + 4, top - 10, 10, c, 8);
        P::roundedRect(cr, x - 5, top + 24, 10, 18, 5);
        P::flat(cr, kDark);
    }

    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        // Seeded from the scene and separate from the rng of compose(), so each call repeats the
        // same sequence. Two drawings of one scene therefore get the same backdrop, as long as the
        // order of the draws below is kept.
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        static const Colour stone[] = {Colour::hex(0xCED4DA), Colour::hex(0xD6CCC2), Colour::hex(0xB8B8AA)};
        // The one style value picks both the stone and the sky, so they come in three fixed pairs.
        const Colour wall = stone[s.style % 3];
        switch (s.layout) {
        default:
        case 0: {
            sky(cr, wallTop(s), s.style);
            const double top = wallTop(s);
            // The wall runs 4 units past h. The yard is painted from h later on and covers that
            // strip, so the two meet without a gap. The gate and its bars end at h + 4 for the
            // same reason.
            stones(cr, 0, top, 360, h + 4, wall, 22);
            merlons(cr, -4, 364, top - 10, 10, wall, 12);
            // Drawn after the wall because the towers stand in front of it. Their roof line is 50
            // units above the wall top.
            for (int i = 0; i < 2; ++i)
                tower(cr, towerX(s, i), top - 50, h + 4, 56, wall.shade(-0.05));
            // The gate between the towers, then the cobbled yard.
            const double gx = (towerX(s, 0) + towerX(s, 1)) / 2;
            // gx lies midway between the towers. With towers at 99 and 260 it is 179.5, so the
            // gate spans 153.5 to 205.5 and clears the tower sides at 127 and 232.
            cairo_move_to(cr, gx - 26, h + 4);
            cairo_line_to(cr, gx - 26, h - 40);
            // Cairo's y axis points down and its angles grow clockwise on screen, so going from pi
            // to 2 pi passes over the top. The arch peaks at h - 66.
            cairo_arc(cr, gx, h - 40, 26, M_PI, 2 * M_PI);
            cairo_line_to(cr, gx + 26, h + 4);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0x3D2B1F));
            // The limit of gx + 24 lets in the bar at gx + 20, which makes six bars placed evenly
            // about the centre, from gx - 20 to gx + 20.
            for (double x = gx - 20; x < gx + 24; x += 8)
                P::line(cr, x, h - 58, x, h + 4, kIron, 1.5);
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xB5A48B)}, {1, Colour::hex(0x8D7B64)}});
            // Rows grow by 12 percent towards the viewer to suggest depth. y advances by the old
            // step before the step grows, so the first rows lie at h + 6, h + 12 and h + 18.72. A
            // row whose whole-number y is odd starts half a stone spacing to the right, 0.7 of 1.4
            // steps.
            for (double y = h + 6, step = 6; y < 340; y += step, step *= 1.12)
                for (double x = (static_cast<int>(y) % 2) * step * 0.7; x < 360; x += step * 1.4) {
                    P::roundedRect(cr, x, y, step * 1.2, step * 0.8, step * 0.3);
                    P::flat(cr, Colour::hex(0x7D6B55), 0.35);
                }
            break;
        }
        case 1: {
            // Stone walls with tall arched windows, a wooden floor, the long table.
            stones(cr, 0, 0, 360, h + 4, wall.shade(-0.25), 26);
            // The first window is centred at 30 to 60 and the others follow 110 apart. The third
            // is at 250 to 280 and a fourth would pass 340, so there are three in every hall.
            for (double x = rng.uniform(30, 60); x < 340; x += 110) {
                cairo_move_to(cr, x - 16, 110);
                cairo_line_to(cr, x - 16, 40);
                cairo_arc(cr, x, 40, 16, M_PI, 2 * M_PI);
                cairo_line_to(cr, x + 16, 110);
                cairo_close_path(cr);
                // The gradient fills a rectangle, so the arch is set as a clip to shape it.
                // Without the restore, the floor and the table would be confined to the window as
                // well.
                cairo_save(cr);
                cairo_clip(cr);
                P::verticalGradient(cr, x - 16, 24, 32, 86, {{0, Colour::hex(0x4DABF7)}, {1, Colour::hex(0xA5D8FF)}});
                cairo_restore(cr);
            }
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0x8D6A4F)}, {1, Colour::hex(0x5E4B35)}});
            // The board lines spread out towards the viewer: h + 8, h + 16, then h + 25.2, as each
            // step is 15 percent longer than the last.
            for (double y = h + 8, step = 8; y < 340; y += step, step *= 1.15)
                P::line(cr, 0, y, 360, y, Colour::hex(0x4A3A28), 0.8);
            P::roundedRect(cr, 60, h + 8, 240, 16, 2);
            P::shaded(cr, Colour::hex(0xA47148), 1.2);
            // The legs cover 70 to 76 and 284 to 290, 10 units in from both ends of the table.
            // They start at h + 22, 2 units above the lower edge of the table top, so no gap opens
            // between them.
            for (double x : {70.0, 284.0}) {
                P::roundedRect(cr, x, h + 22, 6, 30, 1);
                P::shaded(cr, Colour::hex(0x6F4518), 0.8);
            }
            break;
        }
        case 2: {
            sky(cr, h, s.style);
            // The hill, the castle on top of it, the meadow.
            const double cx = rng.uniform(100, 260), top = h - 70;
            // The outline starts and ends 10 units outside the picture, so the hill has no visible
            // side edge. Its two curves meet at the summit (cx, top), where the castle stands.
            cairo_move_to(cr, -10, h + 4);
            cairo_curve_to(cr, cx - 120, h - 20, cx - 60, top + 10, cx, top);
            cairo_curve_to(cr, cx + 60, top + 10, cx + 120, h - 20, 370, h + 4);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0x74A57F));
            const Colour c = wall.shade(-0.05);
            cairo_rectangle(cr, cx - 40, top - 34, 80, 38);
            P::shaded(cr, c, 1);
            merlons(cr, cx - 42, cx + 42, top - 40, 6, c, 6);
            // The towers are centred 44 units from cx and are 18 wide, so their inner sides at 35
            // overlap the ends of the wall at 40. Each roof reaches 3 units past the tower on both
            // sides.
            for (double tx : {cx - 44, cx + 44}) {
                cairo_rectangle(cr, tx - 9, top - 60, 18, 64);
                P::shaded(cr, c, 1);
                P::polygon(cr, {{tx - 12, top - 60}, {tx, top - 80}, {tx + 12, top - 60}});
                P::shaded(cr, Colour::hex(0x9D4E3F), 1);
            }
            P::roundedRect(cr, cx - 7, top - 14, 14, 18, 6);
            P::flat(cr, kDark);
            // Painted after the hill so that it hides the hill's lower edge at h + 4.
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0x95C76B)}, {1, Colour::hex(0x5E8C31)}});
            for (int i = 0; i < 50; ++i) {
                const double y = rng.uniform(h + 8, 338), x = rng.uniform(0, 360);
                // Tufts grow from about 3 units near the horizon to about 8 at the bottom. With h
                // = 200, a tuft at y = 270 gets 3 + 5 * 70 / 140 = 5.5.
                const double l = 3 + 5 * (y - h) / (340 - h);
                cairo_move_to(cr, x - l * 0.5, y - l);
                cairo_line_to(cr, x, y);
                cairo_line_to(cr, x + l * 0.5, y - l);
                P::stroke(cr, Colour::hex(0x4F772D), 1);
            }
            break;
        }
        case 3: {
            sky(cr, h, s.style);
            // The land far below, then the merlons and the walk.
            cairo_move_to(cr, 0, h + 2);
            // The ridge stays between h - 20 and h. Adding h as the phase gives scenes with
            // different horizons a different ridge without a further random draw.
            for (int x = 0; x <= 360; x += 6)
                cairo_line_to(cr, x, h - 10 - 10 * std::sin(x * 0.02 + h));
            cairo_line_to(cr, 360, h + 2);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0x8FB7A0));
            P::verticalGradient(cr, 0, h, 360, 80, {{0, Colour::hex(0x9DC88D)}, {1, Colour::hex(0x6A994E)}});
            const double m = merlonTop(s);
            stones(cr, 0, m + 26, 360, m + 40, wall.shade(-0.1), 20);
            // Blocks 40 wide every 64 units leave openings of 24 through which the land shows.
            // They reach down to m + 28, 2 units over the low wall that starts at m + 26, so no
            // seam is left between them.
            for (double x = -10; x < 370; x += 64)
                stones(cr, x, m, x + 40, m + 28, wall, 20);
            // The low wall is darker than the merlons and the walk darker still, which keeps the
            // three apart although they share one stone colour.
            stones(cr, 0, m + 40, 360, 340, wall.shade(-0.2), 30);
            break;
        }
        }
    }

    // Draws one item around the origin with negative y pointing up, so its position and scale must
    // already be in the transform of cr. it.main gives the main colour, and the low bits of
    // it.detail switch a visible part on, off or to another form. Ravens and clouds ignore the
    // detail bits, and a kind without a case draws nothing.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kBanner: {
            // Hangs from a rod 44 units above its anchor.
            P::line(cr, -12, -44, 12, -44, Colour::hex(0x6F4518), 2);
            P::polygon(cr, {{-9, -44}, {9, -44}, {9, -6}, {0, 0}, {-9, -6}});
            P::shaded(cr, it.main, 0.8);
            if (it.detail & 1) {
                P::star(cr, 0, -24, 6, 2.6, 5);
                // The emblem has to stand out from the cloth. The yellow 0xFFC300 has a luma of
                // about 0.75 and gets the dark emblem; the red 0xC1121F has about 0.28 and gets
                // gold.
                P::flat(cr, it.main.luma() > 0.6 ? kDark : kGold);
            } else {
                P::circle(cr, 0, -24, 4);
                P::flat(cr, it.main.luma() > 0.6 ? kDark : kGold);
            }
            break;
        }
        case kShield: {
            P::groundShadow(cr, 0, 0, 10, 1.6);
            cairo_move_to(cr, -11, -26);
            cairo_line_to(cr, 11, -26);
            cairo_line_to(cr, 11, -12);
            cairo_curve_to(cr, 11, -4, 4, -1, 0, 0);
            cairo_curve_to(cr, -4, -1, -11, -4, -11, -12);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // The pale shield 0xF8F9FA lies above the 0.6 limit and takes a red cross, since the
            // near-white one would vanish on it.
            const Colour mark = it.main.luma() > 0.6 ? Colour::hex(0xC1121F) : Colour::hex(0xF8F9FA);
            if (it.detail & 1) {
                P::line(cr, 0, -24, 0, -3, mark, 3);
                P::line(cr, -9, -15, 9, -15, mark, 3);
            }
            // Bit 1 is independent of bit 0, so a shield can be plain or have the cross, the boss
            // or both. The boss comes last because it sits where the bars cross, at (0, -15).
            if (it.detail & 2) {
                P::circle(cr, 0, -15, 3.4);
                P::flat(cr, kGold);
            }
            break;
        }
        case kBarrel: {
            P::groundShadow(cr, 0, 0, 10, 1.8);
            cairo_move_to(cr, -7, -24);
            cairo_curve_to(cr, -10, -16, -10, -8, -7, 0);
            cairo_line_to(cr, 7, 0);
            cairo_curve_to(cr, 10, -8, 10, -16, 7, -24);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // At these two heights the curved side is about 8.5 units from the centre, so hoops of
            // 8.6 just reach the edge. A change to the curve calls for a new hoop length.
            for (double y : {-19.0, -5.0})
                P::line(cr, -8.6, y, 8.6, y, (it.detail & 1) ? Colour::hex(0xB08968) : kIron, 2);
            break;
        }
        case kCart: {
            P::groundShadow(cr, 0, 0, 26, 2.5);
            // Drawn before the body, which covers the near end of the shaft: the shaft starts at x
            // 14 and the body reaches 16.
            P::line(cr, 14, -10, 28, -4, Colour::hex(0x6F4518), 2);
            P::roundedRect(cr, -24, -20, 40, 12, 1.5);
            P::shaded(cr, it.main);
            for (double x = -18; x < 16; x += 8)
                P::line(cr, x, -20, x, -8, it.main.shade(-0.3), 0.8);
            if (it.detail & 1) {
                P::blob(cr, {{{-14, -22}, 6}, {{-4, -25}, 7}, {{7, -22}, 6}}, Colour::hex(0xE9C46A), 0.7);
            }
            // Centre -6 and radius 6 put the bottom of the wheel at y 0, on the ground line.
            P::circle(cr, -4, -6, 6);
            P::shaded(cr, Colour::hex(0x6F4518), 0.8);
            P::circle(cr, -4, -6, 2);
            P::flat(cr, kDark);
            break;
        }
        case kWell: {
            P::groundShadow(cr, 0, 0, 18, 2.5);
            // The posts reach down to -14 and are drawn first, so the stone ring, whose upper edge
            // is at -15, covers their feet.
            for (double x : {-14.0, 12.0}) {
                P::roundedRect(cr, x, -38, 2.5, 24, 0.8);
                P::shaded(cr, Colour::hex(0x6F4518), 0.6);
            }
            P::polygon(cr, {{-18, -36}, {0, -44}, {18, -36}});
            P::shaded(cr, Colour::hex(0x9D4E3F), 0.8);
            P::roundedRect(cr, -16, -15, 32, 15, 2);
            P::shaded(cr, it.main);
            for (double y : {-10.0, -5.0})
                P::line(cr, -16, y, 16, y, it.main.shade(-0.25), 0.8);
            if (it.detail & 1) {
                P::line(cr, 0, -36, 0, -26, kDark, 0.8);
                P::roundedRect(cr, -3.5, -26, 7, 6, 1);
                P::shaded(cr, Colour::hex(0x9C6644), 0.6);
            }
            break;
        }
        case kTorch: {
            P::roundedRect(cr, -2, -22, 4, 22, 1);
            P::shaded(cr, it.main, 0.6);
            P::roundedRect(cr, -4, -24, 8, 4, 1);
            P::shaded(cr, kIron, 0.6);
            // Here a set bit takes something away: the torch is unlit when bit 0 is set.
            if (!(it.detail & 1)) {
                cairo_move_to(cr, -4, -24);
                cairo_curve_to(cr, -6, -30, 0, -32, 0, -38);
                cairo_curve_to(cr, 2, -32, 6, -30, 4, -24);
                cairo_close_path(cr);
                P::flat(cr, Colour::hex(0xFF8800));
                P::ellipse(cr, 0, -27, 2, 3.5);
                P::flat(cr, Colour::hex(0xFFE066));
            }
            break;
        }
        case kChest: {
            P::groundShadow(cr, 0, 0, 14, 2);
            P::roundedRect(cr, -13, -13, 26, 13, 1.5);
            P::shaded(cr, it.main);
            // With bit 0 set the lid stands open up to y -24 and gold shows at the rim. Otherwise
            // the lid is a low curve that peaks at -19.75, since a curve with these control points
            // rises three quarters of the way from -13 to -22.
            if (it.detail & 1) {
                P::polygon(cr, {{-13, -13}, {13, -13}, {11, -24}, {-11, -24}});
                P::shaded(cr, it.main.shade(-0.15));
                P::ellipse(cr, 0, -14, 10, 3);
                P::flat(cr, kGold);
            } else {
                cairo_move_to(cr, -13, -13);
                cairo_curve_to(cr, -13, -22, 13, -22, 13, -13);
                cairo_close_path(cr);
                P::shaded(cr, it.main.shade(-0.1));
            }
            P::line(cr, -13, -7, 13, -7, kGold, 1.4);
            // Drawn after the lid so that the lock overlaps the joint between lid and box at y
            // -13.
            P::roundedRect(cr, -2.5, -14, 5, 6, 1);
            P::flat(cr, kGold);
            break;
        }
        case kCannon: {
            P::groundShadow(cr, 0, 0, 22, 2.5);
            // The barrel is drawn level in its own turned frame. A negative angle lifts the right
            // end, so the muzzle points up. The restore is needed because the wheel and the
            // cannonballs use upright coordinates.
            cairo_save(cr);
            cairo_translate(cr, -2, -13);
            cairo_rotate(cr, -0.3);
            P::roundedRect(cr, -16, -5, 36, 10, 4);
            P::shaded(cr, it.main);
            P::roundedRect(cr, 18, -6, 4, 12, 1.5);
            P::shaded(cr, it.main.shade(-0.2));
            cairo_restore(cr);
            P::circle(cr, -6, -7, 7);
            P::shaded(cr, Colour::hex(0x6F4518), 0.8);
            P::circle(cr, -6, -7, 2.2);
            P::flat(cr, kDark);
            if (it.detail & 1)
                for (double x : {12.0, 18.0, 15.0}) {
                    // Two balls lie side by side at y -3 and touch, as their centres are 6 apart
                    // and the radius is 3. The one at x 15 comes last in the list so that it is
                    // drawn on top of them.
                    P::circle(cr, x, x == 15.0 ? -8 : -3, 3);
                    P::rounded(cr, kDark, 0.5);
                }
            break;
        }
        case kCrown: {
            P::groundShadow(cr, 0, 0, 11, 1.6);
            P::roundedRect(cr, -11, -6, 22, 6, 2.5);
            P::shaded(cr, it.main);
            // The points are gold whatever the item's colour; it.main colours only the band below,
            // so crowns differ by their band and by the three jewels of bit 0.
            P::polygon(cr, {{-8, -6}, {-9, -16}, {-4, -11}, {0, -18}, {4, -11}, {9, -16}, {8, -6}});
            P::shaded(cr, kGold, 0.8);
            if (it.detail & 1)
                for (double x : {-5.0, 0.0, 5.0}) {
                    P::circle(cr, x, -9, 1.6);
                    P::flat(cr, Colour::hex(0x0077B6));
                }
            break;
        }
        case kHelmet: {
            P::groundShadow(cr, 0, 0, 9, 1.5);
            cairo_move_to(cr, -8, 0);
            cairo_line_to(cr, -8, -12);
            cairo_curve_to(cr, -8, -22, 8, -22, 8, -12);
            cairo_line_to(cr, 8, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -6, -11, 12, 2.5, 1);
            P::flat(cr, kDark);
            // The dome peaks at y -19.5, so a plume that starts at (0, -20) sits on the crown of
            // the helmet. A change to the dome has to move this point too.
            if (it.detail & 1) {
                cairo_move_to(cr, 0, -20);
                cairo_curve_to(cr, 4, -28, 10, -26, 12, -20);
                P::stroke(cr, Colour::hex(0xC1121F), 3);
            }
            break;
        }
        case kDragon: {
            // A small friendly dragon flying: body, tail, wings, head.
            cairo_move_to(cr, -12, -16);
            cairo_curve_to(cr, -20, -14, -24, -10, -26, -16);
            P::stroke(cr, it.main.shade(-0.3), 3);
            P::ellipse(cr, 0, -16, 13, 6);
            P::shaded(cr, it.main);
            // Added to y, so the larger negative value raises the wings: the tip is at -36 with
            // bit 0 set and at -28 without it. The upper pose is what fills the height of 36 in
            // the kind table.
            const double lift = (it.detail & 1) ? -16 : -8;
            P::polygon(cr, {{-4, -20}, {-10, -20 + lift}, {2, -22 + lift * 0.6}, {6, -20}});
            P::shaded(cr, it.main.shade(0.25), 0.8);
            P::circle(cr, 15, -20, 5);
            P::shaded(cr, it.main);
            P::circle(cr, 16.5, -21.5, 1);
            P::flat(cr, kDark);
            P::polygon(cr, {{12, -24}, {11, -29}, {15, -25}});
            P::flat(cr, kGold);
            break;
        }
        case kRaven: {
            cairo_move_to(cr, -10, -6);
            cairo_curve_to(cr, -6, -11, -2, -10, 0, -6);
            cairo_curve_to(cr, 2, -10, 6, -11, 10, -6);
            cairo_curve_to(cr, 6, -8, 2, -6, 0, -3);
            cairo_curve_to(cr, -2, -6, -6, -8, -10, -6);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.6);
            break;
        }
        case kCloud:
            P::blob(cr, {{{-18, -9}, 9}, {{-3, -14}, 12}, {{13, -10}, 10}, {{24, -6}, 6}, {{-27, -5}, 5}}, it.main, 0.8);
            break;
        case kSack: {
            P::groundShadow(cr, 0, 0, 9, 1.6);
            cairo_move_to(cr, -4, -18);
            cairo_curve_to(cr, -12, -14, -10, 0, 0, 0);
            cairo_curve_to(cr, 10, 0, 12, -14, 4, -18);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // The tied neck starts at x -4 and 4 on y -18, the points where the body's outline
            // ends, so the two shapes join without a gap.
            P::polygon(cr, {{-4, -18}, {-6, -22}, {6, -22}, {4, -18}});
            P::shaded(cr, it.main.shade(-0.1), 0.7);
            if (it.detail & 1) {
                P::circle(cr, 0, -8, 3);
                P::flat(cr, Colour::hex(0xC1121F));
            }
            break;
        }
        case kCandles: {
            P::groundShadow(cr, 0, 0, 8, 1.4);
            P::roundedRect(cr, -6, -3, 12, 3, 1);
            P::shaded(cr, it.main, 0.6);
            P::roundedRect(cr, -1.2, -14, 2.4, 12, 1);
            P::shaded(cr, it.main, 0.6);
            P::line(cr, -8, -14, 8, -14, it.main.shade(-0.2), 2);
            // A set bit means one candle fewer.
            const int count = (it.detail & 1) ? 2 : 3;
            for (int i = 0; i < count; ++i) {
                // The order is middle, left, right, so with two candles the right arm stays empty.
                // Each candle is 10 high from y -24, which puts its foot on the arm at -14.
                const double x = i == 0 ? 0 : (i == 1 ? -7 : 7);
                P::roundedRect(cr, x - 1.6, -24, 3.2, 10, 0.8);
                P::flat(cr, Colour::hex(0xFDFCF7));
                P::ellipse(cr, x, -27, 1.5, 2.6);
                P::flat(cr, Colour::hex(0xFF9F1C));
            }
            break;
        }
        case kFlag: {
            P::line(cr, 0, 0, 0, -50, Colour::hex(0x6F4518), 1.8);
            cairo_move_to(cr, 0, -50);
            cairo_curve_to(cr, 8, -52, 14, -46, 22, -48);
            cairo_line_to(cr, 22, -36);
            // The lower edge repeats the upper one 12 units further down and in the opposite
            // direction, so the cloth keeps its width along the wave. Move the points of both
            // curves together.
            cairo_curve_to(cr, 14, -34, 8, -40, 0, -38);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.8);
            if (it.detail & 1) {
                P::circle(cr, 10, -43, 3);
                P::flat(cr, it.main.luma() > 0.6 ? kDark : kGold);
            }
            break;
        }
        }
    }

private:
    // Filled by the constructor and not changed afterwards; the drawing and composing methods are
    // const.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class sits in an unnamed namespace, so other source files get a castle theme through this
// function. The caller owns the result.
std::unique_ptr<Theme> makeCastleTheme() { return std::make_unique<CastleTheme>(); }
