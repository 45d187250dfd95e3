// The window loop turns mouse and keys into touches and the back key (offscreen video driver).
#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/app/WindowLoop.h"
#include "tools/engine-demo/DemoLayer.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

void pushMouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode key)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

} // namespace

TEST(WindowLoop, MouseIsATouchAndEscapeIsBack)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ke::HeadlessDriver driver;
    // A window twice the design size: window positions are halved into design points.
    std::unique_ptr<ke::Renderer> r = ke::Renderer::createWindow("test", ke::Size(800, 480), 1600, 960);
    if (!r)
        GTEST_SKIP() << "no offscreen video driver here";
    ke::FrameRenderer frames(*r);
    ke::Director* d = ke::Director::getInstance();
    d->setRenderBackend(&frames);
    d->runWithScene(ke::demo::DemoLayer::scene());
    ke::WindowLoop loop(frames, nullptr);
    loop.pump();
    auto* layer = dynamic_cast<ke::demo::DemoLayer*>(driver.find("1"));
    ASSERT_NE(layer, nullptr);

    // The "Tap" item is at design (145, 50): window (290, 860).
    pushMouse(SDL_MOUSEBUTTONDOWN, 290, 860);
    loop.pump();
    pushMouse(SDL_MOUSEBUTTONUP, 290, 860);
    loop.pump();
    EXPECT_EQ(layer->taps(), 1);
    // A press that leaves the item before release does not activate it.
    pushMouse(SDL_MOUSEBUTTONDOWN, 290, 860);
    loop.pump();
    pushMouse(SDL_MOUSEMOTION, 800, 300);
    loop.pump();
    pushMouse(SDL_MOUSEBUTTONUP, 800, 300);
    loop.pump();
    EXPECT_EQ(layer->taps(), 1);

    EXPECT_FALSE(loop.finished());
    pushKey(SDLK_ESCAPE); // the demo ends on the back key
    loop.pump();
    EXPECT_TRUE(loop.finished());
    d->setRenderBackend(nullptr);
}
