// Render textures: clearing, drawing into them with a replacing blend, reading back, saving.
#include "support/RenderHarness.h"

#include "engine/render/DrawNode.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/io/ResourceBytes.h"

#include <gtest/gtest.h>

using kt::rgba;

TEST(RenderTexture, TransparentDiscInReplaceBlendCutsAHole)
{
    kt::RenderHarness h;
    ke::RenderTexture* rt = ke::RenderTexture::create(100, 80);
    ASSERT_NE(rt, nullptr);
    // Starting from opaque red makes a difference in alpha or in colour visible at each probe.
    rt->clear(1, 0, 0, 1);

    ke::DrawNode* brush = ke::DrawNode::create();
    brush->drawDot(ke::Vec2(30, 40), 10, ke::Color4F(0, 0, 0, 0));
    // With ordinary alpha blending a fully transparent dot would leave the red as it is. With
    // blending disabled its zero colour and zero alpha replace what is there.
    brush->setBlendFunc(ke::BlendFunc::disable());
    // Drawing goes into the texture only between begin() and end(), and the picture is read back
    // after end().
    rt->begin();
    rt->renderNode(brush);
    rt->end();

    ke::Image image = rt->newImage();
    ASSERT_EQ(image.width(), 100);
    ASSERT_EQ(image.height(), 80);
    // Rows are top-down: world y 40 is row 80 - 1 - 40 = 39.
    struct Probe {
        int x, y;
        std::uint32_t expected;
    };
    // The disc has radius 10. The probes lie 6 inside or 12 and 13 outside, clear of the edge,
    // where smoothing could give mixed values. World y 53 is row 79 - 53 = 26.
    const Probe probes[] = {
        {30, 39, rgba(0, 0, 0, 0)},  // centre
        {36, 39, rgba(0, 0, 0, 0)},  // inside, 6 to the right
        {30, 33, rgba(0, 0, 0, 0)},  // inside, 6 up
        {42, 39, rgba(255, 0, 0)},   // 12 to the right: outside
        {30, 26, rgba(255, 0, 0)},   // 13 above: outside
        {0, 0, rgba(255, 0, 0)},     // corners untouched
        {99, 79, rgba(255, 0, 0)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(image.pixel(p.x, p.y), p.expected) << "pixel (" << p.x << ", " << p.y << ") is "
                                                      << kt::hexColor(image.pixel(p.x, p.y));
}

TEST(RenderTexture, DrawsNodesAtTheirPositionAndSavesPng)
{
    kt::RenderHarness h;
    ke::RenderTexture* rt = ke::RenderTexture::create(40, 30);
    ke::DrawNode* square = ke::DrawNode::create();
    const ke::Vec2 quad[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    square->drawPolygon(quad, 4, ke::Color4F(0, 0, 1, 1), 0, ke::Color4F());
    square->setPosition(5, 5);
    // Clearing to transparent leaves the square as the only opaque area, which the save without
    // alpha below depends on.
    rt->beginWithClear(0, 0, 0, 0);
    rt->renderNode(square);
    rt->end();
    ke::Image image = rt->newImage();
    // The square covers world 5..14 both ways. The probes take its first and last pixel on the
    // diagonal, then 15, the first one outside.
    EXPECT_EQ(image.pixel(5, 29 - 5), rgba(0, 0, 255)) << kt::hexColor(image.pixel(5, 24));
    EXPECT_EQ(image.pixel(14, 29 - 14), rgba(0, 0, 255)) << kt::hexColor(image.pixel(14, 15));
    EXPECT_EQ(image.pixel(15, 29 - 15), rgba(0, 0, 0, 0)) << kt::hexColor(image.pixel(15, 14));

    std::string path = h.tempDir() + "/rt.png";
    ASSERT_TRUE(rt->saveToFile(path, false));
    std::vector<unsigned char> bytes = ke::readResourceBytes(path);
    ke::Image back = ke::Image::decode(bytes.data(), bytes.size());
    ASSERT_EQ(back.width(), 40);
    // Saved without alpha: the transparent area comes back opaque black.
    EXPECT_EQ(back.pixel(30, 2), rgba(0, 0, 0));
    // The square is still at row 24, so the file keeps the top-down row order of newImage().
    EXPECT_EQ(back.pixel(5, 24), rgba(0, 0, 255));
}
