// Places rectangles of given sizes on one texture page (rows of decreasing height).
#pragma once

#include <vector>

class AtlasPacker final {
public:
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    /**
     * Places every size with `padding` pixels between neighbours on the smallest power-of-two page
     * (up to maxSide) that holds them. Returns false when they do not fit.
     */
    static bool pack(const std::vector<Rect>& sizes, int padding, int maxSide, std::vector<Rect>& placed,
                     int& pageWidth, int& pageHeight);
};
