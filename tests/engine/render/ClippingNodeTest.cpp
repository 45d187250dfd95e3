// Clipping: the inverted stencil leaves a lit circle in a black layer; a normal stencil keeps only
// its inside.
#include "support/RenderHarness.h"

#include "engine/render/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/render/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>

using kt::RenderHarness;
using kt::rgba;

namespace {

// A filled circle of radius r as a polygon (the way the spotlight builds its light).
ke::DrawNode* light(float r)
{
    ke::DrawNode* n = ke::DrawNode::create();
    std::vector<ke::Vec2> points;
    for (int i = 0; i < 1000; ++i) {
        // Point i lies i/1000 of a full turn round: i = 250 gives about (0, r). The loop stops at
        // i = 999, one step short of the full turn, so the first vertex is not repeated.
        float a = 2.0f * static_cast<float>(M_PI) * i / 1000.0f;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    n->drawPolygon(points, ke::Color4F(1, 1, 1, 1), 0, ke::Color4F());
    return n;
}

// Puts a black 800 x 480 layer, clipped by the stencil, over a white one. In a captured frame
// black therefore means the clipped layer was drawn at that pixel, and white means it was cut
// away. The stencil is handed to the clipping node rather than added to the scene, and callers
// keep their pointer to move or hide it between captures.
ke::Scene* sceneWithClipping(bool inverted, ke::DrawNode* stencil)
{
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(ke::LayerColor::create(ke::Color4B(255, 255, 255, 255)));
    ke::ClippingNode* clip = ke::ClippingNode::create(stencil);
    clip->setInverted(inverted);
    clip->addChild(ke::LayerColor::create(ke::Color4B(0, 0, 0, 255), 800, 480));
    scene->addChild(clip);
    return scene;
}

} // namespace

TEST(ClippingNode, InvertedStencilLeavesALitCircle)
{
    RenderHarness h;
    ke::DrawNode* stencil = light(100);
    stencil->setPosition(400, 240);
    ke::Director::getInstance()->runWithScene(sceneWithClipping(true, stencil));
    ke::Image frame = h.capture();
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    // The light has radius 100 round (400, 240). The points 80 and 90 away must be lit, the two
    // 110 away must be dark, so each stays at least 10 pixels clear of the edge and does not
    // depend on how it is rasterised.
    const Probe probes[] = {
        {400, 240, rgba(255, 255, 255)}, {480, 240, rgba(255, 255, 255)}, {400, 330, rgba(255, 255, 255)},
        {510, 240, rgba(0, 0, 0)},       {400, 350, rgba(0, 0, 0)},       {10, 10, rgba(0, 0, 0)},
        {790, 470, rgba(0, 0, 0)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(RenderHarness::at(frame, p.x, p.y), p.expected)
            << "at (" << p.x << ", " << p.y << "): " << kt::hexColor(RenderHarness::at(frame, p.x, p.y));

    // The light follows its node; hidden, it lights nothing.
    stencil->setPosition(100, 100);
    frame = h.capture();
    EXPECT_EQ(RenderHarness::at(frame, 100, 100), rgba(255, 255, 255));
    // The old centre is about 331 pixels from the new one, far outside the radius, so a hole left
    // over from the first frame would show here as white.
    EXPECT_EQ(RenderHarness::at(frame, 400, 240), rgba(0, 0, 0));
    stencil->setVisible(false);
    frame = h.capture();
    // With no visible stencil the inverted clip cuts nothing out, so black covers even the light's
    // own centre.
    EXPECT_EQ(RenderHarness::at(frame, 100, 100), rgba(0, 0, 0));
}

TEST(ClippingNode, NormalStencilKeepsOnlyItsInside)
{
    RenderHarness h;
    ke::DrawNode* stencil = light(50);
    stencil->setPosition(200, 200);
    ke::Director::getInstance()->runWithScene(sceneWithClipping(false, stencil));
    ke::Image frame = h.capture();
    EXPECT_EQ(RenderHarness::at(frame, 200, 200), rgba(0, 0, 0));
    // Without inversion the colours swap: 40 from the centre is inside the radius of 50 and black,
    // while 260 below is 60 away and white.
    EXPECT_EQ(RenderHarness::at(frame, 240, 200), rgba(0, 0, 0));
    EXPECT_EQ(RenderHarness::at(frame, 260, 200), rgba(255, 255, 255));
    EXPECT_EQ(RenderHarness::at(frame, 600, 400), rgba(255, 255, 255));
}

TEST(ClippingNode, InsideAClippingScrollViewItDarkensOnlyTheView)
{
    // The play scene's set-up: the spotlight lives in the container of a scroll view over a picture.
    RenderHarness h;
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(ke::LayerColor::create(ke::Color4B(255, 255, 255, 255)));
    ke::ScrollView* view = ke::ScrollView::create(ke::Size(200, 200));
    view->setPosition(100, 100);
    view->setTouchEnabled(false);
    scene->addChild(view);
    ke::DrawNode* stencil = light(50);
    stencil->setPosition(100, 100); // container space: the view's centre
    ke::ClippingNode* clip = ke::ClippingNode::create(stencil);
    clip->setInverted(true);
    // Much larger than the 200 x 200 view, so black would spill past the view's edges if the
    // scroll view's own clipping were lost.
    clip->addChild(ke::LayerColor::create(ke::Color4B(0, 0, 0, 255), 800, 480));
    view->getContainer()->addChild(clip);
    ke::Director::getInstance()->runWithScene(scene);
    for (int round = 0; round < 2; ++round) { // the second frame reuses the scratch target
        ke::Image frame = h.capture();
        struct Probe {
            int x, y;
            std::uint32_t expected;
        };
        // The view covers 100 to 300 on both axes, and container (100, 100) lands on screen (200,
        // 200). So x = 310 is just past the right edge.
        const Probe probes[] = {
            {200, 200, rgba(255, 255, 255)}, // lit
            {110, 110, rgba(0, 0, 0)},       // in the view, outside the light
            {290, 290, rgba(0, 0, 0)},
            {50, 50, rgba(255, 255, 255)},   // outside the view: untouched
            {310, 200, rgba(255, 255, 255)},
            {600, 400, rgba(255, 255, 255)},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(RenderHarness::at(frame, p.x, p.y), p.expected)
                << "round " << round << " at (" << p.x << ", " << p.y
                << "): " << kt::hexColor(RenderHarness::at(frame, p.x, p.y));
        stencil->setPosition(60, 60);
        frame = h.capture();
        EXPECT_EQ(RenderHarness::at(frame, 160, 160), rgba(255, 255, 255)) << "round " << round;
        // The light's centre is now at screen (160, 160), about 57 pixels from here, just beyond
        // its radius of 50.
        EXPECT_EQ(RenderHarness::at(frame, 200, 200), rgba(0, 0, 0)) << "round " << round;
        // Puts the light back so that the probes hold again in the second round.
        stencil->setPosition(100, 100);
    }
}
