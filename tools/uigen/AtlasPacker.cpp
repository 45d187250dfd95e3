// Places rectangles of given sizes on one texture page (rows of decreasing height).
#include "AtlasPacker.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

static bool tryWidth(const std::vector<AtlasPacker::Rect>& sizes, const std::vector<std::size_t>& order, int padding,
                     int width, std::vector<AtlasPacker::Rect>& placed, int& usedHeight) {
    int x = padding, y = padding, rowHeight = 0;
    for (std::size_t idx : order) {
        const auto& s = sizes[idx];
        if (s.w + 2 * padding > width) return false;
        if (x + s.w + padding > width) {
            x = padding;
            y += rowHeight + padding;
            rowHeight = 0;
        }
        placed[idx] = {x, y, s.w, s.h};
        x += s.w + padding;
        rowHeight = std::max(rowHeight, s.h);
    }
    usedHeight = y + rowHeight + padding;
    return true;
}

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
        int used = 0;
        if (!tryWidth(sizes, order, padding, width, attempt, used)) continue;
        int height = 64;
        while (height < used) height *= 2;
        if (height > maxSide) continue;
        const long long area = static_cast<long long>(width) * height;
        // Prefer the smaller page; on a tie the squarer one.
        if (bestArea < 0 || area < bestArea || (area == bestArea && std::abs(width - height) < std::abs(pageWidth - pageHeight))) {
            bestArea = area;
            placed = attempt;
            pageWidth = width;
            pageHeight = height;
        }
    }
    return bestArea >= 0;
}
