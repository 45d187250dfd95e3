// Places rectangles of given sizes on one texture page (skyline, bottom-left first).
#include "AtlasPacker.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {
// Lays rectangles out on a page by keeping the edge of the occupied area as horizontal segments
// and dropping each new non-empty rectangle where it rests closest to y = 0. pack sorts the
// indices once, runs skyline for widths 64, 128, 256 and so on up to maxSide, and keeps the best
// page. The segments run left to right and cover the page width without gaps, which the scan
// relies on. Results are stored by input index, so placed matches sizes whatever the packing
// order.
struct Segment {
    int x, y, w;
};

// Places every rectangle on a page `width` wide; returns the height used, or -1 when one is too wide.
int skyline(const std::vector<AtlasPacker::Rect>& sizes, const std::vector<std::size_t>& order, int padding, int width,
            std::vector<AtlasPacker::Rect>& placed) {
    std::vector<Segment> line = {{0, 0, width}};
    int used = 0;
    for (std::size_t idx : order) {
        const int w = sizes[idx].w + padding, h = sizes[idx].h + padding;
        // An empty rectangle takes no room, so the skyline stays as it was.
        if (sizes[idx].w == 0 || sizes[idx].h == 0) {
            placed[idx] = {0, 0, sizes[idx].w, sizes[idx].h};
            continue;
        }
        if (w > width) return -1;
        int bestY = -1, bestX = 0, bestIndex = -1, bestWaste = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Later segments start further right, so none of them can fit either.
            if (line[i].x + w > width) break;
            // The rectangle rests on the highest segment it spans.
            int y = 0, spanned = 0;
            std::size_t j = i;
            for (; j < line.size() && spanned < w; ++j) {
                y = std::max(y, line[j].y);
                spanned += line[j].w;
            }
            // Waste is the area shut in beneath the rectangle: w = 8 over a segment 5 wide at y 0
            // and the next at y 4 rests at 4 and wastes 4 * 5 = 20.
            int waste = 0;
            spanned = 0;
            for (std::size_t k = i; k < j; ++k) {
                const int take = std::min(line[k].w, w - spanned);
                waste += (y - line[k].y) * take;
                spanned += take;
            }
            if (bestY < 0 || y < bestY || (y == bestY && waste < bestWaste)) {
                bestY = y;
                bestX = line[i].x;
                bestIndex = static_cast<int>(i);
                bestWaste = waste;
            }
        }
        if (bestIndex < 0) return -1;
        placed[idx] = {bestX + padding, bestY + padding, sizes[idx].w, sizes[idx].h};
        // h already holds one padding; the second is the bottom margin. Height 10 with padding 1
        // at y 0 uses 12.
        used = std::max(used, bestY + h + padding);
        // Raise the skyline under the new rectangle.
        std::vector<Segment> next;
        for (const auto& s : line) {
            const int s0 = s.x, s1 = s.x + s.w, r0 = bestX, r1 = bestX + w;
            if (s1 <= r0 || s0 >= r1) {
                next.push_back(s);
                continue;
            }
            if (s0 < r0) next.push_back({s0, s.y, r0 - s0});
            if (s1 > r1) next.push_back({r1, s.y, s1 - r1});
        }
        // Appended out of place, so the sort must restore the left-to-right order.
        next.push_back({bestX, bestY + h, w});
        std::sort(next.begin(), next.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });
        // Merge neighbours of equal height.
        line.clear();
        for (const auto& s : next) {
            if (!line.empty() && line.back().y == s.y && line.back().x + line.back().w == s.x) line.back().w += s.w;
            else line.push_back(s);
        }
    }
    return used;
}
} // namespace

bool AtlasPacker::pack(const std::vector<Rect>& sizes, int padding, int maxSide, std::vector<Rect>& placed,
                       int& pageWidth, int& pageHeight) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sizes[a].h != sizes[b].h ? sizes[a].h > sizes[b].h : sizes[a].w > sizes[b].w;
    });
    long long bestArea = -1;
    std::vector<Rect> attempt(sizes.size());
    for (int width = 64; width <= maxSide; width *= 2) {
        const int used = skyline(sizes, order, padding, width, attempt);
        if (used < 0) continue;
        int height = 64;
        while (height < used) height *= 2;
        if (height > maxSide) continue;
        // 64 x 256 and 128 x 128 both cover 16384; the second replaces the first because 0 < 192.
        const long long area = static_cast<long long>(width) * height;
        // Prefer the smaller page; on a tie the squarer one.
        if (bestArea < 0 || area < bestArea ||
            (area == bestArea && std::abs(width - height) < std::abs(pageWidth - pageHeight))) {
            bestArea = area;
            // Copied on success only, so the outputs stay untouched when no width works.
            placed = attempt;
            pageWidth = width;
            pageHeight = height;
        }
    }
    return bestArea >= 0;
}
