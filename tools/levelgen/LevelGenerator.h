// Generates one picture pair set: a base scene of a theme and its three altered versions with
// their difference records, encoded the way the level's files ship (JPEG or PNG).
#pragma once

#include "tools/levelgen/DifferencePlanner.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/PictureCodec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct LevelRecipe {
    std::uint64_t seed = 0;
    int theme = 0;
    PlanOptions plan;
};

struct GeneratedLevel {
    bool ok = false;
    std::string error;
    /** Encoded pictures: suffix 0 (base) and 1..3 (altered versions). */
    std::array<levelkit::Bytes, 4> pictures;
    std::array<std::vector<levelkit::Rect>, 3> records;
    /** The rendered pictures, kept only when asked for (contact sheets). */
    std::array<levelkit::Image, 4> images;
    std::array<std::vector<std::string>, 3> changes;
};

class LevelGenerator final {
public:
    static constexpr int kJpegQuality = 90;

    static GeneratedLevel generate(const LevelRecipe& recipe, bool keepImages = false);
};
