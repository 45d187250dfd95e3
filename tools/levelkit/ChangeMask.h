// The pixels one change of an object can touch when nothing covers it (its footprint): a bit mask
// over a box of the picture, with the run-length text form the level facts store.
#pragma once

#include "tools/levelkit/DifferenceRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace levelkit {

class ChangeMask final {
public:
    ChangeMask() = default;
    /** An empty mask over bounds. */
    explicit ChangeMask(const Rect& bounds);

    const Rect& bounds() const { return m_bounds; }
    bool empty() const { return m_count == 0; }
    int count() const { return m_count; }
    bool at(int x, int y) const {
        return m_bounds.contains(x, y) &&
               m_bits[static_cast<std::size_t>(y - m_bounds.y0) * m_bounds.width() + (x - m_bounds.x0)] != 0;
    }
    /** Sets a pixel inside bounds (others are ignored). */
    void set(int x, int y);
    /** The same pixels in the smallest box holding them. */
    ChangeMask trimmed() const;

    /** "x0 y0 width height runs": runs alternate unset and set lengths, row by row, starting unset. */
    std::string text() const;
    /** Reads the text form; false (with a reason) when it is malformed or the runs do not fill the box. */
    static bool parse(const std::string& text, ChangeMask& out, std::string* error = nullptr);

    bool operator==(const ChangeMask& o) const { return m_bounds == o.m_bounds && m_bits == o.m_bits; }

private:
    Rect m_bounds;
    std::vector<std::uint8_t> m_bits;
    int m_count = 0;
};

} // namespace levelkit
