// Finding the pairs of a folder (see PairFolder.h).
#include "tools/pack/PairFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace pack {

// Groups the pictures of one folder into pairs by file name. One walk keeps the regular files with
// a picture extension and a stem ending in -a or -b, and a map keyed by the rest of the stem joins
// the two halves and sorts them. A folder that cannot be opened gives an empty list.
std::vector<PairFiles> PairFolder::list(const std::string& dir) {
    namespace fs = std::filesystem;
    std::map<std::string, PairFiles> pairs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const fs::path path = entry.path();
        std::string ext = path.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg")
            continue;
        const std::string stem = path.stem().string();
        // Lake-A.PNG has the stem Lake-A, so its side is a and its name Lake.
        if (stem.size() < 3 || stem[stem.size() - 2] != '-')
            continue;
        const char side = static_cast<char>(std::tolower(static_cast<unsigned char>(stem.back())));
        if (side != 'a' && side != 'b')
            continue;
        PairFiles& p = pairs[stem.substr(0, stem.size() - 2)];
        p.name = stem.substr(0, stem.size() - 2);
        (side == 'a' ? p.base : p.altered) = path.string();
    }
    std::vector<PairFiles> out;
    for (auto& [name, p] : pairs)
        out.push_back(std::move(p));
    return out;
}

} // namespace pack
