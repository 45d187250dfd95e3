// Building the play scene of a level (both pictures decoded, the records read, the view made)
// against decoding the same two picture files alone, on the generated package.
#include "BenchPackage.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "foundation/KelvaneApplication.h"
#include "gameplay/GameScene.h"
#include "gameplay/LevelSource.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Scene.h"
#include "engine/render/TextureCache.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kLevel = 0;

// The engine headless on the generated package, with a scratch writable folder and settings.
class Stage {
public:
    Stage()
    {
        m_driver = std::make_unique<ke::HeadlessDriver>();
        KelvaneApplication::initSystem();
        GameRandom::seed(1);
    }
    ~Stage() { m_driver.reset(); }
    ke::HeadlessDriver& driver() { return *m_driver; }

private:
    BenchPackage m_package;
    std::unique_ptr<ke::HeadlessDriver> m_driver;
};

Stage& stage()
{
    static Stage s;
    return s;
}

// The level's pictures leave the texture cache, so the next use decodes them again.
void forgetPictures()
{
    for (int suffix = 0; suffix < 4; ++suffix) {
        ke::TextureCache::getInstance()->removeTextureForKey(
            LevelSource::pictureFile(-1, kLevel, suffix, AppState::shared()));
    }
}

void buildScene()
{
    ke::Scene* scene = GameScene::scene();
    benchmark::DoNotOptimize(scene);
    stage().driver().frames(1); // the unused scene goes with the frame's autorelease pool
    forgetPictures();
}

void decodePictures()
{
    const AppState& state = AppState::shared();
    for (int suffix : {0, 1}) {
        benchmark::DoNotOptimize(ke::TextureCache::getInstance()->addImage(LevelSource::pictureFile(-1, kLevel, suffix, state)));
    }
    forgetPictures();
}

void BM_BuildPlayScene(benchmark::State& state)
{
    stage();
    buildScene(); // sheets and interface pictures are loaded once, as in a running game
    for (auto _ : state) {
        buildScene();
    }
}
BENCHMARK(BM_BuildPlayScene)->Unit(benchmark::kMillisecond);

void BM_DecodeTwoPictures(benchmark::State& state)
{
    stage();
    for (auto _ : state) {
        decodePictures();
    }
}
BENCHMARK(BM_DecodeTwoPictures)->Unit(benchmark::kMillisecond);

// Both in one loop, alternating, so the figure compares them under the same machine load.
void BM_BuildOverDecode(benchmark::State& state)
{
    stage();
    buildScene();
    using Clock = std::chrono::steady_clock;
    double build = 0;
    double decode = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        buildScene();
        const auto t1 = Clock::now();
        decodePictures();
        const auto t2 = Clock::now();
        build += std::chrono::duration<double>(t1 - t0).count();
        decode += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["build_ms"] = 1000 * build / static_cast<double>(state.iterations());
    state.counters["decode_ms"] = 1000 * decode / static_cast<double>(state.iterations());
    state.counters["ratio"] = decode > 0 ? build / decode : 0;
}
BENCHMARK(BM_BuildOverDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
