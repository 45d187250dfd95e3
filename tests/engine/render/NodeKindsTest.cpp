// The other node kinds: progress bars, nine-slice sprites, TrueType labels, streaks, and the blend
// fallback of the software driver.
#include "support/LogCapture.h"
#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/render/DrawNode.h"
#include "engine/render/FontCache.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/MotionStreak.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/LineBreak.h"
#include "engine/base/Utf8.h"
#include "engine/scene/LayerColor.h"

#include <gtest/gtest.h>

#include <map>

using kt::RenderHarness;
using kt::rgba;

namespace {

// Gives an opaque one-colour picture. Alpha is 255 throughout, so the tests can compare captured
// pixels with exact colours instead of blends.
ke::Image solid(int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    ke::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, r, g, b, 255);
    return img;
}

// Width in pixels of the run of `colour` on row y starting at x0.
int runLength(const ke::Image& frame, int x0, int y, std::uint32_t colour)
{
    // Yields 0 when the pixel at x0 already differs. The count goes right only, so x0 must be the
    // run's left edge: a start inside the run gives a smaller number. The loop ends only at a
    // pixel of another colour, so the row needs one to the right of x0.
    int n = 0;
    while (RenderHarness::at(frame, x0 + n, y) == colour)
        ++n;
    return n;
}

} // namespace

TEST(ProgressTimer, HorizontalBarShowsThePercentageFromItsMidpoint)
{
    struct Case {
        float percent;
        float midpointX;
        int firstLit; // x of the first lit pixel (bar spans 100..199)
        int litWidth;
    };
    // The lit part is percent pixels wide, as the bar is 100 wide, and the midpoint shares out the
    // unlit rest: first = 100 + midpointX * (100 - litWidth). For 40% from 1 that is 100 + 60 =
    // 160, for 50% from 0.5 it is 100 + 25 = 125. At 0% nothing is lit, hence -1.
    const Case cases[] = {{0, 0, -1, 0}, {25, 0, 100, 25}, {100, 0, 100, 100}, {40, 1, 160, 40}, {50, 0.5f, 125, 50}};
    for (const Case& c : cases) {
        RenderHarness h;
        ke::Scene* scene = ke::Scene::create();
        ke::ProgressTimer* bar =
            ke::ProgressTimer::create(ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(solid(100, 10, 0, 255, 0))));
        bar->setAnchorPoint(ke::Vec2());
        bar->setPosition(100, 50);
        bar->setMidpoint(ke::Vec2(c.midpointX, 0.5f));
        // Only the width follows the percentage. The checks at the bottom and top rows below
        // depend on the 0 for y.
        bar->setBarChangeRate(ke::Vec2(1, 0));
        bar->setPercentage(c.percent);
        scene->addChild(bar);
        ke::Director::getInstance()->runWithScene(scene);
        ke::Image frame = h.capture();
        // Stays -1 if no green pixel turns up, which is what the 0% case expects. The scan begins
        // 5 pixels left of the bar and ends 5 past it, so a bar drawn too far left is noticed too.
        int first = -1;
        for (int x = 95; x < 205 && first < 0; ++x)
            if (RenderHarness::at(frame, x, 55) == rgba(0, 255, 0))
                first = x;
        EXPECT_EQ(first, c.firstLit) << c.percent << "% from " << c.midpointX;
        // Without a lit pixel, first is -1 and would be read as a column outside the frame.
        if (first >= 0) {
            EXPECT_EQ(runLength(frame, first, 55, rgba(0, 255, 0)), c.litWidth) << c.percent << "% from " << c.midpointX;
            // The full height stays lit.
            EXPECT_EQ(RenderHarness::at(frame, first, 50), rgba(0, 255, 0));
            // The bar covers rows 50..59, so this is its top row and the check before it the
            // bottom one.
            EXPECT_EQ(RenderHarness::at(frame, first, 59), rgba(0, 255, 0));
        }
    }
}

TEST(Scale9Sprite, CornersKeepTheirSizeWhileTheMiddleStretches)
{
    RenderHarness h;
    // 30 x 30: 10-pixel red border, green centre.
    ke::Image img = solid(30, 30, 255, 0, 0);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            img.setPixel(x, y, 0, 255, 0, 255);
    // The panel below is created by this name and no such file is written, so the frame has to be
    // in the cache first.
    ke::SpriteFrameCache::getInstance()->addSpriteFrame(
        ke::SpriteFrame::createWithTexture(ke::Texture2D::createWithImage(img)), "test/nine.png");
    // The inner rectangle starts at (10, 10) and is 10 x 10, which leaves 30 - 10 - 10 = 10 pixels
    // on the far sides: nine cells of equal size.
    ke::Scale9Sprite* panel = ke::Scale9Sprite::create("test/nine.png", ke::Rect(), ke::Rect(10, 10, 10, 10));
    ASSERT_NE(panel, nullptr);
    // The middle has to grow from 10 x 10 to 180 x 40. If the whole picture were scaled instead,
    // the side borders would be 10 * 200 / 30, about 67 pixels wide.
    panel->setContentSize(ke::Size(200, 60));
    panel->setAnchorPoint(ke::Vec2());
    panel->setPosition(100, 100);
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(panel);
    ke::Director::getInstance()->runWithScene(scene);
    ke::Image frame = h.capture();
    // Border 10 wide on the left and right, 10 high at the top and bottom; centre 180 x 40.
    EXPECT_EQ(runLength(frame, 100, 130, rgba(255, 0, 0)), 10);
    EXPECT_EQ(runLength(frame, 110, 130, rgba(0, 255, 0)), 180);
    EXPECT_EQ(runLength(frame, 290, 130, rgba(255, 0, 0)), 10);
    // Going up column 150, each change of colour is checked on both sides: border 100..109, centre
    // 110..149, border 150..159, then background from 160.
    EXPECT_EQ(RenderHarness::at(frame, 150, 109), rgba(255, 0, 0));
    EXPECT_EQ(RenderHarness::at(frame, 150, 110), rgba(0, 255, 0));
    EXPECT_EQ(RenderHarness::at(frame, 150, 149), rgba(0, 255, 0));
    EXPECT_EQ(RenderHarness::at(frame, 150, 150), rgba(255, 0, 0));
    EXPECT_EQ(RenderHarness::at(frame, 150, 160), rgba(0, 0, 0));
}

TEST(LabelTTF, MapsFontNamesAndTintsItsText)
{
    RenderHarness h;
    ke::FontCache* fonts = ke::FontCache::getInstance();
    // Only the file name is searched for in the resolved path, so the folder the fonts lie in does
    // not matter to the test.
    EXPECT_NE(fonts->resolve("fonts/Impact").find("DejaVuSansCondensed-Bold"), std::string::npos);
    EXPECT_NE(fonts->resolve("Arial").find("DejaVuSans.ttf"), std::string::npos);

    ke::LabelTTF* label = ke::LabelTTF::create("HI", "fonts/Impact", 40);
    EXPECT_EQ(label->getString(), "HI");
    EXPECT_GT(label->getContentSize().width, 30.0f);
    EXPECT_GT(label->getContentSize().height, 30.0f);
    // With a box given, the content size is the box itself, however little of it the text fills.
    ke::LabelTTF* boxed = ke::LabelTTF::create("a b c d e f g h", "Arial", 20, ke::Size(60, 200),
                                                ke::TextHAlignment::Left, ke::TextVAlignment::Center);
    EXPECT_EQ(boxed->getContentSize().width, 60.0f);
    EXPECT_EQ(boxed->getContentSize().height, 200.0f);
    ke::LabelTTF* chinese = ke::LabelTTF::create("正式版", "Arial", 24);
    EXPECT_GT(chinese->getContentSize().width, 50.0f); // drawn with the CJK fallback, not as empty boxes

    label->setColor(ke::Color3B(255, 0, 0));
    // With the anchor at the corner, the label's rectangle starts exactly at its position (10,
    // 10), where the pixel loops below start.
    label->setAnchorPoint(ke::Vec2());
    label->setPosition(10, 10);
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(label);
    ke::Director::getInstance()->runWithScene(scene);
    ke::Image frame = h.capture();
    int red = 0, other = 0;
    for (int y = 10; y < 10 + static_cast<int>(label->getContentSize().height); ++y)
        for (int x = 10; x < 10 + static_cast<int>(label->getContentSize().width); ++x) {
            // Red is in the top byte, then green, blue and alpha. A pixel with any green or blue
            // counts as other; a darker red from a smoothed glyph edge counts as neither.
            std::uint32_t p = RenderHarness::at(frame, x, y);
            if (p == rgba(255, 0, 0))
                ++red;
            else if (((p >> 16) & 0xff) != 0 || ((p >> 8) & 0xff) != 0)
                ++other;
        }
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0) << "the text must be tinted red only";
}

TEST(LabelTTF, DrawsItsOutlineAndShadowUnderTheFillWithoutGrowing)
{
    RenderHarness h;
    // Draws one label on a red layer and counts the pixels by exact colour. The red ground
    // matters: on the black background of the other tests a black shadow could not be told apart.
    auto count = [&](bool stroke, bool shadow) {
        ke::Scene* scene = ke::Scene::create();
        scene->addChild(ke::LayerColor::create(ke::Color4B(255, 0, 0, 255)));
        ke::LabelTTF* label = ke::LabelTTF::create("HI", "fonts/Impact", 40);
        // Measured before the effects are switched on, so the two checks below show that neither
        // of them enlarges the label.
        const ke::Size plain = label->getContentSize();
        if (stroke)
            label->enableStroke(ke::Color3B(0, 0, 255), 3);
        if (shadow)
            label->enableShadow(ke::Vec2(4, -4), 255);
        EXPECT_EQ(label->getContentSize().width, plain.width);
        EXPECT_EQ(label->getContentSize().height, plain.height);
        label->setPosition(100, 100);
        scene->addChild(label);
        ke::Director::getInstance()->runWithScene(scene);
        ke::Image frame = h.capture();
        std::map<std::string, int> seen;
        for (int y = 40; y < 160; ++y)
            for (int x = 40; x < 160; ++x) {
                const std::uint32_t p = RenderHarness::at(frame, x, y);
                // Blended edge pixels and the red ground both land in "other", so the remaining
                // counts hold pure colours only.
                seen[p == rgba(255, 255, 255) ? "fill" : p == rgba(0, 0, 255) ? "outline" : p == rgba(0, 0, 0) ? "shadow" : "other"]++;
            }
        // The next call runs a scene of its own in the same harness, so the director is reset
        // first.
        ke::Director::getInstance()->reset();
        return seen;
    };
    auto plain = count(false, false);
    auto outlined = count(true, false);
    auto shadowed = count(true, true);
    EXPECT_GT(plain["fill"], 100);
    // A colour that never appeared has no entry; the subscript then adds one with 0, which is why
    // the maps are not const.
    EXPECT_EQ(plain["outline"], 0);
    EXPECT_GT(outlined["outline"], plain["fill"] / 3) << "a 3-point outline around the glyphs";
    EXPECT_EQ(outlined["fill"], plain["fill"]) << "the fill is drawn over the outline, unchanged";
    // With no black in the outlined label, the black counted in the next check can only come from
    // the shadow.
    EXPECT_EQ(outlined["shadow"], 0);
    EXPECT_GT(shadowed["shadow"], 50) << "the shadow shows below and right of the outline";
    EXPECT_EQ(shadowed["fill"], plain["fill"]);
}

TEST(LabelTTF, OneOpenFontPerFileWhateverTheSizesAndEachLabelAtItsOwn)
{
    RenderHarness h;
    ke::FontCache* fonts = ke::FontCache::getInstance();
    // openFonts() is compared with exact numbers below, so fonts opened earlier must not be
    // counted.
    fonts->clear();
    // Text fitted to a box asks for size after size: the file is opened once, and every label is
    // laid out at the size it asked for, also after others asked for other sizes.
    std::vector<float> heights;
    // Four labels, at sizes 30, 26, 22 and 18.
    for (int size = 30; size >= 18; size -= 4)
        heights.push_back(ke::LabelTTF::create("Hg", "Arial", static_cast<float>(size))->getContentSize().height);
    EXPECT_EQ(fonts->openFonts(), 1u);
    for (std::size_t i = 1; i < heights.size(); ++i)
        EXPECT_LT(heights[i], heights[i - 1]) << "size " << 30 - 4 * static_cast<int>(i);
    // The shared font was last used at 18, so an equal height shows that a label does not inherit
    // the size of the one before it.
    EXPECT_EQ(ke::LabelTTF::create("Hg", "Arial", 30)->getContentSize().height, heights.front())
        << "back to the first size, the same box";
    // Chinese text takes the CJK font, at its size too; the Latin font stays open beside it.
    const float small = ke::LabelTTF::create("正式版", "Arial", 16)->getContentSize().height;
    const float large = ke::LabelTTF::create("正式版", "Arial", 32)->getContentSize().height;
    EXPECT_EQ(fonts->openFonts(), 2u);
    // Twice the size should give about twice the height; 1.6 leaves room for rounding. A small
    // height of 20 asks for more than 32.
    EXPECT_GT(large, small * 1.6f);
}

TEST(LabelTTF, WrapsAtItsBoxByTheLineBreakRules)
{
    RenderHarness h;
    ke::LabelTTF* label = ke::LabelTTF::create("时间到了！复活后可以重新挑战本关，已有的进度不会丢失。", "fonts/Impact", 20,
                                               ke::Size(150, 0), ke::TextHAlignment::Left);
    ASSERT_GE(label->getLines().size(), 3u);
    for (const std::string& line : label->getLines()) {
        // Has to stop the test here, since front() on an empty string below would be undefined.
        ASSERT_FALSE(line.empty());
        EXPECT_FALSE(ke::LineBreak::isClosing(ke::utf8ToUtf32(line).front())) << line;
        // Each line is measured by laying it out again in the same font and size without a box.
        EXPECT_LE(ke::LabelTTF::create(line, "fonts/Impact", 20)->getContentSize().width, 150.0f) << line;
    }
    EXPECT_EQ(label->getContentSize().width, 150.0f);
    ke::LabelTTF* lines = ke::LabelTTF::create("one\ntwo\n\nfour", "Arial", 20);
    // The empty line between the two breaks counts: "one", "two", "" and "four".
    EXPECT_EQ(lines->getLines().size(), 4u);
}

TEST(MotionStreak, AddsPointsAsItMovesAndFadesThemOut)
{
    RenderHarness h;
    ke::Scene* scene = ke::Scene::create();
    ke::Image white = solid(8, 8, 255, 255, 255);
    ke::MotionStreak* streak =
        ke::MotionStreak::create(1.0f, 4, 8, ke::Color3B(255, 255, 0), ke::Texture2D::createWithImage(white));
    // This becomes the streak's first point, the one counted after the short move below.
    streak->setPosition(100, 100);
    scene->addChild(streak);
    ke::Director::getInstance()->runWithScene(scene);
    streak->setPosition(102, 100); // shorter than the minimum piece: no point
    EXPECT_EQ(streak->getPointCount(), 1u);
    for (int x = 110; x <= 300; x += 10)
        streak->setPosition(static_cast<float>(x), 100);
    // Steps of 10 from 110 to 300 add 20 points to the first one. They are added by setPosition
    // itself, as no frame runs in between.
    EXPECT_EQ(streak->getPointCount(), 21u);
    ke::Image frame = h.capture();
    EXPECT_EQ((RenderHarness::at(frame, 250, 100) >> 8) & 0xff, 0u); // yellow: no blue
    // The top byte is red. A bound of 200 instead of 255 tolerates a little fading before the
    // capture.
    EXPECT_GT(RenderHarness::at(frame, 250, 100) >> 24, 200u);
    EXPECT_EQ(RenderHarness::at(frame, 250, 110), rgba(0, 0, 0)); // 8 wide: y 96..104
    // Longer than the fade time of 1.0 given at creation, so even the newest point expires while
    // the streak stands still.
    h.driver().advance(1.1);
    EXPECT_EQ(streak->getPointCount(), 0u);
    frame = h.capture();
    EXPECT_EQ(RenderHarness::at(frame, 250, 100), rgba(0, 0, 0));
}

TEST(Renderer, UnsupportedBlendFallsBackAndIsLoggedOnce)
{
    RenderHarness h;
    // Has to exist before the first frame is drawn, as the message comes from drawing.
    LogCapture log;
    ke::Scene* scene = ke::Scene::create();
    for (int i = 0; i < 3; ++i) {
        ke::Sprite* s = ke::Sprite::createWithTexture(ke::Texture2D::createWithImage(solid(10, 10, 200, 0, 0)));
        s->setBlendFunc({ke::BlendFactor::One, ke::BlendFactor::DstAlpha});
        // Centres 20 apart keep the 10-pixel sprites from overlapping, so no pixel is added to
        // twice and the colour stays 200.
        s->setPosition(50 + 20 * i, 50);
        scene->addChild(s);
    }
    ke::Director::getInstance()->runWithScene(scene);
    ke::Image frame = h.capture();
    // The picture is not needed: a second frame draws the three sprites again, giving the message
    // more chances to repeat.
    h.capture();
    EXPECT_EQ(RenderHarness::at(frame, 50, 50), rgba(200, 0, 0)); // added onto black
    EXPECT_TRUE(log.contains("cannot blend (one, dst alpha)")) << log.all();
    std::string all = log.all();
    // First and last occurrence coincide when there is just one. They would also match with none,
    // which the contains check above rules out.
    EXPECT_EQ(all.find("cannot blend"), all.rfind("cannot blend")) << all;
}
