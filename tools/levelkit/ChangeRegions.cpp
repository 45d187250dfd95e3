// Perceptual difference, noise floor and regions of change (see ChangeRegions.h).
#include "tools/levelkit/ChangeRegions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace levelkit {

namespace {

// Finds where two pictures of equal size visibly differ. The tables take sRGB bytes to linear
// light and on to L*a*b*, difference blurs both pictures and stores a colour distance per pixel,
// and find thresholds that map into groups and returns each as a box with two masks. joinMirrored
// is a separate pass over a finished list, merging regions that look like two parts of one flipped
// detail. Planes, labels and the distance map share the row by row index y * w + x, so they must
// all have the picture's size.
const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<std::size_t>(i)] =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

// The L*a*b* companding curve f(t) on 0..1 through a table, linearly interpolated.
float labCurve(float v) {
    constexpr int kSteps = 4096;
    static const std::vector<float> table = [] {
        // Two entries more than kSteps: an input of 1 gives position 4096, and the interpolation
        // then reads entry 4097, with weight 0, which must still exist.
        std::vector<float> t(kSteps + 2);
        for (int i = 0; i <= kSteps + 1; ++i) {
            const double x = static_cast<double>(i) / kSteps;
            // Below e, about 0.00886, a straight line replaces the cube root. It meets the root
            // there and gives 16/116 at 0, so black comes out with a lightness of 116 * 16/116 -
            // 16 = 0.
            constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
            t[static_cast<std::size_t>(i)] = static_cast<float>(x > e ? std::cbrt(x) : (k * x + 16.0) / 116.0);
        }
        return t;
    }();
    // Rounding in the float sums of toLab can put white slightly above 1, and the clamp keeps the
    // index inside the table.
    const float pos = std::clamp(v, 0.0f, 1.0f) * kSteps;
    const int i = static_cast<int>(pos);
    const float f = pos - static_cast<float>(i);
    return table[static_cast<std::size_t>(i)] * (1 - f) + table[static_cast<std::size_t>(i) + 1] * f;
}

// One picture as three separate planes of equal length, which lets smooth work on each of them
// alone.
struct Lab {
    int width = 0;
    int height = 0;
    std::vector<float> l, a, b;
};

Lab toLab(const Image& picture) {
    const auto& lin = linearTable();
    Lab out{picture.width, picture.height, {}, {}, {}};
    const std::size_t n = picture.pixels.size();
    out.l.resize(n);
    out.a.resize(n);
    out.b.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = picture.pixels[i];
        // The top byte (alpha) is ignored, so pictures are compared as if opaque.
        const float r = lin[(c >> 16) & 0xFF], g = lin[(c >> 8) & 0xFF], bl = lin[c & 0xFF];
        // sRGB (D65) to XYZ, over the white point.
        const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * bl) / 0.95047f;
        const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * bl;
        const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * bl) / 1.08883f;
        const float fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
        // White gives 100 here. For a grey the three curve values are nearly equal, so a and b
        // stay near 0 and the lightness alone carries it.
        out.l[i] = 116 * fy - 16;
        out.a[i] = 500 * (fx - fy);
        out.b[i] = 200 * (fy - fz);
    }
    return out;
}

// A 3 x 3 box blur, edges clamped.
void smooth(std::vector<float>& plane, int w, int h) {
    // The row averages need a buffer of their own, as averaging in place would feed blurred values
    // into the next pixel. The column pass reads only tmp and can therefore write back to plane. A
    // lone 9 away from the edges becomes 3 on three pixels and then 1 on nine.
    std::vector<float> tmp(plane.size());
    for (int y = 0; y < h; ++y) {
        const float* row = plane.data() + static_cast<std::size_t>(y) * w;
        float* out = tmp.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = (row[std::max(x - 1, 0)] + row[x] + row[std::min(x + 1, w - 1)]) / 3.0f;
    }
    for (int y = 0; y < h; ++y) {
        const float* up = tmp.data() + static_cast<std::size_t>(std::max(y - 1, 0)) * w;
        const float* mid = tmp.data() + static_cast<std::size_t>(y) * w;
        const float* down = tmp.data() + static_cast<std::size_t>(std::min(y + 1, h - 1)) * w;
        float* out = plane.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = (up[x] + mid[x] + down[x]) / 3.0f;
    }
}

// Connected components (8 neighbours) of the set pixels; labels 1.. in scan order, 0 unset.
int label(const std::vector<std::uint8_t>& set, int w, int h, std::vector<int>& labels) {
    labels.assign(set.size(), 0);
    int next = 0;
    // An explicit stack instead of recursion, because one component can cover the whole picture
    // and would go too deep for the call stack.
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!set[static_cast<std::size_t>(start)] || labels[static_cast<std::size_t>(start)])
            continue;
        ++next;
        labels[static_cast<std::size_t>(start)] = next;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int px = p % w, py = p / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = px + dx, y = py + dy;
                    if (x < 0 || y < 0 || x >= w || y >= h)
                        continue;
                    const std::size_t q = static_cast<std::size_t>(y) * w + x;
                    // A pixel gets its label when it is pushed, not when it is popped, so it
                    // enters the stack only once.
                    if (set[q] && !labels[q]) {
                        labels[q] = next;
                        stack.push_back(static_cast<int>(q));
                    }
                }
        }
    }
    return next;
}

// Square dilation by r pixels, one axis at a time.
std::vector<std::uint8_t> dilate(const std::vector<std::uint8_t>& set, int w, int h, int r) {
    std::vector<std::uint8_t> rows(set.size(), 0), out(set.size(), 0);
    for (int y = 0; y < h; ++y) {
        // Starts one step out of reach: at x = 0 the distance is r + 1, so nothing is marked
        // before a set pixel is met. With r = 2 and a set pixel at 5, this sweep marks 5 to 7 and
        // the one from the right marks 3 to 5.
        int last = -1 - r; // the last set pixel seen from the left
        for (int x = 0; x < w; ++x) {
            if (set[static_cast<std::size_t>(y) * w + x])
                last = x;
            if (x - last <= r)
                rows[static_cast<std::size_t>(y) * w + x] = 1;
        }
        last = w + r;
        for (int x = w - 1; x >= 0; --x) {
            if (set[static_cast<std::size_t>(y) * w + x])
                last = x;
            if (last - x <= r)
                rows[static_cast<std::size_t>(y) * w + x] = 1;
        }
    }
    // The columns are swept over rows, not set, which turns each widened run into a full square of
    // side 2r + 1.
    for (int x = 0; x < w; ++x) {
        int last = -1 - r;
        for (int y = 0; y < h; ++y) {
            if (rows[static_cast<std::size_t>(y) * w + x])
                last = y;
            if (y - last <= r)
                out[static_cast<std::size_t>(y) * w + x] = 1;
        }
        last = h + r;
        for (int y = h - 1; y >= 0; --y) {
            if (rows[static_cast<std::size_t>(y) * w + x])
                last = y;
            if (last - y <= r)
                out[static_cast<std::size_t>(y) * w + x] = 1;
        }
    }
    return out;
}

} // namespace

void ChangeRegions::joinMirrored(std::vector<ChangeRegion>& regions, const Image& base, const Image& altered,
                                 int maxSide) {
    auto overlap = [](int a0, int a1, int b0, int b1) {
        // Negative when the ranges lie apart, which then fails the callers' test for more than
        // 0.5. Ranges 0..10 and 4..20 share 6 of the smaller 10, giving 0.6.
        const int shared = std::min(a1, b1) - std::max(a0, b0);
        const int smaller = std::min(a1 - a0, b1 - b0);
        return smaller > 0 ? static_cast<double>(shared) / smaller : 0.0;
    };
    // Mean luma difference over box of the altered picture against the base, flipped or not.
    auto meanDifference = [&](const Rect& box, bool flip, bool horizontal) {
        double sum = 0;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                // The far edge is exclusive, hence the - 1: in a box from 10 to 20, column 10 is
                // compared with column 19.
                const int bx = flip && horizontal ? box.x0 + box.x1 - 1 - x : x;
                const int by = flip && !horizontal ? box.y0 + box.y1 - 1 - y : y;
                sum += std::abs(Image::luma(altered.at(x, y)) - Image::luma(base.at(bx, by)));
            }
        return sum / std::max(1, box.width() * box.height());
    };
    bool joined = true;
    // The search starts afresh after each merge, since the larger box may now pair with a region
    // refused before. It ends because every merge shortens the list by one.
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < regions.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < regions.size() && !joined; ++j) {
                const Rect& a = regions[i].box;
                const Rect& b = regions[j].box;
                const Rect u{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                // Checked before any pixels are read, so that repeated merging cannot grow a
                // region beyond maxSide on either axis.
                if (u.width() > maxSide || u.height() > maxSide)
                    continue;
                for (const bool horizontal : {true, false}) {
                    const bool sideBySide = horizontal ? overlap(a.y0, a.y1, b.y0, b.y1) > 0.5
                                                       : overlap(a.x0, a.x1, b.x0, b.x1) > 0.5;
                    // The halves of a flipped detail lie close together; an object taken away in one place
                    // and put down in another can be further apart and looks flipped as well.
                    const int gap = horizontal ? std::max(a.x0, b.x0) - std::min(a.x1, b.x1)
                                               : std::max(a.y0, b.y0) - std::min(a.y1, b.y1);
                    // The gap may be at most half the smaller region's extent along the flip axis:
                    // widths of 20 and 30 allow 10 pixels. The joint box must also match at least
                    // twice as well flipped as unflipped, so mean differences of 4 against 10 join
                    // and 6 against 10 do not.
                    const int smaller = horizontal ? std::min(a.width(), b.width()) : std::min(a.height(), b.height());
                    if (!sideBySide || 2 * gap > smaller ||
                        meanDifference(u, true, horizontal) > 0.5 * meanDifference(u, false, horizontal))
                        continue;
                    ChangeRegion merged{u, ChangeMask(u), ChangeMask(u)};
                    // Pixels of the joint box that were in neither mask stay unset, so the masks
                    // still hold only real changes although the box has grown.
                    for (const ChangeRegion* r : {&regions[i], &regions[j]})
                        for (int y = r->box.y0; y < r->box.y1; ++y)
                            for (int x = r->box.x0; x < r->box.x1; ++x) {
                                if (r->pixels.at(x, y))
                                    merged.pixels.set(x, y);
                                if (r->clear.at(x, y))
                                    merged.clear.set(x, y);
                            }
                    // From here on a and b no longer stand for the two boxes, as they refer to
                    // elements being replaced and erased. The loops must be left before either is
                    // used again.
                    regions[i] = std::move(merged);
                    regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
            }
    }
}

ChangeMap ChangeRegions::difference(const Image& base, const Image& altered) {
    ChangeMap map;
    // Pictures that cannot be compared give the map as constructed, which find recognises by its
    // width of 0.
    if (base.width != altered.width || base.height != altered.height || base.empty())
        return map;
    Lab a = toLab(base), b = toLab(altered);
    const int w = base.width, h = base.height;
    // Blurring comes before subtracting so that isolated noise fades while solid changes keep
    // their strength: one pixel off by 9 in lightness counts as 1, but the inside of an area off
    // by 9 still counts as 9.
    for (auto* plane : {&a.l, &a.a, &a.b, &b.l, &b.a, &b.b})
        smooth(*plane, w, h);
    map.width = w;
    map.height = h;
    map.delta.resize(a.l.size());
    for (std::size_t i = 0; i < map.delta.size(); ++i) {
        const float dl = a.l[i] - b.l[i], da = a.a[i] - b.a[i], db = a.b[i] - b.b[i];
        map.delta[i] = std::sqrt(dl * dl + da * da + db * db);
    }
    return map;
}

std::vector<ChangeRegion> ChangeRegions::find(const Image& base, const Image& altered, const ChangeOptions& o,
                                              ChangeMap* mapOut) {
    std::vector<ChangeRegion> regions;
    ChangeMap map = difference(base, altered);
    const int w = map.width, h = map.height;
    // The map is handed over here too, so the caller does not go on with one from an earlier call.
    if (w == 0) {
        if (mapOut)
            *mapOut = std::move(map);
        return regions;
    }
    const std::size_t n = map.delta.size();

    // Faint pixels connected to enough clear ones are changed; the rest is noise.
    std::vector<std::uint8_t> faint(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        faint[i] = map.delta[i] > o.faintDelta;
    std::vector<int> labels;
    const int count = label(faint, w, h, labels);
    // Labels start at 1, so the arrays indexed by them have one extra slot, with 0 for pixels in
    // no group.
    std::vector<int> clearCount(static_cast<std::size_t>(count) + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (labels[i] && map.delta[i] > o.clearDelta)
            ++clearCount[static_cast<std::size_t>(labels[i])];
    std::vector<std::uint8_t> changed(n, 0);
    // A group is kept or dropped whole. With minClearPixels at 4, a group of 50 faint pixels
    // holding 3 clear ones vanishes, while one holding 4 keeps all 50, including its soft edges.
    for (std::size_t i = 0; i < n; ++i)
        changed[i] = labels[i] && clearCount[static_cast<std::size_t>(labels[i])] >= o.minClearPixels;

    // Changes closer than the join distance form one region.
    const std::vector<std::uint8_t> grown = dilate(changed, w, h, std::max(0, o.joinDistance / 2));
    std::vector<int> groups;
    // The grown pixels only decide what belongs together. A joinDistance of 8 grows each change by
    // 4, so pixels at 10 and 19 in one row reach 14 and 15, touch, and share a group.
    const int groupCount = label(grown, w, h, groups);
    // Each box starts inside out, so the first pixel of its group sets all four sides.
    std::vector<Rect> boxes(static_cast<std::size_t>(groupCount) + 1, Rect{w, h, 0, 0});
    std::vector<int> sizes(static_cast<std::size_t>(groupCount) + 1, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!changed[i])
                continue;
            // Only changed pixels widen the box, which keeps the growth margin out of it. The far
            // sides are exclusive: a lone pixel at column 7 gives 7 to 8, a width of 1.
            Rect& r = boxes[static_cast<std::size_t>(groups[i])];
            r.x0 = std::min(r.x0, x);
            r.y0 = std::min(r.y0, y);
            r.x1 = std::max(r.x1, x + 1);
            r.y1 = std::max(r.y1, y + 1);
            ++sizes[static_cast<std::size_t>(groups[i])];
        }
    std::vector<int> index(static_cast<std::size_t>(groupCount) + 1, -1);
    for (int g = 1; g <= groupCount; ++g) {
        if (sizes[static_cast<std::size_t>(g)] == 0)
            continue;
        index[static_cast<std::size_t>(g)] = static_cast<int>(regions.size());
        const Rect& box = boxes[static_cast<std::size_t>(g)];
        regions.push_back(ChangeRegion{box, ChangeMask(box), ChangeMask(box)});
    }
    // A second walk is needed because a mask is created over its final box, known only once all
    // pixels have been seen.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!changed[i])
                continue;
            // dilate keeps the set pixels themselves, so a changed pixel has a group that was
            // counted above, and index holds a real position for it, not -1.
            ChangeRegion& r = regions[static_cast<std::size_t>(index[static_cast<std::size_t>(groups[i])])];
            r.pixels.set(x, y);
            if (map.delta[i] > o.clearDelta)
                r.clear.set(x, y);
        }
    // Moving empties the map, so this has to stay after the last use of map.delta.
    if (mapOut)
        *mapOut = std::move(map);
    return regions;
}

} // namespace levelkit
