// Level content generation: time per level, and what that makes of the whole set (600 levels and
// 360 race pictures) on two cores, which must stay under 60 s.
#include "tools/levelgen/ContentPlan.h"
#include "tools/levelgen/LevelGenerator.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/PairChecker.h"

#include <benchmark/benchmark.h>

#include <chrono>

using levelkit::ContentLayout;

namespace {

/** A sample of the set: levels across the difficulty range, both picture formats, race modes. */
std::vector<LevelRecipe> sample() {
    std::vector<LevelRecipe> recipes;
    for (int l : {5, 60, 110, 170, 230, 290, 350, 410, 470, 530, 590})
        recipes.push_back(ContentPlan::normalLevel(1, l));
    for (int m : {0, 3, 8})
        recipes.push_back(ContentPlan::racePicture(1, m, 17));
    return recipes;
}

void BM_GenerateLevelSample(benchmark::State& state) {
    const auto recipes = sample();
    double seconds = 0;
    std::int64_t levels = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& s : recipes) {
            GeneratedLevel level = LevelGenerator::generate(s);
            benchmark::DoNotOptimize(level.pictures);
            if (!level.ok)
                state.SkipWithError(level.error.c_str());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        levels += static_cast<std::int64_t>(recipes.size());
    }
    const double perLevel = seconds / static_cast<double>(levels);
    const int all = ContentLayout::kNormalLevels + ContentLayout::kModes * ContentLayout::kRacePackages *
                                                       ContentLayout::kLevelsPerRacePack;
    state.counters["ms_per_level"] = perLevel * 1000;
    // The builder keeps both cores busy with levels; writing the archives is a small share.
    state.counters["set_seconds_on_2_cores"] = perLevel * all / 2;
    state.SetItemsProcessed(levels);
}
BENCHMARK(BM_GenerateLevelSample)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CheckLevel(benchmark::State& state) {
    const GeneratedLevel level = LevelGenerator::generate(ContentPlan::normalLevel(1, 300));
    levelkit::Image pictures[4];
    for (auto _ : state) {
        for (int s = 0; s < 4; ++s)
            levelkit::PictureCodec::decode(level.pictures[s], pictures[s]);
        for (int v = 0; v < 3; ++v)
            benchmark::DoNotOptimize(levelkit::PairChecker::check(pictures[0], pictures[v + 1], level.records[v],
                                                                  levelkit::PairChecker::optionsFor(false, 5)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
