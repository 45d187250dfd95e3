// Shared parts of the picture themes (see Theme.h).
#include "tools/levelgen/Theme.h"

#include <algorithm>

namespace {

// Places objects in a scene and handles mirroring on behalf of the concrete themes. A theme's
// compose calls scatter or place, which try random positions and reject those whose nominal box
// covers too much of an object on the same layer. scatter also records its area as a zone, from
// which makeAddition later takes the spot for one more object. composeScene mirrors the finished
// items but leaves the zones as composed, so addition turns the items back before it looks for
// room and then mirrors the result.
struct Box {
    double x0, y0, x1, y1;
    double area() const { return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0); }
};

// The anchor is the middle of the bottom edge: a 30 by 50 kind at (100, 300) with size 1 covers x
// 85 to 115 and y 250 to 300.
Box nominalBox(const KindInfo& k, double x, double y, double size) {
    return {x - k.width * size / 2, y - k.height * size, x + k.width * size / 2, y};
}

// Dividing by the smaller area makes a small object hidden behind a large one count as 1, however
// large the other is. Boxes that only touch give 0, and the floor of 1 avoids dividing by zero.
double overlapShare(const Box& a, const Box& b) {
    const Box i{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (i.x1 <= i.x0 || i.y1 <= i.y0)
        return 0;
    return i.area() / std::max(1.0, std::min(a.area(), b.area()));
}

} // namespace

const std::vector<std::unique_ptr<Theme>>& Theme::all() {
    static const std::vector<std::unique_ptr<Theme>> themes = [] {
        std::vector<std::unique_ptr<Theme>> t;
        t.push_back(makeGardenTheme());
        t.push_back(makeStreetTheme());
        t.push_back(makeHarbourTheme());
        t.push_back(makeKitchenTheme());
        t.push_back(makeForestTheme());
        t.push_back(makeFarmTheme());
        t.push_back(makeWinterTheme());
        t.push_back(makeSpaceTheme());
        t.push_back(makeReefTheme());
        t.push_back(makeDesertTheme());
        t.push_back(makePlayroomTheme());
        t.push_back(makeCastleTheme());
        return t;
    }();
    return themes;
}

Item Theme::makeItem(Rng& rng, int kind, double x, double y, double size, int layer) const {
    const KindInfo& k = kinds()[static_cast<std::size_t>(kind)];
    Item it;
    it.kind = kind;
    it.x = x;
    it.y = y;
    it.size = size;
    it.layer = layer;
    it.flip = k.mirrorable && rng.chance(0.5);
    if (!k.palette.empty()) {
        it.main = rng.pick(k.palette);
        it.second = rng.pick(k.palette);
        it.third = rng.pick(k.palette);
    }
    // Keeps one random bit per detail switch: 3 details give the mask 7 and values 0 to 7, while 0
    // details give 0.
    it.detail = static_cast<std::uint32_t>(rng.next() & ((1u << k.details) - 1u));
    it.shape = static_cast<std::uint32_t>(rng.next());
    return it;
}

bool Theme::place(Rng& rng, Scene& scene, int kind, double xMin, double xMax, double yMin, double yMax,
                  double sizeFar, double sizeNear, double maxOverlap, int layer, int tries) const {
    const KindInfo& k = kinds()[static_cast<std::size_t>(kind)];
    for (int t = 0; t < tries; ++t) {
        const double y = rng.uniform(yMin, yMax);
        // With yMin 200, yMax 300 and y 250 the depth is 0.5, so sizes 0.9 to 1.5 give 1.2 before
        // the 10 percent jitter. An area without height counts as near and takes sizeNear.
        const double depth = yMax > yMin ? (y - yMin) / (yMax - yMin) : 1.0;
        const double size = (sizeFar + (sizeNear - sizeFar) * depth) * rng.uniform(0.9, 1.1);
        const double x = rng.uniform(xMin, xMax);
        const Box b = nominalBox(k, x, y, size);
        bool ok = true;
        for (const Item& o : scene.items) {
            if (o.layer != layer)
                continue;
            const Box ob = nominalBox(kinds()[static_cast<std::size_t>(o.kind)], o.x, o.y, o.size);
            if (overlapShare(b, ob) > maxOverlap) {
                ok = false;
                break;
            }
        }
        if (ok) {
            scene.items.push_back(makeItem(rng, kind, x, y, size, layer));
            return true;
        }
    }
    return false;
}

bool Theme::placeAddition(Rng& rng, const Scene& scene, Item& out, int kind, double xMin, double xMax, double yMin,
                          double yMax, double sizeFar, double sizeNear, double maxOverlap, int layer, int tries) const {
    Scene probe = scene;
    if (!place(rng, probe, kind, xMin, xMax, yMin, yMax, sizeFar, sizeNear, maxOverlap, layer, tries))
        return false;
    out = probe.items.back();
    return true;
}

int Theme::scatter(Rng& rng, Scene& scene, const std::vector<int>& kindList, int count, double xMin, double xMax,
                   double yMin, double yMax, double sizeFar, double sizeNear, double maxOverlap, int layer) const {
    // The zone keeps each addable kind once, while kindList may repeat a kind to make it likelier.
    // It is stored even if few objects fit afterwards.
    Zone zone{{}, xMin, xMax, yMin, yMax, sizeFar, sizeNear, layer};
    for (int k : kindList)
        if (kinds()[static_cast<std::size_t>(k)].addable &&
            std::find(zone.kinds.begin(), zone.kinds.end(), k) == zone.kinds.end())
            zone.kinds.push_back(k);
    if (!zone.kinds.empty())
        scene.zones.push_back(zone);
    int placed = 0;
    for (int i = 0; i < count; ++i)
        if (place(rng, scene, rng.pick(kindList), xMin, xMax, yMin, yMax, sizeFar, sizeNear, maxOverlap, layer))
            ++placed;
    return placed;
}

bool Theme::makeAddition(Rng& rng, const Scene& scene, double difficulty, Item& out) const {
    (void)difficulty;
    if (scene.zones.empty())
        return false;
    // A zone picked by its area, then one of its addable kinds, placed with little overlap.
    double total = 0;
    for (const Zone& z : scene.zones)
        total += std::max(1.0, (z.xMax - z.xMin) * std::max(4.0, z.yMax - z.yMin));
    // Walks the zones until r falls inside one: with areas 1000 and 3000, r = 2500 leaves 1500
    // after the first and picks the second. The last zone is the fallback if rounding uses up the
    // list.
    double r = rng.uniform(0, total);
    const Zone* zone = &scene.zones.back();
    for (const Zone& z : scene.zones) {
        const double a = std::max(1.0, (z.xMax - z.xMin) * std::max(4.0, z.yMax - z.yMin));
        if (r < a) {
            zone = &z;
            break;
        }
        r -= a;
    }
    return placeAddition(rng, scene, out, rng.pick(zone->kinds), zone->xMin, zone->xMax, zone->yMin, zone->yMax,
                         zone->sizeFar, zone->sizeNear, 0.08, zone->layer);
}

namespace {

constexpr double kSceneWidth = 360;

// Applying this twice restores the item, which addition relies on: x = 100 becomes 260 and then
// 100 again.
void mirrorItem(Item& it, const KindInfo& k) {
    it.x = kSceneWidth - it.x;
    // Objects that look different mirrored are drawn mirrored; the others keep their drawing.
    if (k.mirrorable)
        it.flip = !it.flip;
}

} // namespace

void Theme::composeScene(Rng& rng, double difficulty, Scene& scene) const {
    scene.items.clear();
    scene.zones.clear();
    scene.mirrored = rng.chance(0.5);
    compose(rng, difficulty, scene);
    if (scene.mirrored)
        for (Item& it : scene.items)
            mirrorItem(it, kinds()[static_cast<std::size_t>(it.kind)]);
}

void Theme::paintBackdrop(cairo_t* cr, const Scene& scene) const {
    if (!scene.mirrored) {
        drawBackdrop(cr, scene);
        return;
    }
    cairo_save(cr);
    // Together with the negative scale this maps x to 360 - x, the same reflection mirrorItem
    // applies to the objects.
    cairo_translate(cr, kSceneWidth, 0);
    cairo_scale(cr, -1, 1);
    drawBackdrop(cr, scene);
    cairo_restore(cr);
}

bool Theme::addition(Rng& rng, const Scene& scene, double difficulty, Item& out) const {
    if (!scene.mirrored)
        return makeAddition(rng, scene, difficulty, out);
    // Works on a copy because scene is const; its zones already hold unmirrored coordinates.
    Scene layout = scene;
    for (Item& it : layout.items)
        mirrorItem(it, kinds()[static_cast<std::size_t>(it.kind)]);
    if (!makeAddition(rng, layout, difficulty, out))
        return false;
    mirrorItem(out, kinds()[static_cast<std::size_t>(out.kind)]);
    return true;
}
