// The farm theme: a red barn, a silo and a windmill over patchwork fields, with tractors, hay
// bales, chickens, pigs, sheep, cows, pumpkins and sunflowers. Layouts: the farm on the hill, the
// yard before a barn wall seen close up, fields stretching far away, a golden field at sunset.
#include "tools/levelgen/Painter.h"
#include "tools/levelgen/Theme.h"

#include <cmath>

namespace {

using P = Painter;

// The values are positions in m_kinds and the case labels of drawItem, so a new kind needs a row
// in the constructor, a drawing case and a value before kKindCount, which sizes the table.
enum Kind {
    kBarn, kSilo, kWindmill, kTractor, kHay, kChicken, kPig, kSheep, kCow, kPumpkin, kSunflower, kFence,
    kBarrow, kCloud, kSun, kScarecrow, kKindCount
};

const Colour kDark = Colour::hex(0x2B2D42);
const Colour kWhite = Colour::hex(0xF8F9FA);

// Serves the scene builder in two phases. compose chooses the horizon, the style and the items,
// then drawBackdrop and drawItem paint from those stored choices. The class changes nothing after
// construction, so one object can serve the base picture and its altered versions. Horizontal
// positions run from 0 to 360 and vertical ones down to 340, and the layout numbers must mean the
// same in layoutName, compose and drawBackdrop.
class FarmTheme final : public Theme {
public:
    // The resize comes first because the rows are then assigned by index, and an index beyond the
    // size would be undefined behaviour. Barn, silo, windmill, cloud and sun list a single colour,
    // so their palettes hold no second one to recolour them with.
    FarmTheme() {
        m_kinds.resize(kKindCount);
        m_kinds[kBarn] = {"barn", 96, 96, false, 3, false, false, false, false, {Colour::hex(0xC1121F)}};
        m_kinds[kSilo] = {"silo", 30, 100, false, 2, false, false, false, false, {Colour::hex(0xADB5BD)}};
        m_kinds[kWindmill] = {"windmill", 60, 100, false, 2, false, false, false, false, {Colour::hex(0xE9D8A6)}};
        m_kinds[kTractor] = {"tractor", 48, 34, true, 2, true, true, true, true,
                             {Colour::hex(0x2B9348), Colour::hex(0xD62828), Colour::hex(0x1D3557), Colour::hex(0xFFB703)}};
        m_kinds[kHay] = {"hay bale", 30, 24, true, 1, true, true, true, true,
                         {Colour::hex(0xE9C46A), Colour::hex(0xDDA15E), Colour::hex(0xF4E285)}};
        m_kinds[kChicken] = {"chicken", 18, 18, true, 1, true, true, true, true,
                             {Colour::hex(0xFFFFFF), Colour::hex(0xBC6C25), Colour::hex(0x3A3A3A), Colour::hex(0xF4D58D)}};
        m_kinds[kPig] = {"pig", 32, 20, true, 1, true, true, true, true,
                         {Colour::hex(0xFFAFCC), Colour::hex(0xE5989B), Colour::hex(0x9C6644)}};
        m_kinds[kSheep] = {"sheep", 30, 22, true, 1, true, true, true, true,
                           {Colour::hex(0xF8F9FA), Colour::hex(0xE9E3D5), Colour::hex(0x6C757D)}};
        m_kinds[kCow] = {"cow", 44, 30, true, 2, true, true, true, true,
                         {Colour::hex(0xF8F9FA), Colour::hex(0xB08968), Colour::hex(0x5E503F)}};
        m_kinds[kPumpkin] = {"pumpkin", 20, 16, false, 1, true, true, true, true,
                             {Colour::hex(0xF77F00), Colour::hex(0xFCBF49), Colour::hex(0x9C6644), Colour::hex(0xF8F9FA)}};
        m_kinds[kSunflower] = {"sunflower", 20, 48, false, 1, true, true, true, true,
                               {Colour::hex(0xFFD60A), Colour::hex(0xF77F00), Colour::hex(0xFFF3B0)}};
        m_kinds[kFence] = {"fence", 50, 20, false, 1, true, true, false, true,
                           {Colour::hex(0xF1E3C8), Colour::hex(0xA47148), Colour::hex(0x6C757D)}};
        m_kinds[kBarrow] = {"wheelbarrow", 34, 18, true, 1, true, true, true, true,
                            {Colour::hex(0x2A9D8F), Colour::hex(0xE63946), Colour::hex(0x6C757D), Colour::hex(0xFFB703)}};
        m_kinds[kCloud] = {"cloud", 64, 24, true, 0, false, true, true, false, {Colour::hex(0xFFFFFF)}};
        m_kinds[kSun] = {"sun", 40, 40, false, 0, false, false, false, false, {Colour::hex(0xFFD23F)}};
        m_kinds[kScarecrow] = {"scarecrow", 30, 50, true, 2, true, true, true, false,
                               {Colour::hex(0x457B9D), Colour::hex(0xE63946), Colour::hex(0x6A994E)}};
    }

    const char* name() const override { return "farm"; }
    // Returns a reference into this theme, so it stays valid only as long as the theme lives.
    const std::vector<KindInfo>& kinds() const override { return m_kinds; }
    // Must agree with the names array and the switch cases in compose and drawBackdrop; a layout
    // without a case of its own falls into the first one.
    int layoutCount() const override { return 4; }
    const char* layoutName(int layout) const override {
        static const char* const names[] = {"farm on the hill", "farmyard", "far fields", "sunset field"};
        // The remainder keeps a layout past the last inside the array, for example 6 gives "far
        // fields". The layout must not be negative, since the remainder would then be negative
        // too.
        return names[layout % 4];
    }

    // Fills a scene whose layout is already set. The parameter d raises the number of scattered
    // items and the last argument of their scatter calls, from 0.22 at d = 0 to 0.37 at d = 1.
    // Each draw moves rng on, so adding, removing or reordering draws changes what the same
    // generator yields from there on.
    void compose(Rng& rng, double d, Scene& s) const override {
        // Read back in drawBackdrop, where it picks the colour of the barn wall in layout 1.
        s.style = rng.range(0, 2);
        // The loose items shared by the first three layouts. Hay, chickens and pumpkins are listed
        // twice, so they fill six of the 13 places. Buildings, fences, clouds and the sun are left
        // out because the layouts place them separately.
        const std::vector<int> yard = {kTractor, kHay, kHay, kChicken, kChicken, kPig, kSheep, kCow, kPumpkin, kPumpkin,
                                       kSunflower, kBarrow, kScarecrow};
        switch (s.layout) {
        default:
        case 0: {
            // Everything else in this layout is measured from the horizon, so the sky, the hill
            // and the items move together when it changes.
            s.horizon = rng.uniform(135, 160);
            const double h = s.horizon;
            place(rng, s, kSun, 40, 320, 44, 60, 1, 1, 0, 0);
            scatter(rng, s, {kCloud}, rng.range(1, 3), 30, 330, 36, h - 40, 0.8, 1.0, 0.1, 0);
            // Farm buildings on the hill.
            const double barnX = rng.uniform(60, 300);
            // The meadow of this layout starts at h + 10 in drawBackdrop. The bases of the
            // buildings, at h + 18 to h + 28, therefore stand on grass and not on the patchwork
            // hills.
            s.items.push_back(makeItem(rng, kBarn, barnX, h + 28, rng.uniform(0.85, 1.0), 1));
            // The silo goes on the side of the barn that faces the middle of the picture, 180. A
            // barn at 60 puts it at 115 to 135 and one at 300 at 225 to 245, so it can't leave the
            // picture.
            const double siloX = barnX < 180 ? barnX + rng.uniform(55, 75) : barnX - rng.uniform(55, 75);
            s.items.push_back(makeItem(rng, kSilo, siloX, h + 22, rng.uniform(0.85, 0.95), 1));
            if (rng.chance(0.7)) {
                // The mill takes the side away from the barn: the right edge zone when the barn is
                // left of 180, the left one otherwise.
                const double wx = barnX < 180 ? rng.uniform(250, 330) : rng.uniform(30, 110);
                s.items.push_back(makeItem(rng, kWindmill, wx, h + 18, rng.uniform(0.75, 0.9), 1));
            }
            scatter(rng, s, {kFence}, rng.range(1, 3), 25, 335, h + 45, h + 70, 0.8, 0.9, 0.05);
            // The cast drops the fraction, so the count rises in whole steps: 9 at d = 0, 9 + 7 =
            // 16 at d = 0.5 and 24 at d = 1.
            scatter(rng, s, yard, 9 + static_cast<int>(15 * d), 15, 345, h + 50, 334, 0.9, 1.5, 0.22 + 0.15 * d);
            break;
        }
        case 1: {
            // The yard before the barn wall: the animals near and large.
            s.horizon = rng.uniform(150, 172);
            // Here h is the line where the wall meets the yard, not a distant horizon.
            const double h = s.horizon;
            scatter(rng, s, {kFence}, rng.range(1, 2), 25, 335, h + 8, h + 14, 1.2, 1.2, 0.05);
            // Scales of 1.3 to 1.8 are the largest of the four layouts, and the count ends lower
            // than in the other two that share this list, at 22 for d = 1.
            scatter(rng, s, yard, 11 + static_cast<int>(11 * d), 15, 345, h + 30, 334, 1.3, 1.8, 0.22 + 0.15 * d);
            break;
        }
        case 2: {
            // Far fields: a small farm on the far hill, rows of crops, small animals.
            s.horizon = rng.uniform(92, 112);
            const double h = s.horizon;
            scatter(rng, s, {kCloud}, rng.range(1, 2), 30, 330, 16, h - 30, 0.7, 0.8, 0.1, 0);
            const double barnX = rng.uniform(50, 310);
            s.items.push_back(makeItem(rng, kBarn, barnX, h + 16, rng.uniform(0.5, 0.55), 1));
            // The fixed offset fits these small scales. At 0.55 the barn's eaves reach 48 x 0.55 =
            // 26.4 from its centre and the silo's wall at 0.5 reaches 7, together 33.4, so 34 just
            // keeps them apart. Larger scales need a larger offset.
            s.items.push_back(makeItem(rng, kSilo, barnX + (barnX < 180 ? 34 : -34), h + 13, 0.5, 1));
            s.items.push_back(makeItem(rng, kWindmill, barnX < 180 ? rng.uniform(250, 330) : rng.uniform(30, 110),
                                       h + 10, rng.uniform(0.45, 0.5), 1));
            // The smallest items and the highest counts of the four layouts, from 12 at d = 0 to
            // 28 at d = 1.
            scatter(rng, s, yard, 12 + static_cast<int>(16 * d), 12, 348, h + 40, 334, 0.75, 1.15, 0.22 + 0.15 * d);
            break;
        }
        case 3: {
            // A golden field at sunset: a low horizon, the windmill against the sky.
            s.horizon = rng.uniform(206, 228);
            const double h = s.horizon;
            // drawItem puts the sun's disc 8 to 32 units above its base. At scale 1.5 the lower
            // rim is 12 above the base, so between h - 32 and h - 22, which clears the highest
            // possible ridge of the hills at h - 18.
            place(rng, s, kSun, 60, 300, h - 20, h - 10, 1.5, 1.5, 0, 0);
            scatter(rng, s, {kCloud}, rng.range(2, 3), 30, 330, 30, h - 70, 0.9, 1.2, 0.1, 0);
            s.items.push_back(makeItem(rng, kWindmill, rng.uniform(40, 110), h + 10, rng.uniform(0.95, 1.1), 1));
            // A list of its own instead of yard: no pigs, and hay is the one kind listed twice.
            scatter(rng, s, {kHay, kHay, kScarecrow, kSunflower, kPumpkin, kTractor, kSheep, kCow, kChicken, kBarrow},
                    8 + static_cast<int>(12 * d), 15, 345, h + 22, 334, 0.95, 1.35, 0.22 + 0.15 * d);
            break;
        }
        }
    }

    // Draws V-shaped tufts that grow towards the viewer, from about 3 units near the horizon to
    // almost 8 at the front. With h = 140 and y = 240 the length is 3 + 5 x 100 / 200 = 5.5. The
    // horizon must lie above 322 so that the range of y is not reversed, and 340 would make the
    // divisor zero.
    static void grassTufts(cairo_t* cr, Rng& rng, double h, int count, const Colour& c) {
        for (int i = 0; i < count; ++i) {
            const double y = rng.uniform(h + 16, 338), x = rng.uniform(0, 360);
            const double l = 3 + 5 * (y - h) / (340 - h);
            cairo_move_to(cr, x - l * 0.5, y - l);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x + l * 0.5, y - l);
            P::stroke(cr, c, 1);
        }
    }

    // Paints from the back to the front, so each later shape hides the seams of the ones before
    // it. The result must depend on the scene alone: differences are found by comparing pixels,
    // and a backdrop that varied between two drawings of one scene would show up as changes nobody
    // planned.
    void drawBackdrop(cairo_t* cr, const Scene& s) const override {
        // A fresh generator from the stored seed repeats the same draws on each call. Using the
        // generator of compose here would tie the backdrop to how often it is drawn.
        Rng rng(s.backdropSeed);
        const double h = s.horizon;
        // Cycled through by index modulo 4 in layouts 0 and 2, so a change in the number of
        // colours must be followed in both places.
        static const Colour fields[] = {Colour::hex(0xCDE77F), Colour::hex(0x8FB339), Colour::hex(0xE9D8A6),
                                        Colour::hex(0xB5C99A)};
        switch (s.layout) {
        default:
        case 0: {
            P::verticalGradient(cr, 0, 0, 360, h + 20, {{0, Colour::hex(0x8ECAE6)}, {1, Colour::hex(0xE0F4FF)}});
            // Patchwork fields on the far hills, clipped to the hill shape.
            const double ph = rng.uniform(0, 6.28);
            // The outline runs down to 340, well below the visible hill. The ridge swings between
            // h - 22 and h - 2, and the sky reaches h + 20, so no gap opens between them.
            cairo_move_to(cr, 0, 340);
            for (int x = 0; x <= 360; x += 6)
                cairo_line_to(cr, x, h - 12 - 10 * std::sin(ph + x * 0.015));
            cairo_line_to(cr, 360, 340);
            cairo_close_path(cr);
            cairo_save(cr);
            // Keeps the hill path after clipping, so the next fill can colour the whole hill
            // before the patches go on top. A plain clip would clear the path and leave that fill
            // nothing to paint.
            cairo_clip_preserve(cr);
            P::flat(cr, Colour::hex(0xA7C957));
            for (int i = 0; i < 7; ++i) {
                const double x = rng.uniform(-40, 360), w = rng.uniform(40, 90);
                // The patches start at h - 30, above the highest ridge, and end at h + 12, just
                // below the top of the meadow. The clip trims the upper edge to the hill and the
                // meadow covers the lower one. Patches may overlap, and the green base shows
                // wherever none falls.
                P::polygon(cr, {{x, h - 30}, {x + w, h - 30}, {x + w + 14, h + 12}, {x - 10, h + 12}});
                P::flat(cr, fields[i % 4]);
            }
            // Lifts the clip again; without it the hill outline would go on limiting whatever is
            // drawn next on this context.
            cairo_restore(cr);
            // The near meadow with a dirt track.
            P::verticalGradient(cr, 0, h + 10, 360, 340 - h - 10,
                                {{0, Colour::hex(0x90BE6D)}, {1, Colour::hex(0x5E8C31)}});
            const double tx = rng.uniform(60, 300);
            // The track widens from 10 units at the top (tx - 5 to tx + 5) to 90 at the bottom (tx
            // - 70 to tx + 20). The second curve runs back upwards, so its control points come in
            // the reverse order of the first, lower one first.
            cairo_move_to(cr, tx - 5, h + 10);
            cairo_curve_to(cr, tx - 50, h + 80, tx + 40, h + 130, tx - 70, 340);
            cairo_line_to(cr, tx + 20, 340);
            cairo_curve_to(cr, tx + 110, h + 130, tx + 20, h + 80, tx + 5, h + 10);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0xD4B483));
            grassTufts(cr, rng, h, 50, Colour::hex(0x4F772D));
            break;
        }
        case 1: {
            // The barn wall: red planks with a big door, a strip of sky above its roof line.
            static const Colour walls[] = {Colour::hex(0xB23A48), Colour::hex(0x9C6644), Colour::hex(0x6C757D)};
            const Colour wall = walls[s.style % 3];
            const double roof = rng.uniform(26, 46);
            P::verticalGradient(cr, 0, 0, 360, roof + 10, {{0, Colour::hex(0x8ECAE6)}, {1, Colour::hex(0xE0F4FF)}});
            // The wall ends at h + 4, and the yard, painted later from h, covers the extra strip
            // so that no sky can show along the seam.
            cairo_rectangle(cr, 0, roof, 360, h - roof + 4);
            P::flat(cr, wall);
            for (double x = 0; x < 360; x += 18)
                P::line(cr, x, roof, x, h + 4, wall.shade(-0.25), 1.2);
            P::roundedRect(cr, -4, roof - 6, 368, 8, 2);
            P::shaded(cr, Colour::hex(0xF8F9FA), 1);
            // The door is 110 wide, so its right edge lies between 170 and 330, inside the
            // picture.
            const double dx = rng.uniform(60, 220);
            // From roof + 40, a height of h - roof - 36 brings the door down to h + 4, the same
            // foot as the wall. Change both together, or the door will float or stop short.
            P::roundedRect(cr, dx, roof + 40, 110, h - roof - 36, 2);
            P::shaded(cr, wall.shade(-0.3), 1);
            P::roundedRect(cr, dx, roof + 40, 110, h - roof - 36, 2);
            P::stroke(cr, Colour::hex(0xF8F9FA), 3);
            P::line(cr, dx + 55, roof + 40, dx + 55, h + 4, Colour::hex(0xF8F9FA), 3);
            P::roundedRect(cr, dx > 170 ? 30 : 260, roof + 30, 50, 40, 2);
            P::shaded(cr, Colour::hex(0x3D2B1F), 1);
            // The yard: packed earth with straw.
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xC2A27C)}, {1, Colour::hex(0x9C7B53)}});
            for (int i = 0; i < 40; ++i) {
                // A straw rises by 2 at most, so starting at h + 6 keeps it on the ground and off
                // the wall.
                const double x = rng.uniform(0, 360), y = rng.uniform(h + 6, 338);
                P::line(cr, x, y, x + rng.uniform(-8, 8), y + rng.uniform(-2, 2), Colour::hex(0xE9C46A), 1.2);
            }
            break;
        }
        case 2: {
            P::verticalGradient(cr, 0, 0, 360, h + 10, {{0, Colour::hex(0x9BD0F0)}, {1, Colour::hex(0xE8F6FF)}});
            // Field strips running from the far hill to the front.
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xA7C957)}, {1, Colour::hex(0x7FA142)}});
            // Serves twice: as the centre of the fan of strips and, further down, as the phase of
            // the far ridge.
            const double vx = rng.uniform(60, 300);
            for (int i = -6; i <= 6; ++i) {
                const double x0 = vx + i * 16, x1 = vx + (i + 1) * 16;
                // Each strip is 16 wide at the horizon and 110 at the bottom edge, which makes the
                // rows seem to spread towards the viewer.
                P::polygon(cr, {{x0, h}, {x1, h}, {vx + (i + 1) * 110.0, 340}, {vx + i * 110.0, 340}});
                // The added 6 shifts i from -6..6 to 0..12, because the remainder of a negative i
                // would give a negative index.
                P::flat(cr, fields[(i + 6) % 4]);
            }
            // Runs one step further than the strips, as 13 strips have 14 edges.
            for (int i = -6; i <= 7; ++i)
                P::line(cr, vx + i * 16, h, vx + i * 110.0, 340, Colour::hex(0x6A8F2F), 1);
            // This ridge is painted after the strips, and its foot at h + 2 hides their upper ends
            // and the horizon seam.
            cairo_move_to(cr, 0, h + 2);
            for (int x = 0; x <= 360; x += 6)
                cairo_line_to(cr, x, h - 6 - 6 * std::sin(x * 0.02 + vx));
            cairo_line_to(cr, 360, h + 2);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0x8FB339));
            break;
        }
        case 3: {
            P::verticalGradient(cr, 0, 0, 360, h + 10,
                                {{0, Colour::hex(0x5B4B8A)}, {0.55, Colour::hex(0xF28F3B)}, {1, Colour::hex(0xFFD6A5)}});
            // The foot of the hills at h + 4 is covered by the field, which is painted next from
            // h. The horizon also sets the phase of the ridge, so this step needs no random draw.
            cairo_move_to(cr, 0, h + 4);
            for (int x = 0; x <= 360; x += 6)
                cairo_line_to(cr, x, h - 10 - 8 * std::sin(x * 0.018 + h));
            cairo_line_to(cr, 360, h + 4);
            cairo_close_path(cr);
            P::flat(cr, Colour::hex(0x8C6A4F));
            P::verticalGradient(cr, 0, h, 360, 340 - h, {{0, Colour::hex(0xE9B949)}, {1, Colour::hex(0xC98B2B)}});
            for (int i = 0; i < 60; ++i) {
                const double y = rng.uniform(h + 10, 338), x = rng.uniform(0, 360);
                // Stalks lengthen towards the front: with h = 220 they measure about 3.6 at y =
                // 230 and 9.9 at y = 338. Even the topmost ones end below the horizon, since they
                // start at least 10 under it.
                const double l = 3 + 7 * (y - h) / (340 - h);
                P::line(cr, x, y, x + rng.uniform(-1, 1), y - l, Colour::hex(0xA86F1A), 1);
            }
            break;
        }
        }
    }

    // Draws one item around its own origin, the middle of its base, with negative y upwards. It
    // reads just the kind, main colour and detail, so the caller must set position, scale and
    // mirroring on the context. Each detail bit switches one feature, and some features show when
    // their bit is clear. For a barn, detail 5 means no door cross, a dark hatch and a vane. Cloud
    // and sun ignore detail, so a detail change there would alter no pixel.
    void drawItem(cairo_t* cr, const Item& it) const override {
        switch (it.kind) {
        case kBarn: {
            P::groundShadow(cr, 0, 0, 50, 5);
            P::polygon(cr, {{-44, 0}, {-44, -56}, {-30, -80}, {30, -80}, {44, -56}, {44, 0}});
            P::shaded(cr, it.main);
            // One outline that runs up the outer edge of the roof and back along the inner one,
            // which leaves a white band open at the bottom instead of a filled gable.
            P::polygon(cr, {{-48, -54}, {-32, -84}, {32, -84}, {48, -54}, {44, -54}, {30, -79}, {-30, -79}, {-44, -54}});
            P::flat(cr, kWhite);
            P::roundedRect(cr, -16, -40, 32, 40, 1);
            P::shaded(cr, it.main.shade(-0.2));
            P::roundedRect(cr, -16, -40, 32, 40, 1);
            P::stroke(cr, kWhite, 2.5);
            if (!(it.detail & 1)) {
                P::line(cr, -15, -39, 15, -1, kWhite, 2.2);
                P::line(cr, -15, -1, 15, -39, kWhite, 2.2);
            }
            P::roundedRect(cr, -8, -68, 16, 14, 1);
            P::shaded(cr, (it.detail & 2) ? Colour::hex(0xE9C46A) : Colour::hex(0x3D2B1F), 0.8);
            if (it.detail & 4) {
                P::line(cr, 0, -84, 0, -98, kDark, 1.4);
                P::polygon(cr, {{0, -98}, {10, -95}, {0, -92}});
                P::flat(cr, kDark);
            }
            break;
        }
        case kSilo: {
            P::groundShadow(cr, 0, 0, 18, 3);
            P::roundedRect(cr, -14, -82, 28, 82, 2);
            P::shaded(cr, it.main);
            // Gives five rings, at -70, -56, -42, -28 and -14; the bound leaves out the ground
            // line.
            for (double y = -70; y < 0; y += 14)
                P::line(cr, -14, y, 14, y, it.main.shade(-0.25), 1);
            // With y pointing down, the angles from pi to 2 pi trace the upper half of the circle.
            // Closing the path draws the flat side of the dome along the top of the wall, at -82.
            cairo_arc(cr, 0, -82, 14, M_PI, 2 * M_PI);
            cairo_close_path(cr);
            P::shaded(cr, (it.detail & 1) ? Colour::hex(0xC1121F) : Colour::hex(0x6C757D));
            if (it.detail & 2) {
                P::roundedRect(cr, -4, -60, 8, 10, 1);
                P::flat(cr, kDark);
            }
            break;
        }
        case kWindmill: {
            P::polygon(cr, {{-14, 0}, {-9, -64}, {9, -64}, {14, 0}});
            P::shaded(cr, it.main);
            P::roundedRect(cr, -5, -16, 10, 16, 4);
            P::shaded(cr, Colour::hex(0x6F4518));
            P::polygon(cr, {{-12, -62}, {0, -76}, {12, -62}});
            P::shaded(cr, Colour::hex(0x9D4E3F));
            // The four sails are a quarter turn apart, so a quarter turn would look unchanged. An
            // eighth moves them from a plus to a cross, the largest change a turn can show.
            const double turn = (it.detail & 1) ? M_PI / 4 : 0;
            for (int i = 0; i < 4; ++i) {
                const double a = turn + i * M_PI / 2;
                const double ca = std::cos(a), sa = std::sin(a);
                // Turns a point of the sail by the angle a and moves it to the hub at (0, -64).
                // For the second sail without extra turn, pt(34, 7) becomes (-7, -30). The sails
                // are lopsided, from -1.5 to 7 across, so all four lean the same way round.
                auto pt = [&](double u, double v) { return Painter::Point{u * ca - v * sa, -64 + u * sa + v * ca}; };
                P::polygon(cr, {pt(4, -1.5), pt(34, -1.5), pt(34, 7), pt(8, 7)});
                P::shaded(cr, kWhite, 0.8);
            }
            P::circle(cr, 0, -64, 3);
            P::flat(cr, kDark);
            if (it.detail & 2) {
                P::roundedRect(cr, -3.5, -46, 7, 9, 3);
                P::flat(cr, Colour::hex(0x5C7A99));
            }
            break;
        }
        case kTractor: {
            P::groundShadow(cr, 0, 0, 24, 3);
            P::roundedRect(cr, -20, -22, 36, 12, 2);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -18, -36, 16, 16, 2);
            P::shaded(cr, it.main);
            P::roundedRect(cr, -15, -33, 10, 8, 1);
            P::shaded(cr, Colour::hex(0xBDE0FE), 0.6);
            P::roundedRect(cr, 8, -32, 3, 10, 1);
            P::flat(cr, kDark);
            if (it.detail & 2)
                for (int i = 0; i < 3; ++i) {
                    // Three puffs rise to the right from above the exhaust pipe and swell: centres
                    // (10, -36), (13, -41) and (16, -46), radii 2.5, 3.5 and 4.5.
                    P::circle(cr, 10 + i * 3, -36 - i * 5, 2.5 + i);
                    P::flat(cr, Colour::hex(0xADB5BD), 0.8);
                }
            // One colour for both wheels, so this single detail bit changes the picture in two
            // spots.
            const Colour hub = (it.detail & 1) ? Colour::hex(0xFFB703) : Colour::hex(0xE9ECEF);
            // Each wheel's centre is as high as its radius, 11 here and 7 for the front one, so
            // both touch the ground at y = 0. Keep the two numbers equal when resizing a wheel.
            P::circle(cr, -12, -11, 11);
            P::shaded(cr, kDark);
            P::circle(cr, -12, -11, 5);
            P::flat(cr, hub);
            P::circle(cr, 13, -7, 7);
            P::shaded(cr, kDark);
            P::circle(cr, 13, -7, 3);
            P::flat(cr, hub);
            break;
        }
        case kHay: {
            P::groundShadow(cr, 0, 0, 15, 2.5);
            P::roundedRect(cr, -14, -22, 22, 22, 3);
            P::shaded(cr, it.main);
            P::ellipse(cr, 8, -11, 7, 11);
            P::shaded(cr, it.main.shade(0.1));
            cairo_arc(cr, 8, -11, 4, 0, 1.7 * M_PI);
            P::stroke(cr, it.main.shade(-0.35), 1);
            // The two strings show while the bit is clear, so a bale with detail 0 has them.
            if (!(it.detail & 1))
                for (double x : {-8.0, -1.0})
                    P::line(cr, x, -22, x, 0, Colour::hex(0xC1121F), 1.4);
            break;
        }
        case kChicken: {
            P::groundShadow(cr, 0, 0, 8, 1.5);
            P::line(cr, -2, -4, -2, 0, Colour::hex(0xF77F00), 1.2);
            P::line(cr, 2, -4, 2, 0, Colour::hex(0xF77F00), 1.2);
            P::ellipse(cr, 0, -8, 7, 5.5);
            P::shaded(cr, it.main, 0.8);
            P::polygon(cr, {{-6, -10}, {-10, -15}, {-5, -12}});
            P::shaded(cr, it.main, 0.7);
            P::circle(cr, 5, -13, 3.5);
            P::shaded(cr, it.main, 0.8);
            P::polygon(cr, {{8, -13.5}, {11, -12.5}, {8, -11.5}});
            P::flat(cr, Colour::hex(0xFFB703));
            // The comb belongs to the plain chicken, and setting the bit takes it away.
            if (!(it.detail & 1)) {
                P::blob(cr, {{{4, -16.5}, 1.5}, {{6, -17}, 1.5}}, Colour::hex(0xE63946), 0, false);
            }
            P::circle(cr, 6, -13.5, 0.7);
            P::flat(cr, kDark);
            break;
        }
        case kPig: {
            P::groundShadow(cr, 0, 0, 15, 2);
            // The legs are painted before the body, whose lower edge then covers their tops; in
            // the other order they would lie across the belly.
            for (double lx : {-8.0, -4.0, 5.0, 9.0}) {
                P::roundedRect(cr, lx - 1.8, -6, 3.6, 6, 1);
                P::shaded(cr, it.main.shade(-0.1), 0.6);
            }
            P::ellipse(cr, 0, -10, 13, 7);
            P::shaded(cr, it.main);
            P::circle(cr, 12, -12, 5.5);
            P::shaded(cr, it.main);
            P::ellipse(cr, 16.5, -11, 2.5, 2);
            P::shaded(cr, it.main.shade(-0.1), 0.6);
            P::polygon(cr, {{9, -16}, {10, -20}, {13, -17}});
            P::shaded(cr, it.main.shade(-0.1), 0.6);
            P::circle(cr, 13, -13.5, 0.8);
            P::flat(cr, kDark);
            cairo_move_to(cr, -13, -11);
            cairo_curve_to(cr, -17, -13, -14, -16, -16, -17);
            P::stroke(cr, it.main.shade(-0.3), 1);
            if (it.detail & 1) {
                P::ellipse(cr, -3, -6, 6, 2.5);
                P::flat(cr, Colour::hex(0x7F5539));
            }
            break;
        }
        case kSheep: {
            P::groundShadow(cr, 0, 0, 14, 2);
            for (double lx : {-7.0, -3.0, 5.0, 8.0}) {
                P::roundedRect(cr, lx - 1.2, -7, 2.4, 7, 1);
                P::flat(cr, kDark);
            }
            P::blob(cr, {{{-7, -11}, 6}, {{0, -14}, 7}, {{7, -11}, 6}, {{0, -9}, 6}}, it.main, 1);
            P::ellipse(cr, 12, -13, 4, 5);
            // The bit swaps a dark face for a cream one, while the ear drawn next stays dark in
            // both cases.
            P::shaded(cr, (it.detail & 1) ? Colour::hex(0xF1E3C8) : Colour::hex(0x343A40), 0.7);
            P::ellipse(cr, 9.5, -16, 2.5, 1.2);
            P::flat(cr, Colour::hex(0x343A40));
            break;
        }
        case kCow: {
            P::groundShadow(cr, 0, 0, 20, 3);
            for (double lx : {-12.0, -7.0, 8.0, 13.0}) {
                P::roundedRect(cr, lx - 2, -10, 4, 10, 1);
                P::shaded(cr, it.main.shade(-0.1), 0.6);
            }
            P::roundedRect(cr, -17, -24, 34, 15, 6);
            P::shaded(cr, it.main);
            // Keeps the spots in contrast with the hide: the near-white cow gets dark spots, the
            // two brown ones get light spots. Recolouring a cow from white to brown therefore
            // flips the spots as well as the body.
            const Colour spot = it.main.luma() > 0.7 ? Colour::hex(0x2B2D42) : Colour::hex(0xF8F9FA);
            if (!(it.detail & 1)) {
                P::ellipse(cr, -8, -19, 5, 3.5);
                P::ellipse(cr, 5, -16, 4, 3);
                P::flat(cr, spot);
            }
            P::roundedRect(cr, 14, -30, 10, 12, 4);
            P::shaded(cr, it.main);
            P::roundedRect(cr, 16, -22, 9, 6, 3);
            P::shaded(cr, Colour::hex(0xFFC8DD), 0.6);
            P::line(cr, 15, -30, 13, -34, Colour::hex(0xE9E3D5), 1.6);
            P::line(cr, 22, -30, 24, -34, Colour::hex(0xE9E3D5), 1.6);
            P::circle(cr, 20, -26, 0.9);
            P::flat(cr, kDark);
            // Independent of the spots: detail 3 gives a cow without spots but with the yellow
            // disc under its head.
            if (it.detail & 2) {
                P::circle(cr, 18, -16, 2.4);
                P::shaded(cr, Colour::hex(0xFFD60A), 0.6);
            }
            break;
        }
        case kPumpkin: {
            P::groundShadow(cr, 0, 0, 10, 2);
            for (double x : {-5.0, 5.0}) {
                P::ellipse(cr, x, -7, 6, 7);
                P::shaded(cr, it.main, 0.7);
            }
            // The middle lobe comes last and slightly lighter, so it overlaps the two side lobes
            // and makes the ribs visible.
            P::ellipse(cr, 0, -7, 5, 7.2);
            P::shaded(cr, it.main.shade(0.05), 0.7);
            P::roundedRect(cr, -1, -16, 2.5, 4, 1);
            P::flat(cr, Colour::hex(0x6F4518));
            if (it.detail & 1) {
                P::ellipse(cr, 4, -15, 4, 1.8);
                P::flat(cr, Colour::hex(0x55A630));
            }
            break;
        }
        case kSunflower: {
            P::line(cr, 0, 0, 0, -36, Colour::hex(0x2D6A4F), 2.4);
            P::ellipse(cr, -5, -14, 6, 2.5);
            P::ellipse(cr, 5, -22, 6, 2.5);
            P::flat(cr, Colour::hex(0x40916C));
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6;
                // Petal centres lie 7 from the middle, about 3.6 apart, and each petal has a
                // radius of 3.6, so neighbours overlap into a closed ring. The hole inside has a
                // radius of about 3.4, which the disc of radius 5 drawn afterwards covers.
                P::ellipse(cr, 7 * std::cos(a), -38 + 7 * std::sin(a), 3.6, 3.6);
            }
            P::shaded(cr, it.main, 0.7);
            P::circle(cr, 0, -38, 5);
            P::rounded(cr, (it.detail & 1) ? Colour::hex(0x2B1B0E) : Colour::hex(0x7F5539), 0.6);
            break;
        }
        case kFence: {
            const int posts = 4;
            for (int i = 0; i < posts; ++i) {
                // The posts start at -24, -9, 6 and 21 and are 4 wide, so the last ends at 25. The
                // rails run from -25 to 26 and stick out by 1 at each end; another spacing or
                // number of posts needs new rail lengths.
                P::roundedRect(cr, -24 + i * 15, -18, 4, 18, 1);
                P::shaded(cr, it.main);
            }
            P::roundedRect(cr, -25, -15, 51, 3, 1);
            P::shaded(cr, it.main);
            if (!(it.detail & 1)) {
                P::roundedRect(cr, -25, -8, 51, 3, 1);
                P::shaded(cr, it.main);
            }
            break;
        }
        case kBarrow: {
            P::groundShadow(cr, 0, 0, 16, 2);
            P::line(cr, -4, -8, -16, -14, Colour::hex(0x6F4518), 1.8);
            P::line(cr, -2, -6, -2, 0, kDark, 1.4);
            P::polygon(cr, {{-8, -14}, {14, -14}, {10, -6}, {-4, -6}});
            P::shaded(cr, it.main);
            // The load is drawn after the tub and before the wheel, so it bulges over the front of
            // the rim.
            if (it.detail & 1) {
                P::blob(cr, {{{-1, -15}, 4}, {{5, -16}, 4.5}, {{10, -15}, 3.5}}, Colour::hex(0xF77F00), 0.6);
            }
            P::circle(cr, 11, -4, 4);
            P::shaded(cr, kDark, 0.6);
            break;
        }
        case kCloud:
            // No puff reaches below the base line, and four of the five just touch it, which gives
            // the cloud its nearly flat underside.
            P::blob(cr, {{{-18, -9}, 9}, {{-2, -14}, 12}, {{14, -9}, 9}, {{24, -5}, 5}, {{-27, -5}, 5}}, it.main, 0.8);
            break;
        case kSun:
            for (int i = 0; i < 12; ++i) {
                const double a = i * M_PI / 6 + 0.2;
                // The rays have a fixed colour and run from 15 to 20 around the centre, leaving a
                // ring of sky outside the disc of radius 12. The main colour affects the disc
                // alone.
                P::line(cr, 15 * std::cos(a), -20 + 15 * std::sin(a), 20 * std::cos(a), -20 + 20 * std::sin(a),
                        Colour::hex(0xFFB703), 2.2);
            }
            P::circle(cr, 0, -20, 12);
            P::rounded(cr, it.main, 0);
            break;
        case kScarecrow: {
            P::line(cr, 0, 0, 0, -42, Colour::hex(0x6F4518), 2.4);
            P::line(cr, -14, -30, 14, -30, Colour::hex(0x6F4518), 2);
            P::polygon(cr, {{-8, -34}, {8, -34}, {10, -14}, {-10, -14}});
            P::shaded(cr, it.main);
            P::roundedRect(cr, -16, -33, 8, 5, 1);
            P::roundedRect(cr, 8, -33, 8, 5, 1);
            P::shaded(cr, it.main);
            P::circle(cr, 0, -40, 5.5);
            P::shaded(cr, Colour::hex(0xE9C46A), 0.8);
            // Bit 1 takes off the hat, brim and crown together, and bit 2 adds a dark shape just
            // above the right arm. The two are independent, so detail 3 shows a bare head with the
            // dark shape.
            if (!(it.detail & 1)) {
                P::roundedRect(cr, -9, -46, 18, 2.5, 1);
                P::roundedRect(cr, -5, -52, 10, 7, 1.5);
                P::shaded(cr, Colour::hex(0x6F4518), 0.7);
            }
            if (it.detail & 2) {
                P::ellipse(cr, 13, -34, 4, 3);
                P::shaded(cr, kDark, 0.6);
            }
            break;
        }
        }
    }

private:
    // Indexed by Kind and written in the constructor alone, which keeps the reference handed out
    // by kinds() valid.
    std::vector<KindInfo> m_kinds;
};

} // namespace

// The class is hidden in the unnamed namespace, so other source files obtain the theme through
// this function. Each call builds a new one, which the caller owns and must keep alive while
// anything still refers to it.
std::unique_ptr<Theme> makeFarmTheme() { return std::make_unique<FarmTheme>(); }
