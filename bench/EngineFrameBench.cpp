// One frame of engine update for many nodes, each running a sequence of three actions.
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

#include <benchmark/benchmark.h>

using namespace ke;

namespace {

// Long enough that no action ends while the benchmark runs: every frame steps all of them.
constexpr float kPartDuration = 1.0e6f;

void buildStage(int nodes)
{
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 800), static_cast<float>(i % 480));
        scene->addChild(n);
        n->runAction(
            Sequence::create({MoveBy::create(kPartDuration, Vec2(100, 50)),
                              ScaleTo::create(kPartDuration, 2.0f), FadeTo::create(kPartDuration, 0)}));
    }
}

// The director's whole frame: scheduler (actions, timers), scene switch check, pool drain.
void BM_FrameOfActions(benchmark::State& state)
{
    HeadlessDriver driver;
    buildStage(static_cast<int>(state.range(0)));
    driver.frames(1);
    for (auto _ : state) {
        Director::getInstance()->tick(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfActions)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same frame when the sequences are in their second part (a part change happened).
void BM_FrameOfActionsWithPartChanges(benchmark::State& state)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    const int nodes = static_cast<int>(state.range(0));
    for (int i = 0; i < nodes; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        // Parts of 0.1 s repeated: every sixth frame each node changes part.
        n->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(0.1f, Vec2(1, 0)), ScaleTo::create(0.1f, 1.5f), FadeTo::create(0.1f, 100)})));
    }
    driver.frames(1);
    for (auto _ : state) {
        Director::getInstance()->tick(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_FrameOfActionsWithPartChanges)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
