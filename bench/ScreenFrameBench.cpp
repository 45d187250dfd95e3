// One headless frame (update at 1/60 s and the software draw) of the busiest screens around a round:
// the main menu with its shine, title and star animations, the weekly race's card strip mid-swipe,
// the lucky draw's wheel turning, and the collection album over the menu with its strip mid-swipe.
// Each frame is timed on its own: the mean, median, 99th percentile and worst frame are reported,
// with the worst frame's CPU time (the lucky draw's frames that build the prize dialog apart, as
// build_ms). Target: p99 and worst frame under 4 ms.
// Run pinned to one core: taskset -c 0 build/bench/bench_ScreenFrameBench
// (the busiest special mode is bench_ModeFrameBench).
#include "BenchPackage.h"
#include "FrameStats.h"

#include "foundation/AppState.h"
#include "foundation/GameRandom.h"
#include "foundation/KelvaneApplication.h"
#include "foundation/MyToast.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"
#include "menu/StartScene.h"
#include "menu/WeekRaceScene.h"
#include "rewards/BlessGetLayer.h"
#include "rewards/BlessScene.h"
#include "rewards/CollectLayer.h"
#include "widgets/MyScrollView.h"

#include "engine/app/HeadlessDriver.h"
#include "engine/net/HttpClient.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The engine headless on the generated package; no server answers (requests fail at once).
class Stage {
public:
    Stage()
    {
        m_driver = std::make_unique<ke::HeadlessDriver>();
        m_renderer = ke::Renderer::createHeadless(ke::Size(800, 480));
        m_frames = std::make_unique<ke::FrameRenderer>(*m_renderer);
        ke::Director::getInstance()->setRenderBackend(m_frames.get());
        ServerAddress::configure("http://127.0.0.1:9");
        KelvaneApplication::initSystem();
        GameRandom::seed(1);
    }
    ~Stage()
    {
        ke::HttpClient::destroyInstance();
        ke::Director::getInstance()->setRenderBackend(nullptr);
        m_driver.reset();
        m_frames.reset();
        m_renderer.reset();
    }
    ke::HeadlessDriver& driver() { return *m_driver; }
    ke::Renderer& renderer() { return *m_renderer; }

    /** Runs `scene` and lets its slide-in and first frames pass. */
    void show(ke::Scene* scene)
    {
        ke::Director::getInstance()->runWithScene(scene);
        m_driver->advance(1.0);
        settle();
    }
    /** One frame drawn untimed: the first draw of a screen turns its pictures into renderer
     *  textures, a cost of the screen's arrival rather than of its frames. */
    static void settle() { ke::Director::getInstance()->renderFrame(); }

    /**
     * The benchmark loop: `between` (untimed: the finger, a new turn of the wheel) and one timed
     * frame per iteration; the mean frame goes out through the manual time, the median, p99 and
     * worst frame as counters. A frame for which `apart` says so once it has run (one that built a
     * dialog, one with a toast) counts in the mean but has its own figures, `<apartName>_ms` and
     * `<apartName>_cpu_ms`.
     */
    void measure(benchmark::State& state, const char* name, const std::function<void(double t)>& between,
                 const std::function<bool()>& apart = {}, const char* apartName = "build")
    {
        ke::Director* d = ke::Director::getInstance();
        FrameStats stats;
        double t = 0;
        for (auto _ : state) {
            t += 1.0 / 60.0;
            if (between)
                between(t);
            state.SetIterationTime(stats.time(
                [d] {
                    d->tick(1.0 / 60.0);
                    d->renderFrame();
                },
                [&] { return apart && apart(); }));
        }
        stats.report(state, name, apart ? apartName : nullptr);
        state.counters["draw_calls"] = static_cast<double>(m_renderer->drawCalls());
    }

private:
    BenchPackage m_package;
    std::unique_ptr<ke::HeadlessDriver> m_driver;
    std::unique_ptr<ke::Renderer> m_renderer;
    std::unique_ptr<ke::FrameRenderer> m_frames;
};

// The centre of a scroll view's visible area, in screen points.
ke::Vec2 centreOf(ke::ScrollView* view)
{
    return view->convertToWorldSpace(ke::Vec2(view->getViewSize().width / 2, view->getViewSize().height / 2));
}

// A finger that went down at `centre` and now sweeps 120 points either way: the strip follows it.
void sweep(Stage& stage, const ke::Vec2& centre, double t)
{
    stage.driver().touchMove(centre + ke::Vec2(120 * static_cast<float>(std::sin(t * 3)), 0));
}

void BM_MainMenuFrame(benchmark::State& state)
{
    Stage stage;
    stage.show(StartScene::scene());
    // Every frame of the menu's 2.5 s cycle counts: the shine, the title animation and the star.
    stage.measure(state, "BM_MainMenuFrame", {});
}
BENCHMARK(BM_MainMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WeeklyRaceMidSwipe(benchmark::State& state)
{
    Stage stage;
    // A running activity with all eight race modes, as the server hands them out.
    AppState& st = AppState::shared();
    st.modeCount = 8;
    for (int i = 0; i < 8; ++i) {
        st.mode_num_arr[static_cast<std::size_t>(i)] = i;
        st.setModePackage(i, 1);
        st.imodeBeginArr[static_cast<std::size_t>(i)] = 1;
    }
    st.duringActivity = 1;
    st.isConnect = true;
    st.iWeekRaceSce = 600;
    ke::Scene* scene = WeekRaceScene::scene();
    auto* race = dynamic_cast<WeekRaceScene*>(scene->getChildren().front());
    stage.show(scene);
    if (race == nullptr || race->pager() == nullptr) {
        state.SkipWithError("no race strip");
        return;
    }
    const ke::Vec2 centre = centreOf(race->pager());
    stage.driver().touchDown(centre);
    // No server answers here, so the race's first request fails and its "network unavailable"
    // toast shows for 2.3 s over the strip: those frames have their own figure (toast_ms).
    auto toastShown = [] {
        for (ke::Node* n : ke::Director::getInstance()->getRunningScene()->getChildren()) {
            if (dynamic_cast<MyToast*>(n) != nullptr)
                return true;
        }
        return false;
    };
    stage.measure(
        state, "BM_WeeklyRaceMidSwipe", [&](double t) { sweep(stage, centre, t); }, toastShown, "toast");
    stage.driver().touchUp(centre);
}
BENCHMARK(BM_WeeklyRaceMidSwipe)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LuckyDrawTurning(benchmark::State& state)
{
    Stage stage;
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    AppState::shared().isConnectNetWork = true;
    ke::Scene* scene = BlessScene::scene(true);
    auto* bless = dynamic_cast<BlessScene*>(scene->getChildren().front());
    stage.show(scene);
    if (bless == nullptr) {
        state.SkipWithError("no lucky draw");
        return;
    }
    // The wheel turns for some seconds; when it stops, the prize goes and a new turn starts.
    auto turn = [&] {
        if (ke::Node* prize = bless->getChildByTag(BlessGetLayer::kTag))
            prize->removeFromParent();
        store->setSecureIntForKey("key_of_login_bless", 1);
        bless->blessStart();
    };
    turn();
    // The frame in which the wheel stops builds the prize dialog: its own figure.
    stage.measure(
        state, "BM_LuckyDrawTurning",
        [&](double) {
            if (!bless->isRunning())
                turn();
        },
        [&] { return !bless->isRunning(); });
}
BENCHMARK(BM_LuckyDrawTurning)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AlbumMidSwipe(benchmark::State& state)
{
    Stage stage;
    // Every page earned (a slot past chapter 12), the album over the main menu as the menu opens it.
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    store->setSecureIntForKey("iStart_1", 20);
    ke::Scene* scene = StartScene::scene();
    stage.show(scene);
    CollectLayer* album = CollectLayer::create();
    scene->getChildren().front()->addChild(album, 1000, CollectLayer::kTag);
    stage.driver().advance(1.0);
    Stage::settle();
    if (album->scrollView() == nullptr) {
        state.SkipWithError("no album strip");
        return;
    }
    const ke::Vec2 centre = centreOf(album->scrollView());
    stage.driver().touchDown(centre);
    stage.measure(state, "BM_AlbumMidSwipe", [&](double t) { sweep(stage, centre, t); });
    stage.driver().touchUp(centre);
}
BENCHMARK(BM_AlbumMidSwipe)->UseManualTime()->Unit(benchmark::kMillisecond);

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
