// kelvane-pack given the generator's own pictures of a level finds the generator's own records:
// the same number of differences, each record rectangle under a found one.
#include "../ToolFixtures.h"

#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/FileBytes.h"
#include "tools/levelkit/PackArchive.h"
#include "tools/levelkit/PictureCodec.h"
#include "tools/pack/PairJudge.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using levelkit::ContentLayout;
using levelkit::Image;
using levelkit::Rect;

// Looks the entry up by its key text and captures everything up to the next "<", so the plist is
// matched as text and not parsed as XML. A key that is absent gives an empty list, which the size
// check in expectRecordFound then reports as a failure.
std::vector<Rect> record(const std::string& plist, int level, int variant) {
    const std::regex entry("<key>" + ContentLayout::recordKey(level, variant) + "</key>\\s*<string>([^<]*)</string>");
    std::smatch m;
    std::vector<Rect> rects;
    if (std::regex_search(plist, m, entry))
        levelkit::DifferenceRecord::parse(m[1].str(), rects);
    return rects;
}

// Returns void because ASSERT_EQ needs it. A failed assert leaves only this helper, so the calling
// loop goes on to the next level. The size check comes first because an empty record would skip
// the loop below and test no rectangle.
void expectRecordFound(const pack::PairVerdict& v, const std::vector<Rect>& rects) {
    ASSERT_EQ(rects.size(), 5u);
    EXPECT_EQ(v.differences.size(), rects.size());
    for (const Rect& r : rects) {
        int hits = 0;
        for (const auto& d : v.differences)
            if (levelkit::FairnessRules::overlapShare(d.picture, r) >= 0.5)
                ++hits;
        // Zero hits means the difference was missed; two mean it was found in pieces.
        EXPECT_EQ(hits, 1) << "record rectangle " << r.x0 << "," << r.y0 << "-" << r.x1 << "," << r.y1;
    }
    std::string reasons;
    for (const auto& s : v.reasons)
        reasons += "\n  " + s;
    EXPECT_TRUE(v.accepted) << reasons;
}

TEST(PairJudgeContent, FindsTheRecordsOfPackagedLevels) {
    if (!contentPresent())
        GTEST_SKIP() << "no generated content";
    const std::string package = KELVANE_PACKAGE_DIR;
    const std::string plist = readText(package + "/" + ContentLayout::kRecordPlist);
    for (int level = 0; level < 100; ++level)
        for (int variant = 0; variant < ContentLayout::kVariants; ++variant) {
            SCOPED_TRACE("level " + std::to_string(level) + " variant " + std::to_string(variant));
            // Suffix 0 is the picture shared by all variants and variant + 1 the changed one, so
            // variant 0 compares suffixes 0 and 1.
            const pack::PairVerdict v = pack::PairJudge::judgeFiles(
                "level", package + "/" + ContentLayout::normalPicture(level, 0),
                package + "/" + ContentLayout::normalPicture(level, variant + 1), 5);
            expectRecordFound(v, record(plist, level, variant));
        }
}

TEST(PairJudgeContent, FindsTheRecordsOfADownloadedPack) {
    if (!contentPresent())
        GTEST_SKIP() << "no generated content";
    // The first pack's pictures are lossless: unmasked from the archive as the game unmasks them.
    levelkit::PackArchive archive;
    ASSERT_TRUE(archive.load(std::string(KELVANE_SERVER_DIR) + "/quillbrook/text.zip"));
    const std::string plist = readText(std::string(KELVANE_PACKAGE_DIR) + "/" + ContentLayout::kRecordPlist);
    // The lambda returns an Image, so it cannot use ASSERT. A missing entry is recorded by
    // EXPECT_NE, and the null check then keeps it from being dereferenced.
    auto picture = [&](int level, int suffix) {
        Image img;
        levelkit::Bytes png;
        const levelkit::Bytes* kpz = archive.file(ContentLayout::normalPicture(level, suffix));
        EXPECT_NE(kpz, nullptr);
        if (kpz && levelkit::PictureCodec::unmaskKpz(*kpz, png))
            levelkit::PictureCodec::decode(png, img);
        return img;
    };
    for (int level = 100; level < 120; ++level) {
        // One variant per level, in rotation: level 100 gives 1, so suffixes 0 and 2 are compared,
        // then 101 gives 2 and 102 gives 0. The picture and the record must use the same variant.
        const int variant = level % 3;
        SCOPED_TRACE("level " + std::to_string(level));
        pack::JudgeOptions options;
        options.jpeg = false;
        const pack::PairVerdict v = pack::PairJudge::judge("level", picture(level, 0), picture(level, variant + 1), options);
        expectRecordFound(v, record(plist, level, variant));
    }
}

} // namespace
