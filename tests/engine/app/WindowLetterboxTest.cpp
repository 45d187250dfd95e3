// A window shows the whole design area letter-boxed ("show all"), and mouse positions map back to
// design points. Runs on SDL's offscreen video driver (no display needed).
#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <gtest/gtest.h>

using kt::rgba;

TEST(WindowLetterbox, DesignAreaIsCentredAndScaledInTheWindow)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // No GL behind the window: the software driver draws into the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    struct Case {
        int windowW, windowH;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {800, 480, 1.0f, 0, 0},    // exactly the design size
        {1000, 480, 1.0f, 100, 0}, // wider: bars left and right
        {800, 600, 1.0f, 0, 60},   // taller: bars above and below
        {1600, 960, 2.0f, 0, 0},   // twice the size: everything scaled
    };
    for (const Case& c : cases) {
        ke::HeadlessDriver driver;
        std::unique_ptr<ke::Renderer> r = ke::Renderer::createWindow("test", ke::Size(800, 480), c.windowW, c.windowH);
        if (!r)
            GTEST_SKIP() << "no offscreen video driver here";
        ke::FrameRenderer frames(*r);
        ke::Image red(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                red.setPixel(x, y, 255, 0, 0, 255);
        ke::Scene* scene = ke::Scene::create();
        ke::Sprite* s = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(red));
        s->setAnchorPoint(ke::Vec2());
        s->setPosition(0, 0); // bottom-left corner of the design area
        scene->addChild(s);
        ke::Director::getInstance()->runWithScene(scene);
        ke::Image screen = frames.captureScreen();
        ASSERT_EQ(screen.width(), c.windowW);
        ASSERT_EQ(screen.height(), c.windowH);
        EXPECT_FLOAT_EQ(r->screenScale(), c.scale) << c.windowW << "x" << c.windowH;
        int left = static_cast<int>(c.offsetX), bottomRow = c.windowH - 1 - static_cast<int>(c.offsetY);
        int side = static_cast<int>(10 * c.scale);
        EXPECT_EQ(screen.pixel(left, bottomRow), rgba(255, 0, 0)) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(screen.pixel(left + side - 1, bottomRow - side + 1), rgba(255, 0, 0)) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(screen.pixel(left + side, bottomRow), rgba(0, 0, 0)) << c.windowW << "x" << c.windowH;
        if (left > 0) {
            EXPECT_EQ(screen.pixel(left - 1, bottomRow), rgba(0, 0, 0));
        }
        // The mouse at the design area's corners.
        ke::Vec2 origin = r->windowToDesign(c.offsetX, c.windowH - c.offsetY);
        EXPECT_NEAR(origin.x, 0.0f, 0.01f);
        EXPECT_NEAR(origin.y, 0.0f, 0.01f);
        ke::Vec2 top = r->windowToDesign(c.windowW - c.offsetX, c.offsetY);
        EXPECT_NEAR(top.x, 800.0f, 0.01f);
        EXPECT_NEAR(top.y, 480.0f, 0.01f);
    }
}
