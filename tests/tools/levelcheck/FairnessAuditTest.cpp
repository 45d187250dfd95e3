// The fairness audit fed a level that breaks one rule at a time: each broken rule, and only that
// one, must be reported; a fair level passes; alike base pictures are found across levels.
#include "tools/levelcheck/FairnessAudit.h"

#include "tools/ToolFixtures.h"
#include "tools/levelkit/ChangeMask.h"
#include "tools/levelkit/DifferenceRecord.h"

#include <gtest/gtest.h>

#include <functional>

using levelkit::ChangeMask;
using levelkit::DifferenceFacts;
using levelkit::DifferenceRecord;
using levelkit::Image;
using levelkit::Rect;

namespace {

// Builds small levels in memory and passes them to the fairness audit. A Variant says what is
// painted and what the record and footprint claim; TestLevel turns up to three of them into a base
// picture, altered pictures, records and facts. The first test checks one level at a time against
// a table of cases, each breaking a single rule or none. The second feeds several results into one
// audit, whose finish() compares the levels with each other.
constexpr std::uint32_t kGround = 0x808080;
constexpr std::uint32_t kDark = 0x202020;

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += "\n  " + l;
    return s;
}

// Marks every pixel of the rectangle as changed. The right and bottom edges are exclusive, as in
// paint(), so a 30 x 30 box sets 900 pixels.
ChangeMask box(const Rect& r) {
    ChangeMask m(r);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            m.set(x, y);
    return m;
}

/** One variant of a test level: what the altered picture paints and what the record and facts say. */
struct Variant {
    struct Paint {
        Rect area;
        std::uint32_t before;
        std::uint32_t after;
    };
    // The three lists are independent, so a case can make the paint disagree with the rectangle or
    // with the footprint.
    std::vector<Paint> paints;
    std::vector<Rect> rects;
    std::vector<ChangeMask> footprints;
};

/** A fair change: a 30 x 30 square turned dark, its rectangle 3 px larger, the square its footprint. */
Variant fairChange(int x, int y, std::uint32_t before = kGround, std::uint32_t after = kDark) {
    const Rect area{x, y, x + 30, y + 30};
    // fairChange(60, 60) paints x and y from 60 up to 90, which is 900 pixels, and records {57,
    // 57, 93, 93}, 36 on each side. That stays clear of the limits of 150 pixels and 16 units.
    return {{{area, before, after}}, {{x - 3, y - 3, x + 33, y + 33}}, {box(area)}};
}

/** Holds a level's pictures, records and facts, and the sample that points at them. */
struct TestLevel {
    LevelSample sample;
    std::vector<std::vector<DifferenceFacts>> facts;

    TestLevel(const std::vector<Variant>& variants, int mode = -1, bool withFacts = true) : facts(variants.size()) {
        sample.name = "level 9";
        sample.place = "test";
        sample.mode = mode;
        sample.level = 8;
        sample.base = flatPicture(kGround);
        // The before colours of all variants go into the base first, so that every altered picture
        // is copied from the same finished base.
        for (const auto& v : variants)
            for (const auto& p : v.paints)
                paint(sample.base, p.area.x0, p.area.y0, p.area.x1, p.area.y1, p.before);
        sample.baseOk = true;
        for (std::size_t i = 0; i < variants.size() && i < 3; ++i) {
            const Variant& v = variants[i];
            // Only this variant's own paints are applied, so the places changed by other variants
            // still look like the base here.
            Image altered = sample.base;
            for (const auto& p : v.paints)
                paint(altered, p.area.x0, p.area.y0, p.area.x1, p.area.y1, p.after);
            sample.altered[i] = altered;
            sample.alteredOk[i] = true;
            sample.records[i] = v.rects;
            sample.recordOk[i] = true;
            sample.recordKeys[i] = "game_8_" + std::to_string(i);
            // Picture numbers run one ahead of record numbers: record game_8_0 goes with
            // zc_8_1.kpz.
            sample.pictureNames[i] = "zc_8_" + std::to_string(i + 1) + ".kpz";
            for (const auto& f : v.footprints)
                facts[i].push_back({"test-change", f});
        }
        // The sample points into this object's facts. The outer vector gets its full size at the
        // start and does not grow, so the addresses hold; a copy of a TestLevel would still point
        // at the facts of the original.
        for (std::size_t i = 0; i < facts.size(); ++i)
            sample.facts[i] = withFacts ? &facts[i] : nullptr;
        sample.expected = 0;
    }
};

} // namespace

TEST(FairnessAuditTest, ReportsEachBrokenRuleAndOnlyThatOne) {
    struct Case {
        const char* rule;
        std::function<TestLevel()> level;
        const char* every;  // every problem line holds this (nullptr: a fair level, no problem)
        const char* some;   // and one of them this
    };
    // Each unfair level stays within the other limits, so a second kind of problem means the audit
    // or the case has drifted. The change at (12, 296) appears in modes 6 and 5 to show that the
    // mode alone decides. A faint grey change, 0x808080 to 0x8C8C8C, is only about 4.7 in L*, and
    // may fail under several kinds of vision; its common text is therefore short, and the last
    // field asks for normal vision among the lines.
    const Case cases[] = {
        {"a fair level", [] { return TestLevel({fairChange(60, 60), fairChange(200, 200)}); }, nullptr, nullptr},
        {"at least 150 changed pixels",
         [] {
             // 10 x 10 gives 100 pixels, under 150, while the recorded rectangle is 16 x 16 and
             // just meets the side rule.
             const Rect area{60, 60, 70, 70};
             return TestLevel({{{{area, kGround, kDark}}, {{57, 57, 73, 73}}, {box(area)}}});
         },
         "changes 100 pixels, 150 needed", nullptr},
        {"a rectangle 16 units on its shorter side",
         [] {
             // 40 x 12 gives 480 pixels, enough by count, but the rectangle is 46 x 14 and its
             // shorter side misses 16.
             const Rect area{60, 60, 100, 72};
             return TestLevel({{{{area, kGround, kDark}}, {{57, 59, 103, 73}}, {box(area)}}});
         },
         "has a shorter side of 14, 16 needed", nullptr},
        {"70 % of the object in sight (the rest under a later object)",
         [] {
             // The footprint is 30 x 30, but only its top third changed: the rest lies under something.
             Variant v = fairChange(60, 60);
             // 30 x 10 leaves 300 of the footprint's 900 pixels changed, which is 33.3 %. The
             // count is still above 150, and the rectangle below is 36 x 16, so no other limit is
             // crossed.
             v.paints[0].area = {60, 60, 90, 70};
             v.rects = {{57, 57, 93, 73}};
             return TestLevel({v});
         },
         "shows 33.3 % of the changed object, 70.0 % needed", nullptr},
        {"70 % of the object in sight (the troublemaker stands over it)",
         [] { return TestLevel({fairChange(12, 296)}, 6); }, "shows 0.0 % of the changed object", nullptr},
        {"the same change outside the troublemaker's mode is fair",
         [] { return TestLevel({fairChange(12, 296)}, 5); }, nullptr, nullptr},
        {"|dL*| 12 with normal vision (a faint change)",
         [] { return TestLevel({fairChange(60, 60, kGround, 0x8C8C8C)}); }, "changes lightness by |dL*|",
         "under normal vision"},
        {"a change of hue alone never counts",
         [] { return TestLevel({fairChange(60, 60, 0xC80000, 0x006600)}); }, "changes lightness by |dL*|",
         "under normal vision"},
        {"|dL*| 10 under deuteranopia",
         [] { return TestLevel({fairChange(60, 60, 0x0CB1FE, 0xF7171D)}); }, "under deuteranopia vision", nullptr},
        {"|dL*| 10 under protanopia",
         [] { return TestLevel({fairChange(60, 60, 0x6736CA, 0xFF0A27)}); }, "under protanopia vision", nullptr},
        {"|dL*| 10 under tritanopia",
         [] { return TestLevel({fairChange(60, 60, 0xD10F41, 0xFF5D1F)}); }, "under tritanopia vision", nullptr},
        {"the variants share at most one rectangle",
         [] {
             // Two variants with the same two changes: two shared rectangles.
             Variant v = fairChange(60, 60);
             const Variant w = fairChange(200, 200);
             v.paints.push_back(w.paints[0]);
             v.rects.push_back(w.rects[0]);
             v.footprints.push_back(w.footprints[0]);
             // Using the same variant twice makes both of its rectangles shared, one more than
             // allowed.
             return TestLevel({v, v});
         },
         "its variants share 2 difference rectangles", nullptr},
        {"one shared rectangle is allowed",
         [] {
             Variant v = fairChange(60, 60);
             Variant w = fairChange(60, 60);
             const Variant x = fairChange(200, 200);
             // The second variant gets an extra change of its own, so only the rectangle at (60,
             // 60) is common to both.
             w.paints.push_back(x.paints[0]);
             w.rects.push_back(x.rects[0]);
             w.footprints.push_back(x.footprints[0]);
             return TestLevel({v, w});
         },
         nullptr, nullptr},
        {"visibility is proven from the generator's facts",
         [] { return TestLevel({fairChange(60, 60)}, -1, false); }, "no facts for the record", nullptr},
    };
    for (const auto& c : cases) {
        // The level needs a name that lives through the loop body, since its sample points at
        // facts it owns.
        const TestLevel level = c.level();
        const LevelResult r = FairnessAudit::check(level.sample);
        std::string shown = std::string(c.rule) + ": records";
        for (int v = 0; v < 3; ++v)
            if (level.sample.recordOk[static_cast<std::size_t>(v)])
                shown += " " + DifferenceRecord::format(level.sample.records[static_cast<std::size_t>(v)]);
        shown += joined(r.problems);
        if (!c.every) {
            EXPECT_TRUE(r.problems.empty()) << shown;
            continue;
        }
        // Without this stop the loop below would pass on an empty list and a missed rule would go
        // unnoticed.
        ASSERT_FALSE(r.problems.empty()) << shown << "\n  expected a problem with \"" << c.every << "\"";
        for (const auto& p : r.problems) {
            EXPECT_NE(p.find(c.every), std::string::npos)
                << shown << "\n  every problem should hold \"" << c.every << "\"";
        }
        if (c.some) {
            EXPECT_NE(joined(r.problems).find(c.some), std::string::npos)
                << shown << "\n  expected \"" << c.some << "\"";
        }
    }
}

TEST(FairnessAuditTest, FindsLevelsWithAlikeBasePictures) {
    // Levels 1 and 3 share a base picture; level 2 is another scene.
    auto level = [](int number, const Rect& block) {
        // The same small change is used in all levels, so the block painted below is what sets
        // their base pictures apart.
        TestLevel t({fairChange(200, 200)});
        t.sample.name = "level " + std::to_string(number);
        t.sample.level = number - 1;
        paint(t.sample.base, block.x0, block.y0, block.x1, block.y1, 0xF0F0F0);
        return FairnessAudit::check(t.sample);
    };
    FairnessAudit audit;
    // Levels 1 and 3 get a bright band across the top, 360 x 120; level 2 gets a column down the
    // left side, 120 x 340. Identical bases correlate at exactly 1.000, the figure the message is
    // expected to show.
    audit.add(level(1, {0, 0, 360, 120}));
    audit.add(level(2, {0, 0, 120, 340}));
    audit.add(level(3, {0, 0, 360, 120}));
    const auto problems = audit.finish();
    // Has to be fatal, because the next check reads problems[0].
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_NE(problems[0].find("level 1 and level 3: the base pictures correlate 1.000"), std::string::npos)
        << problems[0];
    EXPECT_EQ(audit.similarPairs(), 1);
    ASSERT_EQ(audit.bands().size(), 1u);
    // This counts levels, not pairs: the one alike pair makes two of the three levels in the band
    // similar.
    EXPECT_EQ(audit.bands()[0].similarBases, 2);
    EXPECT_EQ(audit.bands()[0].levels, 3);
    // The figures table names every rule.
    const std::string table = audit.table();
    for (const char* rule : {"at least 150", "(rule: 16)", "(rule: 70 %)", "normal, min / median (rule: 12)",
                             "deuteranopia", "protanopia", "tritanopia", "at most 0.90", "max (rule: 1)"})
        EXPECT_NE(table.find(rule), std::string::npos) << rule << "\n" << table;
}
