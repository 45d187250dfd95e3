// The weekly race through its real scene, headless: the two views and their cards, the stored card
// beyond the list, the clocks and the locks (a cleared mode opening again with its keys reset, per
// saved pack), the lock notice, taps and drags on the strip, the buttons and the dialogs, the
// online tab's reply, and the pack side against a loopback server that serves the generated race
// content or hostile replies: difference lists, download errors, the back key and a scene that goes
// while its download waits.
#include "RaceStage.h"
#include "support/LogCapture.h"
#include "support/ScopedTempDir.h"
#include "support/ZipWriter.h"

#include "download/MyAssetsManager.h"
#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/updateNode.h"
#include "gameplay/LevelSource.h"
#include "host/HostCallLog.h"
#include "menu/CycleHelpLayer.h"
#include "menu/RacePacks.h"
#include "menu/RaceWarnLayer.h"
#include "menu/SaveOrDltLayer.h"
#include "menu/WeekRaceScene.h"

#include "engine/base/NotificationCenter.h"
#include "engine/input/MenuItemImage.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Screen = SceneRouter::Screen;

// Reads in binary so that archives and lists keep their exact bytes. A file that can't be opened
// gives an empty string and no error, so a caller that depends on the content notices only through
// its own checks.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a plain answer and leaves the remaining reply fields at their defaults. Tests that need a
// closed or stalled connection set those fields on the returned value before handing it back.
LoopbackHttpServer::Reply reply(int status, std::string body, int delayMs = 0)
{
    LoopbackHttpServer::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.delayMs = delayMs;
    return r;
}

// A path for an archive a stand-in server hands out (written anew each time).
std::string scratchZip()
{
    // The directory is made on the first call and kept until the test program ends, so archives of
    // several cases lie side by side. The atomic counter gives each call its own name (pack0.zip,
    // pack1.zip and so on) even if calls overlap on different threads.
    static ScopedTempDir dir{"kelvane-race-zips"};
    static std::atomic<int> n{0};
    return dir.file("pack" + std::to_string(n++) + ".zip");
}

// Expected texts are looked up by key, so a change of wording in the language table does not break
// the tests. Texts written out in full further down do depend on the wording.
std::string loc(const char* key)
{
    return CommFunc::getLocalizable(key);
}

// Each test gets one RaceStage, and tests with a table of cases replace it between cases so that
// no scene or server carries over. State behind static calls, such as the last route and the host
// call log, is not owned by the stage, which is why tests compare counts with an earlier reading.
class WeekRaceSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from here before the stage is built, so m_stage stays null. The test
        // body does not run then, and TearDown only resets an empty pointer.
        if (!MenuStage::hasPackage())
            GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_stage = std::make_unique<RaceStage>();
        // The last route is static state. Clearing it lets a test read Screen::None as "no scene
        // change was asked for", whatever the test before it did.
        SceneRouter::resetLastRoute();
    }
    void TearDown() override { m_stage.reset(); }
    RaceStage& stage() { return *m_stage; }

    // Serves the generated server content; `override` answers first when it returns a status.
    void serveContent(
        std::function<std::optional<LoopbackHttpServer::Reply>(const LoopbackHttpServer::Request&)> override =
            nullptr)
    {
        // The file handler is captured by value below together with the override, because the
        // server goes on calling the lambda after this function has returned.
        auto files = LoopbackHttpServer::fileHandler(KELVANE_SERVER_DIR);
        stage().menu().serve([files, override](const LoopbackHttpServer::Request& r) {
            if (override) {
                // An override that returns nullopt passes the request on to the generated files. A
                // test can so spoil a single address and leave the version file, the lists and the
                // other packs working.
                if (auto answer = override(r))
                    return *answer;
            }
            return files(r);
        });
    }
    // Counts by substring over the requests of the current stage's server: ".zip" takes in any
    // archive, a full pack name just that pack. Where several cases share one stage, the caller
    // takes a count first and compares with it.
    int requestsFor(const std::string& part) const
    {
        int n = 0;
        for (const auto& r : m_stage->server().requests())
            n += r.target.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    static std::size_t netChecks() { return HostCallLog::count("TransJNI.doReactive"); }
    // Looks the label up afresh on the card on show, and gives null both when there is no card and
    // when the card has no label. Polling loops can therefore call it before a download has put
    // the label there.
    static ke::Node* progressLabel(WeekRaceScene* race)
    {
        ke::Sprite* card = race->card(race->iCurRace);
        return card != nullptr ? card->getChildByTag(WeekRaceScene::kProgressTag) : nullptr;
    }

    std::unique_ptr<RaceStage> m_stage;
};

// ---- views and cards ---------------------------------------------------------------------------

TEST_F(WeekRaceSceneTest, TheLocalViewShowsTheSavedPacksWithTheirPackageNumbers)
{
    // The two strings are parallel lists: position i holds a mode and its package number, and mode
    // 100 marks an unused slot. In the damaged case "100-7-x" with "0-4-9" only mode 7 can be
    // used; it moves to the front together with its package 4, so card 0 reads findsame 4.
    struct Case {
        const char* modes;
        const char* packages;
        std::vector<std::string> titles;
        std::vector<int> cardModes;
    } cases[] = {
        {"5-2-100-100-100", "1-3-0-0-0", {loc("fruite") + "1", loc("eraser") + "3"}, {5, 2}},
        // A damaged list is read as five fields with the used ones first.
        {"100-7-x", "0-4-9", {loc("findsame") + "4"}, {7}},
        {"100-100-100-100-100", "0-0-0-0-0", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modes) + " / " + c.packages);
        // The old stage goes before the new one is built. A plain assignment would construct the
        // new stage first, and for that moment two of them would share the static state.
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        RaceStage::setOffline();
        // The saved lists are written before the scene is shown, as the card count, titles and
        // dots checked below are already there when showRace returns.
        RaceStage::setSaved(c.modes, c.packages);
        WeekRaceScene* race = stage().showRace();
        ASSERT_NE(race, nullptr);
        const AppState& st = AppState::shared();
        const int n = static_cast<int>(c.titles.size());
        EXPECT_FALSE(race->isOnline());
        EXPECT_FALSE(st.isConnect);
        EXPECT_EQ(race->itotal, n);
        EXPECT_EQ(st.modeCount, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(st.mode_num_arr[static_cast<std::size_t>(i)], c.cardModes[static_cast<std::size_t>(i)]);
            EXPECT_EQ(RaceStage::cardTitle(i), c.titles[static_cast<std::size_t>(i)]);
            EXPECT_NE(race->getChildByTag(WeekRaceScene::kDotTag + i), nullptr);
        }
        // The tag just after the last dot must be free. With two saved packs the dots carry
        // kDotTag + 0 and + 1, so a node at kDotTag + 2 would be a dot too many.
        EXPECT_EQ(race->getChildByTag(WeekRaceScene::kDotTag + n), nullptr);
        EXPECT_EQ(race->card(n), nullptr);
        EXPECT_EQ(race->actionButton()->getTag(), WeekRaceScene::kDeleteTag);
        EXPECT_EQ(race->actionButton()->isVisible(), n > 0);
        // The rank button, the score and the race clock belong to the online view.
        EXPECT_FALSE(race->getChildByTag(WeekRaceScene::kScoreFrameTag)->isVisible());
        EXPECT_FALSE(race->getChildByTag(WeekRaceScene::kRaceTimeTag)->isVisible());
        ke::Node* empty = race->getChildByTag(WeekRaceScene::kEmptyTextTag);
        EXPECT_EQ(empty != nullptr, n == 0);
        if (n == 0) {
            // No card: nothing is read for card -1 and the card on show stays 0.
            EXPECT_EQ(race->iCurRace, 0);
            EXPECT_EQ(empty->getString(),
                      "No saved packs yet.\nDownload one in the online tab\nand save it to play offline.");
            // A tap where a card would be does nothing; the delete button is not there to press.
            stage().menu().driver().tap(ke::Vec2(400, 200));
            stage().wait(1);
            // iChooseToolIndex is the scene's input lock. It is -1 while nothing is under way, the
            // button's tag minus 1000 while a button holds it, and a card's index while that card
            // is being opened.
            EXPECT_EQ(race->iChooseToolIndex, -1);
        }
    }
}

TEST_F(WeekRaceSceneTest, TheOnlineViewShowsTheActivitysModesAndAStoredCardBeyondThemShowsTheLast)
{
    // The first list gives the cards in order, the second is indexed by mode and holds package
    // numbers: mode 3 plays package 1, mode 1 package 2 and mode 6 package 0. The last value is
    // the race clock, 86400 + 3600 + 60 + 1 = 90061 seconds.
    RaceStage::setActivity({3, 1, 6}, {0, 2, 0, 1, 0, 0, 0, 0, 0}, 90061);
    // Card 4 was remembered, but this activity has cards 0 to 2. The scene must fall back to index
    // 2, and the current mode has to follow it to 6, or later reads would go past the list.
    MenuStage::setInt("user_1_key_race_cur", 4);
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    EXPECT_TRUE(race->isOnline());
    EXPECT_EQ(race->itotal, 3);
    EXPECT_EQ(race->iCurRace, 2);
    EXPECT_EQ(AppState::shared().iCurMode, 6);
    EXPECT_EQ(RaceStage::cardTitle(0), loc("mirror"));
    EXPECT_EQ(RaceStage::cardTitle(1), loc("pinball"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(race->getChildByTag(WeekRaceScene::kDotOnTag + i)->isVisible(), i == 2) << "dot " << i;
        // Every pack is missing: every card has its "!".
        EXPECT_NE(race->card(i)->getChildByTag(WeekRaceScene::kBadgeTag), nullptr) << "card " << i;
    }
    // The card on show is centred: the strip rests on page 2.
    const ke::Sprite* shown = race->card(2);
    // Takes the middle of the card in its own coordinates and converts it to the world, so the
    // check covers the offset of the strip as well as the place of the card within it. The view's
    // middle is x = 400; half a unit is left for rounding.
    const ke::Vec2 centre = shown->convertToWorldSpace(
        ke::Vec2(shown->getContentSize().width / 2, shown->getContentSize().height / 2));
    EXPECT_NEAR(centre.x, 400, 0.5);
    EXPECT_EQ(race->pager()->getLastPage(), 2);
    // The header: the race clock as days, hours, minutes and seconds; the score; the save button
    // hidden while the pack is not on the device.
    ke::Node* clock = race->getChildByTag(WeekRaceScene::kRaceTimeTag);
    EXPECT_TRUE(clock->isVisible());
    EXPECT_EQ(clock->getString(), "01:01:01:01");
    EXPECT_TRUE(race->getChildByTag(WeekRaceScene::kScoreFrameTag)->isVisible());
    EXPECT_EQ(race->actionButton()->getTag(), WeekRaceScene::kSaveTag);
    EXPECT_FALSE(race->actionButton()->isVisible());

    // A swipe far past the last card settles on it, and reports it.
    race->pager()->setContentOffset(ke::Vec2(-3000, race->pager()->getContentOffset().y));
    // No touch ends here, so the settling is started by hand. The page is checked right after the
    // call with no frame in between, which means the strip must have settled and reported its page
    // before this returns.
    race->pager()->relocateContainer(false);
    EXPECT_EQ(race->iCurRace, 2);
    // Back to the first: the strip and the page follow.
    stage().menu().driver().drag(ke::Vec2(200, 200), ke::Vec2(700, 200), 20);
    stage().wait(2);
    // The drag may glide over one card or two, so the test asks only that the page went back. The
    // check after it holds for either result: the current mode must be the one listed at the page
    // reached.
    EXPECT_LT(race->iCurRace, 2);
    EXPECT_EQ(AppState::shared().iCurMode,
              AppState::shared().mode_num_arr[static_cast<std::size_t>(race->iCurRace)]);
}

TEST_F(WeekRaceSceneTest, ClockTextsAreDaysHoursMinutesSecondsAndNeverNegative)
{
    // The race clock splits off days, while the card clock lets its hours grow: 90061 seconds are
    // 01:01:01:01 for the race and 25:01:01 for a card. At zero or below, the race clock stays at
    // zeros and the card has no clock text.
    struct Case {
        long seconds;
        const char* race;
        const char* card;
    } cases[] = {
        {90061, "01:01:01:01", "25:01:01"},
        {3725, "00:01:02:05", "01:02:05"},
        {41400, "00:11:30:00", "11:30:00"},
        {59, "00:00:00:59", "00:00:59"},
        {1, "00:00:00:01", "00:00:01"},
        {0, "00:00:00:00", ""},
        {-1, "00:00:00:00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(WeekRaceScene::raceTimeText(c.seconds), c.race);
        EXPECT_EQ(WeekRaceScene::cardTimeText(c.seconds), c.card);
    }
}

// ---- clocks and locks --------------------------------------------------------------------------

TEST_F(WeekRaceSceneTest, AClearedModeStaysLockedWhileItsClockRunsThenOpensWithItsKeysReset)
{
    // Online: plain keys. Local: two saved packs of the same mode, only the first cleared; each
    // card's keys carry its own package number, so only the first pack's progress is reset.
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "local");
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        if (online) {
            RaceStage::setActivity({0, 4});
        } else {
            RaceStage::setOffline();
            // Both cards are mode 0, with packages 2 and 5. They share one clock, since the clock
            // is kept per mode, but each has its own cleared flag and progress keys.
            RaceStage::setSaved("0-0-100-100-100", "2-5-0-0-0");
        }
        const int cleared = online ? 2 : 2; // the "_local" number of the cleared card
        const int other = online ? 0 : 5;   // ... and of the other card
        // Builds a progress key of mode 0 in the current view. The level number tells saved packs
        // apart; online the plain key is used, which is why the loops below write and check the
        // second pack's keys only in the local run.
        const auto key = [online](KeyScheme::Family f, int levelNum) {
            return KeyScheme::progress(f, 0, 1, online, levelNum);
        };
        // A lock needs two things, this cleared flag and time left on the mode's clock. In the
        // local run card 1 has the same running clock as card 0 but no flag, and so it stays open.
        MenuStage::setBool(KeyScheme::raceOver(1, 0, online, cleared), true);
        for (KeyScheme::Family f : {KeyScheme::Family::currentlevle, KeyScheme::Family::iStart,
                                    KeyScheme::Family::score, KeyScheme::Family::highest_level}) {
            MenuStage::setInt(key(f, cleared), 9);
            if (!online)
                MenuStage::setInt(key(f, other), 4);
        }
        MenuStage::setInt(KeyScheme::lastindex(1, online, cleared), 1);
        // The second index is the mode. Three seconds keep the wait short and still let the test
        // see the lock both before and after the clock runs out.
        AppState::shared().raceLvTime[0][0] = 3;

        WeekRaceScene* race = stage().showRace();
        ASSERT_NE(race, nullptr);
        EXPECT_TRUE(RaceStage::cardLocked(0));
        EXPECT_EQ(RaceStage::cardTimer(0), "00:00:03");
        // Card 0 has score 9. Online, card 1 is mode 4 without a stored score, so the sum is 9 +
        // 0; in the local view card 1 is the second pack with 4, which makes 13. Once card 0 is
        // reset the sums drop to 0 and 4.
        EXPECT_FALSE(RaceStage::cardLocked(1));
        // The race score adds the cards' mode scores in the view's keys.
        EXPECT_EQ(race->raceScore(), online ? 9 : 13);

        // A tick writes the remaining time and then counts down. The ticks after 1, 2 and 3
        // seconds write 3, 2 and 1, so at 3.5 seconds the card reads 00:00:01 and is still locked;
        // the fourth tick finds zero and opens it.
        stage().wait(3.5);
        EXPECT_TRUE(RaceStage::cardLocked(0)) << "still locked after 3.5 s";
        EXPECT_EQ(RaceStage::cardTimer(0), "00:00:01");
        stage().wait(1.0);
        EXPECT_FALSE(RaceStage::cardLocked(0)) << "open about 4 s later";
        EXPECT_EQ(MenuStage::get(KeyScheme::raceOver(1, 0, online, cleared)), "0");
        for (KeyScheme::Family f : {KeyScheme::Family::currentlevle, KeyScheme::Family::iStart,
                                    KeyScheme::Family::score, KeyScheme::Family::highest_level}) {
            EXPECT_EQ(MenuStage::get(key(f, cleared)), "0");
            if (!online) {
                EXPECT_EQ(MenuStage::get(key(f, other)), "4") << "the other pack keeps its progress";
            }
        }
        // This key is not zeroed like the four progress keys: it moves on from 1 to 2 when the
        // mode opens again. Treating it as one more key to reset would break this.
        EXPECT_EQ(MenuStage::get(KeyScheme::lastindex(1, online, cleared)), "2");
        EXPECT_EQ(race->raceScore(), online ? 0 : 4);
    }
}

TEST_F(WeekRaceSceneTest, ACardTapOnALockedModeShowsOneNoticeThatFollowsTheClock)
{
    RaceStage::setActivity({2, 0});
    // The flag belongs to mode 2, which is card 0 here because the activity lists it first. The
    // notice is later asked for its mode, so an index passed in place of the mode would show up as
    // 0.
    MenuStage::setBool(KeyScheme::raceOver(1, 2, true, 0), true);
    // 3725 seconds are 3600 + 2 * 60 + 5, the 1 h 2 min 5 s the notice must show before any tick
    // has changed it.
    AppState::shared().raceLvTime[0][2] = 3725;
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    race->changePage(0);
    stage().tapCard();
    // The cast gives null both when the tag is missing and when another kind of node carries it,
    // so the assertion covers both.
    auto* notice = dynamic_cast<RaceWarnLayer*>(race->getChildByTag(WeekRaceScene::kWarnTag));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->mode(), 2);
    ke::Node* tip = notice->getChildByTag(RaceWarnLayer::kTipTag);
    EXPECT_EQ(tip->getString(), "Cleared! Play again in 1 h 2 min 5 s");
    EXPECT_EQ(race->iChooseToolIndex, -1) << "a locked card takes no lock";
    // The notice takes every touch: a second tap on the card (above the notice's button) shows no
    // second notice.
    stage().menu().driver().tap(ke::Vec2(400, 290));
    stage().wait(0.9);
    int notices = 0;
    // Counts by type across the children. A lookup by tag returns a single node and could not tell
    // one notice from two stacked on each other.
    for (ke::Node* child : race->getChildren())
        notices += dynamic_cast<RaceWarnLayer*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(notices, 1);
    // It follows the clock (a tick shows the time before its count-down) ...
    stage().wait(2.05);
    const std::string followed = tip->getString();
    // The clock has already been counted down when the text is read, so the text is one second
    // ahead of it: with 3722 left on the clock the notice says 3723. The next check makes sure
    // that the text has moved at all.
    EXPECT_EQ(followed, RaceWarnLayer::tipText(AppState::shared().raceLvTime[0][2] + 1));
    EXPECT_NE(followed, "Cleared! Play again in 1 h 2 min 5 s");
    // ... and keeps its last text once the time is used up.
    AppState::shared().raceLvTime[0][2] = 0;
    stage().wait(1.0);
    EXPECT_EQ(tip->getString(), followed);
    // The back key closes the notice only.
    stage().menu().driver().pressBack();
    stage().wait(0.1);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kWarnTag), nullptr);
    EXPECT_EQ(RaceStage::race(), race);

    // A clock that is already out shows 0, never a negative time; its button closes the notice.
    AppState::shared().raceLvTime[0][2] = -1;
    // Made directly and not by tapping the card, so that the text for a clock below zero can be
    // checked on its own. The argument is the mode, which picks the clock to read.
    RaceWarnLayer* fresh = RaceWarnLayer::createWithIndex(2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getChildByTag(RaceWarnLayer::kTipTag)->getString(),
              "Cleared! Play again in 0 h 0 min 0 s");
    // The notice gets the tag the race looks for, so the lookup after the button press shows
    // whether it really removed itself.
    race->addChild(fresh, 5, WeekRaceScene::kWarnTag);
    stage().menu().tapNode(
        fresh->getChildByTag(RaceWarnLayer::kMenuTag)->getChildByTag(RaceWarnLayer::kOkTag));
    stage().wait(0.1);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kWarnTag), nullptr);
}

TEST_F(WeekRaceSceneTest, ADragThatStartsOnTheCardTurnsThePageAndDownloadsNothing)
{
    RaceStage::setActivity({0, 1, 2});
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    ASSERT_EQ(race->iCurRace, 0);
    // The host is asked about the network before a pack is downloaded, so an unchanged count shows
    // that the drag was not also taken as a tap on the card where it began.
    const std::size_t before = netChecks();
    // Slowly, so that the strip does not glide on past the next card.
    stage().menu().driver().drag(ke::Vec2(400, 190), ke::Vec2(150, 190), 60);
    stage().wait(2);
    EXPECT_EQ(race->iCurRace, 1);
    EXPECT_EQ(AppState::shared().iCurMode, 1);
    EXPECT_EQ(race->iChooseToolIndex, -1);
    EXPECT_EQ(netChecks(), before) << "no network check, no download";
    EXPECT_EQ(progressLabel(race), nullptr);
}

// A tap that stops the strip between two cards (a fling stopped by the finger): the strip settles
// on the nearer card, and the tap opens a card only when it lies on the card on show; the pack
// fetched is always that card's.
TEST_F(WeekRaceSceneTest, ATapThatStopsTheStripBetweenCardsOpensOnlyTheCardOnShow)
{
    // The settled page and the opened card are separate results. At 0.4 of a page card 0 is
    // nearer, at 0.6 card 1 is; a tap opens a card only if that card was on show when the finger
    // came down and is still on show after settling. Just the first row meets both.
    struct Case {
        float towardsCard1; // how far the strip stands from card 0 towards card 1
        int fingerOn;       // the card under the finger
        int settlesOn;
        bool opens;
    };
    const Case cases[] = {
        {0.4f, 0, 0, true},
        {0.4f, 1, 0, false},
        {0.6f, 0, 1, false},
        {0.6f, 1, 1, false}, // card 1 was not on show when the finger came down
    };
    serveContent();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.towardsCard1 << " of the way, finger on card " << c.fingerOn);
        RaceStage::setActivity({0, 1, 2});
        WeekRaceScene* race = stage().showRace();
        ASSERT_NE(race, nullptr);
        ASSERT_EQ(race->iCurRace, 0);
        const int zipsBefore = requestsFor(".zip");
        MyScrollView* pager = race->pager();
        const ke::Vec2 rest = pager->getContentOffset();
        // The content offset falls as the strip moves to later cards, so the part of a page is
        // subtracted. The strip is put there by hand with no touch, as if a fling had been caught
        // halfway.
        pager->setContentOffset(ke::Vec2(rest.x - c.towardsCard1 * pager->pageSize.width, rest.y));
        ke::Sprite* under = race->card(c.fingerOn);
        // Near the card's edge that lies towards the middle of the view.
        const float x = c.fingerOn == 0 ? 0.9f : 0.1f;
        // The card's position is converted after the strip has been moved, so the finger lands on
        // the card where it now stands. Converting earlier would aim at its old place.
        stage().driver().tap(under->convertToWorldSpace(
            ke::Vec2(under->getContentSize().width * x, under->getContentSize().height / 2)));
        stage().wait(1.0);
        EXPECT_EQ(race->iCurRace, c.settlesOn);
        EXPECT_EQ(AppState::shared().iCurMode,
                  AppState::shared().mode_num_arr[static_cast<std::size_t>(c.settlesOn)]);
        // A card that opens leaves the race for its round once its pack is there.
        RaceStage::answerNetwork(true);
        // The network report is given in the rows where nothing opened too. There it must find no
        // waiting download, so the archive count stays the same; in the first row it lets exactly
        // one archive be fetched.
        stage().wait(2.0);
        EXPECT_EQ(requestsFor(".zip") - zipsBefore, c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(requestsFor(RacePacks::packName(AppState::shared().iCurMode, 0)), 1);
        }
        // A card that opened has left the race for its round, so the next row needs a fresh stage.
        // The new stage has its own server, which must be given the content again.
        m_stage = std::make_unique<RaceStage>();
        serveContent();
    }
}

// ---- buttons and dialogs -----------------------------------------------------------------------

TEST_F(WeekRaceSceneTest, TheHeaderButtonsHelpShareAndRank)
{
    // The cards are modes 5 and 3, so the score is 1200 + 340 = 1540. The 99999 stored for mode 4
    // would swamp the sum if modes outside the race were counted.
    RaceStage::setActivity({5, 3});
    MenuStage::setInt("score_mode_5_1", 1200);
    MenuStage::setInt("score_mode_3_1", 340);
    MenuStage::setInt("score_mode_4_1", 99999); // not a card of this race
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kScoreFrameTag)
                  ->getChildByTag(WeekRaceScene::kScoreLabelTag)
                  ->getString(),
              "1540");
    stage().pressButton(WeekRaceScene::kRankTag);
    // The score handed to the ranking must equal the one in the header. value_or turns a call that
    // never came into a plain mismatch, where reading an empty optional would end the test badly.
    EXPECT_EQ(HostCallLog::last("doRanking").value_or(""), "1540 1");
    EXPECT_EQ(HostCallLog::last("doOpenUrl").value_or(""), "1");
    EXPECT_EQ(race->iChooseToolIndex, -1);
    stage().pressButton(WeekRaceScene::kShareTag);
    EXPECT_EQ(HostCallLog::last("showShare").value_or(""), "700");
    // Sharing is given 0.7 seconds before the lock is checked, while the rank button above must
    // have freed it as soon as the press was handled.
    stage().wait(0.7);
    EXPECT_EQ(race->iChooseToolIndex, -1);

    // Help: the race's page; a touch beside its back button does nothing, the back key closes it.
    stage().pressButton(WeekRaceScene::kHelpTag);
    auto* help = dynamic_cast<CycleHelpLayer*>(race->getChildByTag(WeekRaceScene::kHelpLayerTag));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isRaceHelp());
    EXPECT_EQ(help->getChildByTag(CycleHelpLayer::kTitleTag)->getString(), loc("cycle_game"));
    // This point lies over the cards behind the help page. Besides keeping the help open, the
    // touch must not reach a card, which the free lock two checks below confirms.
    stage().menu().driver().tap(ke::Vec2(400, 200));
    stage().wait(0.2);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kHelpLayerTag), help);
    EXPECT_EQ(race->iChooseToolIndex, -1);
    stage().menu().driver().pressBack();
    stage().wait(0.1);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kHelpLayerTag), nullptr);
    EXPECT_EQ(RaceStage::race(), race) << "the back key closed the help, not the race";
    // Its own back button closes it too.
    stage().pressButton(WeekRaceScene::kHelpTag);
    help = dynamic_cast<CycleHelpLayer*>(race->getChildByTag(WeekRaceScene::kHelpLayerTag));
    ASSERT_NE(help, nullptr);
    stage().menu().tapNode(
        help->getChildByTag(CycleHelpLayer::kMenuTag)->getChildByTag(CycleHelpLayer::kBackTag));
    stage().wait(0.1);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kHelpLayerTag), nullptr);

    // Back with nothing under way: the main menu.
    stage().menu().driver().pressBack();
    stage().wait(0.8);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::MainMenu);
}

TEST_F(WeekRaceSceneTest, SaveAndDeleteAskFirstAndTheirTitlesNameTheMode)
{
    RaceStage::setActivity({3});
    stage().makePack("png_jx_1_10", 40);
    stage().makePlist("game_jx.plist");
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    ASSERT_TRUE(race->actionButton()->isVisible()) << "the pack is there: save shows";
    // The address of each counter serves as the observer's identity and the callback holds a
    // reference to it. Both observers have to be removed before these locals go out of scope, or a
    // later notification would write to a dead stack slot.
    int saves = 0;
    int deletes = 0;
    ke::NotificationCenter::getInstance()->addObserver(
        &saves, [&saves](ke::Ref*) { ++saves; }, SaveOrDltLayer::kSaveNotification);
    ke::NotificationCenter::getInstance()->addObserver(
        &deletes, [&deletes](ke::Ref*) { ++deletes; }, SaveOrDltLayer::kDeleteNotification);

    stage().pressButton(WeekRaceScene::kSaveTag);
    stage().wait(1.0);
    SaveOrDltLayer* dialog = nullptr;
    // The save dialog is searched for by type among the race's children. The pointer found is kept
    // for the checks that follow, but it is good only until that dialog closes.
    for (ke::Node* child : race->getChildren()) {
        if (auto* d = dynamic_cast<SaveOrDltLayer*>(child))
            dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dynamic_cast<BlackBackLayer*>(race->getChildByTag(WeekRaceScene::kDimTag)), nullptr);
    ke::Node* panel = dialog->getChildByTag(SaveOrDltLayer::kPanelTag);
    EXPECT_EQ(panel->getChildByTag(SaveOrDltLayer::kTitleTag)->getString(), loc("save") + " " + loc("jx"));
    EXPECT_EQ(panel->getChildByTag(SaveOrDltLayer::kBodyTag)->getString(),
              "Save this pack to play offline?\nIt stays on your device.");
    // The lock keeps the save button's number for as long as the dialog is open, which holds the
    // race's other buttons back while the player decides.
    EXPECT_EQ(race->iChooseToolIndex, WeekRaceScene::kSaveTag - 1000);
    // Close: nothing is posted and the race's buttons answer again at once.
    ke::Node* menu = dialog->getChildByTag(SaveOrDltLayer::kMenuTag);
    stage().menu().tapNode(menu->getChildByTag(SaveOrDltLayer::kCloseTag));
    // The lock is checked after 0.4 seconds and the dim layer only after another 0.6. The layer
    // may still be leaving while the buttons already answer.
    stage().wait(0.4);
    EXPECT_EQ(race->iChooseToolIndex, -1);
    EXPECT_EQ(saves, 0);
    stage().wait(0.6);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kDimTag), nullptr);

    // OK: the notification, and the scene saves the pack.
    stage().pressButton(WeekRaceScene::kSaveTag);
    stage().wait(1.0);
    // The pointer from the first dialog is stale by now, since that dialog was closed. It must be
    // replaced by the newly opened one before its menu is touched.
    for (ke::Node* child : race->getChildren()) {
        if (auto* d = dynamic_cast<SaveOrDltLayer*>(child))
            dialog = d;
    }
    stage().menu().tapNode(
        dialog->getChildByTag(SaveOrDltLayer::kMenuTag)->getChildByTag(SaveOrDltLayer::kOkTag));
    stage().wait(0.5);
    EXPECT_EQ(saves, 1);
    // The saved list has five slots. Mode 3 takes the first and 100 fills the unused ones;
    // race_level holds the package numbers in the same positions, here 0 for this pack.
    EXPECT_EQ(MenuStage::get("race_model"), "3-100-100-100-100");
    EXPECT_EQ(MenuStage::get("race_level"), "0-0-0-0-0");
    EXPECT_EQ(MenuStage::toastText(), loc("save_success"));
    stage().wait(1.0);

    // The delete dialog in the local view names the mode too.
    stage().pressButton(WeekRaceScene::kLocalTabTag);
    ASSERT_FALSE(race->isOnline());
    ASSERT_EQ(race->itotal, 1);
    stage().pressButton(WeekRaceScene::kDeleteTag);
    stage().wait(1.0);
    for (ke::Node* child : race->getChildren()) {
        if (auto* d = dynamic_cast<SaveOrDltLayer*>(child))
            dialog = d;
    }
    // Both dialogs are the same class and are told apart by their index. This also shows that the
    // search found the delete dialog and not something left over from the save.
    ASSERT_EQ(dialog->index(), 1);
    EXPECT_EQ(dialog->getChildByTag(SaveOrDltLayer::kPanelTag)
                  ->getChildByTag(SaveOrDltLayer::kTitleTag)
                  ->getString(),
              loc("delete") + " " + loc("jx"));
    stage().menu().tapNode(
        dialog->getChildByTag(SaveOrDltLayer::kMenuTag)->getChildByTag(SaveOrDltLayer::kOkTag));
    stage().wait(0.5);
    EXPECT_EQ(deletes, 1);
    // Deleting frees the slot in the list and takes the card off the local view at once, which
    // leaves the view empty. The downloaded folder is no part of it, as checked at the end.
    EXPECT_EQ(MenuStage::get("race_model"), "100-100-100-100-100");
    EXPECT_EQ(race->itotal, 0);
    EXPECT_NE(race->getChildByTag(WeekRaceScene::kEmptyTextTag), nullptr);
    EXPECT_FALSE(race->actionButton()->isVisible());
    EXPECT_EQ(MenuStage::toastText(), loc("delete_success"));
    // The pack's files stay.
    EXPECT_TRUE(RacePacks::isPresent("png_jx_1_10"));
    // Done while both counters are still alive, since the centre would otherwise go on holding
    // callbacks that refer to them.
    ke::NotificationCenter::getInstance()->removeObserver(&saves, SaveOrDltLayer::kSaveNotification);
    ke::NotificationCenter::getInstance()->removeObserver(&deletes, SaveOrDltLayer::kDeleteNotification);
}

TEST_F(WeekRaceSceneTest, SaveRefusesASixthPackAndAPackNotOnTheDevice)
{
    RaceStage::setActivity({4, 6});
    stage().makePack("png_ddg_1_10", 40);
    stage().makePlist("game_ddg.plist");
    // None of the five slots holds 100, so the list is full. Neither mode 4 nor mode 6 is in it,
    // so a save could not pass as one already stored.
    RaceStage::setSaved("0-1-2-3-5", "1-1-1-1-1");
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    // The save button follows the card on show. Card 0 is mode 4, without a pack, and card 1 is
    // mode 6, whose pack was just made, so the same button hides and shows as the page changes.
    race->changePage(0);
    EXPECT_FALSE(race->actionButton()->isVisible()) << "the spotlight pack is missing";
    race->changePage(1);
    EXPECT_TRUE(race->actionButton()->isVisible());
    stage().pressButton(WeekRaceScene::kSaveTag);
    EXPECT_EQ(MenuStage::toastText(), loc("limit_num"));
    EXPECT_EQ(race->iChooseToolIndex, -1);
    EXPECT_EQ(race->getChildByTag(WeekRaceScene::kDimTag), nullptr) << "no dialog";
    // A save asked for while a pack that is not on the device is on show stores nothing.
    race->changePage(0);
    // Gives the limit notice time to pass before the next toast text is read.
    stage().wait(2.5);
    // Posting the notification directly goes round the hidden button and the dialog. The scene
    // must therefore check for the pack again at the moment of saving and not rely on the button
    // having been hidden.
    ke::NotificationCenter::getInstance()->postNotification(SaveOrDltLayer::kSaveNotification);
    EXPECT_EQ(MenuStage::toastText(), loc("downloadfirst"));
    EXPECT_EQ(race->iChooseToolIndex, -1);
    EXPECT_EQ(MenuStage::get("race_model"), "0-1-2-3-5");
    EXPECT_EQ(MenuStage::get("race_level"), "1-1-1-1-1");
}

TEST_F(WeekRaceSceneTest, TheOnlineTabAsksTheServerAndTheLocalTabSwitchesAtOnce)
{
    // Failures of the connection and answers without a running activity are kept apart: a closed
    // connection or status 503 says the network is needed, while any status 200 that names no
    // running activity says the activity is over. "{ }" is valid JSON and still counts as the
    // second kind.
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool closes;
        const char* toast;
        bool online;
    } cases[] = {
        {"no reply", 200, "", true, "need_net", false},
        {"a failed reply", 503, "busy", false, "need_net", false},
        {"three bytes", 200, "{ }", false, "out_activity", false},
        {"not JSON", 200, "<html>maintenance</html>", false, "out_activity", false},
        {"no activity", 200, R"({"inTime":0,"mode_count":"1","mode_num":"4"})", false, "out_activity", false},
        {"running", 200, R"({"inTime":1,"mode_count":"2","mode_num":"8,5","mode_fruite":"3"})", false, "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        RaceStage::setOffline();
        RaceStage::setSaved("2-100-100-100-100", "1-0-0-0-0");
        stage().menu().serve([&c](const LoopbackHttpServer::Request& r) {
            // The countdown requests that follow a successful switch go to the same server, so
            // they are answered separately. The body of the case is meant for the activity request
            // alone.
            if (r.target.find("getCoundown") != std::string::npos) {
                return reply(200, R"({"data":{"countdown":0,"leftTime":"5000"}})");
            }
            // The 300 ms delay leaves time to see the lock taken by the online tab before the
            // reply can free it.
            LoopbackHttpServer::Reply out = reply(c.status, c.body, 300);
            out.closeWithoutReply = c.closes;
            return out;
        });
        WeekRaceScene* race = stage().showRace();
        ASSERT_NE(race, nullptr);
        ASSERT_FALSE(race->isOnline());
        stage().pressButton(WeekRaceScene::kOnlineTabTag);
        EXPECT_EQ(race->iChooseToolIndex, WeekRaceScene::kOnlineTabTag - 1000) << "locked until the reply";
        // A freed lock marks the end of the request for good and bad replies alike, so one wait
        // serves the whole table.
        ASSERT_TRUE(stage().pumpUntil([&] { return race->iChooseToolIndex == -1; }));
        EXPECT_EQ(race->isOnline(), c.online);
        EXPECT_EQ(MenuStage::toastText(), *c.toast ? loc(c.toast) : "");
        if (c.online) {
            EXPECT_EQ(race->itotal, 2);
            EXPECT_EQ(RaceStage::cardTitle(0), loc("mihudie"));
            // The list "8,5" puts mode 5 on card 1, and mode_fruite gives that mode package 3. The
            // package is sent by mode name and has to be matched to the card's position.
            EXPECT_EQ(race->cardPackage(1), 3);
            EXPECT_TRUE(AppState::shared().isConnect);
            EXPECT_EQ(race->actionButton()->getTag(), WeekRaceScene::kSaveTag);
            // One countdown request goes out for each card, two here. They are sent after the lock
            // is free, so the test has to wait for them separately.
            ASSERT_TRUE(stage().pumpUntil([&] { return requestsFor("getCoundown") == 2; }));
            // The server sends 5000 seconds and the clock is already running. A lower bound
            // accepts the seconds lost on the way and still rules out a clock that was not set
            // from the reply.
            ASSERT_TRUE(stage().pumpUntil([] { return AppState::shared().iWeekRaceSce > 4000; }));
        } else {
            // The view stays local with its card.
            EXPECT_EQ(race->itotal, 1);
            EXPECT_EQ(race->actionButton()->getTag(), WeekRaceScene::kDeleteTag);
        }
        // The local tab switches at once.
        stage().wait(2.5);
        stage().pressButton(WeekRaceScene::kLocalTabTag);
        EXPECT_FALSE(race->isOnline());
        EXPECT_EQ(race->itotal, 1);
        // The saved list is shown again after the online cards: mode 2 with package 1. A title
        // left from the activity would show that the local view had not been rebuilt.
        EXPECT_EQ(RaceStage::cardTitle(0), loc("eraser") + "1");
        EXPECT_EQ(race->iChooseToolIndex, -1);
    }
}

TEST_F(WeekRaceSceneTest, AModeCountThatIsNoCountShowsTheDefaultCards)
{
    // A count too large for a 32-bit int, a negative one and one that is no number fall back to
    // eight cards, while a usable count of 3 is taken as it is. Without this check such a value
    // would decide how many cards are built.
    const struct {
        const char* modeCount;
        int cards;
    } cases[] = {
        {"99999999999", 8}, {"-1", 8}, {"abc", 8}, {"", 8}, {"3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("mode_count \"") + c.modeCount + "\"");
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        RaceStage::setOffline();
        // The reply has no mode_num, so the modes have to come from the default list. Card 0 can
        // then be checked against mode 0 whatever the count was.
        const std::string activity = std::string(R"({"inTime":1,"mode_count":")") + c.modeCount + R"("})";
        stage().menu().serve([activity](const LoopbackHttpServer::Request& r) {
            if (r.target.find("getCoundown") != std::string::npos)
                return reply(200, R"({"data":{"countdown":0,"leftTime":"5000"}})");
            return reply(200, activity);
        });
        WeekRaceScene* race = stage().showRace();
        ASSERT_NE(race, nullptr);
        stage().pressButton(WeekRaceScene::kOnlineTabTag);
        ASSERT_TRUE(stage().pumpUntil([&] { return race->iChooseToolIndex == -1; }));
        ASSERT_TRUE(race->isOnline());
        EXPECT_EQ(race->itotal, c.cards);
        for (int i = 0; i < c.cards; ++i) EXPECT_NE(race->card(i), nullptr) << "card " << i;
        EXPECT_EQ(race->card(c.cards), nullptr);
        // Modes 0 to 7 in order, as the default list has them.
        EXPECT_EQ(RaceStage::cardTitle(0), loc("balloon"));
        // The number of countdown requests matches the cards really built, so a bad count cannot
        // cause a flood of requests either.
        ASSERT_TRUE(stage().pumpUntil([&] { return requestsFor("getCoundown") == c.cards; }));
    }
}

// ---- packs: playing, lists, downloads ----------------------------------------------------------

TEST_F(WeekRaceSceneTest, ASavedPackPlaysItsOwnPicturesAndRecords)
{
    // The activity plays fruit package 0; the saved pack is fruit package 2.
    RaceStage::setActivity({5}, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The activity set above stays in memory while the view is local. That is the point of the
    // test: for the same mode 5 the saved package 2 must win over the activity's package 0.
    RaceStage::setOffline();
    RaceStage::setSaved("5-100-100-100-100", "2-0-0-0-0");
    // The folder name follows from the package number: package 0 is _1_10, package 1 is _10_20 and
    // package 2 is _20_30. Only the folder for package 2 is made, so looking for the activity's
    // pack would bring up the missing-pack badge.
    stage().makePack("png_qsg_20_30", 40);
    stage().makePlist("game_qsg.plist");
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->card(0)->getChildByTag(WeekRaceScene::kBadgeTag), nullptr) << "its own pack is there";
    stage().tapCard();
    ASSERT_EQ(SceneRouter::lastRoute().asked, Screen::LevelSelect)
        << "a mode never played opens level select";
    EXPECT_EQ(SceneRouter::lastRoute().argument, 0);
    const AppState& st = AppState::shared();
    EXPECT_EQ(st.iCurMode, 5);
    EXPECT_FALSE(st.isConnect);
    EXPECT_EQ(st.levelNum, 2);
    EXPECT_EQ(st.packDir, "png_qsg_20_30");
    EXPECT_EQ(st.modePackage(5), 2);
    // Pictures and records both come from package 2.
    EXPECT_EQ(LevelSource::pictureFile(5, 3, 0, st), "png_qsg_20_30/zc_qsg_23_0.kpz");
    // Level 3 of package 2 becomes 2 * 10 + 3 = 23, in the record key as in the picture's name. If
    // the two used different packages, progress would be stored under levels the player never saw.
    EXPECT_EQ(LevelSource::recordKey(5, 3, 1, st), "game_23_1");
    // The card is remembered under the pack's own number.
    EXPECT_EQ(MenuStage::get("user_1_key_race_cur_2_local"), "0");
}

TEST_F(WeekRaceSceneTest, AModePlayedBeforeGoesStraightIntoPlay)
{
    RaceStage::setActivity({6});
    stage().makePack("png_ddg_1_10", 40);
    stage().makePlist("game_ddg.plist");
    // Stored play time and a current level mark mode 6 as played before. The test above, with
    // neither set, ends in level select instead.
    MenuStage::setInt("PLAY_TIME_MODE_6_1", 400);
    MenuStage::setInt("currentlevle_mode_6_1", 2);
    stage().showRace();
    stage().tapCard();
    // The route is checked at once, the running scene only after 0.6 seconds, since the game scene
    // takes over a little later.
    EXPECT_NE(SceneRouter::lastRoute().asked, Screen::LevelSelect);
    stage().wait(0.6);
    EXPECT_EQ(MenuStage::sceneName(), "GameScene");
}

TEST_F(WeekRaceSceneTest, APackWithoutItsListFetchesItAndPlaysOnlyAWholeOne)
{
    RaceStage::setActivity({0});
    stage().makePack("png_qq_1_10", 40);
    const std::string good = readFile(std::string(KELVANE_SERVER_DIR) + "/quillbrook/game_qq.plist");
    // The whole list has to come last, because once it is stored and the mode opens there is
    // nothing left to fetch. The failures before it run in the same scene, which shows that a
    // failed fetch leaves the card usable. The cut-off body arrives with status 200, so only its
    // content can give it away.
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool plays;
    } cases[] = {
        {"an error page with status 200", 200, "<html><h1>Service unavailable</h1></html>", false},
        {"cut off", 200, good.substr(0, good.size() / 3), false},
        {"a failed reply", 404, "not found", false},
        {"the list", 200, good, true},
    };
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage().menu().serve([&c](const LoopbackHttpServer::Request& r) {
            if (r.target == "/quillbrook/game_qq.plist")
                return reply(c.status, c.body, 600);
            return reply(404, "");
        });
        stage().wait(2.5);
        // The server is set up again for each case on the same stage, so the count is taken before
        // the tap and the wait asks for one more request than that.
        const int before = requestsFor("game_qq.plist");
        stage().tapCard();
        EXPECT_EQ(race->iChooseToolIndex, 0) << "locked while the list comes";
        ASSERT_TRUE(stage().pumpUntil([&] {
            // Failure ends with a free lock and success with a scene change, so either one ends
            // the wait. Asking for the new request first keeps the loop from ending before the
            // list was fetched at all.
            return requestsFor("game_qq.plist") > before &&
                   (race->iChooseToolIndex == -1 || SceneRouter::lastRoute().asked != Screen::None);
        }));
        // A bad reply must not leave anything that passes for a list. Otherwise the next tap would
        // find it, skip the fetch and open the mode with a broken list.
        EXPECT_EQ(RacePacks::hasPlist("game_qq.plist"), c.plays);
        if (c.plays) {
            EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::LevelSelect);
            EXPECT_EQ(readFile(stage().tmpDir() + "/game_qq.plist"), good);
        } else {
            EXPECT_EQ(race->iChooseToolIndex, -1) << "the lock is free again";
            EXPECT_EQ(MenuStage::toastText(), loc("need_net"));
            EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::None);
        }
    }
}

TEST_F(WeekRaceSceneTest, EveryDownloadOutcomeFreesTheCardAndSaysWhatHappened)
{
    const std::string zip = readFile(std::string(KELVANE_SERVER_DIR) + "/quillbrook/png_tq_1_10.zip");
    // prepare runs on the new stage before the scene is shown and may be empty. serve replaces
    // single replies, and what it leaves open comes from the generated content, so each row has
    // one fault. label is the text the card must end with.
    struct Case {
        const char* name;
        std::function<void(RaceStage&)> prepare;
        std::function<std::optional<LoopbackHttpServer::Reply>(const LoopbackHttpServer::Request&)> serve;
        const char* label;
    } cases[] = {
        {"no version file", nullptr,
         [](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
             if (r.target == "/kelvane/file.txt")
                 return reply(500, "down");
             return std::nullopt;
         },
         "network err"},
        {"no archive", nullptr,
         [](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
             if (r.target.find(".zip") != std::string::npos)
                 return reply(404, "gone");
             return std::nullopt;
         },
         "network err"},
        {"a damaged archive", nullptr,
         [zip](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
             if (r.target.find(".zip") == std::string::npos)
                 return std::nullopt;
             std::string broken = zip;
             // The first 200 bytes stay as they are; after that one byte in every 997 is changed
             // by the XOR. The length is the same and the transfer ends normally, so the damage
             // can only be noticed while unpacking.
             for (std::size_t i = 200; i < broken.size(); i += 997)
                 broken[i] = static_cast<char>(broken[i] ^ 0x5a);
             return reply(200, broken);
         },
         "unzip err"},
        // The archive unpacks but does not bring the pack: an unpack failure to the player.
        {"loose files instead of the pack folder", nullptr,
         [](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
             if (r.target.find(".zip") == std::string::npos)
                 return std::nullopt;
             std::vector<kt::ZipEntry> loose;
             // Forty files, the number the other tests use for a full pack, so the archive is not
             // turned down for having too few. What it lacks is the folder named after the pack.
             for (int i = 0; i < 40; ++i)
                 loose.push_back({"p" + std::to_string(i) + ".kpz", "picture"});
             return reply(200, kt::writeZip(scratchZip(), loose));
         },
         "unzip err"},
        {"too few entries", nullptr,
         [](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
             if (r.target.find(".zip") == std::string::npos)
                 return std::nullopt;
             // Here the folder is right but the pack holds 20 where the tests otherwise make 40.
             // An archive that unpacks cleanly can still be refused as incomplete.
             return reply(200, kt::writeZip(scratchZip(), kt::packEntries("png_tq_1_10", 20)));
         },
         "unzip err"},
        {"the package file cannot be made",
         [](RaceStage& s) {
             // A folder stands where the downloaded archive should be written, so opening the file
             // for writing fails. The file put inside it keeps the folder from being removed as an
             // empty one.
             std::filesystem::create_directories(s.tmpDir() + "/" + MyAssetsManager::kTempPackageName);
             std::ofstream(s.tmpDir() + "/" + MyAssetsManager::kTempPackageName + "/keep") << "x";
         },
         nullptr, "file err"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        RaceStage::setActivity({1});
        // This needs the new stage, whose temporary folder it fills, and it has to come before the
        // tap that starts the download.
        if (c.prepare)
            c.prepare(stage());
        serveContent(c.serve);
        WeekRaceScene* race = stage().showRace();
        ASSERT_NE(race, nullptr);
        const std::size_t checks = netChecks();
        stage().tapCard();
        // The tap alone starts no transfer: the scene asks the host and waits. The download begins
        // when answerNetwork reports a connection, which is why that call comes after these
        // checks.
        EXPECT_EQ(netChecks(), checks + 1) << "the host is asked for the network";
        EXPECT_EQ(HostCallLog::last("TransJNI.doReactive").value_or(""), "253");
        RaceStage::answerNetwork(true);
        ASSERT_TRUE(stage().pumpUntil([&] {
            ke::Node* label = progressLabel(race);
            return label != nullptr && label->getString() == c.label;
        })) << "label: "
            << (progressLabel(race) ? progressLabel(race)->getString() : "<none>");
        // Progress back at 0 and a free lock belong together with the error text. Progress left
        // above 0 would count as a running download and keep the back key from working.
        EXPECT_EQ(race->iProgress, 0);
        EXPECT_EQ(race->iChooseToolIndex, -1);
        EXPECT_FALSE(std::filesystem::exists(stage().tmpDir() + "/p0.kpz")) << "loose files are not installed";
        // The back key works again, and so does the card: a second tap asks for the network again.
        stage().tapCard();
        EXPECT_EQ(netChecks(), checks + 2);
        RaceStage::answerNetwork(false);
        stage().wait(0.2);
        EXPECT_EQ(MenuStage::toastText(), loc("need_net"));
        EXPECT_EQ(race->iChooseToolIndex, -1);
        // The second attempt clears the old error from the card. With no network it ends in a
        // toast, so no label from either attempt is left.
        EXPECT_EQ(progressLabel(race), nullptr);
    }
}

TEST_F(WeekRaceSceneTest, ARacePackInstallsOnlyItsOwnFolderAndItsList)
{
    // The pack, its difference list beside it, and a stray folder and a stray file.
    std::vector<kt::ZipEntry> entries = kt::packEntries("png_tq_1_10", 39);
    entries.push_back({"other/", ""});
    entries.push_back({"other/evil.kpz", "not of this pack"});
    entries.push_back({"stray.plist", "<plist/>"});
    // The list lies beside the pack folder, not in it, and is accepted because it is this pack's
    // own. stray.plist has the same ending and the same place but another name, so the ending
    // alone does not decide.
    entries.push_back({"game_tq.plist", readFile(std::string(KELVANE_SERVER_DIR) + "/quillbrook/game_tq.plist")});
    const std::string zip = kt::writeZip(scratchZip(), entries);
    serveContent([zip](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
        if (r.target.find(".zip") == std::string::npos)
            return std::nullopt;
        return reply(200, zip);
    });
    RaceStage::setActivity({1});
    // Starts before the scene is shown, so the refusals logged during unpacking are caught.
    LogCapture log;
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    stage().tapCard();
    RaceStage::answerNetwork(true);
    // The stray entries are skipped and logged; the pack itself installs and plays.
    ASSERT_TRUE(stage().pumpUntil([] { return SceneRouter::lastRoute().asked == Screen::LevelSelect; }, 20));
    EXPECT_TRUE(RacePacks::isPresent("png_tq_1_10"));
    EXPECT_TRUE(RacePacks::hasPlist("game_tq.plist"));
    EXPECT_FALSE(std::filesystem::exists(stage().tmpDir() + "/other"));
    EXPECT_FALSE(std::filesystem::exists(stage().tmpDir() + "/stray.plist"));
    // Refused entries are skipped one by one and named in the log; they do not fail the install.
    // That is how this archive differs from the ones above that end in "unzip err".
    EXPECT_TRUE(log.contains("refused zip entry other/")) << log.all();
    EXPECT_TRUE(log.contains("refused zip entry stray.plist")) << log.all();
}

TEST_F(WeekRaceSceneTest, ADownloadShowsItsProgressAndBackAsksWhetherToStop)
{
    const std::string zip = readFile(std::string(KELVANE_SERVER_DIR) + "/quillbrook/png_xpc_1_10.zip");
    // The archive must be large enough for half of it to give visible progress. With a tiny
    // generated file the later wait for 40 % could fail for reasons that have nothing to do with
    // the scene.
    ASSERT_GT(zip.size(), 100000u);
    // Half the archive, then the server holds the connection: the download stays under way.
    serveContent([zip](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
        if (r.target != "/quillbrook/png_xpc_1_10.zip")
            return std::nullopt;
        LoopbackHttpServer::Reply out = reply(200, zip);
        out.sendBodyBytes = static_cast<long long>(zip.size() / 2);
        // The server holds the connection for 20 seconds, longer than the steps below take, so the
        // download can end only by being stopped.
        out.stallAfterPartMs = 20000;
        return out;
    });
    RaceStage::setActivity({2});
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    stage().tapCard();
    RaceStage::answerNetwork(true);
    // Half the archive allows about 50 %, and progress arrives in steps, so the test waits for 40
    // and does not insist on an exact figure. The label is then compared with iProgress with no
    // frame in between, so the two cannot drift apart.
    ASSERT_TRUE(stage().pumpUntil([&] { return race->iProgress >= 40; }));
    ke::Node* label = progressLabel(race);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Downloading " + std::to_string(race->iProgress) + "%");
    // The device's back key does nothing while the pack downloads; the tabs do nothing either.
    stage().menu().driver().pressBack();
    stage().wait(0.7);
    // With progress above 0 the device's back key is ignored. In the next test, at 0 %, the same
    // key leaves the race, so the rule depends on progress and not on a download merely having
    // begun.
    EXPECT_EQ(RaceStage::race(), race);
    stage().pressButton(WeekRaceScene::kLocalTabTag);
    EXPECT_TRUE(race->isOnline());
    // The back button asks whether to stop.
    stage().pressButton(WeekRaceScene::kBackTag);
    stage().wait(1.0);
    auto* dialog = dynamic_cast<SaveOrDltLayer*>(race->getChildByTag(WeekRaceScene::kStopDialogTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getChildByTag(SaveOrDltLayer::kPanelTag)
                  ->getChildByTag(SaveOrDltLayer::kTitleTag)
                  ->getString(),
              loc("tishi"));
    EXPECT_EQ(dialog->getChildByTag(SaveOrDltLayer::kPanelTag)
                  ->getChildByTag(SaveOrDltLayer::kBodyTag)
                  ->getString(),
              "A download is running.\nDo you want to stop it?");
    // Stopping leaves for the main menu; nothing of the download reaches anyone afterwards.
    stage().menu().tapNode(
        dialog->getChildByTag(SaveOrDltLayer::kMenuTag)->getChildByTag(SaveOrDltLayer::kOkTag));
    stage().wait(0.5);
    EXPECT_EQ(SceneRouter::lastRoute().asked, Screen::MainMenu);
    ASSERT_NE(WeekRaceScene::assetManager(), nullptr);
    // The manager is reached through a static call and outlives the scene. Its delegate must be
    // cleared when the race goes, or a late progress or error report would call into a deleted
    // scene.
    EXPECT_EQ(WeekRaceScene::assetManager()->getDelegate(), nullptr);
    EXPECT_FALSE(WeekRaceScene::assetManager()->isBusy());
    EXPECT_FALSE(AppState::shared().getTimeNode()->isWeekRateRunning());
    stage().wait(1.0);
    EXPECT_EQ(MenuStage::sceneName(), "StartScene");
    // Half an archive had arrived when the download was stopped, and it must not be taken for an
    // installed pack the next time the race opens.
    EXPECT_FALSE(RacePacks::isPresent("png_xpc_1_10"));
}

TEST_F(WeekRaceSceneTest, ARaceLeftWhileItsDownloadWaitsHearsNothingOfIt)
{
    const std::string zip = readFile(std::string(KELVANE_SERVER_DIR) + "/quillbrook/png_zxt_1_10.zip");
    // The race is left at two different moments: while the host's network answer is still due, and
    // after the transfer has started but before any of the body has come.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "the transfer had begun" : "waiting for the network report");
        m_stage.reset();
        m_stage = std::make_unique<RaceStage>();
        // The archive's headers come, then nothing: the download is under way at 0 %.
        serveContent([zip](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Reply> {
            if (r.target.find(".zip") == std::string::npos)
                return std::nullopt;
            LoopbackHttpServer::Reply out = reply(200, zip);
            // Headers without a body keep the manager busy with progress at 0. This is the state
            // in which a check on progress alone would miss the running download.
            out.stallAfterHeadersMs = 20000;
            return out;
        });
        RaceStage::setActivity({7});
        WeekRaceScene* race = stage().showRace();
        ASSERT_NE(race, nullptr);
        stage().tapCard();
        if (started) {
            RaceStage::answerNetwork(true);
            ASSERT_TRUE(stage().pumpUntil([] {
                return WeekRaceScene::assetManager() != nullptr && WeekRaceScene::assetManager()->isBusy();
            }));
            EXPECT_EQ(race->iProgress, 0);
        }
        // The back key works before any progress arrived: the race goes.
        stage().menu().driver().pressBack();
        stage().wait(1.0);
        EXPECT_EQ(MenuStage::sceneName(), "StartScene");
        // In the first run no download has been started, so there may be no manager yet. If there
        // is one, it must be idle and must not point at the race that has gone.
        if (WeekRaceScene::assetManager() != nullptr) {
            EXPECT_EQ(WeekRaceScene::assetManager()->getDelegate(), nullptr);
            EXPECT_FALSE(WeekRaceScene::assetManager()->isBusy());
        }
        // A late network report starts nothing.
        const int zips = requestsFor(".zip");
        // In the first run this is the answer the departed race was waiting for. The unchanged
        // archive count shows that the request was dropped with the scene and not left behind to
        // start a download later.
        RaceStage::answerNetwork(true);
        stage().wait(1.0);
        EXPECT_EQ(requestsFor(".zip"), zips);
    }
}

TEST_F(WeekRaceSceneTest, AMissingPackIsDownloadedWithItsListAndPlayed)
{
    serveContent();
    // Package numbers are indexed by mode, so the 1 in the fifth place belongs to mode 4, which is
    // card 0. Package 1 gives the folder png_tzd_10_20, and that name must appear in the request
    // as well as on the device.
    RaceStage::setActivity({4, 0}, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    WeekRaceScene* race = stage().showRace();
    ASSERT_NE(race, nullptr);
    EXPECT_NE(race->card(0)->getChildByTag(WeekRaceScene::kBadgeTag), nullptr);
    stage().tapCard();
    EXPECT_EQ(HostCallLog::last("UMStatistics").value_or(""), "9005") << "the mode's analytics event";
    RaceStage::answerNetwork(true);
    ASSERT_TRUE(stage().pumpUntil([] { return SceneRouter::lastRoute().asked == Screen::LevelSelect; }, 20));
    EXPECT_TRUE(RacePacks::isPresent("png_tzd_10_20"));
    EXPECT_TRUE(RacePacks::hasPlist("game_tzd.plist"));
    // Exactly one request means that the mode opens straight from the finished install, without
    // fetching the archive again.
    EXPECT_EQ(requestsFor("/quillbrook/png_tzd_10_20.zip"), 1);
    // Online the card is remembered under the plain key. A saved pack uses a key ending in its
    // number and _local, so the two views do not overwrite each other's position.
    EXPECT_EQ(MenuStage::get("user_1_key_race_cur"), "0");
    EXPECT_EQ(race->iProgress, 0);
}

} // namespace
