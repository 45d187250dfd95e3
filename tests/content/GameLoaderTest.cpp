// Every resource name of the manifest, looked up the way the game does at run time: the engine's
// file loader with the game's resource pack in front, the sheet, font and figure readers.
#include "ContentFixture.h"

#include "engine/BMFontConfiguration.h"
#include "engine/FileUtils.h"
#include "engine/FontCache.h"
#include "engine/PlistReader.h"
#include "engine/SkeletonData.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
std::string joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) out += "\n  " + p;
    return out;
}

} // namespace

class GameLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_writable = std::make_unique<ScopedTempDir>("kelvane-content");
        ke::FileUtils::destroyInstance();
        ke::FileUtils* files = ke::FileUtils::getInstance();
        files->setPackagePath(KELVANE_PACKAGE_DIR);
        files->setWritablePath(s_writable->path());
        ResPackMgr::purge();
        PackFileLoader::install();
    }

    static void TearDownTestSuite() {
        PackFileLoader::uninstall();
        ResPackMgr::purge();
        ke::SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        ke::TextureCache::getInstance()->removeAllTextures();
        ke::BMFontConfiguration::purgeCache();
        ke::SkeletonData::purgeCache();
        ke::FontCache::getInstance()->clear();
        ke::FileUtils::destroyInstance();
        s_writable.reset();
    }

    static std::unique_ptr<ScopedTempDir> s_writable;
};

std::unique_ptr<ScopedTempDir> GameLoaderTest::s_writable;

TEST_F(GameLoaderTest, ThePackIsServedFromItsCopyInTheWritableFolder) {
    ASSERT_GT(ResPackMgr::sharedMgr()->indexSize(), 0u) << "RES_INFO gave no index";
    EXPECT_EQ(ResPackMgr::sharedMgr()->getPath(), ke::FileUtils::getInstance()->getWritablePath() + "RES_DATA");
    EXPECT_TRUE(ResPackMgr::sharedMgr()->getFileDataByFileName("data/Localizable_en.plist"));
}

TEST_F(GameLoaderTest, EveryPictureSoundAndTableReadsThroughTheLoader) {
    std::vector<std::string> problems;
    for (const char* kind : {"file", "sound", "data", "font"})
        for (const auto& e : resourceManifest().ofKind(kind))
            if (ke::FileUtils::getInstance()->readAll(e.name).empty()) problems.push_back(std::string(kind) + " " + e.name);
    for (const char* lang : {"cn", "ja", "en"}) {
        const auto table = ke::PlistReader::dictionaryFromFile(std::string("data/Localizable_") + lang + ".plist");
        if (!table || table->empty()) problems.push_back(std::string("table ") + lang + " is no dictionary");
    }
    EXPECT_TRUE(problems.empty()) << "not readable:" << joined(problems);
}

