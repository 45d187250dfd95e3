// The pairs of a studio's folder: "NAME-a.EXT" (original) beside "NAME-b.EXT" (changed), PNG or
// JPEG, in name order.
#pragma once

#include <string>
#include <vector>

namespace pack {

struct PairFiles {
    std::string name;
    std::string base;    // path of NAME-a, empty when missing
    std::string altered; // path of NAME-b, empty when missing
};

class PairFolder final {
public:
    /** Every pair name found in dir, sorted by name; a half pair keeps an empty path. */
    static std::vector<PairFiles> list(const std::string& dir);
};

} // namespace pack
