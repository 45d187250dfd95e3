// Start-up of the game state: first run, the day check, initSystem's values, background and
// foreground steps of the application object.
#include "foundation/AppState.h"
#include "app/ScreenRoutes.h"
#include "foundation/ForegroundPausable.h"
#include "foundation/GameClock.h"
#include "foundation/KelvaneApplication.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "foundation/updateNode.h"

#include "KelvaneBuildSettings.h"
#include "support/ScopedTempDir.h"
#include "engine/audio/Audio.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/scene/Scene.h"
#include "engine/io/UserDefault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// Runs the application's start-up against an empty package and a fresh settings folder, then reads
// back the stored entries and the shared AppState. Running initSystem several times in one test
// stands for several launches: the first writes defaults, later ones load what the store holds.
// Tests change entries between the runs to imitate progress, damage or a pending wait. The
// background and foreground steps are called on an application object with scenes and recorded
// sound calls around them. Clock, language and time zone are fixed so that results do not depend
// on the machine.
SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// 2015-03-07 10:00 in the local time zone of the test (UTC).
std::time_t localTime(int year, int month, int day, int hour = 10)
{
    // std::tm wants years since 1900 and months from 0: 2015, 3 becomes 115 and 2.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenRoutes::install();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // A new FileUtils starts without the paths of an earlier test; both paths are set again
        // right below.
        ke::FileUtils::destroyInstance();
        ke::FileUtils::getInstance()->setPackagePath(m_package.path());
        ke::FileUtils::getInstance()->setWritablePath(m_data.path());
        ke::UserDefault::setDataDirectory(m_data.path());
        // Fixed so that the fonts chosen by initSystem do not follow the language of the machine.
        ke::Device::setLanguageOverride(ke::LanguageType::Other);
        GameClock::setFixed(localTime(2015, 3, 7));
        // AppState is shared by all tests, so a timer registered by an earlier one must not be
        // found here.
        AppState::shared().setTimeNode(nullptr);
    }

    void TearDown() override
    {
        // Tests may register a timer node of their own; the shared state must not keep pointing to
        // it after the test.
        AppState::shared().setTimeNode(nullptr);
        GameClock::setOverride(nullptr);
        ke::Device::setLanguageOverride(std::nullopt);
        ke::UserDefault::destroyInstance();
        ke::FileUtils::destroyInstance();
    }

    ke::HeadlessDriver m_driver;
    // Empty until a test writes a file into it, so start-up also has to cope with missing tables.
    ScopedTempDir m_package{"kelvane-app-pkg"};
    // Serves both as the writable folder and as the place of the settings store.
    ScopedTempDir m_data{"kelvane-app-data"};
};

// Compares the store and the loaded state after a single run on empty settings. The entries are
// read through the guarded getter, so a value written without its matching guard would not pass.
TEST_F(StartupTest, FirstRunWritesTheDefaultsAndFillsTheState)
{
    KelvaneApplication::initSystem();
    const AppState& st = AppState::shared();

    struct Expected {
        std::string key;
        const char* value;
    };
    std::vector<Expected> expected = {
        {"race_model", "100-100-100-100-100"}, {"race_level", "0-0-0-0-0"}, {"beginTime", "0"},
        {"lastindex_1", "0"}, {"lastindex_2", "1"}, {"lastindex_3", "2"}, {"music", "1"}, {"first", "1"},
        {"key_start_cundang_index", "1"}, {"key_start_cundang_bool_1", "1"}, {"key_start_cundang_count", "1"},
        {"start_level_count", "0"}, {"first_play", "1"}, {"key_of_login_bless", "1"}, {"key_of_time_bless", "3"},
        {"bless_cur_limit_time", "0"}, {"bTimeBlessBtnCanClick", "1"}, {"updown_is_sucess", "0"},
        {"QUAN_NUM", "0"}, {"Key_Bool_Mission", "0"}, {"Category", "0"}, {"mode_ballon", "0"}, {"mode_mhd", "0"},
    };
    // Adds twelve entries, four tools for each of three save slots. Tools 0 to 2 start with 3
    // pieces and tool 3 with 1.
    for (int slot = 1; slot <= 3; ++slot) {
        for (int tool = 0; tool < 4; ++tool) {
            expected.push_back({KeyScheme::toolNum(tool, slot), tool < 3 ? "3" : "1"});
        }
    }
    for (const Expected& e : expected) {
        EXPECT_EQ(secure()->getSecureStringForKey(e.key), e.value) << e.key;
    }

    EXPECT_EQ(st.cundangIndex, 1);
    EXPECT_EQ(st.iCurMode, -1);
    EXPECT_TRUE(st.isConnect);
    // The counts loaded into the state are those of the current slot, which is slot 1 on a first
    // run.
    EXPECT_EQ(st.toolNum, (std::array<int, 4>{3, 3, 3, 1}));
    EXPECT_FALSE(st.updownSuccess);
    EXPECT_EQ(st.daojuIndex.load(), -1);
    EXPECT_EQ(st.packName, "png_qq_1_10");
    EXPECT_EQ(st.plistName, "game_qq.plist");
    EXPECT_EQ(st.packDir, "zembrith");
    // The addresses are put together from the servers named in the build settings, so the test
    // follows whichever servers the build uses.
    EXPECT_EQ(st.packZipUrl, std::string(KELVANE_RESOURCE_SERVER) + "/quillbrook/text.zip");
    EXPECT_EQ(st.plistUrl, std::string(KELVANE_RESOURCE_SERVER) + "/quillbrook/game_qq.plist");
    EXPECT_EQ(st.packUrl, std::string(KELVANE_HELP_SERVER) + "/kelvane/png_qq_1_10.zip");
    EXPECT_FLOAT_EQ(st.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(st.scaleY, 1.0f);
}

// Picks out entries where the tables change instead of listing them in full. The step time falls
// from 120 to 37 by chapter 4 and is still 37 at chapter 60.
TEST_F(StartupTest, TablesOfChaptersTimesAndRatingLevels)
{
    KelvaneApplication::initSystem();
    const AppState& st = AppState::shared();
    const std::pair<int, float> steps[] = {{0, 120}, {1, 90}, {2, 60}, {3, 45}, {4, 37}, {60, 37}};
    for (const auto& [chapter, ms] : steps) {
        EXPECT_FLOAT_EQ(st.timeStepArr[chapter], ms) << "chapter " << chapter;
    }
    EXPECT_FLOAT_EQ(st.modeTimeStep, 37);
    // The chapter sizes must add up to 600, the same number as the last rating entry checked
    // below.
    int levels = 0;
    for (int size : st.startSizeArr) {
        levels += size;
    }
    EXPECT_EQ(levels, 600);
    EXPECT_EQ(st.startSizeArr[1], 5);
    EXPECT_EQ(st.startSizeArr[2], 10);
    // The early entries are uneven. From entry 10 the checked ones fit steps of ten: entry 38 is
    // 200 + 28 x 10 = 480 and entry 50 is 200 + 40 x 10 = 600.
    const std::pair<int, int> rating[] = {{0, 24}, {1, 38}, {2, 46}, {9, 186}, {10, 200}, {38, 480}, {50, 600}};
    for (const auto& [i, level] : rating) {
        EXPECT_EQ(st.evaluateLevelArr[i], level) << "entry " << i;
    }
    // The nine special modes are numbered 0 to 8 and their event ids run along with them, from
    // 9001 to 9009.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(st.mode_num_arr[i], i);
        EXPECT_EQ(st.modeEventIdArr[i], 9001 + i);
    }
    for (const auto& row : st.raceLvTime) {
        for (int t : row) {
            EXPECT_EQ(t, 41400);
        }
    }
}

// The rows depend on their order, because each launch is compared with the date the previous one
// left in the store. The month and year rows keep the day number, so a check of the day alone
// would fail them.
TEST_F(StartupTest, DayCheckResetsTheDailyAllowanceOnlyOnANewDay)
{
    struct Launch {
        const char* what;
        std::time_t now;
        bool newDay;
    };
    const Launch launches[] = {
        {"first launch", localTime(2015, 3, 7, 9), true},
        {"same day, later", localTime(2015, 3, 7, 23), false},
        {"after midnight", localTime(2015, 3, 8, 0), true},
        {"same day of month, next month", localTime(2015, 4, 8), true},
        {"same date, next year", localTime(2016, 4, 8), true},
        {"same day again", localTime(2016, 4, 8, 12), false},
    };
    for (const Launch& l : launches) {
        // Set before every launch, so a reset shows as 5 and an untouched allowance as 2.
        secure()->setSecureIntForKey("key_ad_num", 2); // some of today's allowance used
        GameClock::setFixed(l.now);
        EXPECT_EQ(KelvaneApplication::checkNewDay(), l.newDay) << l.what;
        EXPECT_EQ(secure()->getSecureIntForKey("key_ad_num"), l.newDay ? 5 : 2) << l.what;
        const std::tm t = GameClock::localNow();
        // The parts are stored as std::tm counts them: 2015-04-08 is kept as 115, 3 and 8.
        EXPECT_EQ(secure()->getSecureIntForKey("key_data_year"), t.tm_year) << l.what;
        EXPECT_EQ(secure()->getSecureIntForKey("key_data_month"), t.tm_mon) << l.what;
        EXPECT_EQ(secure()->getSecureIntForKey("key_data_day"), t.tm_mday) << l.what;
    }
}

// Three launches in a row: the first writes the defaults, the second must leave changed values
// alone, the third follows damage to the entry that marks a finished first run.
TEST_F(StartupTest, SecondRunKeepsProgressAndADamagedFirstEntryWritesTheDefaultsAgain)
{
    KelvaneApplication::initSystem();
    secure()->setSecureIntForKey("tool_num_0_1", 9);
    secure()->setSecureIntForKey("score_1", 450);
    // Makes slot 2 current, so the next run has to load that slot's tools instead of those of slot
    // 1.
    secure()->setSecureIntForKey("key_start_cundang_index", 2);
    secure()->setSecureIntForKey("tool_num_2_2", 7);

    KelvaneApplication::initSystem();
    EXPECT_EQ(AppState::shared().cundangIndex, 2);
    // This 7 was written as tool 2 of slot 2, which shows that the slot number is read before the
    // tool counts.
    EXPECT_EQ(AppState::shared().toolNum[2], 7);
    EXPECT_EQ(secure()->getSecureIntForKey("tool_num_0_1"), 9);

    // Tampering with "first" re-runs the defaults: tools and slots return, scores stay.
    ke::UserDefault::getInstance()->setStringForKey("first", "0");
    KelvaneApplication::initSystem();
    EXPECT_EQ(secure()->getSecureIntForKey("tool_num_0_1"), 3);
    // Scores are not among the defaults, so writing those again does not touch them.
    EXPECT_EQ(secure()->getSecureIntForKey("score_1"), 450);
    EXPECT_EQ(AppState::shared().cundangIndex, 1);
}

// The bad numbers are stored with a valid guard, so it is the range check that has to catch them:
// only 1 to 3 name a slot, and "abc" is no number.
TEST_F(StartupTest, DamagedSaveSlotNumberFallsBackToSlotOne)
{
    // Completes the first run, so the later ones load the slot number instead of writing the
    // defaults.
    KelvaneApplication::initSystem();
    for (const char* damaged : {"0", "4", "-1", "abc"}) {
        secure()->setSecureStringForKey("key_start_cundang_index", damaged);
        KelvaneApplication::initSystem();
        EXPECT_EQ(AppState::shared().cundangIndex, 1) << damaged;
        EXPECT_EQ(AppState::shared().toolNum[3], 1) << damaged;
    }
}

// Japanese takes its fonts from another folder, and two of them also have other file names. The
// last two fonts are the same in each language.
TEST_F(StartupTest, FontsFollowTheDeviceLanguage)
{
    struct Case {
        ke::LanguageType language;
        const char* fontZs9;
        const char* fontZs13;
        const char* fontZs31;
    };
    const Case cases[] = {
        {ke::LanguageType::Japanese, "fonts_rw/font_zs_91.fnt", "fonts_rw/font_zs_131.fnt", "fonts_rw/font_zs_3_1.fnt"},
        {ke::LanguageType::Chinese, "fonts/font_zs_9.fnt", "fonts/font_zs_13.fnt", "fonts/font_zs_3_1.fnt"},
        {ke::LanguageType::Other, "fonts/font_zs_9.fnt", "fonts/font_zs_13.fnt", "fonts/font_zs_3_1.fnt"},
    };
    for (const Case& c : cases) {
        ke::Device::setLanguageOverride(c.language);
        // The font names are chosen during start-up, so a change of language shows only after
        // another run.
        KelvaneApplication::initSystem();
        const AppState& st = AppState::shared();
        EXPECT_EQ(st.fontZs9, c.fontZs9) << static_cast<int>(c.language);
        EXPECT_EQ(st.fontZs13, c.fontZs13) << static_cast<int>(c.language);
        EXPECT_EQ(st.fontZs31, c.fontZs31) << static_cast<int>(c.language);
        EXPECT_EQ(st.font1Zn, "fonts/font_1_zn.fnt");
        EXPECT_EQ(st.font14, "fonts/font14.fnt");
    }
}

TEST_F(StartupTest, CollectRewardsComeFromTheMissionTable)
{
    KelvaneApplication::initSystem();
    // Without the table the list is empty and start-up still completes.
    EXPECT_TRUE(AppState::shared().collectRewards.empty()); // no table in the package

    ASSERT_TRUE(m_package.write("data/mission.plist",
                                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                "<key>collect_rewards</key><string>a|b||c|</string></dict></plist>"));
    // The table is read again on this run. Its text "a|b||c|" gives three rewards, as the empty
    // pieces between and after the separators are dropped.
    KelvaneApplication::initSystem();
    EXPECT_EQ(AppState::shared().collectRewards, (std::vector<std::string>{"a", "b", "c"}));
}

// A wait left in the store must block the draw button and start counting down at launch. The timer
// is therefore registered in AppState before initSystem runs.
TEST_F(StartupTest, PendingLuckyDrawWaitStartsTheCountdown)
{
    ke::Node* alwaysOn = ke::Node::create();
    ke::Director::getInstance()->setNotificationNode(alwaysOn);
    // No scene brings this node on stage, so the test calls both enter steps itself before adding
    // the timer.
    alwaysOn->onEnter();
    alwaysOn->onEnterTransitionDidFinish();
    updateNode* timer = updateNode::create();
    alwaysOn->addChild(timer);
    AppState::shared().setTimeNode(timer);

    KelvaneApplication::initSystem(); // first run: no wait
    EXPECT_TRUE(secure()->getSecureBoolForKey("bTimeBlessBtnCanClick"));

    // A wait of 120 seconds, as an earlier session would have left it.
    secure()->setSecureIntForKey("bless_cur_limit_time", 120);
    KelvaneApplication::initSystem();
    EXPECT_EQ(AppState::shared().blessLimitTime, 120);
    EXPECT_FALSE(secure()->getSecureBoolForKey("bTimeBlessBtnCanClick"));
    // Ten full seconds pass, so 120 becomes 110; the extra 0.05 makes sure the tenth tick has come
    // without reaching the eleventh.
    m_driver.advance(10.05);
    EXPECT_EQ(AppState::shared().blessLimitTime, 110);
}

// A stand-in for the play layer: counts the foreground calls it gets.
class RoundLayer : public ke::Layer, public ForegroundPausable {
public:
    // Handed to the autorelease pool as engine nodes are, so the scene it is added to keeps it
    // alive and no test deletes it.
    static RoundLayer* create()
    {
        auto* layer = new RoundLayer();
        layer->autorelease();
        return layer;
    }
    void onPauseForeground() override { ++calls; }
    int calls = 0;
};

// The call must reach the layer only when both the scene tag 2222 and the layer tag 2223 match.
// The draw wait is saved and the animation stopped and restarted whatever scene is running.
TEST_F(StartupTest, BackgroundSavesTheDrawWaitAndForegroundResumesOnlyARoundInPlay)
{
    KelvaneApplication app;
    KelvaneApplication::initSystem();
    // Set in memory only, so finding 77 in the store later proves that the background step wrote
    // it.
    AppState::shared().blessLimitTime = 77;

    struct Case {
        const char* what;
        int sceneTag;
        int layerTag;
        int calls;
    };
    const Case cases[] = {
        {"play scene", 2222, 2223, 1},
        {"another scene", 1000, 2223, 0},
        {"play scene without its layer", 2222, 7, 0},
    };
    for (const Case& c : cases) {
        ke::Scene* scene = ke::Scene::create();
        scene->setTag(c.sceneTag);
        RoundLayer* layer = RoundLayer::create();
        scene->addChild(layer, 0, c.layerTag);
        ke::Director::getInstance()->runWithScene(scene);

        app.enterBackground();
        EXPECT_FALSE(ke::Director::getInstance()->isAnimating()) << c.what;
        EXPECT_EQ(secure()->getSecureIntForKey("bless_cur_limit_time"), 77) << c.what;
        app.enterForeground();
        EXPECT_TRUE(ke::Director::getInstance()->isAnimating()) << c.what;
        // Read before the reset below, which lets go of the scene and its layer.
        EXPECT_EQ(layer->calls, c.calls) << c.what;
        // Each row starts its scene on a director that has none running.
        ke::Director::getInstance()->reset();
    }
}

// Keeps only the operation names of the recorded calls, in the order they were made; arguments do
// not matter to the test below.
std::vector<std::string> audioOps()
{
    std::vector<std::string> ops;
    for (const ke::AudioCall& call : ke::Audio::getInstance().recorder()->calls()) {
        ops.push_back(call.op);
    }
    return ops;
}

bool has(const std::vector<std::string>& ops, const char* op)
{
    return std::find(ops.begin(), ops.end(), op) != ops.end();
}

// Going away pauses music and effects whether sound is on or off. Coming back resumes the music
// only when sound is on, and does not resume the effects in either case.
TEST_F(StartupTest, BackgroundPausesMusicAndEffectsAndForegroundResumesOnlyMusicWhenSoundIsOn)
{
    KelvaneApplication app;
    KelvaneApplication::initSystem();
    // The null backend records the calls instead of playing them, and that record is what the test
    // reads.
    ke::Audio::getInstance().useNullBackend();
    for (const bool soundOn : {true, false}) {
        SoundManager::sharedSoundManager()->switchMusic(soundOn);
        SoundManager::sharedSoundManager()->playBgMusic("bg_sound.mp3", true);
        // Switching and starting the music make calls too; clearing them leaves only those of the
        // background step.
        ke::Audio::getInstance().recorder()->clearCalls();

        app.enterBackground();
        const std::vector<std::string> away = audioOps();
        EXPECT_TRUE(has(away, "pauseMusic")) << "sound on " << soundOn;
        EXPECT_TRUE(has(away, "pauseAllEffects")) << "sound on " << soundOn;
        // Cleared again, so the pauses just checked do not mix with the calls of the return.
        ke::Audio::getInstance().recorder()->clearCalls();

        app.enterForeground();
        const std::vector<std::string> back = audioOps();
        EXPECT_EQ(has(back, "resumeMusic"), soundOn) << "sound on " << soundOn;
        EXPECT_FALSE(has(back, "resumeAllEffects")) << "sound on " << soundOn;
    }
    // The manager is shared and the last round switched it off, so later tests get it with sound
    // on.
    SoundManager::sharedSoundManager()->switchMusic(true);
}

} // namespace
