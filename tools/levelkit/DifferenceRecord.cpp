// Difference records and their text form (see DifferenceRecord.h).
#include "tools/levelkit/DifferenceRecord.h"

#include <algorithm>
#include <charconv>

namespace levelkit {

// Converts rectangles to record text and back, and measures how far apart two rectangles lie. The
// text is stored by coordinate, not by rectangle: format writes one list per coordinate, while
// parse cuts the text at '|', has splitNumbers read the first four lists and joins equal positions
// into rectangles again. Output is filled only after the checks pass, so a failed parse leaves it
// empty.
int Rect::gapTo(const Rect& o) const {
    const int gx = std::max(o.x0 - x1, x0 - o.x1);
    const int gy = std::max(o.y0 - y1, y0 - o.y1);
    // For x ranges 0..10 and 15..20 with y ranges 0..10 and 3..8, gx is 5 and gy is -7, so the gap
    // is 5. The result is negative only when the rectangles overlap on both axes.
    return std::max(gx, gy);
}

// {1,2,3,4} and {5,6,7,8} give "1,5|2,6|3,7|4,8". No rectangles give "|||", which parse reads back
// as an empty list.
std::string DifferenceRecord::format(const std::vector<Rect>& rects) {
    std::string out;
    for (int list = 0; list < 4; ++list) {
        if (list > 0)
            out += '|';
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            const int v = list == 0 ? r.x0 : list == 1 ? r.y0 : list == 2 ? r.x1 : r.y1;
            if (i > 0)
                out += ',';
            out += std::to_string(v);
        }
    }
    return out;
}

namespace {

bool splitNumbers(const std::string& part, std::vector<int>& out) {
    std::size_t pos = 0;
    while (pos <= part.size()) {
        std::size_t end = part.find(',', pos);
        if (end == std::string::npos)
            end = part.size();
        const char* b = part.data() + pos;
        const char* e = part.data() + end;
        // Empty pieces are dropped, as the game's splitter does.
        if (b != e) {
            int v = 0;
            auto [p, ec] = std::from_chars(b, e, v);
            // from_chars stops at the first character it cannot use, so p != e rejects "12a"; a
            // number too large for int sets ec.
            if (ec != std::errc() || p != e)
                return false;
            out.push_back(v);
        }
        pos = end + 1;
    }
    return true;
}

} // namespace

bool DifferenceRecord::parse(const std::string& text, std::vector<Rect>& out, std::string* error) {
    out.clear();
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (true) {
        std::size_t end = text.find('|', pos);
        parts.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    if (parts.size() < 4) {
        if (error)
            *error = "record has " + std::to_string(parts.size()) + " lists, 4 needed";
        return false;
    }
    std::vector<int> lists[4];
    for (int i = 0; i < 4; ++i) {
        if (!splitNumbers(parts[i], lists[i])) {
            if (error)
                *error = "list " + std::to_string(i) + " is not a list of integers: \"" + parts[i] + "\"";
            return false;
        }
    }
    for (int i = 1; i < 4; ++i) {
        // Must hold before the joining loop, which indexes all four lists by the length of the
        // first.
        if (lists[i].size() != lists[0].size()) {
            if (error)
                *error = "lists have different lengths";
            return false;
        }
    }
    for (std::size_t i = 0; i < lists[0].size(); ++i)
        out.push_back({lists[0][i], lists[1][i], lists[2][i], lists[3][i]});
    return true;
}

} // namespace levelkit
