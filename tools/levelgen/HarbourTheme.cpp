// The harbour theme: a bay with boats, buoys and a lighthouse, seen from a wooden quay with
// crates, barrels, ropes and gulls. Layouts: the bay from the quay, a pier running out into open
// water, a sandy cove under the lighthouse, the quay close up before a strip of sea.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// Numbers from this list link three steps: the constructor describes each kind, compose fills a
// scene with items of these kinds, and drawItem paints them. The water line from quay and the
// pier's two ends are worked out again from the scene whenever they are needed, both when items
// are set out and when the backdrop is painted, which keeps boats on water and cargo on planks or
// sand. Heights are measured from the horizon, in a picture 360 wide whose ground ends at 340.
// Insert new kinds before kKindCount, as it gives the table its length.
enum Kind {
    kSailboat, kMotorboat, kRowboat, kBuoy, kLighthouse, kGull, kCrate, kBarrel, kAnchor, kRope, kLifebuoy,
    kPost, kCloud, kFishBasket, kCrab, kKindCount
};

const Colour kWood = Colour::hex(0xA47148);
// Besides painting sails and towers, this near-white is the contrast colour for bands on buoys and
// lifebuoys. Those cases test the brightness of the main colour first, so that white does not land
// on white.
const Colour kWhite = Colour::hex(0xF8F9FA);
const Colour kDark = Colour::hex(0x2B2D42);

// Nothing in the object changes after construction. Values derived from the scene depend on an
// order: layout and backdropSeed come from the caller, compose then sets style, next the horizon,
// and after that quay can be asked. drawBackdrop must see the same four values, or the ground no
// longer fits the items.
class HarbourTheme final : public Theme {
public:
    // The table must have its full length before the first assignment, as the entries are stored
    // by index. The number after the first flag matches the detail bits used in drawItem: the
    // lighthouse has 3 because its case tests bits 1, 2 and 4, and the gull has 0.
    HarbourTheme() {
        m_kinds.resize(kKindCount);
        m_kinds[kSailboat] = {"sailboat", 56, 70, true, 2, true, true, true, true,
                              {Colour::hex(0xE63946), Colour::hex(0x1D3557), Colour::hex(0xF4A261), Colour::hex(0x2A9D8F),
                               Colour::hex(0xF1FAEE)}};
        m_kinds[kMotorboat] = {"motorboat", 60, 30, true, 2, true, true, true, true,
                               {Colour::hex(0xF1FAEE), Colour::hex(0xE76F51), Colour::hex(0x264653), Colour::hex(0xE9C46A)}};
        m_kinds[kRowboat] = {"rowboat", 44, 14, true, 1, true, true, true, true,
                             {Colour::hex(0x2A9D8F), Colour::hex(0xE63946), Colour::hex(0xF4A261), Colour::hex(0x457B9D)}};
        m_kinds[kBuoy] = {"buoy", 14, 22, false, 1, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0xFFB703), Colour::hex(0x2A9D8F), Colour::hex(0xF1FAEE)}};
        m_kinds[kLighthouse] = {"lighthouse", 40, 120, false, 3, false, false, false, false, {Colour::hex(0xE63946)}};
        m_kinds[kGull] = {"gull", 22, 12, false, 0, true, true, true, false,
                          {Colour::hex(0xFFFFFF), Colour::hex(0x9AA5B1), Colour::hex(0x4A5568)}};
        m_kinds[kCrate] = {"crate", 26, 24, false, 2, true, true, true, true,
                           {Colour::hex(0xC08552), Colour::hex(0x8B5E34), Colour::hex(0x6A994E), Colour::hex(0x386FA4)}};
        m_kinds[kBarrel] = {"barrel", 18, 24, false, 1, true, true, true, true,
                            {Colour::hex(0x9C6644), Colour::hex(0x7F4F24), Colour::hex(0x386641), Colour::hex(0x3D5A80)}};
        m_kinds[kAnchor] = {"anchor", 22, 26, false, 1, true, true, true, true,
                            {Colour::hex(0x495057), Colour::hex(0x1D3557), Colour::hex(0xB08968)}};
        m_kinds[kRope] = {"rope coil", 24, 10, false, 1, true, true, true, true,
                          {Colour::hex(0xDDB892), Colour::hex(0xB08968), Colour::hex(0xE9EDC9)}};
        m_kinds[kLifebuoy] = {"lifebuoy", 22, 22, false, 1, true, true, true, true,
                              {Colour::hex(0xF77F00), Colour::hex(0xE63946), Colour::hex(0xFFFFFF)}};
        m_kinds[kPost] = {"mooring post", 12, 22, false, 1, true, true, true, false,
                          {Colour::hex(0x6F4518), Colour::hex(0x495057)}};
        m_kinds[kCloud] = {"cloud", 66, 24, true, 0, false, true, true, false, {Colour::hex(0xFFFFFF)}};
        m_kinds[kFishBasket] = {"fish basket", 28, 18, true, 1, true, true, true, true,
                                {Colour::hex(0xD4A373), Colour::hex(0xA98467), Colour::hex(0xE9EDC9)}};
        m_kinds[kCrab] = {"crab", 18, 10, false, 1, true, true, true, true,
                          {Colour::hex(0xE63946), Colour::hex(0xF77F00), Colour::hex(0x9D0208)}};
    }

    const char* name() const override { return "harbour"; }
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    int layoutCount() const override { return 4; }
    // The remainder keeps larger layout numbers inside the array; negative ones are not catered
    // for. Its divisor, the list and layoutCount have to change together.
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"bay from the quay", "pier", "sandy cove", "quay close up"};
        return names[layout % 4];
    }

    /** Where the water ends and the quay (or the beach) begins. */
    static double quay(const Scene& s) {
        // Layout, style and horizon must be set before this is called. For layout 0 with a horizon
        // of 130, style 0 gives 225 and style 1 gives 235.
        switch (s.layout) {
        // The water of the pier layout runs to the bottom of the picture, so there is no quay to
        // stand on.
        case 1: return 340;
        case 2: return s.horizon + 70 + (s.style % 2) * 8;
        case 3: return s.horizon + 34;
        default: return s.horizon + 95 + (s.style % 2) * 10;
        }
    }
    // The pier of layout 1: its middle at the front and at its far end.
    static double pierFront(const Scene& s) { return 120 + static_cast<double>(s.backdropSeed % 120); }
    // For a seed that is not negative, the far end lies between 150 and 209 and the front between
    // 120 and 239. The pier can therefore slant either way. The shift makes the two ends use
    // different parts of the seed.
    static double pierEnd(const Scene& s) { return 150 + static_cast<double>((s.backdropSeed >> 8) % 60); }

    // Style is chosen before the switch because quay, called in most cases right after the horizon
    // is set, depends on it. Counts grow with d and are cut to whole numbers: 5 + 9 * d gives 9
    // pieces of cargo at d = 0.5. Since the draws share one rng, moving a call changes the outcome
    // of the later ones.
    void compose(Rng& rng, double d, Scene& s) const override {
        s.style = rng.range(0, 3);
        const std::vector<int> cargo = {kCrate, kCrate, kBarrel, kBarrel, kAnchor, kRope, kLifebuoy, kFishBasket, kCrab};
        const std::vector<int> boats = {kSailboat, kSailboat, kMotorboat, kRowboat};
        switch (s.layout) {
        default:
        case 0: {
            s.horizon = rng.uniform(112, 152);
            // Here q is at most 152 + 105 = 257, so the cargo range from q + 18 to 334 keeps a
            // depth of at least 59.
            const double h = s.horizon, q = quay(s);
            scatter(rng, s, {kCloud}, rng.range(1, 3), 30, 330, 25, h - 30, 0.8, 1.0, 0.1, 0);
            scatter(rng, s, {kGull}, rng.range(1, 3) + static_cast<int>(2 * d), 20, 340, 30, h - 10, 0.8, 1.0, 0.05, 0);
            const bool left = rng.chance(0.5);
            // The lighthouse is made directly instead of through scatter, so there is exactly one.
            // It stands near the left or the right edge, leaving the middle of the bay open.
            s.items.push_back(makeItem(rng, kLighthouse, left ? rng.uniform(25, 60) : rng.uniform(300, 335), h + 12,
                                       rng.uniform(0.85, 1.0), 0));
            // Boats on the water, small far away.
            scatter(rng, s, boats, 3 + static_cast<int>(3 * d), 20, 340, h + 18, q - 6, 0.55, 1.0, 0.2);
            scatter(rng, s, {kBuoy}, 1 + static_cast<int>(3 * d), 20, 340, h + 20, q - 6, 0.6, 1.0, 0.1);
            // Things on the quay.
            scatter(rng, s, {kPost}, rng.range(1, 3), 15, 345, q + 8, q + 12, 1.0, 1.0, 0.1);
            scatter(rng, s, cargo, 5 + static_cast<int>(9 * d), 15, 345, q + 18, 334, 1.1, 1.5, 0.25 + 0.15 * d);
            break;
        }
        case 1: {
            // Open water with a pier from the front to the far end; boats on both sides.
            s.horizon = rng.uniform(76, 114);
            const double h = s.horizon, f = pierFront(s), e = pierEnd(s);
            scatter(rng, s, {kCloud}, rng.range(1, 2), 30, 330, 20, h - 24, 0.7, 0.9, 0.1, 0);
            scatter(rng, s, {kGull}, rng.range(2, 3) + static_cast<int>(2 * d), 20, 340, 16, 300, 0.9, 1.2, 0.05, 2);
            // Boats keep 60 units away from the outermost end of the pier on either side. With f =
            // 200 and e = 170 they stay left of 110 or right of 260. The limits of 40 and 320 in
            // the next two calls guard the ranges against turning over if the pier is moved
            // further out.
            const double left = std::min(f, e) - 60, right = std::max(f, e) + 60;
            scatter(rng, s, boats, 2 + static_cast<int>(2 * d), 15, std::max(40.0, left), h + 20, 330, 0.6, 1.4, 0.2);
            scatter(rng, s, boats, 2 + static_cast<int>(2 * d), std::min(320.0, right), 345, h + 20, 330, 0.6, 1.4, 0.2);
            scatter(rng, s, {kBuoy}, 1 + static_cast<int>(2 * d), 20, 340, h + 20, 320, 0.6, 1.2, 0.1);
            // Along the pier, in bands that narrow towards its end.
            for (int band = 0; band < 4; ++band) {
                // Four equal bands cover the pier from h + 40 to 300. With h = 100 each is 40
                // deep, and the first runs from 140 to 180.
                const double y0 = h + 40 + band * (300 - h - 40) / 4.0, y1 = y0 + (300 - h - 40) / 4.0;
                // This is the share of the way from the pier's far end at h + 16 to the bottom,
                // taken at the band's lower edge. For h = 100 and the first band it is 64 / 224,
                // about 0.29.
                const double t = (y1 - h - 16) / (340 - h - 16);
                // Middle and half width follow the line drawBackdrop uses for the pier, but with
                // 46 in place of 50, so the range is a little narrower than the planks at that
                // height. With e = 170, f = 210 and t = 0.29 the middle is about 181 and the half
                // width about 27. The 14 and the h + 16 must match the backdrop.
                const double mid = e + (f - e) * t, half = 14 + 46 * t;
                // Nearer bands get more and larger items. At d = 0.5 the four counts are 2, 3, 4
                // and 5, and the scales rise from 0.7 to 0.8 in the first band to 1.3 to 1.55 in
                // the last.
                scatter(rng, s, cargo, 1 + static_cast<int>((band + 1) * (0.6 + d)), mid - half, mid + half, y0, y1,
                        0.7 + 0.2 * band, 0.8 + 0.25 * band, 0.2 + 0.15 * d);
            }
            break;
        }
        case 2: {
            s.horizon = rng.uniform(140, 162);
            const double h = s.horizon, q = quay(s);
            scatter(rng, s, {kCloud}, rng.range(2, 3), 30, 330, 25, h - 40, 0.8, 1.1, 0.1, 0);
            scatter(rng, s, {kGull}, rng.range(1, 3) + static_cast<int>(2 * d), 20, 340, 30, h - 10, 0.9, 1.1, 0.05, 0);
            // The lighthouse on its headland at the left (mirrored scenes: at the right).
            s.items.push_back(makeItem(rng, kLighthouse, rng.uniform(34, 56), h - 6, rng.uniform(0.7, 0.8), 0));
            // Boats and buoys start at x = 110 because the headland in the backdrop reaches out to
            // 104.
            scatter(rng, s, boats, 2 + static_cast<int>(2 * d), 110, 345, h + 16, q - 8, 0.5, 0.85, 0.2);
            scatter(rng, s, {kBuoy}, 1 + static_cast<int>(d), 110, 340, h + 16, q - 8, 0.6, 0.8, 0.1);
            scatter(rng, s, {kRowboat, kCrab, kCrab, kLifebuoy, kRope, kFishBasket, kAnchor, kPost, kBarrel},
                    7 + static_cast<int>(10 * d), 15, 345, q + 16, 334, 1.0, 1.4, 0.22 + 0.15 * d);
            break;
        }
        case 3: {
            // Close up: a strip of sea, the planks large at the front.
            s.horizon = rng.uniform(140, 188);
            // The strip of sea is 34 deep here, so the boats get the 20 units from h + 10 to q - 4
            // and are drawn at about half size.
            const double h = s.horizon, q = quay(s);
            scatter(rng, s, {kCloud}, rng.range(1, 2), 30, 330, 20, h - 50, 0.9, 1.1, 0.1, 0);
            scatter(rng, s, {kGull}, rng.range(1, 2) + static_cast<int>(d), 20, 340, 20, h - 20, 1.2, 1.4, 0.05, 0);
            s.items.push_back(makeItem(rng, kLighthouse, rng.uniform(200, 330), h + 4, rng.uniform(0.45, 0.55), 0));
            scatter(rng, s, boats, 1 + static_cast<int>(d), 20, 340, h + 10, q - 4, 0.45, 0.6, 0.2);
            // Posts stand within 4 units of depth just behind the quay's edge, so they form a row,
            // and the cargo starts further forward at q + 26.
            scatter(rng, s, {kPost}, rng.range(2, 3), 15, 345, q + 10, q + 14, 1.4, 1.4, 0.1);
            scatter(rng, s, cargo, 5 + static_cast<int>(7 * d), 15, 345, q + 26, 336, 1.4, 1.9, 0.22 + 0.12 * d);
            break;
        }
        }
    }

    // The list types are written out because a conditional expression cannot choose between two
    // bare braced lists. One extra unit of height lets the sky run under the water's upper edge,
    // so no seam shows at the horizon.
    static void sky(cairo_t* cr, double h, bool dusk) {
        P::verticalGradient(cr, 0, 0, 360, h + 1,
                            dusk ? std::initializer_list<std::pair<double, Colour>>{{0, Colour::hex(0x6C8EBF)},
                                                                                   {0.7, Colour::hex(0xF6BD9B)},
                                                                                   {1, Colour::hex(0xFCE3C4)}}
                                 : std::initializer_list<std::pair<double, Colour>>{{0, Colour::hex(0x5DADE2)},
                                                                                   {1, Colour::hex(0xD6EEF8)}});
    }

    // The fill goes 2 units past q, under the quay or beach that is painted next. The caller must
    // therefore paint water before land.
    static void water(cairo_t* cr, Rng& rng, double h, double q, int waves) {
        P::verticalGradient(cr, 0, h, 360, q - h + 2, {{0, Colour::hex(0x4FA3C7)}, {1, Colour::hex(0x1F6F96)}});
        // Wave strokes, more and longer near the front.
        for (int i = 0; i < waves; ++i) {
            // A power below 1 pushes the random share upwards, so more waves fall near the front.
            // With h = 130 and q = 225, a draw of 0.5 becomes 0.57 and puts the wave at y = 186
            // instead of 179.5. Waves stay between h + 6 and q - 2.
            const double y = h + 6 + (q - h - 8) * std::pow(rng.unit(), 0.8);
            const double x = rng.uniform(0, 360);
            // Half the stroke's length grows from about 4 to 14 towards the front; the wave at 186
            // gets 9.9. The lower bound of 20 keeps the divisor from nearing zero when the strip
            // of water is very narrow.
            const double l = 4 + 10 * (y - h) / std::max(20.0, q - h);
            cairo_move_to(cr, x - l, y);
            cairo_curve_to(cr, x - l / 2, y - 2, x + l / 2, y - 2, x + l, y);
            P::stroke(cr, Colour::hex(0xBDE0F0), 1.1, 0.8);
        }
    }

    // The planks fill everything below q, with a dark strip 4 units high as the edge over the
    // water. The step must be positive, or the loop over the boards would not end.
    static void planks(cairo_t* cr, Rng& rng, double q, double step) {
        P::verticalGradient(cr, 0, q, 360, 340 - q, {{0, Colour::hex(0xC8A27A)}, {1, Colour::hex(0xA47E58)}});
        cairo_rectangle(cr, 0, q, 360, 4);
        P::flat(cr, Colour::hex(0x7A5535));
        // Gaps widen with the distance from the edge, which gives the depth. With q = 225 and a
        // step of 16 the lines fall at 241, 258.3 and 276.9.
        for (double y = q + step; y < 340; y += step + (y - q) * 0.08)
            P::line(cr, 0, y, 360, y, Colour::hex(0x8F6B48), 0.9);
        // Short upright strokes mark the ends of boards at random places. They come last so that
        // they lie on top of the planks.
        for (int i = 0; i < 18; ++i) {
            const double y = rng.uniform(q + 6, 338), x = rng.uniform(0, 360);
            P::line(cr, x, y - 5, x, y + 5, Colour::hex(0x8F6B48), 0.8);
        }
    }

    // A fresh Rng seeded from the scene makes a repeated drawing come out the same. Sky, islands,
    // water and land are painted in that order, and each layer hides the lower edge of the one
    // before. The number of islands differs by layout, so changing it also shifts the random
    // values that the water and the boards receive.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        Rng rng(s.backdropSeed);
        const double h = s.horizon, q = quay(s);
        // Dusk depends on the upper half of the style numbers, while quay looks at whether the
        // number is odd. Style 3 is thus a dusk scene with the lower quay edge, and style 2 a dusk
        // scene with the higher one.
        const bool dusk = s.style >= 2;
        sky(cr, h, dusk);
        // Far islands.
        for (int i = 0; i < (s.layout == 2 ? 1 : 3); ++i) {
            const double cx = rng.uniform(0, 360), w = rng.uniform(50, 120), hh = rng.uniform(10, 24);
            cairo_move_to(cr, cx - w, h + 1);
            // The curve does not reach its control points: the island rises to about three
            // quarters of hh, so hh = 20 gives a top some 15 units above the horizon.
            cairo_curve_to(cr, cx - w / 2, h - hh, cx + w / 2, h - hh, cx + w, h + 1);
            cairo_close_path(cr);
        }
        // The islands are collected in one path and filled together, so overlapping ones merge
        // into a single silhouette.
        P::flat(cr, dusk ? Colour::hex(0x8E7DA8) : Colour::hex(0x7FA6B8));
        switch (s.layout) {
        // Unlisted layouts share the first case, as they do in compose and quay.
        default:
        case 0:
            water(cr, rng, h, q, 26);
            planks(cr, rng, q, 16);
            break;
        case 1: {
            water(cr, rng, h, 340, 40);
            // The pier: planks across, posts along both edges.
            const double f = pierFront(s), e = pierEnd(s);
            // The far end starts 16 below the horizon with a half width of 14, and the front has
            // 64. The bands in compose rely on these numbers.
            const double top = h + 16;
            P::polygon(cr, {{e - 14, top}, {e + 14, top}, {f + 64, 340}, {f - 64, 340}});
            P::shaded(cr, Colour::hex(0xC8A27A), 1.2);
            // The line is moved by the current step before the step grows by a tenth, so boards
            // widen towards the viewer: the first lines lie 4, 7, 10.3 and 13.9 units below the
            // top.
            for (double y = top + 4, step = 3; y < 340; y += step, step *= 1.1) {
                const double t = (y - top) / (340 - top);
                // The same interpolation as the pier's outline, so each line ends exactly on its
                // edges: 14 + 50 * t is 14 at the far end and 64 at the bottom.
                const double mid = e + (f - e) * t, half = 14 + 50 * t;
                P::line(cr, mid - half, y, mid + half, y, Colour::hex(0x8F6B48), 0.6 + 0.8 * t);
            }
            // Going from far to near lets a closer post cover the one behind it. Posts stand on
            // the pier's edges and grow with t: at 0.46 a post is 4.84 wide and 16.44 high.
            for (double t = 0.1; t < 1.0; t += 0.18)
                for (int side : {-1, 1}) {
                    const double y = top + t * (340 - top);
                    const double x = e + (f - e) * t + side * (14 + 50 * t);
                    P::roundedRect(cr, x - 1.5 - 2 * t, y - 2, 3 + 4 * t, 10 + 14 * t, 1);
                    P::shaded(cr, Colour::hex(0x6F4518), 0.6);
                }
            break;
        }
        case 2: {
            water(cr, rng, h, q, 22);
            // The headland with the lighthouse, then the beach with a wet band at the water.
            cairo_move_to(cr, 0, h - 8);
            // The headland slopes down to the right and curves back to the left edge at q + 10.
            // Its foot is hidden by the beach, which is why the beach follows.
            cairo_curve_to(cr, 40, h - 18, 80, h - 10, 104, h + 10);
            cairo_curve_to(cr, 96, h + 40, 60, q, 0, q + 10);
            cairo_close_path(cr);
            P::shaded(cr, Colour::hex(0x8D8478), 1.2);
            // The grass repeats the curve of the headland's top one unit higher, so the thick
            // stroke sits along the rim of the rock.
            cairo_move_to(cr, 0, h - 9);
            cairo_curve_to(cr, 40, h - 19, 80, h - 11, 102, h + 4);
            P::stroke(cr, Colour::hex(0x7CB342), 5);
            cairo_move_to(cr, 0, q + 6);
            for (int x = 0; x <= 360; x += 12)
                cairo_line_to(cr, x, q - 3 * std::sin(x * 0.04 + h));
            cairo_line_to(cr, 360, 340);
            cairo_line_to(cr, 0, 340);
            cairo_close_path(cr);
            // The beach outline becomes a clip so that the gradient takes on its wavy edge.
            // Clipping also uses up the path, and the restore is needed for the strokes after it,
            // which would otherwise be cut to the beach.
            cairo_save(cr);
            cairo_clip(cr);
            // The rectangle begins at q - 8, above the highest point of the wave at q - 3, and its
            // height of 348 - q ends it at 340.
            P::verticalGradient(cr, 0, q - 8, 360, 348 - q, {{0, Colour::hex(0xE9D8A6)}, {1, Colour::hex(0xF5E6C4)}});
            cairo_restore(cr);
            // The wet band uses the same sine and phase as the beach edge, shifted 4 units down,
            // so the two stay parallel. A change to one wave has to be made to the other.
            cairo_move_to(cr, 0, q + 2);
            for (int x = 0; x <= 360; x += 12)
                cairo_line_to(cr, x, q + 4 - 3 * std::sin(x * 0.04 + h));
            P::stroke(cr, Colour::hex(0xC9B27C), 3);
            for (int i = 0; i < 12; ++i) {
                P::ellipse(cr, rng.uniform(0, 360), rng.uniform(q + 20, 336), rng.uniform(6, 14), 1.5);
                P::flat(cr, Colour::hex(0xD4C08E));
            }
            break;
        }
        case 3:
            water(cr, rng, h, q, 16);
            planks(cr, rng, q, 22);
            break;
        }
    }

    // The transform on cr must already place and scale the item: the shapes stand at the origin,
    // reach upwards into negative y, and take nothing but kind, detail and colours from it. Parts
    // painted later cover the joins of earlier ones, so the order inside a case matters. The
    // detail bits are tested separately and can combine.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kSailboat: {
            P::line(cr, 0, -8, 0, -66, Colour::hex(0x5C4033), 1.8);
            P::polygon(cr, {{2, -64}, {2, -12}, {26, -12}});
            P::shaded(cr, kWhite, 0.9);
            // The stripe lies on a near-white sail, so a second colour with a brightness above 0.7
            // is replaced by dark blue to stay visible.
            if (it.detail & 1) {
                P::polygon(cr, {{2, -40}, {2, -30}, {18.5, -30}, {12.3, -40}});
                P::flat(cr, it.second.luma() > 0.7 ? Colour::hex(0x1D3557) : it.second);
            }
            P::polygon(cr, {{-2, -56}, {-2, -12}, {-20, -12}});
            P::shaded(cr, Colour::hex(0xF1E3C8), 0.9);
            if (it.detail & 2) {
                P::polygon(cr, {{0, -66}, {10, -63}, {0, -60}});
                P::flat(cr, Colour::hex(0xE63946));
            }
            // The hull goes over the sails' side last and covers the foot of the mast, which
            // starts at -8 between the hull's top at -10 and its bottom at 0.
            P::polygon(cr, {{-26, -10}, {28, -10}, {20, 0}, {-20, 0}});
            P::shaded(cr, it.main);
            P::line(cr, -24, -7, 25, -7, kWhite.mix(it.main, 0.3), 1);
            break;
        }
        case kMotorboat: {
            P::roundedRect(cr, -12, -26, 20, 12, 2);
            P::shaded(cr, kWhite);
            // Both windows go into one path and share a single shading. The cabin ends at -14,
            // level with the top of the hull.
            P::roundedRect(cr, -9, -23, 7, 5, 1);
            P::roundedRect(cr, 0, -23, 6, 5, 1);
            P::shaded(cr, Colour::hex(0x8ECAE6), 0.7);
            if (it.detail & 2) {
                P::line(cr, -6, -26, -6, -34, kDark, 1.2);
                P::circle(cr, -6, -35, 1.8);
                P::flat(cr, Colour::hex(0xE63946));
            }
            P::polygon(cr, {{-30, -14}, {30, -14}, {22, 0}, {-26, 0}});
            P::shaded(cr, it.main);
            P::line(cr, -28, -8, 26, -8, (it.detail & 1) ? Colour::hex(0xE63946) : Colour::hex(0x264653), 2);
            break;
        }
        case kRowboat: {
            cairo_move_to(cr, -22, -10);
            cairo_curve_to(cr, -14, 2, 14, 2, 22, -10);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            P::line(cr, -20, -10, 20, -10, kWood, 2);
            // Bit 1 lays an oar across the boat, painted after the hull so that it rests on top.
            if (it.detail & 1) {
                P::line(cr, -16, -14, 10, -4, kWood.shade(-0.2), 1.6);
                P::ellipse(cr, 12, -3.5, 4, 1.6);
                P::flat(cr, kWood.shade(-0.2));
            }
            break;
        }
        case kBuoy: {
            P::ellipse(cr, 0, -2, 8, 2.5);
            P::flat(cr, Colour::hex(0x1B5E7E), 0.6);
            cairo_move_to(cr, -6, -2);
            cairo_line_to(cr, -3, -16);
            cairo_line_to(cr, 3, -16);
            cairo_line_to(cr, 6, -2);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            // The band follows the taper of the buoy: at -9, halfway between -2 and -16, the body
            // is 4.5 wide on each side. On a bright buoy the band turns red, since white would not
            // show.
            P::polygon(cr, {{-4.5, -9}, {4.5, -9}, {4, -12}, {-4, -12}});
            P::flat(cr, it.main.luma() > 0.7 ? Colour::hex(0xE63946) : kWhite);
            if (it.detail & 1) {
                P::circle(cr, 0, -18.5, 2.5);
                P::shaded(cr, Colour::hex(0xFFE66D), 0.7);
            }
            break;
        }
        case kLighthouse: {
            P::blob(cr, {{{-18, -4}, 10}, {{0, -6}, 12}, {{18, -3}, 9}}, Colour::hex(0x8D99AE), 1);
            P::polygon(cr, {{-13, -10}, {13, -10}, {8, -92}, {-8, -92}});
            P::shaded(cr, kWhite);
            // Bit 1 leaves out the topmost band, as they are counted from the bottom.
            const int bands = (it.detail & 1) ? 2 : 3;
            for (int i = 0; i < bands; ++i) {
                const double y0 = -22 - i * 26, y1 = y0 - 12;
                // The tower narrows evenly from 13 at -10 to 8 at -92, and these lines give its
                // half width at the band's two edges. For i = 1 the band runs from -48 to -60 with
                // half widths of 10.7 and 9.95, so its ends lie on the tower's sides. Changing the
                // tower's outline means changing these figures.
                const double w0 = 13 - (y0 + 10) / -82.0 * 5, w1 = 13 - (y1 + 10) / -82.0 * 5;
                P::polygon(cr, {{-w0, y0}, {w0, y0}, {w1, y1}, {-w1, y1}});
                P::flat(cr, Colour::hex(0xD62828));
            }
            if (it.detail & 4) {
                P::roundedRect(cr, -3, -58, 6, 9, 2);
                P::flat(cr, kDark);
            }
            P::roundedRect(cr, -11, -96, 22, 4, 1);
            P::shaded(cr, kDark);
            P::roundedRect(cr, -7, -108, 14, 12, 1);
            // Bit 2 lights the lamp in yellow; without it the glass is pale blue.
            P::shaded(cr, (it.detail & 2) ? Colour::hex(0xFFE66D) : Colour::hex(0x8ECAE6), 0.8);
            P::polygon(cr, {{-9, -108}, {9, -108}, {0, -118}});
            P::shaded(cr, Colour::hex(0xD62828));
            break;
        }
        case kGull:
            // Both wings form one outline, with the upper edge drawn to the right and the lower
            // edge back to the left.
            cairo_move_to(cr, -11, -8);
            cairo_curve_to(cr, -7, -12, -3, -10, 0, -5);
            cairo_curve_to(cr, 3, -10, 7, -12, 11, -8);
            cairo_curve_to(cr, 7, -9, 3, -6, 0, -2);
            cairo_curve_to(cr, -3, -6, -7, -9, -11, -8);
            cairo_close_path(cr);
            P::shaded(cr, it.main, 0.7);
            break;
        case kCrate: {
            P::groundShadow(cr, 0, 0, 14, 2.5);
            P::roundedRect(cr, -12, -22, 24, 22, 1);
            P::shaded(cr, it.main);
            // The same rectangle is laid down again because shading has used up the first path,
            // and the outline needs one of its own.
            P::roundedRect(cr, -12, -22, 24, 22, 1);
            P::stroke(cr, it.main.shade(-0.45), 1.4);
            // Bit 1 takes the crossed braces away. The label of bit 2 comes afterwards, so it
            // covers the crossing when both are present.
            if (!(it.detail & 1)) {
                P::line(cr, -11, -21, 11, -1, it.main.shade(-0.35), 1.8);
                P::line(cr, -11, -1, 11, -21, it.main.shade(-0.35), 1.8);
            }
            if (it.detail & 2) {
                P::roundedRect(cr, -6, -15, 12, 8, 1);
                P::flat(cr, Colour::hex(0xF1FAEE));
            }
            break;
        }
        case kBarrel: {
            P::groundShadow(cr, 0, 0, 10, 2);
            cairo_move_to(cr, -7, 0);
            // The control points at 10 pull the sides out to 9.25 at their widest, from 7 at the
            // top and bottom, which gives the barrel its belly.
            cairo_curve_to(cr, -10, -8, -10, -16, -7, -22);
            cairo_line_to(cr, 7, -22);
            cairo_curve_to(cr, 10, -16, 10, -8, 7, 0);
            cairo_close_path(cr);
            P::shaded(cr, it.main);
            for (double y : {-5.0, -17.0})
                P::line(cr, -8.8, y, 8.8, y, Colour::hex(0x495057), 1.6);
            if (it.detail & 1) {
                P::ellipse(cr, 0, -23, 7, 2);
                P::shaded(cr, Colour::hex(0x6C757D), 0.6);
                P::polygon(cr, {{-3, -25}, {3, -25}, {2, -31}, {-2, -31}});
                P::shaded(cr, Colour::hex(0xADB5BD), 0.6);
            }
            break;
        }
        case kAnchor: {
            P::groundShadow(cr, 0, 0, 11, 2);
            P::circle(cr, 0, -22, 3.2);
            P::stroke(cr, it.main, 2);
            P::line(cr, 0, -19, 0, -3, it.main, 3);
            P::line(cr, -6, -15, 6, -15, it.main, 2.4);
            // With y pointing down, the arc from 45 to 135 degrees is the lower part of the
            // circle, so the arms curve under the shank and reach their lowest point at -1.
            cairo_arc(cr, 0, -10, 9, 0.25 * M_PI, 0.75 * M_PI);
            P::stroke(cr, it.main, 2.6);
            if (it.detail & 1) {
                cairo_move_to(cr, 0, -25);
                cairo_curve_to(cr, 8, -30, 14, -20, 10, -6);
                P::stroke(cr, Colour::hex(0xDDB892), 1.6);
            }
            break;
        }
        case kRope: {
            P::ellipse(cr, 0, -4, 11, 4.5);
            P::shaded(cr, it.main);
            P::ellipse(cr, 0, -4, 7, 2.8);
            P::stroke(cr, it.main.shade(-0.4), 1);
            P::ellipse(cr, 0, -4, 3.5, 1.4);
            P::flat(cr, it.main.shade(-0.5));
            // The loose end runs out to x = 24, more than twice the coil's half width of 11, so
            // this variant takes up more room on the right.
            if (it.detail & 1) {
                cairo_move_to(cr, 10, -4);
                cairo_curve_to(cr, 16, -2, 18, 2, 24, 0);
                P::stroke(cr, it.main.shade(-0.2), 2.2);
            }
            break;
        }
        case kLifebuoy: {
            P::groundShadow(cr, 0, 0, 10, 2);
            P::circle(cr, 0, -11, 10);
            P::circle(cr, 0, -11, 5);
            // The two circles lie in one path, and the even-odd rule leaves the inner one empty as
            // the hole. The rule belongs to the state of cr, so it is set back to winding at once;
            // otherwise later shapes with overlapping parts would get holes.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            P::shaded(cr, it.main, 0.9);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            // One of this kind's colours is pure white, and the test gives such a ring red bands
            // in place of white ones.
            const Colour band = it.main.luma() > 0.8 ? Colour::hex(0xE63946) : kWhite;
            const int n = (it.detail & 1) ? 2 : 4;
            for (int i = 0; i < n; ++i) {
                // The bands are spread evenly: four of them stand 90 degrees apart, two stand
                // opposite each other, and 0.4 radians turns the pattern off the axes. Radius 7.5
                // is the middle of the ring, and a stroke of 4.5 stays inside its width of 5.
                const double a = i * 2 * M_PI / n + 0.4;
                cairo_arc(cr, 0, -11, 7.5, a - 0.28, a + 0.28);
                P::stroke(cr, band, 4.5);
            }
            break;
        }
        case kPost: {
            P::groundShadow(cr, 0, 0, 7, 2);
            P::roundedRect(cr, -5, -20, 10, 20, 3);
            P::shaded(cr, it.main);
            if (it.detail & 1) {
                P::roundedRect(cr, -6, -14, 12, 4, 1.5);
                P::shaded(cr, Colour::hex(0xDDB892), 0.7);
            }
            break;
        }
        case kCloud:
            P::blob(cr, {{{-18, -9}, 9}, {{-2, -13}, 12}, {{14, -9}, 9}, {{26, -5}, 5}, {{-27, -5}, 5}}, it.main, 0.8);
            break;
        case kFishBasket: {
            P::groundShadow(cr, 0, 0, 14, 2);
            // The fish lie around -14 and are painted before the basket, whose front starts at
            // -12, so just their upper parts look out.
            for (double fx : {-6.0, 2.0, 8.0}) {
                P::ellipse(cr, fx, -14, 6, 2.5);
                P::shaded(cr, Colour::hex(0x9DB4C0), 0.6);
            }
            if (it.detail & 1) {
                P::ellipse(cr, -1, -17, 7, 2.6);
                P::shaded(cr, Colour::hex(0xF4A261), 0.6);
                P::polygon(cr, {{6, -17}, {10, -20}, {10, -14}});
                P::flat(cr, Colour::hex(0xF4A261));
            }
            P::polygon(cr, {{-13, -12}, {13, -12}, {10, 0}, {-10, 0}});
            P::shaded(cr, it.main);
            for (double y : {-8.0, -4.0})
                P::line(cr, -11, y, 11, y, it.main.shade(-0.35), 0.9);
            break;
        }
        case kCrab: {
            for (double sx : {-1.0, 1.0}) {
                // Each side gets three legs. The outer end moves one unit out and 1.5 up per leg,
                // from (9, 0) to (11, -3) on the right. They begin at x = 5, inside the body of
                // half width 6.5, which is painted later and hides the joins.
                for (int l = 0; l < 3; ++l)
                    P::line(cr, sx * 5, -3, sx * (9 + l), -l * 1.5, it.main.shade(-0.2), 1);
                // Bit 1 raises both claws from -7 to -12, and the arm drawn next ends one unit
                // below the claw's centre, so it follows along.
                const double cy = (it.detail & 1) ? -12 : -7;
                P::line(cr, sx * 5, -5, sx * 8, cy + 1, it.main.shade(-0.2), 1.3);
                P::circle(cr, sx * 8.5, cy, 2.6);
                P::shaded(cr, it.main, 0.6);
            }
            P::ellipse(cr, 0, -4, 6.5, 3.8);
            P::shaded(cr, it.main, 0.8);
            P::circle(cr, -2, -8, 1);
            P::circle(cr, 2, -8, 1);
            P::flat(cr, kDark);
            break;
        }
        }
    }

private:
    std::vector<KindInfo> m_kinds;
};

} // namespace

// Both the class and its Kind list live in an unnamed namespace, so they cannot clash with the
// like-named ones of another theme. This function is the way in from outside, and it hands
// ownership to the caller.
std::unique_ptr<Theme> makeHarbourTheme() { return std::make_unique<HarbourTheme>(); }
