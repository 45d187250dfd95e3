// Sheets: frames by name with rotation and trim offsets, damaged entries skipped, frame-first lookup;
// the picture names that sprites and their kin report.
#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kt::RenderHarness;
using kt::rgba;

namespace {

// Builds one frame entry of a sheet. The texts go in exactly as given, so a caller can also write
// values that cannot be read. The rotation flag is an element of its own, <true/> or <false/>, not
// a text.
std::string frameEntry(const char* name, const char* frame, const char* offset, bool rotated, const char* source)
{
    return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + frame +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key><" +
           (rotated ? "true" : "false") + "/><key>sourceSize</key><string>" + source + "</string></dict>";
}

// An 8 x 8 sheet: a red 4 x 4 square at the top left; at (4, 0) a 4 x 2 picture stored turned
// clockwise (its red left column became the area's top row); a green 2 x 2 trimmed picture at (0, 4).
std::string writeSheet(const std::string& dir)
{
    // Image rows count from the top, so y = 0 here is the top row of the sheet.
    ke::Image sheet(8, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            sheet.setPixel(x, y, 255, 0, 0, 255);
    // The turned picture takes up 2 columns and 4 rows here, though its entry gives the upright
    // size, 4 x 2. Its top row is red and the rest blue, so a frame drawn without turning it back
    // shows red in the wrong place.
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 6; ++x)
            sheet.setPixel(x, y, y == 0 ? 255 : 0, 0, y == 0 ? 0 : 255, 255);
    for (int y = 4; y < 6; ++y)
        for (int x = 0; x < 2; ++x)
            sheet.setPixel(x, y, 0, 255, 0, 255);
    sheet.savePNG(dir + "/sheet.png");
    std::ofstream plist(dir + "/sheet.plist");
    // The first three entries are good. Of the others, "garbage.png" has no readable area,
    // "outside.png" reaches to 6 + 4 = 10 on a sheet 8 wide, "left-of-it.png" starts at -4, and
    // "not-a-number.png" has no usable x. "huge-offset.png" has a good area, but 1e39 doesn't fit
    // a float.
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
          << frameEntry("square.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}")
          << frameEntry("turned.png", "{{4,0},{4,2}}", "{0,0}", true, "{4,2}")
          << frameEntry("trimmed.png", "{{0,4},{2,2}}", "{1,-1}", false, "{4,4}")
          << frameEntry("garbage.png", "nonsense", "{0,0}", false, "{4,4}")
          << frameEntry("outside.png", "{{6,6},{4,4}}", "{0,0}", false, "{4,4}")
          << frameEntry("left-of-it.png", "{{-4,0},{4,4}}", "{0,0}", false, "{4,4}")
          << frameEntry("not-a-number.png", "{{+nan,0},{4,4}}", "{0,0}", false, "{4,4}")
          << frameEntry("huge-offset.png", "{{0,0},{4,4}}", "{1e39,0}", false, "{1e39,4}")
          << "</dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict>"
          << "</dict></plist>";
    // The plist stream closes when the function returns, so the caller gets the path of a finished
    // file.
    return dir + "/sheet.plist";
}

} // namespace

TEST(SpriteFrameCache, LoadsFramesAndSkipsDamagedEntries)
{
    RenderHarness h;
    auto* cache = ke::SpriteFrameCache::getInstance();
    const std::string sheet = writeSheet(h.tempDir());
    // Damaged entries do not make the whole sheet fail: the call still succeeds and the good
    // frames are there.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet));
    EXPECT_NE(cache->getSpriteFrameByName("square.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("garbage.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("outside.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("left-of-it.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("not-a-number.png"), nullptr);
    // The area is usable, so the frame is kept and only its offset falls back to 0. The check is
    // an ASSERT because the next line uses the pointer.
    ASSERT_NE(cache->getSpriteFrameByName("huge-offset.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("huge-offset.png")->getOffset().x, 0.0f);
    EXPECT_FALSE(cache->addSpriteFramesWithFile(h.tempDir() + "/missing.plist"));

    ke::Scene* scene = ke::Scene::create();
    struct Placed {
        const char* frame;
        ke::Vec2 at;
    };
    // With a zero anchor each position is the lower left corner of the frame's box, and 100 pixels
    // between them keep the pictures apart.
    const Placed placed[] = {{"square.png", {100, 100}}, {"turned.png", {200, 100}}, {"trimmed.png", {300, 100}}};
    for (const Placed& p : placed) {
        ke::Sprite* s = ke::Sprite::createWithSpriteFrameName(p.frame);
        ASSERT_NE(s, nullptr) << p.frame;
        s->setAnchorPoint(ke::Vec2());
        s->setPosition(p.at);
        scene->addChild(s);
    }
    ke::Director::getInstance()->runWithScene(scene);
    ke::Image frame = h.capture();
    struct Probe {
        const char* what;
        int x, y;
        std::uint32_t expected;
    };
    // World y grows upwards here. The trimmed picture is 2 wide in a box of 4, so centred it would
    // start at 1. The offset (1, -1) moves it to x 1 + 1 = 2 and y 1 - 1 = 0, which puts it at
    // 302..303 and 100..101.
    const Probe probes[] = {
        {"square", 100, 100, rgba(255, 0, 0)},
        {"square top right", 103, 103, rgba(255, 0, 0)},
        {"turned: left column red", 200, 101, rgba(255, 0, 0)},
        {"turned: rest blue", 201, 100, rgba(0, 0, 255)},
        {"turned: right end", 203, 101, rgba(0, 0, 255)},
        {"turned: only 2 high", 201, 102, rgba(0, 0, 0)},
        {"trimmed: moved by the offset", 302, 100, rgba(0, 255, 0)},
        {"trimmed: 2 x 2", 303, 101, rgba(0, 255, 0)},
        {"trimmed: not at the box origin", 300, 100, rgba(0, 0, 0)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(RenderHarness::at(frame, p.x, p.y), p.expected)
            << p.what << ": " << kt::hexColor(RenderHarness::at(frame, p.x, p.y));
    // Children keep the order they were added in, so index 2 is the trimmed sprite. Its size is
    // the untrimmed 4, not the 2 pixels that are drawn.
    EXPECT_EQ(scene->getChildren()[2]->getContentSize().width, 4.0f);

    // A name that is a frame wins over a file of the same name.
    ke::Sprite* byName = ke::Sprite::create("square.png");
    ASSERT_NE(byName, nullptr);
    // Comparing with the cached frame shows which picture was chosen; a non-null sprite alone
    // would not.
    EXPECT_TRUE(byName->isFrameDisplayed(cache->getSpriteFrameByName("square.png")));
    cache->removeSpriteFramesFromFile(sheet);
    EXPECT_EQ(cache->getSpriteFrameByName("square.png"), nullptr);
}

// A sheet names its picture beside itself: a name that leaves the sheet's folder is not followed.
TEST(SpriteFrameCache, TextureNamesOutsideTheSheetsFolderAreRefused)
{
    RenderHarness h;
    // The real sheet.png lies one folder above the one used below. A name that was followed would
    // find a picture there, so the refusal cannot come from a file that doesn't exist.
    writeSheet(h.tempDir());
    std::filesystem::create_directories(h.tempDir() + "/sub");
    // Three ways out of the folder: an absolute path, a direct step up, and a step up behind a
    // folder name. From "sub", the last one resolves to the same parent folder as the second.
    for (const std::string& name : {h.tempDir() + "/sheet.png", std::string("../sheet.png"), std::string("a/../../sheet.png")}) {
        // Each round writes the same file anew, and the temporary stream closes it before the
        // sheet is loaded.
        std::ofstream(h.tempDir() + "/sub/evil.plist")
            << "<plist version=\"1.0\"><dict><key>frames</key><dict>" << frameEntry("evil.png", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}")
            << "</dict><key>metadata</key><dict><key>textureFileName</key><string>" << name
            << "</string></dict></dict></plist>";
        EXPECT_FALSE(ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(h.tempDir() + "/sub/evil.plist")) << name;
        // A refused sheet must not leave its frames behind either, even though the frame entry
        // itself is well formed.
        EXPECT_EQ(ke::SpriteFrameCache::getInstance()->getSpriteFrameByName("evil.png"), nullptr) << name;
    }
}

// Scripts find nodes by the picture they show: each kind of picture node names it, and the name
// follows the frame an animation or a pressed menu item shows.
TEST(SpriteFrameCache, PictureNodesNameThePictureTheyShow)
{
    RenderHarness h;
    auto* cache = ke::SpriteFrameCache::getInstance();
    const std::string sheet = writeSheet(h.tempDir());
    ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet));
    const std::string file = h.tempDir() + "/sheet.png";

    // A sprite made from a file reports the path as it was given, while one made from a frame
    // reports the frame's name, not the sheet's picture.
    ke::Sprite* fromFile = ke::Sprite::create(file);
    ke::Sprite* fromFrame = ke::Sprite::create("square.png");
    ke::Sprite* fromFrameName = ke::Sprite::createWithSpriteFrameName("turned.png");
    // A sprite that shows only a part of a file still reports the whole file, so the rectangle
    // cannot be told from the name.
    ke::Sprite* part = ke::Sprite::create(file, ke::Rect(0, 0, 2, 2));
    ke::Sprite* plain = ke::Sprite::create();
    ke::Scale9Sprite* nine = ke::Scale9Sprite::create(file);
    ke::Scale9Sprite* nineFrame = ke::Scale9Sprite::createWithSpriteFrameName("trimmed.png");
    // The bar has no picture of its own and passes on the name of the sprite it was made with.
    ke::ProgressTimer* bar = ke::ProgressTimer::create(ke::Sprite::create("square.png"));
    // The table below is read through these pointers, so a failed creation has to stop the test
    // here.
    for (ke::Node* n : std::vector<ke::Node*>{fromFile, fromFrame, fromFrameName, part, plain, nine, nineFrame, bar})
        ASSERT_NE(n, nullptr);
    // A sprite without a picture and a plain node both answer with an empty name, so a search can
    // ask any node without knowing its kind.
    const std::pair<ke::Node*, std::string> named[] = {
        {fromFile, file},          {fromFrame, "square.png"}, {fromFrameName, "turned.png"},
        {part, file},              {plain, ""},               {nine, file},
        {nineFrame, "trimmed.png"}, {bar, "square.png"},       {ke::Node::create(), ""},
    };
    for (std::size_t i = 0; i < std::size(named); ++i)
        EXPECT_EQ(named[i].first->getPictureName(), named[i].second) << "node " << i;

    // An animation (or any frame change) renames the sprite; a texture of no file has no name.
    fromFile->setSpriteFrame(cache->getSpriteFrameByName("trimmed.png"));
    EXPECT_EQ(fromFile->getPictureName(), "trimmed.png");
    ke::Image image(2, 2);
    // The sprite showed "square.png" until now. A texture made from an image in memory has to
    // clear that name, or a search would find a picture no longer shown.
    fromFrame->setTexture(ke::Texture2D::createWithImage(image));
    EXPECT_EQ(fromFrame->getPictureName(), "");

    // The pictures are given in the order normal, pressed, disabled, and the name follows the
    // state the item is in.
    ke::MenuItemImage* item = ke::MenuItemImage::create("square.png", "turned.png", "trimmed.png");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getPictureName(), "square.png");
    item->selected();
    EXPECT_EQ(item->getPictureName(), "turned.png");
    // The item is released before it is disabled, so the last name comes from the disabled state
    // alone.
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(item->getPictureName(), "trimmed.png");
    // The cache is one shared instance, so the sheet's frames are taken out again at the end.
    cache->removeSpriteFramesFromFile(sheet);
}
