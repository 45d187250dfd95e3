// The content check over real generated content, and over copies of it with one record moved,
// removed or damaged: each fault must be reported with the record it concerns.
#include "tools/levelcheck/ContentChecker.h"

#include "tools/ToolFixtures.h"
#include "tools/levelkit/DifferenceRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using levelkit::DifferenceRecord;
using levelkit::Rect;

namespace {

// Runs the content checker on the build's generated package and server tree, then on scratch
// copies that each carry a chosen fault. A faulty case copies or edits just the files its level
// needs, points CheckOptions at the copy and searches the returned problem lines for the expected
// text. The helpers edit one record inside the property list and leave the rest of its text alone.
// The fixture skips every test when the content was not generated.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += "\n  " + l;
    return s;
}

bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos)
            return true;
    return false;
}

/** Replaces the record of key in a property list text; f changes the rectangles. */
std::string editRecord(const std::string& plist, const std::string& key,
                       const std::function<void(std::vector<Rect>&)>& f) {
    // The captured group is the record's text; \s* allows for the line break and indent between
    // the key and its string.
    const std::regex entry("<key>" + key + "</key>\\s*<string>([^<]*)</string>");
    std::smatch m;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_TRUE(std::regex_search(plist, m, entry)) << key;
    std::vector<Rect> rects;
    EXPECT_TRUE(DifferenceRecord::parse(m[1].str(), rects)) << key;
    f(rects);
    return m.prefix().str() + "<key>" + key + "</key>\n\t<string>" + DifferenceRecord::format(rects) + "</string>" +
           m.suffix().str();
}

// Moves each rectangle without resizing it: shift(10, 0) turns {60, 60, 90, 90} into {70, 60, 100,
// 90}. Only the position is then wrong, not the size or the number of rectangles.
std::function<void(std::vector<Rect>&)> shift(int dx, int dy) {
    return [dx, dy](std::vector<Rect>& rects) {
        for (auto& r : rects)
            r = {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
    };
}

class ContentCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can read the files
        // without checking for them.
        if (!contentPresent())
            GTEST_SKIP() << "no generated content in " << KELVANE_PACKAGE_DIR;
    }
    const std::string m_package = KELVANE_PACKAGE_DIR;
    const std::string m_server = KELVANE_SERVER_DIR;
    const std::string m_facts = KELVANE_LEVEL_FACTS;
};

} // namespace

TEST_F(ContentCheckerTest, GeneratedLevelsPassInEveryForm) {
    // A packaged JPEG level, a pack level and the butterfly mode's first pack.
    CheckOptions o;
    o.packageDir = m_package;
    o.serverDir = m_server;
    o.factsPath = m_facts;
    // The range takes in both ends and straddles the change of form: 99 is read from JPEG files,
    // 100 from a pack.
    o.firstLevel = 99;
    o.lastLevel = 100;
    o.checkAllRaces = false;
    o.races = {{8, 0}};
    ContentChecker checker(o);
    const auto problems = checker.run();
    EXPECT_TRUE(problems.empty()) << joined(problems);
    // Levels 99 and 100 with three variants each give 6 pairs; the race pack adds 10 times 3, so
    // 36 in all. The exact count shows that nothing was skipped silently.
    EXPECT_EQ(checker.pairsChecked(), 2 * 3 + 10 * 3);
}

TEST_F(ContentCheckerTest, FailsOnARecordShiftedByTenPixels) {
    struct Case {
        int level;
        int dx, dy;
    };
    // Level 7 ships as JPEG files, level 130 comes masked in a pack.
    const Case cases[] = {{7, 10, 0}, {7, -10, 0}, {7, 0, 10}, {7, 0, -10}, {130, 10, 0}, {130, 0, -10}};
    const std::string plist = readText(m_package + "/data/game.plist");
    for (const auto& c : cases) {
        // A new folder for each case, so that no edited list or picture carries over to the next
        // one.
        ScratchDir dir;
        // Variant 1 of the level is the one edited, for instance "game_7_1"; variants 0 and 2 keep
        // their records.
        const std::string key = "game_" + std::to_string(c.level) + "_1";
        writeText(dir.path("data/game.plist"), editRecord(plist, key, shift(c.dx, c.dy)));
        fs::create_directories(dir.path("zhaocha"));
        // Four pictures, numbered 0 to 3, belong to a level. The level condition makes the loop do
        // nothing for level 130, whose pictures come from the real server tree.
        for (int s = 0; s < 4 && c.level < 100; ++s) {
            const std::string name = "zhaocha/zc_" + std::to_string(c.level) + "_" + std::to_string(s) + ".jpg";
            fs::copy_file(m_package + "/" + name, dir.path(name));
        }
        CheckOptions o;
        o.packageDir = dir.path();
        o.serverDir = m_server;
        o.factsPath = m_facts;
        o.firstLevel = o.lastLevel = c.level;
        o.checkAllRaces = false;
        const auto problems = ContentChecker(o).run();
        EXPECT_TRUE(mentions(problems, key)) << "level " << c.level << " shifted by (" << c.dx << ", " << c.dy
                                             << ")" << joined(problems);
        // The other two variants of the level are untouched and must still pass.
        for (const auto& p : problems)
            EXPECT_NE(p.find(key), std::string::npos) << "level " << c.level << ": " << p;
    }
}

TEST_F(ContentCheckerTest, ReportsMissingDamagedAndShortRecords) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> edit;
        const char* problem;
    };
    // Each edit below touches just this record of level 3. The first renames its key so that the
    // lookup fails, the second spoils its first list, and the third drops its last rectangle,
    // which leaves fewer than the 5 expected.
    const std::string key = "game_3_2";
    const Case cases[] = {
        {"record missing",
         [&](const std::string& p) { return std::regex_replace(p, std::regex("<key>" + key + "</key>"), "<key>other</key>"); },
         "no record game_3_2"},
        {"record damaged",
         [&](const std::string& p) {
             // $1 puts the key and the opening tag back; [^|]* takes the text up to the first
             // separator, so only list 0 becomes unreadable.
             return std::regex_replace(p, std::regex("(<key>" + key + "</key>\\s*<string>)[^|]*"), "$1x,y");
         },
         "game_3_2: list 0"},
        {"a difference dropped",
         [&](const std::string& p) { return editRecord(p, key, [](std::vector<Rect>& r) { r.pop_back(); }); },
         "5 expected"},
    };
    const std::string plist = readText(m_package + "/data/game.plist");
    for (const auto& c : cases) {
        ScratchDir dir;
        writeText(dir.path("data/game.plist"), c.edit(plist));
        // copy_file does not create folders, so the target folder has to exist first.
        fs::create_directories(dir.path("zhaocha"));
        // All four pictures are copied, so the record is the only thing wrong with the level.
        for (int s = 0; s < 4; ++s)
            fs::copy_file(m_package + "/zhaocha/zc_3_" + std::to_string(s) + ".jpg",
                          dir.path("zhaocha/zc_3_" + std::to_string(s) + ".jpg"));
        CheckOptions o;
        o.packageDir = dir.path();
        o.factsPath = m_facts;
        o.firstLevel = o.lastLevel = 3;
        const auto problems = ContentChecker(o).run();
        EXPECT_TRUE(mentions(problems, c.problem)) << c.what << joined(problems);
    }
}

TEST_F(ContentCheckerTest, ReportsAMissingPictureAndAMissingPack) {
    ScratchDir dir;
    fs::create_directories(dir.path("data"));
    fs::copy_file(m_package + "/data/game.plist", dir.path("data/game.plist"));
    fs::create_directories(dir.path("zhaocha"));
    // Stops at 2 so that zc_99_3.jpg is the one picture left out.
    for (int s = 0; s < 3; ++s)
        fs::copy_file(m_package + "/zhaocha/zc_99_" + std::to_string(s) + ".jpg",
                      dir.path("zhaocha/zc_99_" + std::to_string(s) + ".jpg"));
    CheckOptions o;
    o.packageDir = dir.path();
    o.serverDir = dir.path("server");  // an empty server tree
    o.factsPath = m_facts;
    o.firstLevel = 99;
    o.lastLevel = 100;
    o.checkAllRaces = false;
    const auto problems = ContentChecker(o).run();
    // Level 99 causes the first problem and the empty server tree the other two; one run has to
    // report all of them, so the checker may not stop at the first.
    EXPECT_TRUE(mentions(problems, "zhaocha/zc_99_3.jpg is missing")) << joined(problems);
    EXPECT_TRUE(mentions(problems, "cannot open the archive")) << joined(problems);
    EXPECT_TRUE(mentions(problems, "kelvane/file.txt is missing")) << joined(problems);
}

TEST_F(ContentCheckerTest, WithoutTheGeneratorsFactsVisibilityIsNotProven) {
    ScratchDir dir;
    CheckOptions o;
    o.packageDir = m_package;
    // The scratch folder is empty, so this path names a file that does not exist.
    o.factsPath = dir.path("none.txt");
    o.firstLevel = o.lastLevel = 5;
    const auto problems = ContentChecker(o).run();
    // The unreadable file is reported once for itself and again through the record that now lacks
    // its facts; intact pictures and records do not make up for that.
    EXPECT_TRUE(mentions(problems, "level facts: cannot read")) << joined(problems);
    EXPECT_TRUE(mentions(problems, "game_5_0: no facts for the record")) << joined(problems);
}
