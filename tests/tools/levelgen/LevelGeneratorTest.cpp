// Level generation: the same seed gives the same bytes, every theme and layout composes scenes
// that admit three fair variants in every mode, and mirrored scenes are true mirror images.
#include "tools/levelgen/LevelGenerator.h"

#include "tools/ToolFixtures.h"
#include "tools/levelgen/ContentPlan.h"
#include "tools/levelgen/SceneRenderer.h"
#include "tools/levelgen/Theme.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/ModeObstacles.h"
#include "tools/levelkit/PairChecker.h"

#include <gtest/gtest.h>

using levelkit::ContentLayout;
using levelkit::FairnessRules;
using levelkit::Image;
using levelkit::PairChecker;

// Drives generation from a recipe to encoded pictures, records and facts, and tests the stages
// below it on their own. The first two tests call LevelGenerator with recipes from ContentPlan;
// the second decodes the result and hands it to PairChecker, as a judge apart from the generator.
// The last two skip the generator: one composes scenes straight from the themes, the other renders
// a scene and its mirrored copy. All randomness comes from fixed seeds, so a failure repeats on
// the next run.
TEST(LevelGeneratorTest, SameSeedSameBytesOtherSeedOtherPictures) {
    // The first two recipes are equal and the third differs in its seed alone, for the same level
    // index 250.
    const GeneratedLevel a = LevelGenerator::generate(ContentPlan::normalLevel(7, 250));
    const GeneratedLevel b = LevelGenerator::generate(ContentPlan::normalLevel(7, 250));
    const GeneratedLevel c = LevelGenerator::generate(ContentPlan::normalLevel(8, 250));
    ASSERT_TRUE(a.ok && b.ok && c.ok) << a.error << b.error << c.error;
    EXPECT_EQ(a.pictures, b.pictures);
    EXPECT_EQ(a.records, b.records);
    // The footprints are compared apart from the records, because equal rectangles could still
    // hide different changed pixels.
    for (int v = 0; v < 3; ++v)
        for (std::size_t j = 0; j < a.facts[v].size(); ++j)
            EXPECT_EQ(a.facts[v][j].footprint, b.facts[v][j].footprint) << v << " " << j;
    // Comparing the base picture is enough here: it shows that the seed reaches the scene itself
    // and not just the changes made to it.
    EXPECT_NE(a.pictures[0], c.pictures[0]);
}

TEST(LevelGeneratorTest, EveryThemeMakesFairVariantsForEveryMode) {
    struct Case {
        int mode;  // -1: normal level
        int picture;
    };
    // With twelve themes and five settings taken in turn, a setting meets at least two themes: the
    // third one, for example, gets themes 2 and 7.
    const int themes = static_cast<int>(Theme::all().size());
    ASSERT_GE(themes, 12);
    // Each theme drawn once in one of its layouts, the themes taking turns at an easy (JPEG) and a
    // hard normal level, a butterfly picture (six changes), a mirror picture (no mirrored objects)
    // and a troublemaker picture (nothing under its path): every setting meets several themes.
    const Case settings[] = {{-1, 3},
                             {-1, 580},
                             {ContentLayout::kButterflyMode, 31},
                             {ContentLayout::kMirrorMode, 2},
                             {levelkit::ModeObstacles::kTroublemakerMode, 14}};
    for (int t = 0; t < themes; ++t) {
        const Case c = settings[t % 5];
        // The planned recipe supplies the plan settings, such as mode, count and quality. Theme
        // and layout are replaced below, so a setting can be tried on a theme the plan did not
        // choose for that picture.
        LevelRecipe recipe = c.mode < 0 ? ContentPlan::normalLevel(11, c.picture)
                                        : ContentPlan::racePicture(11, c.mode, c.picture);
        recipe.theme = t;
        // The step of three spreads the layouts over the themes: with four layouts, themes 0 to 3
        // get layouts 1, 0, 3 and 2. The remainder keeps the index valid for a theme with any
        // positive number of layouts.
        recipe.layout = (t * 3 + 1) % Theme::all()[static_cast<std::size_t>(t)]->layoutCount();
        const GeneratedLevel level = LevelGenerator::generate(recipe);
        const std::string where = std::string(Theme::all()[static_cast<std::size_t>(t)]->name()) + " layout " +
                                  std::to_string(recipe.layout) + " mode " + std::to_string(c.mode) + " picture " +
                                  std::to_string(c.picture);
        ASSERT_TRUE(level.ok) << where << ": " << level.error;
        Image base;
        // Picture 0 is the base; variant v is picture v + 1 and uses index v in records, facts and
        // changes.
        ASSERT_TRUE(levelkit::PictureCodec::decode(level.pictures[0], base)) << where;
        std::vector<std::vector<levelkit::Rect>> variants;
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(static_cast<int>(level.records[v].size()), ContentLayout::differencesFor(c.mode)) << where;
            // The pictures as they ship, decoded, against their record and the footprints of the facts.
            Image altered;
            ASSERT_TRUE(levelkit::PictureCodec::decode(level.pictures[v + 1], altered)) << where;
            std::vector<levelkit::ChangeMask> footprints;
            for (const auto& f : level.facts[v])
                footprints.push_back(f.footprint);
            // The checker's options follow the recipe, so a JPEG level is checked as one, with the
            // change count and mode that were planned for it.
            const auto problems =
                PairChecker::check(base, altered, level.records[v],
                                   PairChecker::optionsFor(recipe.plan.jpegQuality > 0, recipe.plan.count, c.mode),
                                   &footprints);
            // The message is built on failure alone, so front() is not reached when the list is
            // empty.
            EXPECT_TRUE(problems.empty()) << where << " variant " << v << ": " << problems.front();
            if (c.mode == ContentLayout::kMirrorMode) {
                // Searching backwards from position 0 can match at the very start only, so this
                // tests for the prefix "mirror": a change with that prefix gives 0, any other
                // gives npos.
                for (const auto& change : level.changes[v])
                    EXPECT_NE(change.rfind("mirror", 0), 0u) << where << ": " << change;
            }
            variants.push_back(level.records[v]);
        }
        // This needs the records of all three variants, so it stands after the loop that gathers
        // them.
        EXPECT_LE(FairnessRules::sharedRectangles(variants), FairnessRules::kMaxSharedRectangles) << where;
        // The stored thumbnail is compared with the decoded base, so on a JPEG level it has to
        // agree with the picture after compression.
        EXPECT_NEAR(level.thumbnail.similarity(levelkit::Thumbnail(base)), 1.0, 1e-6) << where;
    }
}

TEST(LevelGeneratorTest, EveryLayoutComposesABusyScene) {
    for (std::size_t t = 0; t < Theme::all().size(); ++t) {
        const Theme& theme = *Theme::all()[t];
        ASSERT_GE(theme.layoutCount(), 4) << theme.name();
        for (int layout = 0; layout < theme.layoutCount(); ++layout)
            for (double d : {0.0, 1.0}) {
                const std::string where = std::string(theme.name()) + " layout " + std::to_string(layout) + " (" +
                                          theme.layoutName(layout) + ") difficulty " + std::to_string(d);
                // The seed mixes in theme and layout but not difficulty, so the easy and the hard
                // scene start from the same random sequence and differ through d.
                Rng rng(Rng::mix(5, t, static_cast<std::uint64_t>(layout)));
                Scene s;
                s.layout = layout;
                s.backdropSeed = rng.next();
                theme.composeScene(rng, d, s);
                // Enough objects for fifteen changes with the added ones, more of them late.
                EXPECT_GE(s.items.size(), d > 0 ? 16u : 10u) << where;
                EXPECT_FALSE(s.zones.empty()) << where;
                // Every object shows at least in part.
                for (const Item& it : s.items) {
                    // An item's x is the middle of its box and its y the bottom edge; width and
                    // height come from its kind, scaled by its size. The bounds are inclusive: an
                    // object 40 wide at size 1 still passes at x = -20, where its right edge is at
                    // 0.
                    const KindInfo& k = theme.kinds()[static_cast<std::size_t>(it.kind)];
                    EXPECT_GE(it.x + k.width * it.size / 2, 0) << where << ": " << k.name;
                    EXPECT_LE(it.x - k.width * it.size / 2, 360) << where << ": " << k.name;
                    EXPECT_GE(it.y, 0) << where << ": " << k.name;
                    EXPECT_LE(it.y - k.height * it.size, 340) << where << ": " << k.name;
                }
                Item added;
                bool room = false;
                // A single try may find no room, so up to ten are allowed, and the loop ends at
                // the first that succeeds.
                for (int tries = 0; tries < 10 && !room; ++tries)
                    room = theme.addition(rng, s, d, added);
                EXPECT_TRUE(room) << where;
            }
    }
}

// Builds the mirror image in two ways, by mirroring the items before rendering and by reversing
// the rendered pixels, and expects both to look alike for every theme.
TEST(LevelGeneratorTest, AMirroredSceneIsTheMirrorImage) {
    for (std::size_t t = 0; t < Theme::all().size(); ++t) {
        const Theme& theme = *Theme::all()[t];
        Rng rng(Rng::mix(9, t));
        Scene s;
        s.layout = static_cast<int>(t) % theme.layoutCount();
        s.backdropSeed = rng.next();
        // A theme may compose a scene that is already mirrored. Such a scene is composed again,
        // because setting the flag on the copy below would then change nothing and the two
        // renderings would not be opposites.
        do
            theme.composeScene(rng, 0.5, s);
        while (s.mirrored);
        // Sorted before the copy is made, so both scenes hold their items in the same order.
        s.sort();
        Scene m = s;
        m.mirrored = true;
        // Positions are reflected about the middle of the 360 wide picture: x = 100 becomes 260.
        // The flip is toggled rather than set, so an item already flipped turns back. Kinds that
        // are not mirrorable move across but keep their orientation.
        for (Item& it : m.items) {
            it.x = 360 - it.x;
            if (theme.kinds()[static_cast<std::size_t>(it.kind)].mirrorable)
                it.flip = !it.flip;
        }
        const Image plain = SceneRenderer::render(theme, s);
        Image flipped = plain;
        // Reads from the untouched picture while writing to the copy; reversing rows in place this
        // way would read pixels already overwritten.
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x)
                flipped.pixels[static_cast<std::size_t>(y) * plain.width + x] = plain.at(plain.width - 1 - x, y);
        // The same picture up to the antialiasing of edges.
        EXPECT_GT(levelkit::Thumbnail(SceneRenderer::render(theme, m)).similarity(levelkit::Thumbnail(flipped)), 0.99)
            << theme.name();
    }
}
