// The footprint of one change (see ChangeMask.h).
#include "tools/levelkit/ChangeMask.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace levelkit {

// Keeps a set of pixels as one byte each, row by row, over a half-open box. Pixels enter through
// set or parse, and both keep m_count equal to the number of set bytes, so count and empty need no
// scan. trimmed copies the pixels into their tightest box, while text and parse turn the mask into
// run lengths and back. Equality compares bounds as well as bits, so the same pixels held in
// different boxes are unequal.
ChangeMask::ChangeMask(const Rect& bounds)
    : m_bounds(bounds),
      m_bits(static_cast<std::size_t>(std::max(0, bounds.width())) * std::max(0, bounds.height()), 0) {}

void ChangeMask::set(int x, int y) {
    if (!m_bounds.contains(x, y))
        return;
    auto& b = m_bits[static_cast<std::size_t>(y - m_bounds.y0) * m_bounds.width() + (x - m_bounds.x0)];
    if (!b) {
        b = 1;
        ++m_count;
    }
}

ChangeMask ChangeMask::trimmed() const {
    // The box starts inside out, so the first set pixel replaces all four edges. Pixels at x 3 and
    // 5 give x0 = 3 and x1 = 6, the end being exclusive. With no pixel set, x1 <= x0 still holds
    // and marks the empty case.
    Rect box{m_bounds.x1, m_bounds.y1, m_bounds.x0, m_bounds.y0};
    for (int y = m_bounds.y0; y < m_bounds.y1; ++y)
        for (int x = m_bounds.x0; x < m_bounds.x1; ++x)
            if (at(x, y)) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
    if (box.x1 <= box.x0)
        return ChangeMask(Rect{m_bounds.x0, m_bounds.y0, m_bounds.x0, m_bounds.y0});
    ChangeMask out(box);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            if (at(x, y))
                out.set(x, y);
    return out;
}

std::string ChangeMask::text() const {
    std::string out = std::to_string(m_bounds.x0) + " " + std::to_string(m_bounds.y0) + " " +
                      std::to_string(m_bounds.width()) + " " + std::to_string(m_bounds.height()) + " ";
    // Bits 0 1 1 0 give "1,2,1"; bits 1 1 give "0,2", where the leading 0 keeps the unset run
    // first.
    std::uint8_t state = 0;
    int run = 0;
    bool first = true;
    for (std::uint8_t b : m_bits) {
        if (b == state) {
            ++run;
            continue;
        }
        out += (first ? "" : ",") + std::to_string(run);
        first = false;
        state = b;
        run = 1;
    }
    out += (first ? "" : ",") + std::to_string(run);
    return out;
}

bool ChangeMask::parse(const std::string& text, ChangeMask& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "footprint: " + why;
        return false;
    };
    std::istringstream in(text);
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::string runs;
    if (!(in >> x0 >> y0 >> w >> h >> runs) || w < 0 || h < 0 || w > 4096 || h > 4096)
        return fail("expected \"x0 y0 width height runs\"");
    ChangeMask m(Rect{x0, y0, x0 + w, y0 + h});
    std::size_t pos = 0;
    const std::size_t total = m.m_bits.size();
    std::uint8_t state = 0;
    const char* p = runs.data();
    const char* end = runs.data() + runs.size();
    while (p < end) {
        int run = 0;
        auto [next, ec] = std::from_chars(p, end, run);
        // Tested before any bit is written, so a run cannot index past the box; a number too large
        // for int shows up in ec.
        if (ec != std::errc() || run < 0 || pos + static_cast<std::size_t>(run) > total)
            return fail("bad run in \"" + runs.substr(0, 40) + "\"");
        if (state)
            for (int i = 0; i < run; ++i) {
                m.m_bits[pos + static_cast<std::size_t>(i)] = 1;
                ++m.m_count;
            }
        pos += static_cast<std::size_t>(run);
        state ^= 1;
        p = next;
        if (p < end && *p++ != ',')
            return fail("runs are separated by commas");
    }
    if (pos != total)
        return fail("runs cover " + std::to_string(pos) + " of " + std::to_string(total) + " pixels");
    // out changes only here, so a failed parse leaves it as it was.
    out = std::move(m);
    return true;
}

} // namespace levelkit
