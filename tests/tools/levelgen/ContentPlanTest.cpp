// The plan of the content set: themes change from level to level and from chapter to chapter,
// every layout of every theme is played, difficulty rises, and the modes keep their rules.
#include "tools/levelgen/ContentPlan.h"

#include "tools/levelgen/Theme.h"
#include "tools/levelkit/ContentLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using levelkit::ContentLayout;

// Asks ContentPlan for recipes by seed and by level or picture number and compares their fields,
// without drawing a picture. Neighbouring levels and chapters are compared for three seeds. The
// coverage and race tests walk their whole range with seed 1 and collect theme and layout pairs as
// they go. Level numbers count from zero, and the failure messages add one.
TEST(ContentPlanTest, ThemesChangeBetweenLevelsAndBetweenChapters) {
    for (std::uint64_t seed : {1ull, 2ull, 77ull}) {
        for (int l = 1; l < ContentLayout::kNormalLevels; ++l)
            EXPECT_NE(ContentPlan::normalLevel(seed, l).theme, ContentPlan::normalLevel(seed, l - 1).theme)
                << "seed " << seed << " level " << l + 1;
        // chapterOf counts from zero, so the last level's chapter plus one is the number of
        // chapters: 60 + 1 = 61.
        const int chapters = ContentPlan::chapterOf(ContentLayout::kNormalLevels - 1) + 1;
        ASSERT_EQ(chapters, 61);
        for (int c = 1; c < chapters; ++c) {
            // The whole theme sets are compared, so a theme shared by two neighbouring chapters
            // fails wherever it stands in them.
            const auto a = ContentPlan::chapterThemes(seed, c - 1), b = ContentPlan::chapterThemes(seed, c);
            for (int t : b)
                EXPECT_EQ(std::count(a.begin(), a.end(), t), 0) << "seed " << seed << " chapters " << c << " and " << c + 1;
        }
    }
    // Chapter 1 starts at level index 5 and chapter 2 at index 10. The 590 levels from 10 to 599
    // then fill chapters 2 to 60, ten levels to a chapter on average.
    EXPECT_EQ(ContentPlan::chapterOf(4), 0);
    EXPECT_EQ(ContentPlan::chapterOf(5), 1);
    EXPECT_EQ(ContentPlan::chapterOf(10), 2);
    EXPECT_EQ(ContentPlan::chapterOf(599), 60);
}

TEST(ContentPlanTest, EveryLayoutOfEveryThemeIsPlayed) {
    std::map<std::pair<int, int>, int> seen;
    for (int l = 0; l < ContentLayout::kNormalLevels; ++l) {
        const LevelRecipe r = ContentPlan::normalLevel(1, l);
        ++seen[{r.theme, r.layout}];
        // A quality above zero marks a level stored as JPEG, which must hold for the packaged
        // levels and for no later one.
        EXPECT_EQ(r.plan.jpegQuality > 0, l < ContentLayout::kPackagedLevels) << l;
        EXPECT_EQ(r.plan.mode, -1);
    }
    // Looking up a pair that was never planned inserts a count of zero, so a missing layout fails
    // here instead of being passed over.
    for (std::size_t t = 0; t < Theme::all().size(); ++t)
        for (int layout = 0; layout < Theme::all()[t]->layoutCount(); ++layout)
            EXPECT_GE((seen[{static_cast<int>(t), layout}]), 8) << Theme::all()[t]->name() << " layout " << layout;
    EXPECT_DOUBLE_EQ(ContentPlan::normalLevel(1, 0).plan.difficulty, 0.0);
    EXPECT_DOUBLE_EQ(ContentPlan::normalLevel(1, 599).plan.difficulty, 1.0);
}

TEST(ContentPlanTest, RacePicturesKeepTheRulesOfTheirMode) {
    std::set<std::pair<int, int>> looks;
    for (int m = 0; m < ContentLayout::kModes; ++m)
        for (int n = 0; n < ContentLayout::kRacePackages * ContentLayout::kLevelsPerRacePack; ++n) {
            const LevelRecipe r = ContentPlan::racePicture(1, m, n);
            EXPECT_EQ(r.plan.mode, m);
            EXPECT_EQ(r.plan.count, ContentLayout::differencesFor(m));
            EXPECT_EQ(r.plan.allowMirror, m != ContentLayout::kMirrorMode);
            EXPECT_EQ(r.plan.jpegQuality, 0);
            looks.insert({r.theme, r.layout});
        }
    // The pairs of all modes are pooled, so the bound is on the variety of the race pictures
    // together, not within one mode.
    EXPECT_GE(looks.size(), 40u);
}
