// The result screen driven headless: what every outcome does to the save slot's progress, what
// the screen shows, what the host is told and where a tap leads.
#include "support/ProgressionStage.h"

#include "foundation/AppState.h"
#include "download/LevelPacks.h"
#include "foundation/SceneRouter.h"
#include "host/HostCallLog.h"
#include "progression/EvaluateLayer.h"
#include "progression/ResultScene.h"

#include "engine/audio/Audio.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

using Screen = SceneRouter::Screen;

// Shows the result screen for chosen rounds and checks the slot's saved progress, the texts and
// sounds, the reports to the host and the screen that a tap leads to. The largest test runs a
// table of rounds, each on a fresh stage: slot keys and pack folder go in first, then the screen
// is shown, and then it is tapped. Progress is checked before the tap, since showing the screen is
// what settles the round. The later tests cover titles, the check for downloaded level packs, and
// the analytics and advert codes.
bool played(const std::string& effect)
{
    // Without a recording backend there is nothing to search, so the effect counts as not played.
    const ke::NullAudioBackend* rec = ke::Audio::getInstance().recorder();
    if (!rec) return false;
    // Matches part of the file path, so callers can give the bare file name without its folder.
    return std::any_of(rec->calls().begin(), rec->calls().end(),
                       [&](const ke::AudioCall& c) { return c.op == "playEffect" && c.file.find(effect) != std::string::npos; });
}

std::string text(ResultScene* layer, int tag)
{
    ke::Node* node = layer->getChildByTag(tag);
    return node ? node->getString() : "<none>";
}

class ResultSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<ProgressionStage>();
    }
    void TearDown() override { m_stage.reset(); }
    // A fresh stage; the old one goes first, since it takes the engine's singletons with it.
    void restage()
    {
        m_stage.reset();
        m_stage = std::make_unique<ProgressionStage>();
    }

    std::unique_ptr<ProgressionStage> m_stage;
};

// One round of a normal level: the slot before, the outcome, the slot after.
struct NormalCase {
    const char* name;
    bool win;
    int chapter;
    int position;
    // The score on a win, but the number of differences found on a loss: 3 found gives "2 left to
    // find" in the first case.
    int value;
    bool tool;
    // Written after the restage and before the screen is shown. The suffix _1 in the keys is the
    // slot.
    std::map<std::string, int> before;    // slot 1 keys written first
    const char* packFolder;               // folder made under tmpDir/ (nullptr: none)
    // For the pack of level 120 the cases put the limit between 77 files, which count as
    // incomplete, and 78, which are enough to open chapter 13.
    int packFiles;
    int kind;
    // Keys left out of this map go unchecked, so a case vouches for no more than it lists.
    std::map<std::string, std::string> after; // keys that must read so afterwards
    bool tapHint;
    const char* resultLine;
    // Twelve fields parted by bars. The fourth is the level and the fifth is 1 for a win and 0 for
    // a loss; the test also reads the level number back out of this text.
    const char* report;
    // Screen::None marks a round after which the pack download is offered, so that a tap does not
    // leave.
    Screen next;
};

// Puts the whole starting position into the failure trace, since the cases share one test body and
// a bare key mismatch would not say which round it came from.
std::string describe(const NormalCase& c)
{
    std::ostringstream s;
    s << c.name << ": " << (c.win ? "won" : "lost") << " chapter " << c.chapter << " position " << c.position
      << " value " << c.value << (c.tool ? " with tools" : "") << "; before {";
    for (const auto& [k, v] : c.before) s << k << "=" << v << " ";
    s << "}";
    if (c.packFolder) s << " pack folder " << c.packFolder << " with " << c.packFiles << " files";
    return s.str();
}

TEST_F(ResultSceneTest, NormalRoundsMoveTheSlotsProgress)
{
    // A slot in the middle of chapter 2 with 3000 points banked and 1800 earned since. Losing
    // drops score_1 back to 3000 and the position to 0; winning 640 gives 4800 + 640 = 5440 and
    // position 7, and the banked 3000 stays as it is.
    const std::map<std::string, int> midChapter2 = {
        {"iStart_1", 2}, {"currentlevle_1", 6}, {"highest_level_1", 6}, {"score_1", 4800}, {"old_score_1", 3000}};
    // At a chapter end the total is banked if it beats the old one: 7000 + 412 = 7412 goes into
    // both keys, but 100 + 10 = 110 is below 5000, so both keep their values. With its pack
    // incomplete, level 120 still adds its points (100 + 250 = 350) but stays in chapter 12 and
    // sets game_manguan_120_1. A replay with that flag set leaves score_1 at 350 and updates just
    // key_game_manguan_120_1, so the points are not paid twice.
    const NormalCase cases[] = {
        {"lose level 17 with 3 found", false, 2, 6, 3, false, midChapter2, nullptr, 0, ResultScene::kLost,
         {{"currentlevle_1", "0"}, {"score_1", "3000"}, {"old_score_1", "3000"}, {"highest_level_1", "6"}, {"iStart_1", "2"}},
         true, "2 left to find on level 17. Try again!", "101|0|0|17|0|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"win level 17 inside the chapter", true, 2, 6, 640, false, midChapter2, nullptr, 0, ResultScene::kWon,
         {{"currentlevle_1", "7"}, {"highest_level_1", "7"}, {"score_1", "5440"}, {"old_score_1", "3000"}},
         true, "Score 640 - level 17 cleared", "101|0|0|17|1|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"replay level 13 below the highest level", true, 2, 2, 500, false,
         {{"iStart_1", 2}, {"currentlevle_1", 2}, {"highest_level_1", 8}, {"score_1", 100}}, nullptr, 0,
         ResultScene::kWon, {{"currentlevle_1", "3"}, {"highest_level_1", "8"}, {"score_1", "600"}}, true,
         "Score 500 - level 13 cleared", "101|0|0|13|1|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"win level 30, the end of chapter 3", true, 3, 9, 412, false,
         {{"iStart_1", 3}, {"currentlevle_1", 9}, {"highest_level_1", 9}, {"score_1", 7000}, {"old_score_1", 7000}},
         nullptr, 0, ResultScene::kChapterDone,
         {{"old_score_1", "7412"}, {"score_1", "7412"}, {"iStart_1", "4"}, {"currentlevle_1", "0"}, {"highest_level_1", "0"}},
         true, "Score 412 - level 30 cleared", "101|0|0|30|1|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"a chapter end below the banked score banks nothing", true, 3, 9, 10, false,
         {{"iStart_1", 3}, {"currentlevle_1", 9}, {"score_1", 100}, {"old_score_1", 5000}}, nullptr, 0,
         ResultScene::kChapterDone, {{"old_score_1", "5000"}, {"score_1", "100"}, {"iStart_1", "4"}}, true,
         "Score 10 - level 30 cleared", "101|0|0|30|1|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"win level 100 with the first pack present", true, 10, 9, 300, false,
         {{"iStart_1", 10}, {"currentlevle_1", 9}, {"score_1", 9000}, {"old_score_1", 8000}}, "test", 78,
         ResultScene::kChapterDone,
         {{"iStart_1", "11"}, {"currentlevle_1", "0"}, {"score_1", "9300"}, {"old_score_1", "9300"},
          {"key_game_manguan_100_1", "300"}},
         true, "Score 300 - level 100 cleared", "101|0|0|100|1|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"win level 120 with 78 files of its pack", true, 12, 9, 250, false,
         {{"iStart_1", 12}, {"currentlevle_1", 9}, {"score_1", 100}, {"old_score_1", 0}}, "png_120_140", 78,
         ResultScene::kChapterDone,
         {{"iStart_1", "13"}, {"currentlevle_1", "0"}, {"highest_level_1", "0"}, {"score_1", "350"},
          {"key_game_manguan_120_1", "250"}, {"game_manguan_120_1", ""}},
         false, "Score 250 - level 120 cleared", "101|0|0|120|1|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"win level 120 with 77 files: the pack is incomplete", true, 12, 9, 250, false,
         {{"iStart_1", 12}, {"currentlevle_1", 9}, {"score_1", 100}}, "png_120_140", 77, ResultScene::kChapterDone,
         {{"iStart_1", "12"}, {"currentlevle_1", "9"}, {"game_manguan_120_1", "1"}, {"updown_is_sucess", "0"},
          {"score_1", "350"}},
         false, "Score 250 - level 120 cleared", "101|0|0|120|1|0|0|0|0|0|0|0", Screen::None},
        {"win level 120 with the pack folder missing", true, 12, 9, 250, false,
         {{"iStart_1", 12}, {"currentlevle_1", 9}, {"score_1", 100}}, nullptr, 0, ResultScene::kChapterDone,
         {{"iStart_1", "12"}, {"currentlevle_1", "9"}, {"game_manguan_120_1", "1"}, {"updown_is_sucess", "0"},
          {"key_game_manguan_120_1", "250"}},
         false, "Score 250 - level 120 cleared", "101|0|0|120|1|0|0|0|0|0|0|0", Screen::None},
        {"replay level 120 after its pack flag", true, 12, 9, 900, false,
         {{"iStart_1", 12}, {"currentlevle_1", 9}, {"score_1", 350}, {"old_score_1", 350}, {"game_manguan_120_1", 1}},
         "png_120_140", 80, ResultScene::kChapterDone,
         {{"score_1", "350"}, {"old_score_1", "350"}, {"iStart_1", "13"}, {"key_game_manguan_120_1", "900"}}, false,
         "Score 900 - level 120 cleared", "101|0|0|120|1|0|0|0|0|0|0|0", Screen::LevelSelect},
        {"win level 600, the whole game", true, 60, 9, 700, false,
         {{"iStart_1", 60}, {"currentlevle_1", 9}, {"score_1", 50000}, {"old_score_1", 49000}}, nullptr, 0,
         ResultScene::kCleared,
         {{"game_manguan_600_1", "1"}, {"game_manguan_1", "1"}, {"bool_manguan_1", "1"},
          {"key_game_manguan_600_1", "700"}, {"score_1", "50700"}, {"iStart_1", "60"}},
         false, "Score 700 - level 600 cleared", "101|0|0|600|1|0|0|0|0|0|0|0", Screen::MainMenu},
    };

    for (const NormalCase& c : cases) {
        SCOPED_TRACE(describe(c));
        restage();
        for (const auto& [key, value] : c.before) ProgressionStage::setInt(key, value);
        if (c.packFolder) m_stage->makePackFolder(c.packFolder, c.packFiles);
        // "101|0|0|" is eight characters long, so the level number starts at index 8, and stoi
        // stops at the next bar: "101|0|0|17|0..." gives 17. A report with a longer or shorter
        // beginning would break this.
        AppState::shared().playLevelNo = std::stoi(std::string(c.report).substr(8));
        // Any value but 0 will do; it makes the reset checked below visible.
        ProgressionStage::setInt("PLAY_TIME_1", 333);

        ResultScene* layer = m_stage->showResult(c.win, c.chapter, c.position, c.value, c.tool);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->resultKind, c.kind);
        for (const auto& [key, value] : c.after) EXPECT_EQ(ProgressionStage::get(key), value) << "key " << key;
        EXPECT_EQ(ProgressionStage::get("PLAY_TIME_1"), "0");
        EXPECT_EQ(layer->tapHintShown(), c.tapHint);
        EXPECT_EQ(text(layer, ResultScene::kResultLineTag), c.resultLine);
        EXPECT_EQ(HostCallLog::last("resultInfo").value_or("<none>"), c.report);
        EXPECT_EQ(played("snd_lose.mp3"), !c.win);
        // The rising sound belongs to clearing the whole game; ordinary wins and chapter ends must
        // not play it.
        EXPECT_EQ(played("snd_rise.mp3"), c.kind == ResultScene::kCleared);

        // The tap leaves once, for the screen of the kind; while the pack download is offered a
        // tap on the screen does not leave.
        HostCallLog::clear();
        m_stage->driver().tap(ke::Vec2(400, 240));
        // The second tap lands while the screen is already leaving and must not change the route.
        m_stage->driver().tap(ke::Vec2(400, 240));
        if (c.next == Screen::None) {
            EXPECT_TRUE(layer->offerShown());
            EXPECT_FALSE(layer->leaving);
            // The remaining checks are about a screen that leaves, which this one does not.
            continue;
        }
        EXPECT_FALSE(layer->offerShown());
        EXPECT_TRUE(layer->leaving);
        EXPECT_EQ(SceneRouter::lastRoute().asked, c.next);
        if (c.next == Screen::LevelSelect) {
            EXPECT_EQ(SceneRouter::lastRoute().kind, c.kind);
            // The position just played, not the one the slot has moved on to: after winning at
            // position 6 the slot holds 7, but the route carries 6.
            EXPECT_EQ(SceneRouter::lastRoute().argument, c.position);
        }
        // The screen says it is done before the next screen (the main menu announces itself too).
        std::string firstAction = "<none>";
        // Stops at the first doReactive call, because the main menu may add its own and the last
        // one would then say nothing about this screen.
        for (const HostCallLog::Call& call : HostCallLog::recent()) {
            if (call.method == "doReactive") {
                firstAction = call.args;
                break;
            }
        }
        EXPECT_EQ(firstAction, "2001");
    }
}

TEST_F(ResultSceneTest, TitlesOfAWinALossAndTheAllClear)
{
    ResultScene* lost = m_stage->showResult(false, 0, 3, 1, false);
    EXPECT_EQ(text(lost, ResultScene::kTitleTag), "Time's Up!");

    restage();
    ResultScene* won = m_stage->showResult(true, 0, 3, 800, false);
    const std::string title = text(won, ResultScene::kTitleTag);
    // A win shows one title out of this set, so the test accepts each of them instead of relying
    // on a particular pick.
    const char* const titles[] = {"Great!",     "Sharp Eyes!", "Perfect!",        "Awesome!",   "Brilliant!",  "Eagle Eye!",
                                  "Nice Work!", "Amazing!",    "Lightning Fast!", "Well Done!", "Unstoppable!"};
    EXPECT_NE(std::find(std::begin(titles), std::end(titles), title), std::end(titles)) << title;
    EXPECT_EQ(text(won, ResultScene::kTapHintTag), "Tap to start");

    restage();
    ResultScene* cleared = m_stage->showResult(true, 60, 9, 800, false);
    EXPECT_EQ(text(cleared, ResultScene::kTitleTag), "All Clear!");
    EXPECT_NE(cleared->getChildByTag(ResultScene::kClearanceMessageTag), nullptr);
    EXPECT_NE(cleared->getChildByTag(ResultScene::kClearanceTipTag), nullptr);
}

TEST_F(ResultSceneTest, ThePackCheckPutsTheDownloadFolderFirstAndWritesTheVersionCode)
{
    // The folder name starts with the level that ends the chapter: chapter 14, position 9 is (14 -
    // 1) * 10 + 9 + 1 = 140.
    m_stage->makePackFolder("png_140_160", 80);
    ResultScene* layer = m_stage->showResult(true, 14, 9, 100, false);
    ASSERT_NE(layer, nullptr);
    const std::vector<std::string> paths = ke::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    // The download folder has to come first so that its files are found ahead of files of the same
    // name elsewhere in the search paths.
    EXPECT_EQ(paths.front(), m_stage->writableDir() + "/tmpDir/");
    EXPECT_EQ(ke::UserDefault::getInstance()->getStringForKey("current-version-code"), "1.4.0");
    EXPECT_EQ(ProgressionStage::get("iStart_1"), "15");

    // Chapter 24 ends a pack of 160 entries: 100 files are not enough.
    restage();
    m_stage->makePackFolder("png_240_280", 100);
    // Written beforehand because the check below expects the chapter to stay put; on an unset key
    // it would have nothing to compare with.
    ProgressionStage::setInt("iStart_1", 24);
    m_stage->showResult(true, 24, 9, 100, false);
    EXPECT_EQ(ProgressionStage::get("iStart_1"), "24");
    EXPECT_EQ(ProgressionStage::get("game_manguan_240_1"), "1");
    // The address to download from is put together from the server, a fixed folder and the pack's
    // folder name with .zip added.
    EXPECT_EQ(AppState::shared().packZipUrl, LevelPacks::resourceServer() + "/quillbrook/png_240_280.zip");
    EXPECT_FALSE(AppState::shared().updownSuccess);
}

TEST_F(ResultSceneTest, AnalyticsAndTheHostsAdvertCodes)
{
    // Lost level 1: event 0; the advert code 2000 while the player is on the first levels.
    AppState::shared().m_curLevel = 1;
    m_stage->showResult(false, 0, 0, 2, false);
    EXPECT_EQ(HostCallLog::last("UMStatistics").value_or("<none>"), "0");
    EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), "2000");

    // A chapter end of the quiet chapters asks for code 2001 and puts the rating prompt off.
    restage();
    // Starts out true so that the screen's clearing of it can be seen.
    AppState::shared().showEvaluate = true;
    ProgressionStage::setInt("start_level_count", 3);
    // Level 100 ends a chapter that needs its pack, so a filled folder is laid out first to let
    // the chapter end go through.
    m_stage->makePackFolder("test", 80);
    m_stage->showResult(true, 10, 9, 500, false);
    EXPECT_EQ(HostCallLog::last("UMStatistics").value_or("<none>"), "100");
    // A count of one together with the last call below proves that 2001 was the sole code sent.
    EXPECT_EQ(HostCallLog::count("doReactive"), 1u) << "no advert code 2000 after level 10 with 3 rounds started";
    EXPECT_EQ(HostCallLog::last("doReactive").value_or("<none>"), "2001");
    EXPECT_FALSE(AppState::shared().showEvaluate);
}

} // namespace
