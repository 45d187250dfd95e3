// A sprite's anchor, scale and flips put its picture on exactly the expected pixels.
#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <sstream>

using kt::RenderHarness;
using kt::rgba;

namespace {

// A 20 x 10 picture: left half red, right half green, so flips are visible.
ke::Image twoColourPicture()
{
    // Each row is the same, so this picture can show a horizontal flip but not a vertical one.
    // Alpha is 255 throughout, which lets the tests compare exact colours over black.
    ke::Image image(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            if (x < 10)
                image.setPixel(x, y, 255, 0, 0, 255);
            else
                image.setPixel(x, y, 0, 255, 0, 255);
        }
    return image;
}

struct Case {
    // Fraction of the picture's size that lands on the sprite's position. With the position at
    // (100, 100), the expected left edge is 100 - anchor.x * scaled width, and the bottom follows
    // the same rule.
    ke::Vec2 anchor;
    float scale;
    bool flipX;
    // Expected picture rectangle in design pixels: left, bottom, width, height.
    int left, bottom, width, height;
};

// Names the table row in a failure message, since all rows run through the same assertions.
std::string describe(const Case& c)
{
    std::ostringstream s;
    s << "anchor (" << c.anchor.x << ", " << c.anchor.y << ") scale " << c.scale << (c.flipX ? " flipped" : "");
    return s.str();
}

} // namespace

TEST(SpritePixels, AnchorScaleAndFlipPlaceThePicture)
{
    // Row five, traced: scale 2 makes the picture 40 x 20, and anchor 0.5 moves it back by half of
    // that, so left = 100 - 20 = 80 and bottom = 100 - 10 = 90. The flipped row expects the same
    // rectangle as its unflipped twin: a flip mirrors the picture within its rectangle and does
    // not move it about the anchor.
    const Case cases[] = {
        {{0, 0}, 1, false, 100, 100, 20, 10},
        {{0.5f, 0.5f}, 1, false, 90, 95, 20, 10},
        {{1, 1}, 1, false, 80, 90, 20, 10},
        {{0, 0}, 2, false, 100, 100, 40, 20},
        {{0.5f, 0.5f}, 2, false, 80, 90, 40, 20},
        {{0, 0}, 0.5f, false, 100, 100, 10, 5},
        {{0, 0}, 2, true, 100, 100, 40, 20},
    };
    for (const Case& c : cases) {
        RenderHarness h;
        ke::Scene* scene = ke::Scene::create();
        ke::Sprite* sprite = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(twoColourPicture()));
        // A fatal check: it returns from the test, so the setters below don't run on a null
        // sprite.
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(100, 100);
        sprite->setScale(c.scale);
        sprite->setFlipX(c.flipX);
        scene->addChild(sprite);
        ke::Director::getInstance()->runWithScene(scene);
        ke::Image frame = h.capture();
        // Also fatal, because the sample points below are worked out for a frame 800 pixels wide.
        ASSERT_EQ(frame.width(), 800) << describe(c);

        // Width of one colour. At scale 0.5 the picture is 10 wide, so half is 5: columns 100 to
        // 104 take the left colour and 105 to 109 the right one.
        int half = c.width / 2;
        std::uint32_t leftColour = c.flipX ? rgba(0, 255, 0) : rgba(255, 0, 0);
        std::uint32_t rightColour = c.flipX ? rgba(255, 0, 0) : rgba(0, 255, 0);
        // Corners inside, one pixel outside each edge.
        EXPECT_EQ(RenderHarness::at(frame, c.left, c.bottom), leftColour) << describe(c);
        // The last column of the left colour in the top row. For the 40 x 20 picture at (100, 100)
        // this is (119, 119), so a colour border that sits one pixel too far left fails here.
        EXPECT_EQ(RenderHarness::at(frame, c.left + half - 1, c.bottom + c.height - 1), leftColour) << describe(c);
        EXPECT_EQ(RenderHarness::at(frame, c.left + c.width - 1, c.bottom + c.height - 1), rightColour) << describe(c);
        EXPECT_EQ(RenderHarness::at(frame, c.left - 1, c.bottom), rgba(0, 0, 0)) << describe(c);
        // The right and top edges are exclusive: with left 100 and width 20 the last picture
        // column is 119, and column 120 must already be black.
        EXPECT_EQ(RenderHarness::at(frame, c.left + c.width, c.bottom), rgba(0, 0, 0)) << describe(c);
        EXPECT_EQ(RenderHarness::at(frame, c.left, c.bottom - 1), rgba(0, 0, 0)) << describe(c);
        EXPECT_EQ(RenderHarness::at(frame, c.left, c.bottom + c.height), rgba(0, 0, 0)) << describe(c);
    }
}

TEST(SpritePixels, OpacityAndColourCascadeFromTheParent)
{
    RenderHarness h;
    ke::Scene* scene = ke::Scene::create();
    ke::Node* parent = ke::Node::create();
    // The sprite's own opacity is left alone, so any dimming in the result has to come from the
    // parent.
    parent->setOpacity(128);
    scene->addChild(parent);
    ke::Image white(4, 4);
    // White lets the tint through unchanged: each channel is multiplied by the sprite's colour, so
    // the drawn pixel shows the tint itself.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            white.setPixel(x, y, 255, 255, 255, 255);
    ke::Sprite* sprite = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(white));
    sprite->setAnchorPoint(ke::Vec2());
    sprite->setPosition(10, 10);
    sprite->setColor(ke::Color3B(255, 0, 0));
    parent->addChild(sprite);
    ke::Director::getInstance()->runWithScene(scene);
    ke::Image frame = h.capture();
    // The sprite covers 10 to 13 on both axes, so (11, 11) is inside it and not on its edge. The
    // packed value has red in the top byte, then green, then blue.
    std::uint32_t p = RenderHarness::at(frame, 11, 11);
    // Red at about half strength over black.
    EXPECT_NEAR(int(p >> 24), 128, 2) << kt::hexColor(p);
    EXPECT_EQ((p >> 16) & 0xff, 0u) << kt::hexColor(p);
    EXPECT_EQ((p >> 8) & 0xff, 0u) << kt::hexColor(p);
}

TEST(SpritePixels, RotationTurnsThePictureClockwise)
{
    // Hides the Case declared at the top of the file; this one holds sample points instead of a
    // rectangle.
    struct Case {
        float degrees;
        bool flipX;
        // Points well inside the red half, inside the green half and off the picture. A clockwise
        // turn by 90 degrees takes an offset (x, y) from the pivot to (y, -x): the middle of the
        // red half, (5, 5), goes to (5, -5), which is (105, 95), and the middle of the green half,
        // (15, 5), goes to (105, 85).
        ke::Vec2 redAt, greenAt, emptyAt;
    };
    // 20 x 10 (red left half, green right half) anchored at its bottom-left corner at (100, 100).
    const Case cases[] = {
        {90, false, {105, 95}, {105, 85}, {95, 95}},    // the bottom edge now points down
        {-90, false, {95, 105}, {95, 115}, {105, 105}}, // ... or up
        {180, false, {95, 95}, {85, 95}, {105, 105}},
        {90, true, {105, 85}, {105, 95}, {95, 95}},     // mirrored, then turned
        {30, false, {106, 101}, {115, 96}, {100, 120}},
    };
    for (const Case& c : cases) {
        RenderHarness h;
        ke::Scene* scene = ke::Scene::create();
        ke::Sprite* sprite = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(twoColourPicture()));
        // The anchor is also the pivot, so the bottom-left corner stays at (100, 100) at every
        // angle.
        sprite->setAnchorPoint(ke::Vec2());
        sprite->setPosition(100, 100);
        sprite->setRotation(c.degrees);
        sprite->setFlipX(c.flipX);
        scene->addChild(sprite);
        ke::Director::getInstance()->runWithScene(scene);
        ke::Image frame = h.capture();
        auto show = [&](ke::Vec2 p) {
            return kt::hexColor(RenderHarness::at(frame, int(p.x), int(p.y)));
        };
        // These checks are not fatal, so one wrong angle still lets the other rows run and report.
        EXPECT_EQ(RenderHarness::at(frame, int(c.redAt.x), int(c.redAt.y)), rgba(255, 0, 0))
            << c.degrees << (c.flipX ? " flipped" : "") << ": " << show(c.redAt);
        EXPECT_EQ(RenderHarness::at(frame, int(c.greenAt.x), int(c.greenAt.y)), rgba(0, 255, 0))
            << c.degrees << (c.flipX ? " flipped" : "") << ": " << show(c.greenAt);
        EXPECT_EQ(RenderHarness::at(frame, int(c.emptyAt.x), int(c.emptyAt.y)), rgba(0, 0, 0))
            << c.degrees << (c.flipX ? " flipped" : "") << ": " << show(c.emptyAt);
    }
}

TEST(SpritePixels, SkewedPicturesAreNotDrawnAsRectangles)
{
    // A turned child of a parent stretched along x is a parallelogram, not a rectangle.
    RenderHarness h;
    ke::Scene* scene = ke::Scene::create();
    ke::Node* stretched = ke::Node::create();
    // The stretch belongs to the parent, so it acts after the child's own turn. That order is what
    // skews the square; stretching first and turning second would leave a rectangle.
    stretched->setScaleX(3.0f);
    stretched->setPosition(300, 200);
    scene->addChild(stretched);
    ke::Image white(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            white.setPixel(x, y, 255, 255, 255, 255);
    ke::Sprite* sprite = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(white));
    // The sprite gets no position or anchor here, and the samples below count on its centre lying
    // on the parent's origin at (300, 200).
    sprite->setRotation(45);
    stretched->addChild(sprite);
    ke::Director::getInstance()->runWithScene(scene);
    ke::Image frame = h.capture();
    // The square turned by 45 degrees is a diamond 28 wide; stretched, 85 wide and still 28 high.
    EXPECT_EQ(RenderHarness::at(frame, 300, 200), rgba(255, 255, 255));
    // The diamond reaches about 14.1 up and down from the centre and 42.4 to each side, so 35 to
    // the right is inside. A picture drawn without the stretch would end at 14.
    EXPECT_EQ(RenderHarness::at(frame, 335, 200), rgba(255, 255, 255));
    EXPECT_EQ(RenderHarness::at(frame, 265, 200), rgba(255, 255, 255));
    // 16 above the centre is past the diamond's tip at 14.1, which shows that the stretch did not
    // add height.
    EXPECT_EQ(RenderHarness::at(frame, 300, 216), rgba(0, 0, 0));
    // Inside the diamond, dx / 42.4 + dy / 14.1 is at most 1. Here it is 35 / 42.4 + 10 / 14.1,
    // about 1.5, although the point does lie within the 85 x 28 bounding box.
    EXPECT_EQ(RenderHarness::at(frame, 335, 210), rgba(0, 0, 0)); // a rectangle would cover this corner
}

TEST(SpritePixels, AClipRectKeepsANodeAndItsChildrenInsideAndLinearFilteringBlendsHeadless)
{
    // The two-colour picture scaled 4x at (100, 100): 80 x 40 pixels, clipped to 30 x 20 of them.
    RenderHarness h;
    ke::Scene* scene = ke::Scene::create();
    ke::Sprite* sprite = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(twoColourPicture()));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(ke::Vec2(0, 0));
    sprite->setPosition(100, 100);
    sprite->setScale(4);
    ke::Sprite* child = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(twoColourPicture()));
    child->setAnchorPoint(ke::Vec2(0, 0));
    // The position is in the parent's units and is scaled with it: 10 becomes 40 pixels, so the
    // child covers x 100 to 179 and y 140 to 179.
    child->setPosition(0, 10); // above the parent's picture, inside its clip only in part
    sprite->addChild(child);
    scene->addChild(sprite);
    ke::Director::getInstance()->runWithScene(scene);
    // The rectangle is in design pixels and isn't scaled by the sprite's 4. It leaves columns 110
    // to 139 and rows 105 to 154 visible: 35 rows of the parent's picture and 15 of the child's.
    sprite->setClipRect(ke::Rect(110, 105, 30, 50));
    ke::Image frame = h.capture();
    EXPECT_EQ(RenderHarness::at(frame, 110, 105), rgba(255, 0, 0));
    EXPECT_EQ(RenderHarness::at(frame, 135, 130), rgba(255, 0, 0));
    EXPECT_EQ(RenderHarness::at(frame, 109, 105), rgba(0, 0, 0)) << "left of the clip";
    // Column 140 is 110 + 30, the first one outside. The picture is green there, so black can only
    // come from the clip.
    EXPECT_EQ(RenderHarness::at(frame, 140, 120), rgba(0, 0, 0)) << "right of the clip";
    EXPECT_EQ(RenderHarness::at(frame, 120, 104), rgba(0, 0, 0)) << "under the clip";
    EXPECT_EQ(RenderHarness::at(frame, 120, 150), rgba(255, 0, 0)) << "the child, inside";
    // Row 155 is 105 + 50, the first one above the clip, while the child's picture goes on up to
    // row 179.
    EXPECT_EQ(RenderHarness::at(frame, 120, 155), rgba(0, 0, 0)) << "the child, above the clip";
    sprite->clearClipRect();
    // An image is a snapshot, so the effect of clearing the clip needs a new capture.
    frame = h.capture();
    EXPECT_EQ(RenderHarness::at(frame, 100, 100), rgba(255, 0, 0));
    EXPECT_EQ(RenderHarness::at(frame, 179, 100), rgba(0, 255, 0));

    // Headless, pixels are sampled nearest: the red-green border is sharp; linear on request blends it.
    auto blended = [&] {
        // Captures on each call, so the result reflects the filter setting made just before it.
        const ke::Image f = h.capture();
        // Row 120 crosses only the parent's picture, whose colours meet at x = 140; the range
        // takes ten columns on either side of that border. A pixel that is neither pure red nor
        // pure green counts as blended.
        for (int x = 130; x < 150; ++x) {
            const std::uint32_t c = RenderHarness::at(f, x, 120);
            if (c != rgba(255, 0, 0) && c != rgba(0, 255, 0))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(blended());
    // The setting is on the texture, not the sprite. The last pair of lines turns it off again to
    // show that the change is not permanent.
    sprite->getTexture()->setForceLinear(true);
    EXPECT_TRUE(blended());
    sprite->getTexture()->setForceLinear(false);
    EXPECT_FALSE(blended());
}
