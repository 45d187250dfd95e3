// Launch, start-up of the game state, background and foreground steps of the application object.
#include "foundation/KelvaneApplication.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/ForegroundPausable.h"
#include "foundation/HostServices.h"
#include "foundation/GameClock.h"
#include "foundation/KeyScheme.h"
#include "foundation/ScreenShape.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"
#include "foundation/SoundManager.h"
#include "foundation/WelcomScene.h"
#include "foundation/updateNode.h"

#include "engine/audio/Audio.h"
#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/io/PlistReader.h"
#include "engine/scene/Scene.h"

namespace {

// Takes the game from launch to a filled AppState and handles its trips to the background and
// back. Launch builds the always-on node, checks the day and registers the countdown node, then
// shows the welcome scene, which is given initSystem to run later. initSystem seeds the settings
// store on a first run and then copies stored values into AppState, so the store must be written
// before it is read. The background step saves the remaining wait that initSystem picks up at the
// next start.
KelvaneApplication* s_application = nullptr;

// Tags by which the foreground step finds a round in play.
constexpr int kPlaySceneTag = 2222;
constexpr int kPlayLayerTag = 2223;

SecureUserDefaults* store()
{
    return SecureUserDefaults::sharedUserDefault();
}

} // namespace

KelvaneApplication::KelvaneApplication()
{
    s_application = this;
}

KelvaneApplication::~KelvaneApplication()
{
    AppState::shared().collectRewards.clear();
    if (m_alwaysOn != nullptr) {
        m_alwaysOn->release();
        m_alwaysOn = nullptr;
    }
    // A second object would have taken over the pointer in its constructor, so the pointer is
    // cleared only while it still names this one.
    if (s_application == this) {
        s_application = nullptr;
    }
}

KelvaneApplication* KelvaneApplication::sharedApplication()
{
    return s_application;
}

bool KelvaneApplication::applicationDidFinishLaunching()
{
    ke::Director* director = ke::Director::getInstance();
    director->setDesignResolutionSize(800, 480);
    director->setAnimationInterval(1.0 / 60);

    // The always-on node is updated and drawn above every scene; it must be running for its
    // children's timers (the countdown node) to fire.
    m_alwaysOn = ke::Node::create();
    // This reference belongs to m_alwaysOn and is released in the destructor, so the pointer
    // returned by getAlwaysOnNode() stays valid for the life of the application object.
    m_alwaysOn->retain();
    director->setNotificationNode(m_alwaysOn);
    m_alwaysOn->onEnter();
    m_alwaysOn->onEnterTransitionDidFinish();

    checkNewDay();

    updateNode* timer = updateNode::create();
    // Registered before the welcome scene exists, because initSystem fetches this node from
    // AppState to restart a saved countdown.
    AppState::shared().setTimeNode(timer);
    m_alwaysOn->addChild(timer);

    // initSystem is static and works only on the shared AppState and the store, so it can be
    // passed as a plain function without an object.
    WelcomScene::setSetUpStep(&KelvaneApplication::initSystem);
    director->runWithScene(WelcomScene::scene());
    return true;
}

bool KelvaneApplication::checkNewDay()
{
    const std::tm today = GameClock::localNow();
    SecureUserDefaults* s = store();
    // The fields are stored as std::tm gives them, with years counted from 1900 and months from 0:
    // 7 March 2015 is kept as 115, 2 and 7. The test is for equality, so a clock set back to an
    // earlier date also counts as a new day.
    if (s->getSecureIntForKey(KeyScheme::kDataYear) == today.tm_year &&
        s->getSecureIntForKey(KeyScheme::kDataMonth) == today.tm_mon &&
        s->getSecureIntForKey(KeyScheme::kDataDay) == today.tm_mday) {
        ke::Log::info("同一天登陆");
        return false;
    }
    ke::Log::info("存储起来");
    s->setSecureIntForKey(KeyScheme::kDataYear, today.tm_year);
    s->setSecureIntForKey(KeyScheme::kDataMonth, today.tm_mon);
    s->setSecureIntForKey(KeyScheme::kDataDay, today.tm_mday);
    s->setSecureIntForKey(KeyScheme::kAdNum, 5);
    return true;
}

// Overwrites whatever these keys hold, so running it again resets the tools and start positions of
// all three slots, not just the one in use.
void KelvaneApplication::writeFirstRunDefaults()
{
    const AppState& state = AppState::shared();
    SecureUserDefaults* s = store();
    s->setSecureStringForKey(KeyScheme::kRaceModel, "100-100-100-100-100");
    s->setSecureStringForKey(KeyScheme::kRaceLevel, "0-0-0-0-0");
    s->setSecureStringForKey(KeyScheme::kBeginTime, "0");
    static constexpr int kStartTools[4] = {3, 3, 3, 1};
    for (int slot = 1; slot <= 3; ++slot) {
        // Each slot starts with three of tools 0 to 2 and one of tool 3.
        for (int tool = 0; tool < 4; ++tool) {
            s->setSecureIntForKey(KeyScheme::toolNum(tool, slot), kStartTools[tool]);
        }
    }
    for (int slot = 1; slot <= 3; ++slot) {
        // Slots 1, 2 and 3 start at 0, 1 and 2. The key is "lastindex_1" and so on when isConnect
        // is set; otherwise it also carries levelNum and ends in "_local".
        s->setSecureIntForKey(KeyScheme::lastindex(slot, state.isConnect, state.levelNum), slot - 1);
    }
    s->setSecureBoolForKey(KeyScheme::kMusic, true);
    s->setSecureIntForKey(KeyScheme::kStartCundangIndex, 1);
    s->setSecureBoolForKey(KeyScheme::cundangInUse(1), true);
    s->setSecureIntForKey(KeyScheme::kStartCundangCount, 1);
    s->setSecureIntForKey(KeyScheme::kStartLevelCount, 0);
    s->setSecureBoolForKey(KeyScheme::kFirstPlay, true);
    s->setSecureIntForKey(KeyScheme::kLoginBless, 1);
    s->setSecureIntForKey(KeyScheme::kTimeBless, 3);
    s->setSecureIntForKey(KeyScheme::kBlessCurLimitTime, 0);
    s->setSecureBoolForKey(KeyScheme::kTimeBlessBtnCanClick, true);
    s->setSecureBoolForKey(KeyScheme::kUpdownIsSucess, false);
    // Keys only the host reads.
    for (const char* key : KeyScheme::kModeHostKeys) {
        s->setSecureIntForKey(key, 0);
    }
    s->setSecureIntForKey(KeyScheme::kQuanNum, 0);
    s->setSecureBoolForKey(KeyScheme::kBoolMission, false);
    // The first-run guard comes last: the defaults are committed with it in one write at the end
    // of this frame, and were any commit to happen in between, a store with the guard set would
    // still hold every default.
    s->setSecureBoolForKey(KeyScheme::kFirst, true);
}

void KelvaneApplication::initSystem()
{
    AppState& st = AppState::shared();
    SecureUserDefaults* s = store();

    st.useTestApi = false;
    // Entries 0 to 3 get steps of 120, 90, 60 and 45, and entries 4 to 60 get 37. The start size
    // is 5 for the first two entries and 10 from then on.
    for (int i = 0; i < 61; ++i) {
        static constexpr float kFirstSteps[4] = {120, 90, 60, 45};
        st.timeStepArr[i] = i < 4 ? kFirstSteps[i] : 37.0f;
        st.startSizeArr[i] = i < 2 ? 5 : 10;
    }
    st.modeTimeStep = 37;
    s->setSecureIntForKey(KeyScheme::kCategory, 0);
    st.slotsDirty = false;
    st.modeStartSize = 10;
    {
        // Builds an ascending list of 51 levels: 24 and 38, then 46 to 186 in steps of 20, then
        // 200 to 600 in steps of 10. The array must have room for all of them, as n is not
        // checked.
        int n = 0;
        st.evaluateLevelArr[n++] = 24;
        st.evaluateLevelArr[n++] = 38;
        for (int i = 0; i < 8; ++i) {
            st.evaluateLevelArr[n++] = 46 + 20 * i;
        }
        for (int i = 0; i <= 40; ++i) {
            st.evaluateLevelArr[n++] = 200 + 10 * i;
        }
    }

    if (ke::Device::getLanguage() == ke::LanguageType::Japanese) {
        st.fontZs9 = "fonts_rw/font_zs_91.fnt";
        st.font1Zn = "fonts/font_1_zn.fnt";
        st.font14 = "fonts/font14.fnt";
        st.fontZs11 = "fonts_rw/font_zs_111.fnt";
        st.fontZs13 = "fonts_rw/font_zs_131.fnt";
        st.fontZs31 = "fonts_rw/font_zs_3_1.fnt";
    } else {
        st.fontZs9 = "fonts/font_zs_9.fnt";
        st.font1Zn = "fonts/font_1_zn.fnt";
        st.font14 = "fonts/font14.fnt";
        st.fontZs11 = "fonts/font_zs_11.fnt";
        st.fontZs13 = "fonts/font_zs_13.fnt";
        st.fontZs31 = "fonts/font_zs_3_1.fnt";
    }

    // Must come before the reads below, which take the save slot, tool counts and wait from the
    // store and would otherwise miss the defaults on a first run.
    if (!s->getSecureBoolForKey(KeyScheme::kFirst)) {
        ke::Log::info("first run: writing the default settings");
        writeFirstRunDefaults();
        st.hasMission = false;
        st.netStateReady = false;
        st.updownSuccess = false;
        st.cundangIndex = 1;
    }

    st.cundangIndex = s->getSecureIntForKey(KeyScheme::kStartCundangIndex);
    if (st.cundangIndex < 1 || st.cundangIndex > 3) {
        // A damaged slot number would send every per-slot key to a slot that does not exist.
        ke::Log::warning("start: stored save slot %d is no slot, slot 1 is used", st.cundangIndex);
        st.cundangIndex = 1;
    }
    // Read only after the slot number has been forced into 1 to 3, since it is part of each key:
    // tool 2 of slot 1 is "tool_num_2_1".
    for (int t = 0; t < 4; ++t) {
        st.toolNum[t] = s->getSecureIntForKey(KeyScheme::toolNum(t, st.cundangIndex));
    }

    st.duringActivity = 0;
    st.showAdFlag = false;
    st.videoFinished = false;
    st.videoLoadFail = false;
    st.savePicDone = false;
    st.restartAfterShare = false;
    st.isConnectNetWork = false;
    st.isConnect = true;

    st.updownSuccess = s->getSecureBoolForKey(KeyScheme::kUpdownIsSucess);

    SoundManager::sharedSoundManager()->initData();

    // One picture scale for both axes: the pictures keep their shape on every screen shape.
    st.scaleX = ScreenShape::fitScale();
    st.scaleY = st.scaleX;

    st.iCurMode = -1;
    st.fuhuoBought = false;
    st.daojuBought = false;
    st.daojuIndex = -1;
    st.packZipUrl = ServerAddress::resourceServer() + "/quillbrook/text.zip";

    st.payType = 0;
    st.packName = "png_qq_1_10";
    st.plistUrl = ServerAddress::resourceServer() + "/quillbrook/game_qq.plist";
    st.plistName = "game_qq.plist";
    st.packDir = "zembrith";
    st.packUrl = ServerAddress::helpServer() + "/kelvane/png_qq_1_10.zip";

    // A wait above 0 is one that had not run out when it was saved: the button is locked and the
    // countdown node started again. Otherwise the button is opened, which also undoes a lock left
    // in the store by an earlier run.
    st.blessLimitTime = s->getSecureIntForKey(KeyScheme::kBlessCurLimitTime);
    if (st.blessLimitTime > 0) {
        s->setSecureBoolForKey(KeyScheme::kTimeBlessBtnCanClick, false);
        if (updateNode* timer = st.getTimeNode()) {
            timer->startChronography();
        }
    } else {
        s->setSecureBoolForKey(KeyScheme::kTimeBlessBtnCanClick, true);
    }

    st.iWeekRaceSce = 0;
    for (auto& row : st.raceLvTime) {
        row.fill(41400);
    }

    // Modes start in their natural order, mode i at place i, with event ids 9001 to 9009.
    for (int i = 0; i < 9; ++i) {
        st.mode_num_arr[i] = i;
        st.imodeBeginArr[i] = 0;
        st.modeEventIdArr[i] = 9001 + i;
        st.setModePackage(i, 0);
    }
    st.modeCount = 0;
    st.toolUseArr.fill(0);
    st.playLevelNo = 0;
    st.m_curLevel = 0;

    // Passing false only asks: today's date is not written here, so merely starting the game does
    // not make the day count as evaluated.
    st.evaluatedToday = CommFunc::isTheSameDay(KeyScheme::kYearMonthDay, false);
    st.showEvaluate = false;

    // Replaces the 0 set above with the host's answer; it stays 0 when no services are installed
    // by now.
    st.payType = HostServices::get()->getPayType();

    st.collectRewards.clear();
    // A missing file, a missing entry or one that is not a string leaves the list empty and leads
    // to the warning below. Empty fields are dropped, so "a||b" gives two rewards and a lone "|"
    // gives none.
    if (std::optional<ke::ValueMap> missions = ke::PlistReader::dictionaryFromFile("data/mission.plist")) {
        const auto it = missions->find("collect_rewards");
        if (it != missions->end() && it->second.isString()) {
            st.collectRewards = CommFunc::stringSplit(it->second.asString(), "|");
        }
    }
    if (st.collectRewards.empty()) {
        ke::Log::warning("start: no \"collect_rewards\" in data/mission.plist");
    }
}

void KelvaneApplication::applicationDidEnterBackground()
{
    ke::Director::getInstance()->stopAnimation();
    SoundManager::sharedSoundManager()->pauseBgMusic();
    ke::Audio::getInstance().pauseAllEffects();
    // Saved here because the process may be ended while in the background; the next initSystem
    // then continues from this value.
    store()->setSecureIntForKey(KeyScheme::kBlessCurLimitTime, AppState::shared().blessLimitTime);
}

void KelvaneApplication::applicationWillEnterForeground()
{
    ke::Director* director = ke::Director::getInstance();
    director->startAnimation();
    SoundManager* sound = SoundManager::sharedSoundManager();
    if (sound->isMusicOn()) {
        sound->resumeBgMusic();
    }
    ke::Scene* running = director->getRunningScene();
    // The scene tag is checked first, so the layer tag is looked up only in a play scene. The cast
    // gives nullptr both when there is no such child and when the child does not implement
    // ForegroundPausable, and then nothing is paused.
    if (running != nullptr && running->getTag() == kPlaySceneTag) {
        if (auto* round = dynamic_cast<ForegroundPausable*>(running->getChildByTag(kPlayLayerTag))) {
            round->onPauseForeground();
        }
    }
}
