// The busiest frames of the special modes, headless on the software renderer (update and draw):
// troublemaker with all eight last-generation figures walking, and fruit with both streams falling,
// a cut fruit's halves flying and the cutting trail following the finger. Each frame is timed on its
// own: the mean, median, 99th percentile and worst frame (with its CPU time). Target: p99 and worst
// frame under 4 ms.
// Run pinned to one core: taskset -c 0 build/bench/bench_ModeFrameBench
#include "BenchPackage.h"
#include "FrameStats.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "foundation/KelvaneApplication.h"
#include "gameplay/GameScene.h"
#include "gameplay/LevelSource.h"
#include "gameplay/ModeRoundStart.h"
#include "gameplay/modes/DdgSprite.h"
#include "gameplay/modes/FruitRules.h"
#include "gameplay/modes/TroublemakerRules.h"
#include "tools/levelkit/PackArchive.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The engine headless on the generated package with the mode's race pack unpacked into tmpDir/.
class Stage {
public:
    explicit Stage(int mode) : m_package("tmpDir")
    {
        m_driver = std::make_unique<ke::HeadlessDriver>();
        m_renderer = ke::Renderer::createHeadless(ke::Size(800, 480));
        m_frames = std::make_unique<ke::FrameRenderer>(*m_renderer);
        ke::Director::getInstance()->setRenderBackend(m_frames.get());
        KelvaneApplication::initSystem();
        GameRandom::seed(1);
        unpack(mode);
        ModeRoundStart::prepare(mode, 0, 1);
        ke::Director::getInstance()->runWithScene(GameScene::scene());
        m_driver->advance(3.2); // the count-in
        m_round = GameScene::running();
        if (m_round != nullptr) {
            m_round->setFrozen(true); // the clock holds however long the benchmark runs
        }
    }
    ~Stage()
    {
        ke::Director::getInstance()->setRenderBackend(nullptr);
        m_driver.reset();
        m_frames.reset();
        m_renderer.reset();
    }
    ke::HeadlessDriver& driver() { return *m_driver; }
    GameScene* round() const { return m_round; }
    ke::Renderer& renderer() { return *m_renderer; }
    /** One frame drawn untimed: the count-in ran without drawing, so the first draw turns the
     *  round's pictures into renderer textures, a cost of the scene's arrival (in the game, of
     *  the first frame of its slide-in) rather than of its frames. */
    static void settle() { ke::Director::getInstance()->renderFrame(); }
    /** One frame: update at 1/60 s and the software draw. */
    static void frame()
    {
        ke::Director* d = ke::Director::getInstance();
        d->tick(1.0 / 60.0);
        d->renderFrame();
    }

private:
    void unpack(int mode)
    {
        const std::string server = std::string(KELVANE_SERVER_DIR) + "/quillbrook/";
        const std::string tmpDir = m_package.root() + "/writable/tmpDir/";
        levelkit::PackArchive archive;
        if (!archive.load(server + LevelSource::racePackName(mode, 0) + ".zip")) {
            return;
        }
        for (const std::string& name : archive.names()) {
            if (!name.empty() && name.back() == '/') {
                std::filesystem::create_directories(tmpDir + name);
            } else if (const levelkit::Bytes* bytes = archive.file(name)) {
                std::ofstream(tmpDir + name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
            }
        }
        std::filesystem::copy_file(server + LevelSource::racePlistName(mode), tmpDir + LevelSource::racePlistName(mode));
    }

    BenchPackage m_package;
    std::unique_ptr<ke::HeadlessDriver> m_driver;
    std::unique_ptr<ke::Renderer> m_renderer;
    std::unique_ptr<ke::FrameRenderer> m_frames;
    GameScene* m_round = nullptr;
};

// Splits troublemakers until all eight of the last generation walk (seven splits).
std::size_t splitAll(Stage& stage)
{
    const auto* rules = dynamic_cast<const TroublemakerRules*>(&stage.round()->rules());
    ke::Node* layer = stage.round()->modeLayer();
    for (int attempt = 0; attempt < 2000 && rules->troublemakers().size() < 8; ++attempt) {
        const std::vector<DdgSprite*>& all = rules->troublemakers();
        bool tapped = false;
        for (std::size_t i = 0; i < all.size() && !tapped; ++i) {
            if (all[i]->generation >= DdgSprite::kLastGeneration) {
                continue;
            }
            const ke::Vec2 p = all[i]->getPosition();
            bool covered = false;
            for (std::size_t j = 0; j < i && !covered; ++j) {
                covered = GameScene::isInside(all[j], p.x, p.y);
            }
            if (!covered) {
                stage.driver().tap(layer->convertToWorldSpace(p));
                stage.driver().advance(0.4);
                tapped = true;
            }
        }
        if (!tapped) {
            stage.driver().frames(1);
        }
    }
    return rules->troublemakers().size();
}

void BM_TroublemakerFrame(benchmark::State& state)
{
    Stage stage(6);
    if (stage.round() == nullptr) {
        state.SkipWithError("no play scene (is the content generated?)");
        return;
    }
    const std::size_t figures = splitAll(stage);
    Stage::settle();
    FrameStats stats;
    for (auto _ : state) {
        state.SetIterationTime(stats.time(&Stage::frame));
    }
    stats.report(state, "BM_TroublemakerFrame");
    state.counters["figures"] = static_cast<double>(figures);
    state.counters["draw_calls"] = static_cast<double>(stage.renderer().drawCalls());
}
BENCHMARK(BM_TroublemakerFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FruitFrame(benchmark::State& state)
{
    Stage stage(5);
    GameScene* round = stage.round();
    if (round == nullptr) {
        state.SkipWithError("no play scene (is the content generated?)");
        return;
    }
    stage.driver().advance(1.0); // both streams falling
    // A finger sweeps back and forth across the right picture: the trail follows, fruit it
    // crosses is cut and its halves fly.
    const float y = round->picTop() - 170;
    stage.driver().touchDown(ke::Vec2(round->rightX() + 20, y));
    Stage::settle();
    double t = 0;
    FrameStats stats;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        const float x = round->rightX() + 180 + 160 * static_cast<float>(std::sin(t * 4));
        stage.driver().touchMove(ke::Vec2(x, y + 120 * static_cast<float>(std::sin(t * 1.3))));
        state.SetIterationTime(stats.time(&Stage::frame));
    }
    stats.report(state, "BM_FruitFrame");
    stage.driver().touchUp(ke::Vec2(round->rightX() + 20, y));
    state.counters["draw_calls"] = static_cast<double>(stage.renderer().drawCalls());
}
BENCHMARK(BM_FruitFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FrameStats::printSummary();
    return 0;
}
