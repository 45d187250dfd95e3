// What every level of the content set looks like before it is drawn: its random stream, theme,
// layout, difficulty and the rules of its mode, for the normal levels and the race packs.
#pragma once

#include "tools/levelgen/LevelGenerator.h"

#include <cstdint>
#include <vector>

class ContentPlan final {
public:
    /** Normal level L (0..599): JPEG pictures below level 100, difficulty rising with L. */
    static LevelRecipe normalLevel(std::uint64_t seed, int level);
    /** Picture number n (0..39) of the race packs of a special mode. */
    static LevelRecipe racePicture(std::uint64_t seed, int mode, int picture);

    /** The chapter (0..60) of normal level L: chapters of 5, 5, then 10 levels. */
    static int chapterOf(int level);
    /** The themes a chapter's levels take turns in; consecutive chapters share none. */
    static std::vector<int> chapterThemes(std::uint64_t seed, int chapter);
};
