// Generates one picture pair set: a base scene of a theme and its three altered versions with
// their difference records, encoded the way the level's files ship (JPEG or PNG), and the facts
// the validator needs to prove the changes fair.
#pragma once

#include "tools/levelgen/DifferencePlanner.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/LevelFacts.h"
#include "tools/levelkit/PictureCodec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct LevelRecipe {
    std::uint64_t seed = 0;
    int theme = 0;
    int layout = 0;
    PlanOptions plan;
};

struct GeneratedLevel {
    bool ok = false;
    std::string error;
    /** Encoded pictures: suffix 0 (base) and 1..3 (altered versions). */
    std::array<levelkit::Bytes, 4> pictures;
    std::array<std::vector<levelkit::Rect>, 3> records;
    std::array<std::vector<levelkit::DifferenceFacts>, 3> facts;
    std::array<std::vector<levelkit::DifferenceFigures>, 3> figures;
    /** The base picture as it ships, at thumbnail size. */
    levelkit::Thumbnail thumbnail;
    /** The rendered pictures, kept only when asked for (contact sheets). */
    std::array<levelkit::Image, 4> images;
    std::array<std::vector<std::string>, 3> changes;
};

class LevelGenerator final {
public:
    static constexpr int kJpegQuality = 90;

    static GeneratedLevel generate(const LevelRecipe& recipe, bool keepImages = false);
};
