// What every level of the content set looks like before it is drawn: its random stream, theme,
// difficulty and the rules of its mode, for the normal levels and the race packs.
#pragma once

#include "tools/levelgen/LevelGenerator.h"

#include <cstdint>

class ContentPlan final {
public:
    /** Normal level L (0..599): JPEG pictures below level 100, difficulty rising with L. */
    static LevelRecipe normalLevel(std::uint64_t seed, int level);
    /** Picture number n (0..39) of the race packs of a special mode. */
    static LevelRecipe racePicture(std::uint64_t seed, int mode, int picture);
};
