// Every resource name of the manifest, looked up the way the game does at run time: the engine's
// file loader with the game's resource pack in front, the sheet, font and figure readers.
#include "ContentFixture.h"

#include "engine/render/BMFontConfiguration.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontCache.h"
#include "engine/io/PlistReader.h"
#include "engine/render/SkeletonData.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {
// Reads manifest resources through the engine's own loaders, with the game's pack loader installed
// once for the whole suite. The suite setup points the file layer at the generated package and at
// a temporary writable folder, and the tests share that state along with the engine's caches. The
// picture, sheet and bitmap font tests gather their failures in a list, which joined() turns into
// one message, so a single run names every bad resource. Teardown empties the caches before the
// file layer and the folder go away.
std::string joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) out += "\n  " + p;
    return out;
}

// The lead byte gives the sequence length, and each following byte adds six bits. "时" is E6 97 B6:
// E6 >> 4 is 14, so three bytes, and 6, 0x17 and 0x36 combine to U+65F6. Input is taken to be
// valid UTF-8.
std::u32string utf32(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The size check keeps a sequence cut off at the end of the string from reading past it.
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

} // namespace

class GameLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_writable = std::make_unique<ScopedTempDir>("kelvane-content");
        // Any file layer left from earlier is dropped, so the paths set below apply to a new one.
        ke::FileUtils::destroyInstance();
        ke::FileUtils* files = ke::FileUtils::getInstance();
        files->setPackagePath(KELVANE_PACKAGE_DIR);
        files->setWritablePath(s_writable->path());
        // The pack manager is purged once the new paths are set and before the loader is
        // installed, so it doesn't carry over state tied to other folders.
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
        // Goes last: the pack's copy lies in this folder, so whatever may read from it is shut
        // down first.
        s_writable.reset();
    }

    // Static because the suite-level setup and teardown are static, and a pointer so that the
    // folder lasts exactly as long as the suite.
    static std::unique_ptr<ScopedTempDir> s_writable;
};

std::unique_ptr<ScopedTempDir> GameLoaderTest::s_writable;

TEST_F(GameLoaderTest, ThePackIsServedFromItsCopyInTheWritableFolder) {
    ASSERT_GT(ResPackMgr::sharedMgr()->indexSize(), 0u) << "RES_INFO gave no index";
    // The paths are joined without a separator, so the writable path has to end in one.
    EXPECT_EQ(ResPackMgr::sharedMgr()->getPath(), ke::FileUtils::getInstance()->getWritablePath() + "RES_DATA");
    EXPECT_TRUE(ResPackMgr::sharedMgr()->getFileDataByFileName("data/Localizable_en.plist"));
}

TEST_F(GameLoaderTest, EveryPictureSoundAndTableReadsThroughTheLoader) {
    std::vector<std::string> problems;
    // An empty result counts as unreadable, so a resource of zero length is reported too.
    for (const char* kind : {"file", "sound", "data", "font"})
        for (const auto& e : resourceManifest().ofKind(kind))
            if (ke::FileUtils::getInstance()->readAll(e.name).empty()) problems.push_back(std::string(kind) + " " + e.name);
    // Readable bytes don't prove a usable table, so the three languages are also parsed; an empty
    // dictionary fails as well.
    for (const char* lang : {"cn", "ja", "en"}) {
        const auto table = ke::PlistReader::dictionaryFromFile(std::string("data/Localizable_") + lang + ".plist");
        if (!table || table->empty()) problems.push_back(std::string("table ") + lang + " is no dictionary");
    }
    EXPECT_TRUE(problems.empty()) << "not readable:" << joined(problems);
}

TEST_F(GameLoaderTest, EverySheetLoadsWithAllOfItsFrames) {
    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    std::vector<std::string> problems;
    for (const auto& sheet : resourceManifest().ofKind("sheet")) {
        // Language sheets share frame names: each sheet is checked right after it is loaded.
        if (!cache->addSpriteFramesWithFile(sheet.name)) {
            problems.push_back(sheet.name + ": does not load");
            continue;
        }
        for (const auto& f : resourceManifest().ofKind("frame"))
            if (f.sheet == sheet.name && !cache->getSpriteFrameByName(f.name))
                problems.push_back(sheet.name + ": no frame " + f.name);
        // Without this removal, a frame missing from the next sheet could be found under the same
        // name from this one, and the gap would go unnoticed.
        cache->removeSpriteFramesFromFile(sheet.name);
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(GameLoaderTest, EveryBitmapFontDrawsEveryTextOfTheTables) {
    // The union over all three languages, so every font must cover Chinese, Japanese and English
    // text alike.
    std::set<char32_t> needed;
    for (const char* lang : {"cn", "ja", "en"}) {
        const auto table = ke::PlistReader::dictionaryFromFile(std::string("data/Localizable_") + lang + ".plist");
        ASSERT_TRUE(table) << lang;
        // Control characters such as a line break (0x0A) need no glyph and are left out; the space
        // (0x20) is the lowest one kept.
        for (const auto& [key, value] : *table)
            for (char32_t c : utf32(value.asString()))
                if (c >= 0x20) needed.insert(c);
    }
    std::vector<std::string> problems;
    for (const auto& e : resourceManifest().ofKind("font")) {
        const ke::BMFontConfiguration* font = ke::BMFontConfiguration::load(e.name);
        if (!font || font->pages().empty()) {
            problems.push_back(e.name + ": does not load");
            continue;
        }
        // Missing glyphs are counted, not listed, which keeps the report to one line for each
        // font.
        int missing = 0;
        for (char32_t c : needed)
            if (!font->glyph(c)) ++missing;
        if (missing) problems.push_back(e.name + ": " + std::to_string(missing) + " characters without a glyph");
        for (const std::string& page : font->pages())
            if (!ke::TextureCache::getInstance()->addImage(page))
                problems.push_back(e.name + ": page " + page + " not loaded");
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(GameLoaderTest, ButterflyFigureHasItsMovementsAndPictures) {
    const ke::SkeletonData* figure = ke::SkeletonData::load("zsgame/hudie.ExportJson");
    ASSERT_TRUE(figure);
    // The lookup by bare name must give the very object loaded above, so it depends on load()
    // having run first.
    EXPECT_EQ(ke::SkeletonData::find("hudie"), figure);
    for (const char* movement : {"daiji", "fei", "jingzhi"})
        EXPECT_TRUE(figure->movements.count(movement)) << "no movement " << movement;
    EXPECT_TRUE(figure->movements.at("fei").loop);
    EXPECT_GT(figure->size.width, 0);
    // Bones without a picture are skipped; every other one must name an image that loads.
    for (const auto& bone : figure->bones)
        if (!bone.image.empty()) {
            EXPECT_TRUE(ke::TextureCache::getInstance()->addImage(bone.image)) << bone.image;
        }
}

TEST_F(GameLoaderTest, SystemFontNamesOpenTheBundledFiles) {
    for (const auto& e : resourceManifest().ofKind("sysfont")) {
        EXPECT_EQ(ke::FontCache::getInstance()->resolve(e.name), e.name + ".ttf");
        EXPECT_TRUE(ke::FontCache::getInstance()->fontFor(e.name, 20, U"Time's Up!")) << e.name;
        // Latin text alone wouldn't show that the font can serve the Chinese and Japanese texts,
        // so both are requested in one string.
        EXPECT_TRUE(ke::FontCache::getInstance()->fontFor(e.name, 20, U"时间到！時間切れ")) << e.name << " with CJK text";
    }
}
