// What every level of the content set looks like before it is drawn (see ContentPlan.h).
#include "tools/levelgen/ContentPlan.h"

#include "tools/levelgen/Theme.h"
#include "tools/levelkit/ContentLayout.h"

#include <algorithm>

using levelkit::ContentLayout;

LevelRecipe ContentPlan::normalLevel(std::uint64_t seed, int level) {
    const int themes = static_cast<int>(Theme::all().size());
    LevelRecipe s;
    s.seed = Rng::mix(seed, 1, static_cast<std::uint64_t>(level));
    // Consecutive levels change theme; every pass through the themes starts one further on.
    s.theme = (level + level / themes) % themes;
    s.plan.count = ContentLayout::differencesFor(-1);
    s.plan.difficulty = std::clamp(level / double(ContentLayout::kNormalLevels - 1), 0.0, 1.0);
    s.plan.allowMirror = true;
    s.plan.jpegQuality = level < ContentLayout::kPackagedLevels ? LevelGenerator::kJpegQuality : 0;
    return s;
}

LevelRecipe ContentPlan::racePicture(std::uint64_t seed, int mode, int picture) {
    const int themes = static_cast<int>(Theme::all().size());
    LevelRecipe s;
    s.seed = Rng::mix(seed, 2 + static_cast<std::uint64_t>(mode), static_cast<std::uint64_t>(picture));
    s.theme = (picture + 2 * mode) % themes;
    s.plan.count = ContentLayout::differencesFor(mode);
    // Each package of a mode is a little harder than the one before; the obstacles of the modes
    // make up for the rest.
    s.plan.difficulty = std::clamp(0.2 + 0.15 * (picture / ContentLayout::kLevelsPerRacePack) +
                                       0.01 * (picture % ContentLayout::kLevelsPerRacePack),
                                   0.0, 1.0);
    // The mirror mode shows the altered picture flipped: a mirrored object would read as no change
    // or as two, so that kind of change is left out there.
    s.plan.allowMirror = mode != ContentLayout::kMirrorMode;
    s.plan.jpegQuality = 0;
    return s;
}
