// What every level of the content set looks like before it is drawn (see ContentPlan.h).
#include "tools/levelgen/ContentPlan.h"

#include "tools/levelgen/Theme.h"
#include "tools/levelkit/ContentLayout.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <numeric>

using levelkit::ContentLayout;

namespace {

int themeCount() { return static_cast<int>(Theme::all().size()); }

/** Themes per chapter: a third of them, so three chapters in a row show every theme. */
int groupSize() { return std::max(1, themeCount() / 3); }

/** The order of the themes in the k-th run of three chapters. */
std::vector<int> cycleOrder(std::uint64_t seed, int k) {
    std::vector<int> order(static_cast<std::size_t>(themeCount()));
    std::iota(order.begin(), order.end(), 0);
    Rng rng(Rng::mix(seed, 0x7E4E, static_cast<std::uint64_t>(k)));
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<std::size_t>(rng.range(0, static_cast<int>(i) - 1))]);
    return order;
}

struct LevelLook {
    int theme;
    int layout;
};

/** Theme and layout of every normal level: each theme walks through its layouts in turn. */
const std::vector<LevelLook>& looks(std::uint64_t seed) {
    static std::mutex mutex;
    static std::map<std::uint64_t, std::vector<LevelLook>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(seed);
    if (it != cache.end())
        return it->second;
    std::vector<LevelLook> out;
    std::vector<int> seen(static_cast<std::size_t>(themeCount()), 0);
    for (int l = 0; l < ContentLayout::kNormalLevels; ++l) {
        const int chapter = ContentPlan::chapterOf(l);
        const int first = chapter < 2 ? 5 * chapter : 10 + 10 * (chapter - 2);
        const std::vector<int> themes = ContentPlan::chapterThemes(seed, chapter);
        const int theme = themes[static_cast<std::size_t>((l - first) % static_cast<int>(themes.size()))];
        const int layouts = Theme::all()[static_cast<std::size_t>(theme)]->layoutCount();
        const int n = seen[static_cast<std::size_t>(theme)]++;
        out.push_back({theme, (n + theme) % layouts});
    }
    return cache[seed] = std::move(out);
}

} // namespace

int ContentPlan::chapterOf(int level) {
    if (level < 5)
        return 0;
    if (level < 10)
        return 1;
    return 2 + (level - 10) / 10;
}

std::vector<int> ContentPlan::chapterThemes(std::uint64_t seed, int chapter) {
    const int g = groupSize();
    const int perCycle = std::max(1, themeCount() / g);
    const int k = chapter / perCycle, p = chapter % perCycle;
    // Each run of chapters takes the themes in a new order; the run's first chapter must not share a
    // theme with the last chapter of the run before, so the order is drawn again until it does not.
    std::vector<int> order = cycleOrder(seed, k);
    if (k > 0) {
        const std::vector<int> previous = chapterThemes(seed, chapter - p - 1);
        for (int tries = 1; tries < 64; ++tries) {
            bool clash = false;
            for (int i = 0; i < g; ++i)
                clash = clash || std::count(previous.begin(), previous.end(), order[static_cast<std::size_t>(i)]) > 0;
            if (!clash)
                break;
            order = cycleOrder(Rng::mix(seed, static_cast<std::uint64_t>(tries)), k);
        }
    }
    return std::vector<int>(order.begin() + g * p, order.begin() + g * p + g);
}

LevelRecipe ContentPlan::normalLevel(std::uint64_t seed, int level) {
    LevelRecipe s;
    s.seed = Rng::mix(seed, 1, static_cast<std::uint64_t>(level));
    if (level >= 0 && level < ContentLayout::kNormalLevels) {
        const LevelLook& look = looks(seed)[static_cast<std::size_t>(level)];
        s.theme = look.theme;
        s.layout = look.layout;
    }
    s.plan.count = ContentLayout::differencesFor(-1);
    s.plan.difficulty = std::clamp(level / double(ContentLayout::kNormalLevels - 1), 0.0, 1.0);
    s.plan.allowMirror = true;
    s.plan.jpegQuality = level < ContentLayout::kPackagedLevels ? LevelGenerator::kJpegQuality : 0;
    s.plan.mode = -1;
    return s;
}

LevelRecipe ContentPlan::racePicture(std::uint64_t seed, int mode, int picture) {
    const int themes = themeCount();
    LevelRecipe s;
    s.seed = Rng::mix(seed, 2 + static_cast<std::uint64_t>(mode), static_cast<std::uint64_t>(picture));
    s.theme = (picture + 2 * mode) % themes;
    s.layout = (picture / themes + mode + s.theme) % Theme::all()[static_cast<std::size_t>(s.theme)]->layoutCount();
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
    s.plan.mode = mode;
    return s;
}
