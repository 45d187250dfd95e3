// One headless frame (update and software draw) of a play-like scene: two 360 x 340 pictures,
// 60 sprites, 10 labels and one running streak. Target: under 4 ms.
#include "engine/scene/Director.h"
#include "engine/render/FrameRenderer.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/render/Image.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/scene/LayerColor.h"
#include "engine/render/MotionStreak.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tools/engine-demo/DemoArt.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A small bitmap font (digits, letters, space) written to a temporary folder.
std::string writeFont(const std::string& dir)
{
    ke::Image page(256, 64);
    // Every pixel is white and only alpha varies: cells of 16 x 20 hold a solid 12 x 16 block, so
    // glyphs stay apart.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            page.setPixel(x, y, 255, 255, 255, (x % 16 < 12 && y % 20 < 16) ? 255 : 0);
    page.savePNG(dir + "/bench.png");
    std::ofstream fnt(dir + "/bench.fnt");
    fnt << "common lineHeight=20 base=16 scaleW=256 scaleH=64 pages=1\npage id=0 file=\"bench.png\"\n";
    // Three rows of sixteen cells serve codes 32 to 126, so codes 48 apart share a cell, which is
    // harmless as all blocks look alike. For 'L' (76), x is 12 * 16 = 192 and y is (4 % 3) * 20 =
    // 20.
    for (int c = 32; c < 127; ++c)
        fnt << "char id=" << c << " x=" << (c % 16) * 16 << " y=" << ((c / 16) % 3) * 20
            << " width=12 height=16 xoffset=0 yoffset=2 xadvance=13 page=0\n";
    return dir + "/bench.fnt";
}

// Everything before the loop is set up once and stays out of the timing; one iteration is one
// update and one draw.
void BM_HeadlessFrame(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the renderer and the frame renderer that
    // refers to it.
    ke::HeadlessDriver driver;
    std::unique_ptr<ke::Renderer> renderer = ke::Renderer::createHeadless(ke::Size(800, 480));
    ke::FrameRenderer frames(*renderer);
    ke::Director* d = ke::Director::getInstance();
    d->setRenderBackend(&frames);

    std::string dir = (std::filesystem::temp_directory_path() / "kelvane-bench").string();
    std::filesystem::create_directories(dir);
    std::string font = writeFont(dir);

    ke::demo::DemoArt::registerFrames();
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(ke::LayerColor::create(ke::Color4B(40, 40, 60, 255)));
    // The two pictures, as in a round.
    const char* pictures[] = {"demo/picture_left.png", "demo/picture_right.png"};
    // Anchored at the top left, the pictures start at x 20 and 420 and reach from y 420 down to
    // 80, inside the 800 x 480 view.
    for (int i = 0; i < 2; ++i) {
        ke::Sprite* p = ke::Sprite::create(pictures[i]);
        p->setAnchorPoint(ke::Vec2(0, 1));
        p->setPosition(20 + i * 400, 420);
        scene->addChild(p);
    }
    // 60 sprites: marks, icons and buttons of several sizes, a third of them turned.
    ke::Texture2D* dot = ke::TextureCache::getInstance()->addImage(ke::demo::DemoArt::dot(40), "bench/dot");
    ke::Texture2D* button = ke::TextureCache::getInstance()->addImage(ke::demo::DemoArt::button(90, 40, 200, 80, 40),
                                                                      "bench/button");
    // Twelve columns by five rows: the last sprite, 59, lands at x 30 + 11 * 62 = 712 and y 40 + 4
    // * 80 = 360.
    for (int i = 0; i < 60; ++i) {
        // Textures alternate, so sprites added one after the other never share one.
        ke::Sprite* s = ke::Sprite::createWithTexture(i % 2 ? dot : button);
        s->setPosition(30 + (i % 12) * 62, 40 + (i / 12) * 80);
        if (i % 3 == 0)
            s->setRotation(15.0f * i);
        s->setOpacity(i % 4 == 0 ? 180 : 255);
        scene->addChild(s);
    }
    // 10 labels: bitmap and TrueType, as in the header and the tool badges.
    for (int i = 0; i < 10; ++i) {
        // The casts give both branches the common type the conditional needs; odd indexes are
        // bitmap labels, even ones TrueType.
        ke::Node* label = i % 2 ? static_cast<ke::Node*>(ke::LabelBMFont::create("Lv 12(3400)", font))
                                : static_cast<ke::Node*>(ke::LabelTTF::create(std::to_string(i * 7), "fonts/Impact", 16));
        label->setPosition(40 + i * 75, 460);
        scene->addChild(label);
    }
    ke::MotionStreak* streak = ke::MotionStreak::create(1.0f, 4, 8, ke::Color3B(255, 255, 0), dot);
    scene->addChild(streak);
    d->runWithScene(scene);

    double t = 0;
    for (auto _ : state) {
        // Time advances by a fixed step, so the streak follows the same path however fast the
        // machine is.
        t += 1.0 / 60.0;
        // The streak is moved before the tick so that this frame's update sees the new place; x
        // stays within 100 to 700 and y within 90 to 390.
        streak->setPosition(ke::Vec2(400 + 300 * static_cast<float>(std::cos(t * 3)),
                                     240 + 150 * static_cast<float>(std::sin(t * 5))));
        d->tick(1.0 / 60.0);
        d->renderFrame();
    }
    state.counters["draw_calls"] = renderer->drawCalls();
    state.counters["streak_points"] = static_cast<double>(streak->getPointCount());
    // The director is reached through a singleton and still holds a pointer to the local frame
    // renderer, so it must let go before this function returns.
    d->setRenderBackend(nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
