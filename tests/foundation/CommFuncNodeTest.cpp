// Common helpers that build or move nodes: stock animations, the touch blocker, the background
// sprite, localized frame names, scratch files and the share screenshot.
#include "FoundationStage.h"

#include "foundation/CommFunc.h"

#include "engine/actions/Animate.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/input/Menu.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Runs the shared helpers on a live stage and checks what they leave behind: scales and positions
// over time, frames shown, touches let through, files written. Each test gets its own stage and
// empty scene from the fixture, adds nodes to that scene, calls a helper and advances the virtual
// clock to chosen moments before comparing. Animation checks depend on cumulative time, so
// inserting or changing one advance shifts every later check in the same test.
class CommFuncNodeTest : public ::testing::Test {
protected:
    void SetUp() override { m_scene = m_stage.runEmptyScene(); }

    // The scene keeps the node alive as its child, so the returned pointer is good only until the
    // node is removed.
    ke::Node* addNodeAt(float x, float y)
    {
        ke::Node* node = ke::Node::create();
        node->setPosition(x, y);
        m_scene->addChild(node);
        return node;
    }

    FoundationStage m_stage;
    // Borrowed from the stage and set again for each test, since GoogleTest builds a new fixture
    // every time; nothing here releases it.
    ke::Scene* m_scene = nullptr;
};

TEST_F(CommFuncNodeTest, PopCallsBackOnceAfterItsFourScalesAndIgnoresASecondTap)
{
    ke::Node* button = addNodeAt(100, 100);
    std::vector<ke::Node*> calls;
    auto tapped = [&](ke::Node* n) { calls.push_back(n); };
    CommFunc::doTanAnim(button, tapped);

    struct Check {
        double at;
        float scale;
        std::size_t calls;
    };
    // Times count from the first tap. The scale of -1 at 0.32 s marks a moment inside the last
    // step, where only the missing callback is checked; by 0.35 s the pop has ended and called
    // back.
    const Check checks[] = {{0.1, 1.2f, 0}, {0.2, 0.9f, 0}, {0.3, 1.1f, 0}, {0.32, -1.0f, 0}, {0.35, 1.0f, 1}};
    double now = 0;
    for (const Check& c : checks) {
        // The table holds absolute times, while the clock takes steps, so only the difference is
        // advanced.
        m_stage.driver().advance(c.at - now);
        now = c.at;
        if (c.scale > 0) {
            EXPECT_NEAR(button->getScale(), c.scale, 0.02f) << "at " << c.at << " s";
        }
        EXPECT_EQ(calls.size(), c.calls) << "at " << c.at << " s";
        // The exact comparison works because the value is the very literal from the table, not a
        // computed sum.
        if (c.at == 0.2) {
            CommFunc::doTanAnim(button, tapped); // second tap while popping
        }
    }
    // If the second tap had been queued or had started its own pop, its callback would arrive
    // within this second.
    m_stage.driver().advance(1.0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], button);

    // Once it has settled, the next tap pops again.
    CommFunc::doTanAnim(button, tapped);
    // A full pop takes 0.35 s, so 0.4 s is enough for the second callback.
    m_stage.driver().advance(0.4);
    EXPECT_EQ(calls.size(), 2u);
}

// A layer that counts its button calls. It is created autoreleased, so it lives on only while
// somebody retains it, which lets a test see whether the pop does.
class Dialog : public ke::Layer {
public:
    static Dialog* create()
    {
        auto* d = new Dialog();
        d->autorelease();
        return d;
    }
    void onButton(ke::Node*) { ++pressed; }
    int pressed = 0;
};

TEST_F(CommFuncNodeTest, PopWithATargetKeepsTheTargetUntilTheCallback)
{
    Dialog* dialog = Dialog::create();
    // The guard keeps the dialog readable after the pop has let go of it; without it the count
    // below could not be read.
    ke::RefGuard<Dialog> watch(dialog);
    ke::Node* button = addNodeAt(0, 0);
    CommFunc::doTanAnim(button, dialog, &Dialog::onButton);
    // Nothing but the pop holds the dialog now (the guard aside).
    m_stage.driver().advance(0.5);
    EXPECT_EQ(dialog->pressed, 1);
    m_stage.driver().advance(0.1);
    // A count of 1 is the guard's own reference, so the pop has given back its hold after the
    // callback.
    EXPECT_EQ(dialog->getReferenceCount(), 1u);
}

TEST_F(CommFuncNodeTest, DropInEndsTenPointsShortOfItsDistanceBelowTheStart)
{
    struct Case {
        float duration;
        float distance;
        bool delayFirst;
        float delay;
    };
    // The end height is 240 - distance + 10: 150 for a distance of 100, -230 for 480. With
    // distance 0 the dialog even ends 10 points above its start.
    const Case cases[] = {{0.3f, 100.0f, false, 0.0f}, {0.5f, 480.0f, false, 0.0f}, {0.3f, 100.0f, true, 0.4f},
                          {0.2f, 0.0f, false, 0.0f}};
    for (const Case& c : cases) {
        ke::Node* dialog = addNodeAt(400, 240);
        CommFunc::doDropAnim(dialog, c.duration, c.distance, c.delayFirst, c.delay);
        std::ostringstream what;
        what << "duration " << c.duration << " distance " << c.distance << " delay " << (c.delayFirst ? c.delay : 0);
        if (c.delayFirst) {
            // Just before the delay runs out the dialog must not have moved at all.
            m_stage.driver().advance(c.delay - 0.02);
            EXPECT_EQ(dialog->getPositionY(), 240.0f) << what.str();
        }
        // The time beyond the drop itself has to outlast everything the helper runs after it,
        // since the next check wants no action left.
        m_stage.driver().advance(c.duration + 0.6 + 0.05 + (c.delayFirst ? c.delay : 0));
        EXPECT_EQ(dialog->getNumberOfRunningActions(), 0u) << what.str();
        EXPECT_NEAR(dialog->getPositionY(), 240.0f - c.distance + 10.0f, 1e-3) << what.str();
        EXPECT_EQ(dialog->getPositionX(), 400.0f) << what.str();
    }
}

TEST_F(CommFuncNodeTest, ExitDipsThenRisesByTheDistanceAndCallsBack)
{
    ke::Node* dialog = addNodeAt(400, 240);
    int done = 0;
    // The callback removes the very node whose action is calling it, so the helper must cope with
    // losing the node at that point.
    CommFunc::doUpAnim(dialog, 0.3f, 480.0f, 2.0f, [&](ke::Node* n) {
        ++done;
        n->removeFromParentAndCleanup(true);
    });
    m_stage.driver().advance(0.05);
    // The exit begins with a dip: 50 points down within 0.05 s.
    EXPECT_NEAR(dialog->getPositionY(), 190.0f, 1e-3);
    // This brings the clock to 0.2 s, halfway through the 0.3 s rise that follows the dip. The
    // rise is 50 + 480 = 530 points, so a quarter of it puts the dialog near 322.
    m_stage.driver().advance(0.15);
    // Ease-in: after half the rise it has covered a quarter of the way (rate 2).
    EXPECT_NEAR(dialog->getPositionY(), 190.0f + 530.0f * 0.25f, 8.0f);
    m_stage.driver().advance(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);

    ke::Node* banner = addNodeAt(0, 0);
    // The callback can be left out. The dip cancels out, so the banner ends exactly 100 points
    // above its start.
    CommFunc::doUpAnim(banner, 0.2f, 100.0f, 3.0f);
    m_stage.driver().advance(0.5);
    EXPECT_NEAR(banner->getPositionY(), 100.0f, 1e-3);
}

// A touch-enabled layer that counts the touches it is offered.
class Counter : public ke::Layer {
public:
    // Touch is enabled before the layer joins a scene, so callers only have to add it.
    static Counter* create()
    {
        auto* c = new Counter();
        c->setTouchEnabled(true);
        c->autorelease();
        return c;
    }
    // Returning true claims the touch, and the count rises once per tap that gets through.
    bool onTouchBegan(ke::Touch*) override
    {
        ++began;
        return true;
    }
    int began = 0;
};

TEST_F(CommFuncNodeTest, TouchBlockerSwallowsEveryTouchBelowTheDialog)
{
    Counter* screen = Counter::create();
    m_scene->addChild(screen);
    m_stage.driver().tap(ke::Vec2(100, 100));
    // Confirms that the layer receives taps at all; otherwise an unchanged count later would prove
    // nothing.
    ASSERT_EQ(screen->began, 1);

    ke::Menu* blocker = CommFunc::createBackgroundTarget();
    EXPECT_EQ(blocker->getPosition(), ke::Vec2(0, 0));
    // The higher z order puts the blocker above the screen layer, so it is offered the touches
    // first.
    m_scene->addChild(blocker, 10);
    m_stage.driver().frames(1);
    // Points close to the corners and the middle of the 800 x 480 window, to show that no edge is
    // left uncovered.
    const ke::Vec2 points[] = {{1, 1}, {400, 240}, {799, 479}, {10, 470}};
    for (const ke::Vec2& p : points) {
        m_stage.driver().tap(p);
        EXPECT_EQ(screen->began, 1) << "tap at " << p.x << "," << p.y;
    }
    // It is invisible: the frame shows the screen as before.
    ke::Image frame = m_stage.harness().capture();
    // The mask drops the lowest byte, so only the upper three bytes have to be zero.
    EXPECT_EQ(kt::RenderHarness::at(frame, 400, 240) & 0xffffff00u, 0u) << kt::hexColor(frame.pixel(400, 240));

    blocker->removeFromParentAndCleanup(true);
    m_stage.driver().frames(1);
    m_stage.driver().tap(ke::Vec2(400, 240));
    // Once the blocker is gone, taps reach the screen again, so it leaves no lasting hold on the
    // input.
    EXPECT_EQ(screen->began, 2);
}

TEST_F(CommFuncNodeTest, BackgroundCoversTheWindowWithTheLargerRatio)
{
    struct Case {
        float width, height;
        float scale;
    };
    // The scale is the larger of width / 800 and height / 480. For 1024 x 768 these are 1.28 and
    // 1.6, so 1.6 is used; for 960 x 540 they are 1.2 and 1.125. The larger one leaves no bare
    // strip, at the cost of cutting off the longer side.
    const Case cases[] = {{800, 480, 1.0f}, {1024, 768, 1.6f}, {1600, 480, 2.0f}, {400, 480, 1.0f}, {960, 540, 1.2f}};
    for (const Case& c : cases) {
        // The window size must be set before the sprite is made, since scale and position are
        // worked out from it there.
        ke::Director::getInstance()->setWinSize(ke::Size(c.width, c.height));
        ke::Sprite* bg = CommFunc::getBgSprite("welcome.png");
        ASSERT_NE(bg, nullptr);
        EXPECT_FLOAT_EQ(bg->getScaleX(), c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(bg->getScaleY(), c.scale) << c.width << " x " << c.height;
        EXPECT_EQ(bg->getPosition(), ke::Vec2(c.width / 2, c.height / 2)) << c.width << " x " << c.height;
    }
    // A missing picture gives null instead of an empty sprite, so callers have to check.
    EXPECT_EQ(CommFunc::getBgSprite("no_such_picture.png"), nullptr);
}

TEST_F(CommFuncNodeTest, LocalizedFrameNameFallsBackToEnglishWithoutLookingItUp)
{
    ke::Texture2D* texture = ke::TextureCache::getInstance()->addImage("welcome.png");
    ASSERT_NE(texture, nullptr);
    // All three names share one texture, as only the names matter for the lookup. There is
    // deliberately no logo_en.png: Chinese "logo" must still return that name, so the fallback is
    // not checked against the cache.
    for (const char* name : {"title_cn.png", "title_en.png", "logo_ja.png"}) {
        ke::SpriteFrameCache::getInstance()->addSpriteFrame(ke::SpriteFrame::createWithTexture(texture), name);
    }
    struct Case {
        const char* locale;
        const char* stem;
        const char* frame;
    };
    const Case cases[] = {
        {"zh_CN", "title", "title_cn.png"}, {"ja_JP", "title", "title_en.png"}, {"en_US", "title", "title_en.png"},
        {"ja_JP", "logo", "logo_ja.png"},   {"zh_CN", "logo", "logo_en.png"},   {"fr_FR", "none", "none_en.png"},
    };
    for (const Case& c : cases) {
        // The override decides the language suffix, so it has to be in place before each lookup.
        ke::Device::setLanguageOverride(ke::Device::languageFromLocale(c.locale));
        EXPECT_EQ(CommFunc::getLocalizableBigPng(c.stem), c.frame) << c.locale << " " << c.stem;
    }
}

TEST_F(CommFuncNodeTest, FrameAnimationsPlayTheNumberedFramesAndEndAsAsked)
{
    ke::Texture2D* texture = ke::TextureCache::getInstance()->addImage("welcome.png");
    ASSERT_NE(texture, nullptr);
    // Frames "spin1.png" .. "spin5.png" and the sprite's own frame, each a different area.
    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    // Frame i takes the 20-point square starting at x = 20 * i, so no two frames share an area and
    // each can be told apart on the sprite.
    auto frameAt = [&](int i) {
        return ke::SpriteFrame::create(texture, ke::Rect(i * 20.0f, 0, 20, 20), false, ke::Vec2(), ke::Size(20, 20));
    };
    // Frames 1 and 5 are never expected; they are there so that a range off by one shows up as a
    // wrong number.
    for (int i = 1; i <= 5; ++i) {
        cache->addSpriteFrame(frameAt(i), "spin" + std::to_string(i) + ".png");
    }
    // Returns the number of the spin frame on display, or 0 when none of the five matches.
    auto shown = [&](ke::Sprite* sprite) {
        for (int i = 1; i <= 5; ++i) {
            if (sprite->isFrameDisplayed(cache->getSpriteFrameByName("spin" + std::to_string(i) + ".png"))) {
                return i;
            }
        }
        return 0; // its own frame
    };

    struct Case {
        bool restore; // variant 1
        bool loop;
        std::vector<int> framesAt; // every 0.1 s from 0.05 s on, frames 2, 3, 4 at 0.1 s each
        int finalFrame;            // after 1 s
    };
    // Played once, variant 1 returns to the sprite's own frame and variant 2 stays on the last
    // one. Looping goes from 4 straight back to 2, without showing the own frame in between even
    // in variant 1. A final frame of -1 means the loop never ends, so only the running action is
    // checked.
    const Case cases[] = {
        {true, false, {2, 3, 4}, 0},
        {false, false, {2, 3, 4}, 4},
        {false, true, {2, 3, 4, 2, 3, 4, 2}, -1},
        {true, true, {2, 3, 4, 2, 3}, -1},
    };
    for (const Case& c : cases) {
        ke::Sprite* sprite = ke::Sprite::createWithSpriteFrame(frameAt(0));
        m_scene->addChild(sprite);
        // The arguments ask for 3 frames of 0.1 s starting at number 2, which gives 2, 3 and 4.
        ke::Animate* animate = c.restore ? CommFunc::createAnimateWithFrameName1("spin", 3, 0.1f, c.loop, 2)
                                         : CommFunc::createAnimateWithFrameName2("spin", 3, 0.1f, c.loop, 2);
        ASSERT_NE(animate, nullptr);
        sprite->runAction(animate);
        const std::string what = std::string(c.restore ? "variant 1" : "variant 2") + (c.loop ? " looping" : "");
        // Sampling in the middle of each 0.1 s frame keeps the checks clear of the moments when
        // frames change.
        m_stage.driver().advance(0.05);
        for (std::size_t i = 0; i < c.framesAt.size(); ++i) {
            EXPECT_EQ(shown(sprite), c.framesAt[i]) << what << " at " << 0.05 + 0.1 * i << " s";
            m_stage.driver().advance(0.1);
        }
        m_stage.driver().advance(1.0);
        if (c.finalFrame >= 0) {
            EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << what;
            EXPECT_EQ(shown(sprite), c.finalFrame) << what << " at the end";
        } else {
            EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u) << what << " still loops";
        }
        // Removal with cleanup also stops the endless actions, so a looping sprite does not carry
        // on into the next case.
        sprite->removeFromParentAndCleanup(true);
    }
}

TEST_F(CommFuncNodeTest, ScratchFilesGoToTmpDirOnly)
{
    const std::string tmpDir = ke::FileUtils::getInstance()->getWritablePath() + "tmpDir/";
    // Without the folder nothing is written (and nothing is created).
    CommFunc::saveFile("x", "game_qq.plist");
    EXPECT_FALSE(std::filesystem::exists(tmpDir));

    // The helper does not create the folder, so the test has to do it before a write can succeed.
    std::filesystem::create_directories(tmpDir);
    CommFunc::saveFile("<plist>first</plist>", "game_qq.plist");
    // The second text is shorter than the first, so leftovers of an old file that was not
    // truncated would show up in the comparison.
    CommFunc::saveFile("second", "game_qq.plist");
    std::ifstream in(tmpDir + "game_qq.plist");
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "second");

    // A name is a file of tmpDir, never a path out of it.
    for (const char* name : {"../settings.plist", "/tmp/x", "..", "", "a/b"}) {
        CommFunc::saveFile("evil", name);
    }
    // Had "../settings.plist" been joined to the folder unchecked, the file would have appeared
    // here, one level above tmpDir.
    EXPECT_FALSE(std::filesystem::exists(ke::FileUtils::getInstance()->getWritablePath() + "settings.plist"));
    EXPECT_FALSE(std::filesystem::exists(tmpDir + "a"));
}

TEST_F(CommFuncNodeTest, ShareScreenshotIsAnRgbPictureOfTheRunningScene)
{
    m_scene->addChild(ke::LayerColor::create(ke::Color4B(10, 200, 30, 255)));
    // Added after the green layer, so it is drawn over it, in the bottom-left 100 x 50 points.
    ke::LayerColor* corner = ke::LayerColor::create(ke::Color4B(250, 250, 0, 255), 100, 50);
    m_scene->addChild(corner);
    const std::string path = CommFunc::getSharePicturePath();
    EXPECT_EQ(path, m_stage.writableDir() + "/tmpshare.png");
    // Leaves text that is no picture at the target path, so decoding can succeed only if the
    // helper replaces it. The temporary stream closes at the end of the statement, before the
    // screenshot is taken.
    std::ofstream(path) << "an older picture";

    CommFunc::ScreenShootAndroid();

    std::vector<unsigned char> bytes = ke::FileUtils::getInstance()->readAll(path);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes[25], 2) << "PNG colour type: RGB without alpha";
    ke::Image shot = ke::Image::decode(bytes.data(), bytes.size());
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 480);
    EXPECT_EQ(kt::RenderHarness::at(shot, 400, 240), kt::rgba(10, 200, 30)) << kt::hexColor(shot.pixel(400, 240));
    EXPECT_EQ(kt::RenderHarness::at(shot, 50, 25), kt::rgba(250, 250, 0)) << "bottom-left stays at the bottom";
    // pixel counts rows from the top while at counts from the bottom. The yellow layer is 50
    // points high, so it fills rows 430 to 479 of the picture and row 475 lies inside it.
    EXPECT_EQ(shot.pixel(50, 475), kt::rgba(250, 250, 0)) << "rows top-down: the bottom rows come last";
    EXPECT_EQ(shot.pixel(50, 4), kt::rgba(10, 200, 30)) << "rows top-down: the top rows come first";
}

} // namespace
