// The reef theme: a sunlit sea over a sandy bottom, with fish, corals, seaweed, shells,
// starfish, crabs, jellyfish, turtles, a treasure chest and a little submarine. Layouts: a sandy
// bottom under sunlit water, a kelp forest, the dark deep sea seen close up, a sunken ship.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Builds and paints one of four underwater scenes. compose chooses the style and the height where
// the sand begins, then scatters bottom dwellers and swimmers; drawBackdrop uses the same two
// values for the water and the sand. The shipwreck gets its place from the backdrop seed, which
// both methods read, so the seed must be set before compose runs. drawItem paints a single item
// around its own base point, with detail bits for the small variations.
enum Kind {
    kFish, kStripedFish, kCoral, kSeaweed, kShell, kStarfish, kCrab, kJellyfish, kChest, kSubmarine, kTurtle,
    // The count must remain the last value, since the constructor sizes the kind table by it.
    kBubbles, kUrchin, kRock, kKindCount
};

const Colour kDark = Colour::hex(0x1B263B);
const Colour kWhite = Colour::hex(0xF8F9FA);

class ReefTheme final : public Theme {
public:
    ReefTheme() {
        // Makes room for the assignments by index below. Each new kind needs one of them as well
        // as a case in drawItem.
        m_kinds.resize(kKindCount);
        m_kinds[kFish] = {"fish", 28, 18, true, 1, true, true, true, true,
                          {Colour::hex(0xFF9F1C), Colour::hex(0xFFBF69), Colour::hex(0x2EC4B6), Colour::hex(0xE71D36),
                           Colour::hex(0xFEE440), Colour::hex(0x9B5DE5)}};
        m_kinds[kStripedFish] = {"striped fish", 30, 22, true, 1, true, true, true, true,
                                 {Colour::hex(0xF77F00), Colour::hex(0x00B4D8), Colour::hex(0xFFD60A), Colour::hex(0xF15BB5)}};
        m_kinds[kCoral] = {"coral", 40, 40, true, 1, true, true, true, true,
                           {Colour::hex(0xFF6B6B), Colour::hex(0xFFA5AB), Colour::hex(0xC77DFF), Colour::hex(0xFFB347)}};
        m_kinds[kSeaweed] = {"seaweed", 20, 56, true, 1, true, true, true, false,
                             {Colour::hex(0x2D6A4F), Colour::hex(0x52B788), Colour::hex(0x74C69D)}};
        m_kinds[kShell] = {"shell", 16, 14, true, 1, true, true, true, true,
                           {Colour::hex(0xFFD6A5), Colour::hex(0xFFADAD), Colour::hex(0xFDFFB6), Colour::hex(0xF8F9FA)}};
        m_kinds[kStarfish] = {"starfish", 18, 18, false, 1, true, true, true, true,
                              {Colour::hex(0xFF595E), Colour::hex(0xFFCA3A), Colour::hex(0xFF924C), Colour::hex(0x6A4C93)}};
        m_kinds[kCrab] = {"crab", 22, 14, false, 1, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0xF77F00), Colour::hex(0x9D0208)}};
        m_kinds[kJellyfish] = {"jellyfish", 22, 34, false, 1, true, true, true, true,
                               {Colour::hex(0xFFC8DD), Colour::hex(0xCDB4DB), Colour::hex(0xBDE0FE), Colour::hex(0xFFAFCC)}};
        m_kinds[kChest] = {"treasure chest", 32, 24, false, 2, true, true, true, false,
                           {Colour::hex(0x9C6644), Colour::hex(0x7F5539), Colour::hex(0xB08968)}};
        m_kinds[kSubmarine] = {"submarine", 56, 34, true, 2, true, true, true, false,
                               {Colour::hex(0xFFD60A), Colour::hex(0xF77F00), Colour::hex(0xE63946), Colour::hex(0x3A86FF)}};
        m_kinds[kTurtle] = {"turtle", 40, 24, true, 1, true, true, true, true,
                            {Colour::hex(0x6A994E), Colour::hex(0x386641), Colour::hex(0xA7C957)}};
        // Bubbles have a single colour in their list, unlike the other kinds here.
        m_kinds[kBubbles] = {"bubbles", 12, 26, true, 0, false, true, true, true, {Colour::hex(0xCAF0F8)}};
        m_kinds[kUrchin] = {"sea urchin", 16, 12, false, 0, true, true, true, true,
                            {Colour::hex(0x3C096C), Colour::hex(0x240046), Colour::hex(0x7B2CBF)}};
        m_kinds[kRock] = {"rock", 44, 26, true, 1, true, true, false, false,
                          {Colour::hex(0x6C757D), Colour::hex(0x8D99AE), Colour::hex(0x5C677D)}};
    }

    const char* name() const override { return "reef"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"sandy bottom", "kelp forest", "deep sea", "shipwreck"};
        // The remainder keeps the index within the four names as long as the layout is not
        // negative.
        return names[layout % 4];
    }

    // Layout 3: the wreck's middle and length.
    static double wreckX(const Scene& s) { return 100 + static_cast<double>(s.backdropSeed % 160); }

    // Reads s.layout and, for the wreck, s.backdropSeed. The order of the draws is part of the
    // result: an extra draw anywhere shifts all later ones for the same seed.
    void compose(Rng& rng, double d, Scene& s) const override {
        // drawBackdrop uses the style directly as an index into arrays of three colours, so this
        // range and those arrays have to change together.
        s.style = rng.range(0, 2);
        // Shells and starfish are listed twice, as are both fish in the next list. The repeats
        // belong to the mixture scatter has to pick from.
        const std::vector<int> bottom = {kShell, kStarfish, kCrab, kChest, kUrchin, kCoral, kShell, kStarfish, kSeaweed};
        const std::vector<int> swimmers = {kFish, kFish, kStripedFish, kStripedFish, kJellyfish, kTurtle, kBubbles,
                                           kSubmarine};
        switch (s.layout) {
        // Unknown layouts become the sandy bottom, here and in drawBackdrop alike.
        default:
        case 0: {
            // horizon = where the sand begins.
            s.horizon = rng.uniform(226, 262);
            const double h = s.horizon;
            // Rocks and plants have their bases in the first strip of sand, h + 6 to h + 30. The
            // smaller bottom items start where this strip ends.
            scatter(rng, s, {kRock, kSeaweed, kSeaweed, kCoral, kCoral}, 4 + static_cast<int>(3 * d), 10, 350, h + 6,
                    h + 30, 0.85, 1.0, 0.25);
            scatter(rng, s, bottom, 5 + static_cast<int>(8 * d), 15, 345, h + 30, 334, 0.9, 1.15, 0.2 + 0.15 * d);
            // The lower limit h + 10 is slightly below the sand line, so a swimmer can come close
            // to the ground. The number follows d with the fraction dropped: d = 0.25 gives 6 + 2
            // = 8.
            scatter(rng, s, swimmers, 6 + static_cast<int>(10 * d), 20, 340, 30, h + 10, 1.0, 1.35, 0.12 + 0.1 * d, 2);
            break;
        }
        case 1: {
            // Tall kelp from a higher bottom; fish swim among the stalks.
            s.horizon = rng.uniform(186, 206);
            const double h = s.horizon;
            // Three of four entries are seaweed, which makes it the main plant in front of the
            // painted kelp stalks.
            scatter(rng, s, {kSeaweed, kSeaweed, kSeaweed, kRock}, 5 + static_cast<int>(3 * d), 10, 350, h + 4, h + 24,
                    1.2, 1.5, 0.3);
            scatter(rng, s, bottom, 6 + static_cast<int>(9 * d), 15, 345, h + 30, 334, 1.0, 1.35, 0.2 + 0.15 * d);
            scatter(rng, s, swimmers, 5 + static_cast<int>(8 * d), 20, 340, 24, h, 0.95, 1.2, 0.12 + 0.1 * d, 2);
            break;
        }
        case 2: {
            // The deep: dark water, a near bottom, large glowing swimmers.
            s.horizon = rng.uniform(150, 172);
            // The lowest horizon of the four layouts, 150 to 172, leaves about half of the picture
            // to the bottom, and the bottom items begin at h + 40.
            const double h = s.horizon;
            scatter(rng, s, {kJellyfish, kJellyfish, kFish, kStripedFish, kTurtle, kSubmarine, kBubbles},
                    4 + static_cast<int>(5 * d), 20, 340, 30, h + 10, 1.2, 1.5, 0.12 + 0.1 * d, 2);
            scatter(rng, s, {kRock, kCoral, kCoral}, 2 + static_cast<int>(2 * d), 10, 350, h + 10, h + 30, 1.1, 1.2, 0.25);
            scatter(rng, s, bottom, 7 + static_cast<int>(9 * d), 15, 345, h + 40, 334, 1.2, 1.6, 0.2 + 0.15 * d);
            break;
        }
        case 3: {
            s.horizon = rng.uniform(186, 222);
            const double h = s.horizon, w = wreckX(s);
            // Both entries are the same kind, so the one item is a chest. Its x range lies within
            // 40 units of the wreck's middle, taken from the function that drawBackdrop uses for
            // the hull.
            scatter(rng, s, {kChest, kChest}, 1, w - 40, w + 40, h + 24, h + 30, 1.1, 1.1, 0.1);
            scatter(rng, s, bottom, 6 + static_cast<int>(9 * d), 15, 345, h + 34, 334, 0.95, 1.2, 0.2 + 0.15 * d);
            // Swimmers end 30 units above the sand line here, higher than in the other layouts.
            scatter(rng, s, swimmers, 6 + static_cast<int>(9 * d), 20, 340, 24, h - 30, 1.0, 1.3, 0.12 + 0.1 * d, 2);
            break;
        }
        }
    }

    // Paints the sand from a wavy edge near h down to 340. c0 and c1 scale the brightness at the
    // top and at the bottom: 1 gives full daylight, and the deep sea uses 0.62 and 0.5. It takes
    // values from rng, so its place among the other draws affects the picture.
    static void sand(cairo_t* cr, Rng& rng, double h, int ripples, double c0, double c1) {
        cairo_move_to(cr, 0, 340);
        const double ph = rng.uniform(0, 6.28);
        // The edge swings 4 units around h in steps of 6. Over the width the angle grows by 360 *
        // 0.025 = 9 radians, almost one and a half waves, and ph sets where they start.
        for (int x = 0; x <= 360; x += 6)
            cairo_line_to(cr, x, h - 4 * std::sin(ph + x * 0.025));
        cairo_line_to(cr, 360, 340);
        cairo_close_path(cr);
        // The gradient starts at h - 4, the highest point the wave can reach.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, h - 4, 0, 340);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.93 * c0, 0.85 * c0, 0.64 * c0);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.84 * c1, 0.72 * c1, 0.5 * c1);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // Cairo's context holds its own reference to the source, so this gives up only the one
        // from the create call. The pattern has to be released on each call or it would leak.
        cairo_pattern_destroy(p);
        for (int i = 0; i < ripples; ++i) {
            // Ripples start at h + 8, below the lowest point of the wave at h + 4, so none is
            // drawn on the water.
            const double y = rng.uniform(h + 8, 336), x = rng.uniform(0, 360), l = rng.uniform(8, 18);
            cairo_move_to(cr, x - l, y);
            cairo_curve_to(cr, x - l / 2, y - 2.5, x + l / 2, y - 2.5, x + l, y);
            // The ripples darken with the sand: c1 = 1 leaves their colour unshaded, and c1 = 0.5
            // shades it by -0.5.
            P::stroke(cr, Colour::hex(0xC9A86A).shade(c1 - 1), 1.1);
        }
    }

    // Draws slanted beams from the surface to h. Each is 30 units wide at the top and 50 at the
    // bottom, and leans to the right.
    static void shafts(cairo_t* cr, Rng& rng, double h, int count, double alpha) {
        for (int i = 0; i < count; ++i) {
            const double x = rng.uniform(-20, 340);
            P::polygon(cr, {{x, 0}, {x + 30, 0}, {x + 80, h}, {x + 30, h}});
            // The low alpha lets beams add up where they cross: two at 0.08 cover 1 - 0.92 * 0.92,
            // about 15 percent. The water has to be painted before them.
            P::flat(cr, kWhite, alpha);
        }
    }

    // Paints from back to front, and the sand comes last in each layout because it hides the lower
    // ends of what stands behind it. A new generator from s.backdropSeed makes repeated calls for
    // one scene draw the same picture.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        static const Colour tops[] = {Colour::hex(0x48CAE4), Colour::hex(0x4CC9F0), Colour::hex(0x56CFE1)};
        static const Colour lows[] = {Colour::hex(0x0077B6), Colour::hex(0x3A0CA3), Colour::hex(0x006466)};
        switch (s.layout) {
        default:
        case 0: {
            // The water goes down to h + 10, past the deepest dip of the sand at h + 4, so no gap
            // can open between them.
            P::verticalGradient(cr, 0, 0, 360, h + 10, {{0, tops[s.style]}, {1, lows[s.style]}});
            shafts(cr, rng, h, 4, 0.08);
            // Far rocks in the blue.
            for (int i = 0; i < 5; ++i) {
                // The centres lie at h + 4, so the sand painted afterwards hides the lower halves
                // and just the domes remain.
                P::ellipse(cr, rng.uniform(0, 360), h + 4, rng.uniform(30, 60), rng.uniform(16, 30));
                P::flat(cr, lows[s.style].shade(0.15));
            }
            sand(cr, rng, h, 16, 1, 1);
            break;
        }
        case 1: {
            P::verticalGradient(cr, 0, 0, 360, h + 10, {{0, Colour::hex(0x7FD1B9)}, {1, Colour::hex(0x1B6F5A)}});
            shafts(cr, rng, h, 3, 0.1);
            // Kelp stalks in two depths behind everything.
            for (int row = 0; row < 2; ++row) {
                // The step is drawn anew after each stalk, so the gaps vary between 24 and 44
                // units. The start left or right of 0 and the limit of 370 let the stalks reach
                // both edges.
                for (double x = rng.uniform(-10, 20); x < 370; x += rng.uniform(24, 44)) {
                    cairo_move_to(cr, x, h + 10);
                    const double sway = rng.uniform(-20, 20);
                    // The stalk runs from below the sand line to above the picture, so neither end
                    // is visible. The opposite signs of sway give it an S shape.
                    cairo_curve_to(cr, x + sway, h * 0.6, x - sway, h * 0.3, x + sway * 0.5, -10);
                    // The second row is thicker and has another green, and it is painted over the
                    // first, which makes it look nearer.
                    P::stroke(cr, row == 0 ? Colour::hex(0x4F9D69) : Colour::hex(0x2D6A4F), 6 + row * 3);
                }
            }
            sand(cr, rng, h, 14, 0.92, 0.9);
            break;
        }
        case 2: {
            P::verticalGradient(cr, 0, 0, 360, h + 10, {{0, Colour::hex(0x0B2447)}, {1, Colour::hex(0x03045E)}});
            // Drifting specks in the dark water.
            for (int i = 0; i < 50; ++i) {
                // Heights run from 0 to h, so the specks stay in the water; any that touch the
                // wave are covered by the sand.
                P::circle(cr, rng.uniform(0, 360), rng.uniform(0, h), rng.uniform(0.6, 1.6));
                P::flat(cr, Colour::hex(0x90E0EF), rng.uniform(0.3, 0.7));
            }
            sand(cr, rng, h, 10, 0.62, 0.5);
            break;
        }
        case 3: {
            P::verticalGradient(cr, 0, 0, 360, h + 10, {{0, tops[s.style]}, {1, lows[s.style]}});
            shafts(cr, rng, h, 3, 0.08);
            // The wreck: a tilted hull with a broken mast, half sunk in the sand.
            const double w = wreckX(s);
            cairo_save(cr);
            // From here to the restore the hull has its own coordinates, with the origin 12 units
            // below the sand line. Moving comes first, then turning and scaling, so both act
            // around that point.
            cairo_translate(cr, w, h + 12);
            // Tilt and size come from higher bits of the seed, apart from the remainder used for
            // the position. The tilt lies between -0.2 and 0.09 radians.
            cairo_rotate(cr, -0.2 + static_cast<double>((s.backdropSeed >> 10) % 30) / 100);
            // The scale runs from 0.75 to 1.24. It applies to outline widths too, so a larger
            // wreck also has thicker lines.
            const double k = 0.75 + static_cast<double>((s.backdropSeed >> 16) % 50) / 100;
            cairo_scale(cr, k, k);
            // The closed hull outline begins at the left end of the deck. The deck rises from -40
            // to -52, and the keel at y = 10 ends up under the sand.
            cairo_move_to(cr, -110, -40);
            cairo_line_to(cr, 100, -52);
            cairo_curve_to(cr, 96, -20, 80, 4, 40, 10);
            cairo_line_to(cr, -90, 10);
            cairo_curve_to(cr, -104, -6, -110, -24, -110, -40);
            cairo_close_path(cr);
            P::shaded(cr, Colour::hex(0x5E503F), 1.5);
            // The planks climb 10 units from left to right, nearly parallel to the deck line above
            // them.
            for (double y = -36; y < 6; y += 9)
                P::line(cr, -100, y, 92, y - 10, Colour::hex(0x463D31), 1.2);
            for (double x = -60; x < 80; x += 40) {
                // The portholes follow the same slope: for x = -60, -20, 20 and 60 they are at y =
                // -25, -27, -29 and -31.
                P::circle(cr, x, -28 - x * 0.05, 5);
                P::flat(cr, Colour::hex(0x2F2A24));
            }
            // The mast's foot at -46 meets the sloping deck, which is at about -45.7 for x = -10.
            P::roundedRect(cr, -10, -130, 7, 84, 2);
            P::shaded(cr, Colour::hex(0x6F5E4B), 1);
            P::roundedRect(cr, -40, -112, 60, 5, 2);
            P::shaded(cr, Colour::hex(0x6F5E4B), 1);
            // Brings back the plain coordinates. Without it the sand below would be tilted and
            // scaled along with the wreck.
            cairo_restore(cr);
            sand(cr, rng, h, 14, 1, 1);
            break;
        }
        }
    }

    // The origin is the middle of the item's lower end, with y growing downwards. Only kinds that
    // rest on the ground, such as shell, crab and chest, draw a ground shadow; swimmers draw none.
    // Position and scale must already be set on cr.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kFish: {
            // The tail comes first because the body ellipse covers its inner point and hides the
            // joint.
            P::polygon(cr, {{-9, -9}, {-16, -15}, {-15, -3}});
            P::shaded(cr, it.main.shade(-0.1), 0.8);
            P::ellipse(cr, 1, -9, 12, 7);
            P::shaded(cr, it.main);
            if (it.detail & 1) {
                P::polygon(cr, {{-2, -15}, {4, -19}, {6, -15}});
                P::shaded(cr, it.main.shade(-0.15), 0.6);
            }
            P::circle(cr, 7, -10.5, 2.2);
            P::flat(cr, kWhite);
            P::circle(cr, 7.5, -10.5, 1.1);
            P::flat(cr, kDark);
            break;
        }
        case kStripedFish: {
            P::polygon(cr, {{-10, -11}, {-18, -19}, {-17, -3}});
            P::shaded(cr, it.main, 0.8);
            P::ellipse(cr, 1, -11, 13, 9);
            P::shaded(cr, it.main);
            cairo_save(cr);
            // shaded has cleared the path, so the body is built again as the clip. It is needed
            // because the stripes are plain rectangles from -21 to -1, taller than the body from
            // -20 to -2.
            P::ellipse(cr, 1, -11, 13, 9);
            cairo_clip(cr);
            const int stripes = (it.detail & 1) ? 1 : 2;
            for (int i = 0; i < stripes; ++i) {
                cairo_rectangle(cr, -6 + i * 7, -21, 3.5, 20);
                P::flat(cr, kWhite);
            }
            cairo_restore(cr);
            // The stripes have covered the inner half of the body's outline, so it is stroked
            // again. This has to wait for the restore, or the clip would cut off the outer half.
            P::ellipse(cr, 1, -11, 13, 9);
            P::stroke(cr, it.main.shade(-0.5), 1);
            P::circle(cr, 8, -13, 1.6);
            P::flat(cr, kDark);
            break;
        }
        case kCoral: {
            const Colour c = it.main;
            // The branches twice: a thick dark outline, then the colour over it.
            const auto branches = [&] {
                cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, 0, -20);
                cairo_move_to(cr, 0, -12);
                cairo_curve_to(cr, -8, -16, -12, -22, -12, -32);
                cairo_move_to(cr, 0, -16);
                cairo_curve_to(cr, 8, -20, 12, -26, 12, -34);
                cairo_move_to(cr, 0, -20);
                cairo_line_to(cr, -2, -36);
                cairo_move_to(cr, -8, -20);
                cairo_line_to(cr, -16, -24);
                // Bit 1 removes one twig. As the test is inside the lambda, the outline and the
                // fill always agree.
                if (!(it.detail & 1)) {
                    cairo_move_to(cr, 8, -22);
                    cairo_line_to(cr, 17, -26);
                }
            };
            branches();
            // 6.5 against 4.5 leaves a border of 1 unit on each side. Stroking all branches dark
            // before any is coloured keeps dark lines out of the forks.
            P::stroke(cr, c.shade(-0.35), 6.5);
            branches();
            P::stroke(cr, c, 4.5);
            break;
        }
        case kSeaweed: {
            for (int i = 0; i < ((it.detail & 1) ? 2 : 3); ++i) {
                const double x = -5 + i * 5;
                cairo_move_to(cr, x, 0);
                // Later stalks are shorter, with tips at -48, -42 and -36. The curve in the second
                // pass must be the same as this one, or the border of 0.9 units becomes uneven.
                cairo_curve_to(cr, x + 6, -14, x - 6, -28, x + 2, -48 + i * 6);
                P::stroke(cr, it.main.shade(-0.35), 5);
                cairo_move_to(cr, x, 0);
                cairo_curve_to(cr, x + 6, -14, x - 6, -28, x + 2, -48 + i * 6);
                P::stroke(cr, it.main, 3.2);
            }
            break;
        }
        case kShell: {
            P::groundShadow(cr, 0, 0, 8, 1.5);
            cairo_move_to(cr, -7, 0);
            cairo_curve_to(cr, -8, -8, -3, -12, 0, -12);
            cairo_curve_to(cr, 3, -12, 8, -8, 7, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // The ribs fan out from a point near the base. For a = 0.6 the end is at about (5.1,
            // -9.3), inside the shell.
            for (double a : {-0.6, -0.2, 0.2, 0.6})
                P::line(cr, 0, -1, 9 * std::sin(a), -1 - 10 * std::cos(a), it.main.shade(-0.3), 0.8);
            if (it.detail & 1) {
                P::circle(cr, 6, -2, 2);
                P::rounded(cr, kWhite, 0.5);
            }
            break;
        }
        case kStarfish:
            // The shape value turns the star by one of five steps from 0 to 0.4, so starfish with
            // equal detail can still differ.
            P::star(cr, 0, -8, 9, 4, 5, (it.shape % 5) * 0.1);
            P::shaded(cr, it.main, 0.8);
            if (it.detail & 1)
                for (int i = 0; i < 5; ++i) {
                    // Five equal steps around the centre, beginning straight up because of -M_PI /
                    // 2: the first dot is at (0, -13).
                    const double a = -M_PI / 2 + i * 2 * M_PI / 5;
                    P::circle(cr, 5 * std::cos(a), -8 + 5 * std::sin(a), 1);
                    P::flat(cr, kWhite);
                }
            break;
        case kCrab: {
            P::groundShadow(cr, 0, 0, 10, 1.5);
            // sx mirrors one side's legs, arm and claw to the other. They come before the body,
            // which covers their inner ends at x = 5 and -5.
            for (double sx : {-1.0, 1.0}) {
                for (int l = 0; l < 3; ++l)
                    P::line(cr, sx * 5, -3, sx * (10 + l), -l * 1.5, it.main.shade(-0.2), 1.1);
                // Bit 1 lifts both claws from -8 to -14. The arm's end is tied to cy and moves
                // with them.
                const double cy = (it.detail & 1) ? -14 : -8;
                P::line(cr, sx * 5, -5, sx * 9, cy + 1, it.main.shade(-0.2), 1.4);
                P::circle(cr, sx * 9.5, cy, 3);
                P::shaded(cr, it.main, 0.6);
            }
            P::ellipse(cr, 0, -5, 7.5, 4.5);
            P::shaded(cr, it.main, 0.8);
            for (double x : {-2.2, 2.2}) {
                P::line(cr, x, -8, x, -11, kDark, 0.8);
                P::circle(cr, x, -11.5, 1.1);
                P::flat(cr, kDark);
            }
            break;
        }
        case kJellyfish: {
            const int n = (it.detail & 1) ? 3 : 5;
            for (int i = 0; i < n; ++i) {
                // Spreads the tentacles evenly from -7 to 7: three stand at -7, 0 and 7, five are
                // 3.5 apart. The division needs n to be at least 2.
                const double x = -7 + i * 14.0 / (n - 1);
                cairo_move_to(cr, x, -16);
                cairo_curve_to(cr, x + 3, -10, x - 3, -6, x, 0);
            }
            // One stroke draws all tentacles, and it also empties the path. Otherwise cairo_arc
            // would join the bell to the last tentacle with a line.
            P::stroke(cr, it.main.shade(-0.15), 1.3);
            // With y pointing down, the angles from M_PI to 2 * M_PI pass over the top, from (-10,
            // -18) to (10, -18). The curve after it closes the underside.
            cairo_arc(cr, 0, -18, 10, M_PI, 2 * M_PI);
            cairo_curve_to(cr, 8, -15, -8, -15, -10, -18);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.9);
            P::shine(cr, -4, -23, 3, 2, 0.5);
            break;
        }
        case kChest: {
            P::groundShadow(cr, 0, 0, 17, 2.5);
            P::roundedRect(cr, -14, -14, 28, 14, 1.5);
            P::shaded(cr, it.main);
            if (it.detail & 1) {
                // Open chest: the gold comes before the lid, which hides everything above -16, so
                // the gold shows only in the gap and over the box's front.
                P::blob(cr, {{{-7, -15}, 4}, {{0, -17}, 4.5}, {{7, -15}, 4}}, Colour::hex(0xFFD60A), 0.6);
                P::polygon(cr, {{-14, -16}, {14, -16}, {12, -28}, {-12, -28}});
                P::shaded(cr, it.main.shade(-0.1));
            } else {
                cairo_move_to(cr, -14, -14);
                // The closed lid's peak is at (-14 - 72 - 72 - 14) / 8 = -21.5, not at the control
                // points' -24.
                cairo_curve_to(cr, -14, -24, 14, -24, 14, -14);
                cairo_close_path(cr);
                P::shaded(cr, it.main.shade(0.05));
            }
            for (double x : {-9.0, 9.0})
                P::line(cr, x, -1, x, -14, Colour::hex(0xFFB703), 2);
            // A set bit removes the lock, whether the chest is open or closed.
            if (!(it.detail & 2)) {
                P::roundedRect(cr, -2.5, -12, 5, 5, 1);
                P::flat(cr, Colour::hex(0xFFB703));
            }
            break;
        }
        case kSubmarine: {
            // The tower reaches down to -24 and the hull up to -25, so the hull, drawn later,
            // covers the tower's lower edge.
            P::roundedRect(cr, -4, -32, 10, 8, 2);
            P::shaded(cr, it.main);
            if (!(it.detail & 2)) {
                P::line(cr, 1, -32, 1, -40, Colour::hex(0x6C757D), 1.6);
                P::line(cr, 1, -40, 6, -40, Colour::hex(0x6C757D), 1.6);
            }
            P::ellipse(cr, 0, -14, 26, 11);
            P::shaded(cr, it.main);
            P::polygon(cr, {{-24, -14}, {-32, -22}, {-32, -6}});
            P::shaded(cr, it.main.shade(-0.2), 0.8);
            // The windows are placed from the left, at -10, 0 and 10. With bit 1 the right one is
            // missing and the others stay where they are.
            const int windows = (it.detail & 1) ? 2 : 3;
            for (int i = 0; i < windows; ++i) {
                P::circle(cr, -10 + i * 10, -15, 3.5);
                P::shaded(cr, Colour::hex(0x90E0EF), 0.9);
            }
            break;
        }
        case kTurtle: {
            // The first entry spells out std::pair because the type of the whole list is deduced
            // from it; the bare braces after it could not supply one. The flippers precede the
            // shell, which hides where they join.
            for (auto [x, y] : {std::pair{-10.0, -4.0}, {10.0, -4.0}, {-10.0, -16.0}, {10.0, -16.0}}) {
                P::ellipse(cr, x, y, 6, 2.5);
                P::shaded(cr, Colour::hex(0xA7C957), 0.6);
            }
            P::circle(cr, 18, -10, 5);
            P::shaded(cr, Colour::hex(0xA7C957), 0.7);
            P::circle(cr, 20, -11.5, 0.9);
            P::flat(cr, kDark);
            P::ellipse(cr, 0, -10, 15, 9);
            P::shaded(cr, it.main);
            // Bit 1 leaves the shell without its spots.
            if (!(it.detail & 1))
                for (auto [x, y] : {std::pair{-6.0, -12.0}, {4.0, -13.0}, {-1.0, -6.0}, {8.0, -7.0}}) {
                    P::ellipse(cr, x, y, 3.5, 2.5);
                    P::flat(cr, it.main.shade(-0.3));
                }
            break;
        }
        case kBubbles:
            // Here too the first entry sets the type for the rest. The bubbles shrink as they
            // rise, from a radius of 3.5 to 1.5.
            for (auto [x, y, r] : {std::tuple{0.0, -4.0, 3.5}, {3.0, -12.0, 2.5}, {-2.0, -19.0, 2.0}, {2.0, -24.0, 1.5}}) {
                P::circle(cr, x, y, r);
                // Bubbles get an outline and a small highlight but no fill, so the water behind
                // them stays visible.
                P::stroke(cr, it.main, 1);
                P::shine(cr, x - r * 0.35, y - r * 0.35, r * 0.35, r * 0.35, 0.7);
            }
            break;
        case kUrchin: {
            for (int i = 0; i < 14; ++i) {
                // Dividing by 13 for 14 spines puts the first exactly left and the last exactly
                // right, with the others fanned over the upper half.
                const double a = M_PI + i * M_PI / 13;
                P::line(cr, 0, -4, 10 * std::cos(a), -4 + 10 * std::sin(a), it.main, 1);
            }
            // The body follows the spines to cover the point where they all meet.
            P::ellipse(cr, 0, -4, 6, 4.5);
            P::rounded(cr, it.main, 0.7);
            break;
        }
        case kRock: {
            cairo_move_to(cr, -22, 0);
            cairo_curve_to(cr, -24, -14, -10, -26, 2, -24);
            cairo_curve_to(cr, 16, -22, 24, -12, 22, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // The two growths sit near the rock's top and must come after it, since they overlap
            // its surface.
            if (it.detail & 1)
                for (auto [x, y] : {std::pair{-8.0, -20.0}, {6.0, -22.0}}) {
                    P::circle(cr, x, y, 3.5);
                    P::rounded(cr, Colour::hex(0xFF99C8), 0.6);
                }
            break;
        }
        }
    }

private:
    // Filled once in the constructor and handed out by reference through kinds(), so callers must
    // not use it after the theme is gone.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// Gives other files access to the theme, whose class is hidden in the unnamed namespace; the
// caller becomes the owner.
std::unique_ptr<Theme> makeReefTheme() { return std::make_unique<ReefTheme>(); }
