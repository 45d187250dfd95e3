// The race pack rules: names and addresses, the stored lists of saved packs read back from damaged
// texts, saving and deleting, the presence test of an unpacked pack and the safe write of a
// difference list.
#include "RaceStage.h"

#include "foundation/AppState.h"
#include "foundation/ServerAddress.h"
#include "menu/RacePacks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Checks the race pack rules in three groups: names and addresses worked out from mode and
// package, the saved list as a pair of dash-separated texts, and the files of unpacked packs. The
// first two groups run without a stage; the last needs one for its temporary folder. The
// saved-list tests go through parse, add or remove and then compare both texts, because a mode and
// its package are tied together only by their position. The file tests read results back with this
// helper, which returns an empty text for a missing file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RacePacksNames, PackNamesListsAndAddressesFollowModeAndPackage)
{
    // Package n covers n * 10 to (n + 1) * 10, so 2 gives 20_30, except that package 0 starts at
    // 1. A negative package counts as 0, which is why -4 gives 1_10. Modes 9 and -1 are outside
    // the race modes and give empty names.
    struct Case {
        int mode;
        int package;
        const char* pack;
        const char* plist;
    } cases[] = {
        {0, 0, "png_qq_1_10", "game_qq.plist"},   {0, 2, "png_qq_20_30", "game_qq.plist"},
        {7, 3, "png_zxt_30_40", "game_zxt.plist"}, {8, 1, "png_mhd_10_20", "game_mhd.plist"},
        {5, -4, "png_qsg_1_10", "game_qsg.plist"}, {9, 0, "", ""},
        {-1, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " package " + std::to_string(c.package));
        EXPECT_EQ(RacePacks::packName(c.mode, c.package), c.pack);
        EXPECT_EQ(RacePacks::plistName(c.mode), c.plist);
    }
    // A package number as large as the server may send still names a pack (its numbers do not overflow).
    EXPECT_EQ(RacePacks::packName(1, 2147483647), "png_tq_21474836470_21474836480");
}

TEST(RacePacksNames, PackFieldsPointAtTheResourceServer)
{
    // Set before setPackFields, which builds complete addresses from it, and cleared at the end
    // because it is shared by the whole process.
    ServerAddress::setOverride("http://127.0.0.1:8470");
    AppState st;
    // Two packs are described at once: packName and packZipUrl stay with the mode's first pack,
    // while packDir and packUrl follow the package asked for, here 2.
    RacePacks::setPackFields(st, 5, 2);
    EXPECT_EQ(st.packName, "png_qsg_1_10");
    EXPECT_EQ(st.packZipUrl, "http://127.0.0.1:8470/quillbrook/png_qsg_1_10.zip");
    EXPECT_EQ(st.packDir, "png_qsg_20_30");
    EXPECT_EQ(st.packUrl, "http://127.0.0.1:8470/quillbrook/png_qsg_20_30.zip");
    EXPECT_EQ(st.plistName, "game_qsg.plist");
    EXPECT_EQ(st.plistUrl, "http://127.0.0.1:8470/quillbrook/game_qsg.plist");
    // No race mode: nothing changes.
    RacePacks::setPackFields(st, 9, 0);
    EXPECT_EQ(st.packDir, "png_qsg_20_30");
    ServerAddress::setOverride("");
}

TEST(RacePacksSaved, StoredTextsAreReadAsFiveEntriesWithUsedOnesFirst)
{
    // 100 marks an empty entry, since 0 is a real mode. Fields are split at each dash, so
    // "9-x-2--7" has the five fields 9, x, 2, nothing and 7. Only 2 and 7 are race modes; they
    // move to the front with the packages from their own positions, "abc" read as 0 and 5. In the
    // same way "-5" is an empty field followed by 5, not a negative number.
    struct Case {
        const char* modes;
        const char* packages;
        const char* modesRead;
        const char* packagesRead;
        int count;
    } cases[] = {
        {"100-100-100-100-100", "0-0-0-0-0", "100-100-100-100-100", "0-0-0-0-0", 0},
        {"5-2-100-100-100", "1-3-0-0-0", "5-2-100-100-100", "1-3-0-0-0", 2},
        {"", "", "100-100-100-100-100", "0-0-0-0-0", 0},
        // Short lists, a sixth field, an empty in the middle.
        {"3", "1", "3-100-100-100-100", "1-0-0-0-0", 1},
        {"1-2-3-4-5-6", "1-2-3-4-5-6", "1-2-3-4-5", "1-2-3-4-5", 5},
        {"100-4-100-6-100", "0-2-0-7-0", "4-6-100-100-100", "2-7-0-0-0", 2},
        // Modes that are no race mode are empty; packages that are no number read 0.
        {"9-x-2--7", "1-2-abc-4-5", "2-7-100-100-100", "0-5-0-0-0", 2},
        {"0-1", "-5", "0-1-100-100-100", "0-5-0-0-0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.modes + "\" / \"" + c.packages + "\"");
        const RacePacks::Saved saved = RacePacks::Saved::parse(c.modes, c.packages);
        EXPECT_EQ(saved.modeText(), c.modesRead);
        EXPECT_EQ(saved.packageText(), c.packagesRead);
        EXPECT_EQ(saved.count(), c.count);
    }
}

TEST(RacePacksSaved, SavingPutsTheNewPackFirstAndRefusesATwin)
{
    // A twin has the same mode and the same package, and refusing it leaves the order as it was.
    // Adding 8/1 to five saved packs pushes out the last one, 4/9. The final case shows that an
    // empty entry is no twin of mode 0 with package 0, although its package also reads 0.
    struct Case {
        const char* modes;
        const char* packages;
        int mode;
        int package;
        bool added;
        const char* modesAfter;
        const char* packagesAfter;
    } cases[] = {
        {"3-100-100-100-100", "1-0-0-0-0", 5, 2, true, "5-3-100-100-100", "2-1-0-0-0"},
        {"5-3-100-100-100", "2-1-0-0-0", 5, 2, false, "5-3-100-100-100", "2-1-0-0-0"},
        // The same mode with another package is another pack.
        {"5-3-100-100-100", "2-1-0-0-0", 5, 1, true, "5-5-3-100-100", "1-2-1-0-0"},
        // Five saved: the oldest drops out.
        {"0-1-2-3-4", "0-0-0-0-9", 8, 1, true, "8-0-1-2-3", "1-0-0-0-0"},
        {"100-100-100-100-100", "0-0-0-0-0", 0, 0, true, "0-100-100-100-100", "0-0-0-0-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modes) + " / " + c.packages + " + " + std::to_string(c.mode) + "/" +
                     std::to_string(c.package));
        RacePacks::Saved saved = RacePacks::Saved::parse(c.modes, c.packages);
        EXPECT_EQ(saved.add(c.mode, c.package), c.added);
        EXPECT_EQ(saved.modeText(), c.modesAfter);
        EXPECT_EQ(saved.packageText(), c.packagesAfter);
    }
}

TEST(RacePacksSaved, DeletingShiftsTheRestUpAndLeavesAnEmptyEntryLast)
{
    // Index 2 is within the five entries but empty, so it is refused just like -1 and 7. Both
    // texts have to shift together: deleting entry 0 moves 3 and its package 1 to the front and
    // fills the end with 100 and 0.
    struct Case {
        int index;
        bool removed;
        const char* modesAfter;
        const char* packagesAfter;
    } cases[] = {
        {0, true, "3-100-100-100-100", "1-0-0-0-0"},
        {1, true, "5-100-100-100-100", "2-0-0-0-0"},
        {2, false, "5-3-100-100-100", "2-1-0-0-0"},
        {-1, false, "5-3-100-100-100", "2-1-0-0-0"},
        {7, false, "5-3-100-100-100", "2-1-0-0-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("delete " + std::to_string(c.index));
        RacePacks::Saved saved = RacePacks::Saved::parse("5-3-100-100-100", "2-1-0-0-0");
        EXPECT_EQ(saved.remove(c.index), c.removed);
        EXPECT_EQ(saved.modeText(), c.modesAfter);
        EXPECT_EQ(saved.packageText(), c.packagesAfter);
    }
}

// These tests touch real folders, so each gets a new stage with its own writable folder and no
// packs left over from another test.
class RacePacksFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!MenuStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<RaceStage>();
    }
    std::unique_ptr<RaceStage> m_stage;
};

TEST_F(RacePacksFiles, APackFolderCountsWithFortyEntries)
{
    // The listing counts "." and ".." too: 38 files list 40 entries.
    m_stage->makePack("png_qq_1_10", 37);
    EXPECT_FALSE(RacePacks::isPresent("png_qq_1_10")) << "39 entries";
    m_stage->makePack("png_qq_1_10", 38);
    EXPECT_TRUE(RacePacks::isPresent("png_qq_1_10")) << "40 entries";
    EXPECT_FALSE(RacePacks::isPresent("png_tq_1_10")) << "no folder";
    // Names the game did not make never leave "tmpDir".
    std::filesystem::create_directories(m_stage->tmpDir() + "/../png_xpc_1_10");
    m_stage->makePack("../png_xpc_1_10", 60);
    // Sixty files are more than enough for the count, so only the name can be the reason for the
    // refusal.
    EXPECT_FALSE(RacePacks::isPresent("../png_xpc_1_10"));
}

TEST_F(RacePacksFiles, OnlyAWholePropertyListIsWrittenAsTheDifferenceList)
{
    std::filesystem::create_directories(m_stage->tmpDir());
    const std::string path = m_stage->tmpDir() + "/game_qq.plist";
    const std::string good = readFile(std::string(KELVANE_SERVER_DIR) + "/quillbrook/game_qq.plist");
    // readFile gives an empty text when the file is missing. The test stops here then, because the
    // cut-off cases below would be empty as well and prove nothing.
    ASSERT_GT(good.size(), 100u);
    // Each text fails at a different point. The cut-off list begins correctly but never ends, and
    // the last one is well-formed XML whose top element is an array.
    struct Case {
        const char* name;
        std::string body;
    } bad[] = {
        {"empty", ""},
        {"an error page", "<html><body>502 Bad Gateway</body></html>"},
        {"cut off", good.substr(0, good.size() / 2)},
        {"JSON", R"({"game_1_0":"1,2|3,4|5,6|7,8"})"},
        {"a list whose top is no dictionary", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RacePacks::writePlist("game_qq.plist", c.body));
        // No good list has been written yet, so this shows that a refused text leaves no file
        // behind at all.
        EXPECT_FALSE(RacePacks::hasPlist("game_qq.plist"));
    }
    EXPECT_TRUE(RacePacks::writePlist("game_qq.plist", good));
    EXPECT_EQ(readFile(path), good);
    // A bad reply later leaves the good list in place; nothing half-written stays beside it.
    EXPECT_FALSE(RacePacks::writePlist("game_qq.plist", good.substr(0, 300)));
    EXPECT_EQ(readFile(path), good);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // The text is the good one in both calls, so the refusal comes from the name: one climbs out
    // of the folder, the other is empty.
    EXPECT_FALSE(RacePacks::writePlist("../game_qq.plist", good));
    EXPECT_FALSE(RacePacks::writePlist("", good));
}

} // namespace
