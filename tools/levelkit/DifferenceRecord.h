// Difference records: the rectangles where an altered picture differs from its base, and their
// text form "x0,x0,..|y0,..|x1,..|y1,.." as the level lists store it.
#pragma once

#include <string>
#include <vector>

namespace levelkit {

/** A rectangle in picture pixels, origin top left, y downward; covers columns x0 .. x1 - 1. */
struct Rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool contains(int x, int y, int margin = 0) const {
        return x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
    }
    /** Gap between two rectangles along the axis where they are farthest apart (negative: overlap). */
    int gapTo(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

class DifferenceRecord final {
public:
    /** The record text of a list of rectangles. */
    static std::string format(const std::vector<Rect>& rects);
    /**
     * Parses a record text into rectangles. Fails (with a reason in error) on fewer than four lists,
     * lists of different lengths or anything that is not a decimal integer.
     */
    static bool parse(const std::string& text, std::vector<Rect>& out, std::string* error = nullptr);
};

} // namespace levelkit
