// Pictures no node shows leave the caches when a scene has gone: textures read from files and whole
// sprite sheets, after a grace of scene changes in which nobody asked for them; what is shown, made
// from an image, added frame by frame or asked for lately stays, and a dropped sheet loads again.
#include "support/RenderHarness.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::string writePicture(const std::string& dir, const std::string& name)
{
    ke::Image image(4, 4);
    image.savePNG(dir + "/" + name);
    return dir + "/" + name;
}

// A sheet of two 2 x 2 frames, "<name>_a.png" and "<name>_b.png", on "<name>.png".
std::string writeSheet(const std::string& dir, const std::string& name)
{
    writePicture(dir, name + ".png");
    std::ofstream plist(dir + "/" + name + ".plist");
    plist << "<plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const char* part : {"_a", "_b"}) {
        plist << "<key>" << name << part << ".png</key><dict><key>frame</key><string>{{"
              << (part[1] == 'a' ? 0 : 2) << ",0},{2,2}}</string></dict>";
    }
    plist << "</dict><key>metadata</key><dict><key>textureFileName</key><string>" << name
          << ".png</string></dict></dict></plist>";
    return dir + "/" + name + ".plist";
}

} // namespace

TEST(UnusedPictures, TexturesFromFilesGoAfterTheirGraceImagesAndShownOnesStay)
{
    kt::RenderHarness h;
    ke::TextureCache* cache = ke::TextureCache::getInstance();
    const std::string shown = writePicture(h.tempDir(), "shown.png");
    const std::string loose = writePicture(h.tempDir(), "loose.png");
    ke::Sprite* sprite = ke::Sprite::create(shown);
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    ASSERT_NE(cache->addImage(loose), nullptr);
    ASSERT_NE(cache->addImage(ke::Image(2, 2), "made"), nullptr);
    ke::AutoreleasePool::current().drain();

    // Grace 2: kept by the call that closes the round it was asked in and by the next one.
    cache->removeUnusedFileTextures(2);
    EXPECT_NE(cache->getTextureForKey(loose), nullptr) << "asked for in the round just closed";
    cache->removeUnusedFileTextures(2);
    EXPECT_NE(cache->getTextureForKey(loose), nullptr) << "asked for in the round before";
    cache->removeUnusedFileTextures(2);
    EXPECT_EQ(cache->getTextureForKey(loose), nullptr) << "not asked for in the last two rounds";
    EXPECT_NE(cache->getTextureForKey(shown), nullptr) << "a sprite shows it";
    EXPECT_NE(cache->getTextureForKey("made"), nullptr)
        << "made from an image: the cache could not make it again";

    // Asking again renews the grace; a texture that nothing holds any more goes at grace 0.
    cache->addImage(loose);
    ke::AutoreleasePool::current().drain(); // the new texture is the cache's alone
    cache->removeUnusedFileTextures(2);
    EXPECT_NE(cache->getTextureForKey(loose), nullptr);
    sprite->release();
    cache->removeUnusedFileTextures(0);
    EXPECT_EQ(cache->getTextureForKey(shown), nullptr);
    EXPECT_EQ(cache->getTextureForKey(loose), nullptr);
    EXPECT_NE(cache->getTextureForKey("made"), nullptr);
    cache->removeTextureForKey("made");

    // Over an allowance, the largest unused pictures within their grace go first.
    ke::Image big(64, 64);
    big.savePNG(h.tempDir() + "/big.png");
    const std::string large = h.tempDir() + "/big.png";
    const std::string small = writePicture(h.tempDir(), "small.png");
    cache->addImage(large);
    cache->addImage(small);
    ke::AutoreleasePool::current().drain();
    cache->removeUnusedFileTextures(3, 64 * 64 * 4 - 1);
    EXPECT_EQ(cache->getTextureForKey(large), nullptr) << "the large one goes to stay within the allowance";
    EXPECT_NE(cache->getTextureForKey(small), nullptr) << "the small one fits";
    cache->removeUnusedFileTextures(0);
}

TEST(UnusedPictures, SheetsGoWholeWhenNothingShowsThemAndLoadAgain)
{
    kt::RenderHarness h;
    ke::SpriteFrameCache* frames = ke::SpriteFrameCache::getInstance();
    ke::TextureCache* textures = ke::TextureCache::getInstance();
    const std::string shown = writeSheet(h.tempDir(), "shownsheet");
    const std::string idle = writeSheet(h.tempDir(), "idlesheet");
    const std::string checked = writeSheet(h.tempDir(), "checkedsheet");
    for (const std::string& sheet : {shown, idle, checked})
        ASSERT_TRUE(frames->addSpriteFramesWithFile(sheet)) << sheet;
    ke::SpriteFrame* oneByOne =
        ke::SpriteFrame::createWithTexture(textures->addImage(ke::Image(2, 2), "loneframe"));
    frames->addSpriteFrame(oneByOne, "lone.png");
    // A sprite holds the texture of the frame it shows, not the frame.
    ke::Sprite* sprite = ke::Sprite::createWithSpriteFrameName("shownsheet_a.png");
    ASSERT_NE(sprite, nullptr);
    sprite->retain();
    ke::AutoreleasePool::current().drain();
    frames->removeUnusedSheets(1); // closes the round they were loaded in
    textures->removeUnusedFileTextures(1);

    // The next round: one sheet is checked before use (a screen being built), the idle one goes.
    EXPECT_TRUE(frames->isSheetLoaded(checked));
    EXPECT_EQ(frames->removeUnusedSheets(1), 1u);
    textures->removeUnusedFileTextures(0);
    EXPECT_FALSE(frames->isSheetLoaded(idle));
    EXPECT_EQ(frames->getSpriteFrameByName("idlesheet_a.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("idlesheet_b.png"), nullptr);
    EXPECT_EQ(textures->getTextureForKey(h.tempDir() + "/idlesheet.png"), nullptr)
        << "its picture went with it";
    EXPECT_TRUE(frames->isSheetLoaded(shown));
    EXPECT_NE(frames->getSpriteFrameByName("shownsheet_b.png"), nullptr) << "a sheet in use stays whole";
    EXPECT_TRUE(frames->isSheetLoaded(checked));
    EXPECT_NE(frames->getSpriteFrameByName("lone.png"), nullptr) << "frames added one by one stay";

    // Loaded again by whoever needs it, it shows as before.
    ASSERT_TRUE(frames->addSpriteFramesWithFile(idle));
    EXPECT_NE(ke::Sprite::createWithSpriteFrameName("idlesheet_b.png"), nullptr);

    sprite->release();
    ke::AutoreleasePool::current().drain();
    for (const std::string& sheet : {shown, idle, checked})
        frames->removeSpriteFramesFromFile(sheet);
    frames->removeSpriteFrameByName("lone.png");
    textures->removeUnusedFileTextures(0);
    textures->removeTextureForKey("loneframe");
}

TEST(UnusedPictures, TheDirectorDropsThemOnceTheOldSceneHasLeftTheStage)
{
    kt::RenderHarness h;
    ke::TextureCache* cache = ke::TextureCache::getInstance();
    ke::Director* director = ke::Director::getInstance();
    const std::string first = writePicture(h.tempDir(), "first.png");
    const std::string second = writePicture(h.tempDir(), "second.png");

    auto sceneShowing = [](const std::string& picture) {
        ke::Scene* scene = ke::Scene::create();
        scene->addChild(ke::Sprite::create(picture));
        return scene;
    };
    director->runWithScene(sceneShowing(first));
    h.driver().frames(1);
    // While a transition slides, the old scene is still on stage and keeps its picture. Then the
    // picture stays through the grace (the change that ends its round and the next two: a cycle of
    // three screens finds it again), and goes at the fourth; the running scene's stays.
    director->replaceScene(ke::TransitionSlideInT::create(0.5f, sceneShowing(second)));
    h.driver().frames(2);
    EXPECT_NE(cache->getTextureForKey(first), nullptr) << "sliding out, still shown";
    h.driver().advance(1.0);
    for (int change = 0; change < 2; ++change) {
        director->replaceScene(sceneShowing(second));
        h.driver().frames(1);
    }
    EXPECT_NE(cache->getTextureForKey(first), nullptr) << "within the grace";
    director->replaceScene(sceneShowing(second));
    h.driver().frames(1);
    EXPECT_EQ(cache->getTextureForKey(first), nullptr) << "no node shows it and nobody asked for it";
    EXPECT_NE(cache->getTextureForKey(second), nullptr);

    // Switched off, nothing goes.
    director->setDropsUnusedPictures(false);
    director->replaceScene(sceneShowing(first));
    for (int change = 0; change < 3; ++change) {
        director->replaceScene(sceneShowing(second));
        h.driver().frames(1);
    }
    EXPECT_NE(cache->getTextureForKey(first), nullptr);
    director->setDropsUnusedPictures(true);
}

TEST(UnusedPictures, ALargePictureToReadFirstDropsWhatScenesBeforeTheLastOneLeft)
{
    kt::RenderHarness h;
    ke::TextureCache* cache = ke::TextureCache::getInstance();
    ke::SpriteFrameCache* frames = ke::SpriteFrameCache::getInstance();
    ke::Director* director = ke::Director::getInstance();
    const std::string shown = writePicture(h.tempDir(), "shown.png");
    const std::string old = writePicture(h.tempDir(), "old.png");
    const std::string oldSheet = writeSheet(h.tempDir(), "oldsheet");
    const std::string recent = writePicture(h.tempDir(), "recent.png");
    const std::string small = writePicture(h.tempDir(), "small.png");
    // 512 x 512: 1 MB decoded, a large picture; 511 x 512 is not.
    ke::Image(512, 512).savePNG(h.tempDir() + "/large.png");
    ke::Image(511, 512).savePNG(h.tempDir() + "/almost.png");
    const std::string large = h.tempDir() + "/large.png";
    const std::string almost = h.tempDir() + "/almost.png";

    auto sceneShowing = [&] {
        ke::Scene* scene = ke::Scene::create();
        scene->addChild(ke::Sprite::create(shown));
        return scene;
    };
    director->runWithScene(sceneShowing());
    h.driver().frames(1);
    ASSERT_NE(cache->addImage(old), nullptr);
    ASSERT_TRUE(frames->addSpriteFramesWithFile(oldSheet));
    ke::AutoreleasePool::current().drain();
    for (int change = 0; change < 2; ++change) {
        director->replaceScene(sceneShowing());
        h.driver().frames(1);
    }
    ASSERT_NE(cache->getTextureForKey(old), nullptr) << "within the grace of scene changes";
    ASSERT_NE(cache->addImage(recent), nullptr);
    ke::AutoreleasePool::current().drain();

    // Smaller pictures read, and a large one already held, change nothing.
    ASSERT_NE(cache->addImage(small), nullptr);
    ASSERT_NE(cache->addImage(almost), nullptr);
    EXPECT_NE(cache->getTextureForKey(old), nullptr);
    // (Counted, not asked for: isSheetLoaded() would renew the sheet's grace.)
    const std::size_t sheets = frames->sheetCount();
    EXPECT_GE(sheets, 1u);

    ASSERT_NE(cache->addImage(large), nullptr);
    EXPECT_EQ(cache->getTextureForKey(old), nullptr) << "unused, last asked for two scene changes ago";
    EXPECT_EQ(frames->sheetCount(), sheets - 1) << "a sheet goes whole, the same way";
    EXPECT_FALSE(frames->isSheetLoaded(oldSheet));
    EXPECT_NE(cache->getTextureForKey(recent), nullptr) << "asked for since the last scene change";
    EXPECT_NE(cache->getTextureForKey(small), nullptr);
    EXPECT_NE(cache->getTextureForKey(shown), nullptr) << "a sprite shows it";
    ke::AutoreleasePool::current().drain();

    // With the dropping switched off, a large picture read leaves everything.
    director->setDropsUnusedPictures(false);
    cache->removeTextureForKey(large);
    for (int change = 0; change < 2; ++change) {
        director->replaceScene(sceneShowing());
        h.driver().frames(1);
    }
    ASSERT_NE(cache->addImage(large), nullptr);
    EXPECT_NE(cache->getTextureForKey(recent), nullptr);
    director->setDropsUnusedPictures(true);
}
