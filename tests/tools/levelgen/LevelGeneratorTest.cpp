// Level generation: the same seed gives the same bytes, the records hold the rules of the mode,
// and every theme composes scenes that admit a full set of changes.
#include "tools/levelgen/LevelGenerator.h"

#include "tools/levelgen/ContentPlan.h"
#include "tools/levelgen/Theme.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/PairChecker.h"

#include <gtest/gtest.h>

using levelkit::ContentLayout;
using levelkit::PairChecker;

TEST(LevelGeneratorTest, SameSeedSameBytesOtherSeedOtherPictures) {
    const GeneratedLevel a = LevelGenerator::generate(ContentPlan::normalLevel(7, 250));
    const GeneratedLevel b = LevelGenerator::generate(ContentPlan::normalLevel(7, 250));
    const GeneratedLevel c = LevelGenerator::generate(ContentPlan::normalLevel(8, 250));
    ASSERT_TRUE(a.ok && b.ok && c.ok) << a.error << b.error << c.error;
    EXPECT_EQ(a.pictures, b.pictures);
    EXPECT_EQ(a.records, b.records);
    EXPECT_NE(a.pictures[0], c.pictures[0]);
}

TEST(LevelGeneratorTest, EveryThemeMakesSoundPairsForEveryMode) {
    struct Case {
        int mode;  // -1: normal level
        int picture;
    };
    const int themes = static_cast<int>(Theme::all().size());
    ASSERT_GE(themes, 8);
    // Each theme drawn once, the themes taking turns at an easy and a hard normal level, a butterfly
    // picture (six changes) and a mirror picture (no mirrored objects): every setting meets
    // several themes.
    const Case settings[] = {{-1, 3}, {-1, 580}, {ContentLayout::kButterflyMode, 31}, {ContentLayout::kMirrorMode, 2}};
    for (int t = 0; t < themes; ++t) {
        const Case c = settings[t % 4];
        LevelRecipe recipe = c.mode < 0 ? ContentPlan::normalLevel(11, c.picture)
                                    : ContentPlan::racePicture(11, c.mode, c.picture);
        recipe.theme = t;
        const GeneratedLevel level = LevelGenerator::generate(recipe);
        const std::string where = std::string(Theme::all()[static_cast<std::size_t>(t)]->name()) + " mode " +
                                  std::to_string(c.mode) + " picture " + std::to_string(c.picture);
        ASSERT_TRUE(level.ok) << where << ": " << level.error;
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(static_cast<int>(level.records[v].size()), ContentLayout::differencesFor(c.mode)) << where;
            // The pictures as they ship, decoded, against their record.
            levelkit::Image base, altered;
            ASSERT_TRUE(levelkit::PictureCodec::decode(level.pictures[0], base)) << where;
            ASSERT_TRUE(levelkit::PictureCodec::decode(level.pictures[v + 1], altered)) << where;
            const auto problems = PairChecker::check(base, altered, level.records[v],
                                                     PairChecker::optionsFor(recipe.plan.jpegQuality > 0, recipe.plan.count));
            EXPECT_TRUE(problems.empty()) << where << " variant " << v << ": " << problems.front();
            if (c.mode == ContentLayout::kMirrorMode) {
                for (const auto& change : level.changes[v])
                    EXPECT_NE(change.rfind("mirror", 0), 0u) << where << ": " << change;
            }
        }
    }
}
