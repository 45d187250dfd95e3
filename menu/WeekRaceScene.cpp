// The weekly race scene (see WeekRaceScene.h): the two views over the header (RaceHeader) and the
// card strip (RaceCards), the clocks and locks, the card tap, the buttons, the activity reply of
// the online tab, and the way into play: presence, download, difference list (RaceListFetch),
// save and delete (RaceSaves), and stop.
#include "menu/WeekRaceScene.h"

#include "menu/CycleHelpLayer.h"
#include "menu/RaceActivity.h"
#include "menu/RaceClock.h"
#include "menu/RaceSaves.h"
#include "menu/RaceWarnLayer.h"
#include "menu/SaveOrDltLayer.h"

#include "download/LevelPacks.h"
#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerProtocol.h"
#include "foundation/SoundManager.h"
#include "foundation/updateNode.h"
#include "gameplay/GameScene.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>

namespace {

using F = KeyScheme::Family;

constexpr const char* kSaveNotification = SaveOrDltLayer::kSaveNotification;
constexpr const char* kDeleteNotification = SaveOrDltLayer::kDeleteNotification;
constexpr const char* kStopNotification = SaveOrDltLayer::kStopNotification;
constexpr int kPulseTag = 7002;

// Race scenes alive at once (the next one may be built while the last still slides out): the
// race sheet goes only with the last.
int s_liveScenes = 0;

// The downloader the race scenes share. It lives between scenes, never past them: the last race
// scene takes it along (and no destructor of it runs at process exit, after the engine is gone).
PackFetch::Slot& sharedManager()
{
    static auto* manager = new PackFetch::Slot();
    return *manager;
}

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }
AppState& state() { return AppState::shared(); }

// The bounds match the nine entries of kTitleKeys. Test a mode with this before using it as an
// index into that table or into the per-mode arrays of AppState.
bool isRaceMode(int mode) { return mode >= 0 && mode <= 8; }

// Four steps of 0.2 s make 0.8 s in all, and the last one returns to scale 1.0, so the card is
// left at its full size when the callback in openMode runs.
ke::ActionInterval* pulse()
{
    return ke::Sequence::createWith(ke::ScaleTo::create(0.2f, 0.6f), ke::ScaleTo::create(0.2f, 1.0f),
                                    ke::ScaleTo::create(0.2f, 0.8f), ke::ScaleTo::create(0.2f, 1.0f));
}

// May be null, which is why callers test the result before starting or stopping the clocks.
updateNode* timer() { return state().getTimeNode(); }

} // namespace

// ---- creation ------------------------------------------------------------------------------------

ke::Scene* WeekRaceScene::scene()
{
    ke::Scene* scene = ke::Scene::create();
    // If the layer cannot be made the scene is still returned, just empty, so the caller has
    // something to show. The clocks are asked for after addChild, when the scene already owns the
    // layer.
    if (WeekRaceScene* layer = create()) {
        scene->addChild(layer);
        // The race clocks come from the server whenever the online view opens.
        if (layer->isOnline()) layer->requestServerRemainTime();
    }
    return scene;
}

WeekRaceScene::WeekRaceScene()
    : m_header(*this),
      m_cards(*this),
      m_fetch(*this, HostCodes::kNetCheckRace, &sharedManager()),
      m_list(this, RaceListFetch::Handlers{[this] { return m_leaving; }, [this] { goLevel(); },
                                           [this] {
                                               MyToast::createWithText("need_net");
                                               iChooseToolIndex = -1;
                                           }})
{
}

WeekRaceScene* WeekRaceScene::create()
{
    auto* layer = new WeekRaceScene();
    // Deleting after a failed init runs the destructor, which lowers s_liveScenes. The count stays
    // right because init raises it in its very first statement; keep that increment ahead of
    // anything that could fail.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

WeekRaceScene::~WeekRaceScene()
{
    stopRun();
    // A scene that completed a download takes the downloader with it, and so does the last race scene.
    const bool last = --s_liveScenes == 0;
    if (m_downloadedOnce || last) sharedManager().destroy();
    if (last) addFrameCache(false);
}

void WeekRaceScene::addFrameCache(bool load)
{
    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    if (load) {
        cache->addSpriteFramesWithFile("race/race.plist");
        cache->addSpriteFramesWithFile("Start/start_btn.plist");
    } else {
        // The menu's button sheet stays: the main menu that follows this scene is built while
        // this one still exists and relies on it.
        cache->removeSpriteFramesFromFile("race/race.plist");
    }
}

bool WeekRaceScene::init()
{
    // Counted before anything else so that each destructor call has its matching increment.
    ++s_liveScenes;
    AppState& st = state();
    // Scripts reach the cards by name: "race/21/cards/1101/1201" is card 0's timer.
    setName(kLayerName);
    setKeypadEnabled(true);
    MyShare::doReactive(HostCodes::kScreenShown);
    st.netStateReady = false;
    itotal = st.modeCount;
    tapState = -1;
    iProgress = 0;
    iChooseToolIndex = -1;
    // isConnect remembers which view was open last, as refreshContainer writes it. The online view
    // comes back only if the activity is also running; otherwise the scene opens on the saved
    // packs.
    m_online = st.duringActivity == 1 && st.isConnect;
    // The card key of the view the scene opens in (the local one with the last played package).
    iCurRace = secure()->getSecureIntForKey(KeyScheme::raceCur(storedSlot(), m_online, st.levelNum));
    // The order matters: initMenu ends in setNative, which fills the strip through m_pager, and
    // m_pager is created in initSprite.
    addFrameCache(true);
    initSprite();
    initMenu();
    return true;
}

int WeekRaceScene::storedSlot() const
{
    // The stored slot wins when it is a real one. A stored 2 gives 2; a stored 0 or 7 falls back
    // to the slot in AppState.
    const int slot = secure()->getSecureIntForKey(KeyScheme::kStartCundangIndex);
    return slot >= 1 && slot <= 3 ? slot : state().cundangIndex;
}

// The key is built from m_online and levelNum as they are at the moment of the call. Whoever
// changes the view or the package number has to do so before asking for the key, or the card is
// remembered under the wrong one.
std::string WeekRaceScene::cardKey() const { return KeyScheme::raceCur(storedSlot(), m_online, state().levelNum); }

// ---- building ------------------------------------------------------------------------------------

void WeekRaceScene::initSprite()
{
    // 1-4. Background, header, race clock and race score.
    m_header.createBackground();

    // 5-6. The card strip.
    m_cards.create(this);
}

void WeekRaceScene::initMenu()
{
    // 7-8. The buttons and the tab bar.
    m_header.createMenu();

    // 9. The view the scene opens in.
    if (m_online) {
        m_header.selectTab(true);
        setActionButton(true);
        setNative(true);
    } else {
        m_header.selectTab(false);
        setNative(false);
        setActionButton(false);
    }
}

void WeekRaceScene::setActionButton(bool save)
{
    m_header.setActionButton(save);
    updateActionButton();
}

void WeekRaceScene::updateActionButton()
{
    ke::MenuItemImage* action = m_header.actionButton();
    if (action == nullptr) return;
    if (action->getTag() == kSaveTag) {
        action->setVisible(itotal > 0 && RacePacks::isPresent(RacePacks::packName(state().iCurMode, cardPackage(iCurRace))));
    } else {
        action->setVisible(itotal > 0);
    }
}

// ---- views and cards -----------------------------------------------------------------------------

void WeekRaceScene::setNative(bool online)
{
    m_header.showOnline(online, state().duringActivity == 1);
    refreshContainer(!online);
}

// Gives the package number behind a card, or 0 outside the list. In the local view it comes from
// m_saved by card position, in the online view from the mode's current package. It relies on
// m_online, itotal and m_saved agreeing, which refreshContainer sees to.
int WeekRaceScene::cardPackage(int index) const
{
    if (index < 0 || index >= itotal) return 0;
    if (!m_online) return m_saved.package[static_cast<std::size_t>(std::min(index, RacePacks::kSlots - 1))];
    return state().modePackage(state().mode_num_arr[static_cast<std::size_t>(index)]);
}

// Supplies the last part of the progress keys. cardOver, raceScore and updateLvTime all go through
// here, so that the lock, the score and the reset touch the same record of a card.
int WeekRaceScene::cardLevelNum(int index) const
{
    // Each saved pack keeps its progress under its own package number.
    return m_online ? state().levelNum : cardPackage(index);
}

bool WeekRaceScene::cardOver(int index) const
{
    if (index < 0 || index >= itotal) return false;
    const int mode = state().mode_num_arr[static_cast<std::size_t>(index)];
    return RaceClock::isOver(state().cundangIndex, mode, m_online, cardLevelNum(index));
}

int WeekRaceScene::raceScore() const
{
    const AppState& st = state();
    // Summed in a wider type and then limited to what an int holds: three scores of 1,000,000,000
    // would overflow, but here they give 2147483647. A negative sum becomes 0.
    long long sum = 0;
    for (int i = 0; i < itotal; ++i) {
        const int mode = st.mode_num_arr[static_cast<std::size_t>(i)];
        sum += secure()->getSecureIntForKey(
            KeyScheme::progress(F::score, mode, st.cundangIndex, m_online, cardLevelNum(i)));
    }
    return static_cast<int>(std::clamp<long long>(sum, 0, 2147483647LL));
}

ke::Sprite* WeekRaceScene::card(int index) const { return m_cards.card(index); }

void WeekRaceScene::refreshContainer(bool local)
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    AppState& st = state();

    // 2. The key form follows the view.
    m_online = !local;
    st.isConnect = !local;
    if (ke::Node* empty = getChildByTag(kEmptyTextTag)) empty->removeFromParentAndCleanup(true);

    // 3. The local view's cards are the saved packs, in their stored order.
    if (local) {
        m_saved = RacePacks::Saved::load();
        itotal = m_saved.count();
        for (int i = 0; i < itotal; ++i) st.mode_num_arr[static_cast<std::size_t>(i)] = m_saved.mode[static_cast<std::size_t>(i)];
        st.modeCount = itotal;
    }
    itotal = std::clamp(itotal, 0, static_cast<int>(st.mode_num_arr.size()));

    // 4. A stored card beyond the list shows the last one; with no card there is none to show.
    if (iCurRace >= itotal) iCurRace = itotal - 1;
    if (iCurRace < 0) iCurRace = 0;

    // 5-6. A new strip with the cards and their dots; the old cards go with the old content, the
    // progress label with them.
    m_progressLabel = nullptr;
    m_cards.rebuild();

    // 7. An empty list says how to fill it.
    if (itotal == 0) {
        if (ke::LabelBMFont* empty =
                ke::LabelBMFont::create(MyToast::unescapeLineBreaks(CommFunc::getLocalizable("kong")), st.fontZs31)) {
            empty->setAlignment(ke::TextHAlignment::Center);
            empty->setPosition(ke::Vec2(W / 2, H / 2));
            addChild(empty, 4, kEmptyTextTag);
        }
        updateActionButton();
    } else {
        // 8. The card on show, and the race clocks running.
        st.iCurMode = st.mode_num_arr[static_cast<std::size_t>(iCurRace)];
        changePage(iCurRace);
    }
    if (updateNode* clocks = timer()) clocks->startWeekRateChronography();
    updateTitleScore(std::to_string(raceScore()));
}

void WeekRaceScene::changePage(int page)
{
    if (itotal <= 0) return;
    page = std::clamp(page, 0, itotal - 1);
    m_cards.showDot(page);
    iCurRace = page;
    if (MyScrollView* strip = m_cards.pager()) strip->setiCurPosition(page);
    AppState& st = state();
    st.iCurMode = st.mode_num_arr[static_cast<std::size_t>(page)];
    updateActionButton();
}

void WeekRaceScene::scrollViewProof(int page)
{
    // The strip may report the page that is already current; there is then nothing to bring in
    // line.
    if (page == iCurRace) return;
    changePage(page);
}

// ---- clocks and locks ----------------------------------------------------------------------------

std::string WeekRaceScene::raceTimeText(long seconds) { return RaceClock::raceTimeText(seconds); }

std::string WeekRaceScene::cardTimeText(long seconds) { return RaceClock::cardTimeText(seconds); }

void WeekRaceScene::updateTitleTimer(const std::string& text) { m_header.updateTitleTimer(text); }

void WeekRaceScene::updateItemTimer(int index, const std::string& text) { m_cards.updateItemTimer(index, text); }

void WeekRaceScene::updateTitleScore(const std::string& text) { m_header.updateTitleScore(text); }

void WeekRaceScene::showCoverTimer(int index, bool shown) { m_cards.showCoverTimer(index, shown); }

void WeekRaceScene::updateLvTime(ke::Ref*)
{
    AppState& st = state();
    if (ke::Node* clock = getChildByTag(kRaceTimeTag); clock != nullptr && clock->isVisible()) {
        updateTitleTimer(raceTimeText(st.iWeekRaceSce));
    }
    const int slot = st.cundangIndex;
    bool reopened = false;
    for (int i = 0; i < itotal; ++i) {
        const int mode = st.mode_num_arr[static_cast<std::size_t>(i)];
        const int levelNum = cardLevelNum(i);
        if (RaceClock::isOver(slot, mode, m_online, levelNum)) {
            const int left = RaceClock::lockSecondsLeft(slot, mode);
            if (left > 0) {
                updateItemTimer(i, cardTimeText(left));
                continue;
            }
            // The lock ran out: the mode opens again for a fresh run of its ten levels.
            RaceClock::reopen(slot, mode, m_online, levelNum);
            ke::Log::info("race: mode %d (card %d) is open again", mode, i);
            reopened = true;
        }
        showCoverTimer(i, false);
    }
    if (reopened) updateTitleScore(std::to_string(raceScore()));
}

// ---- stage ---------------------------------------------------------------------------------------

void WeekRaceScene::onEnter()
{
    ke::Layer::onEnter();
    MyShare::UMTongJi(HostCodes::kEventWeekRaceShown);
    state().netStateReady = false;
    iProgress = 0;
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    if (MyScrollView* strip = m_cards.pager()) strip->setTouchPriority(-1);
    schedule(&WeekRaceScene::updateNet);
    updateTitleScore(std::to_string(raceScore()));
    ke::NotificationCenter* centre = ke::NotificationCenter::getInstance();
    centre->addObserver(this, &WeekRaceScene::updateLvTime, kTickNotification);
    centre->addObserver(this, &WeekRaceScene::savePng, kSaveNotification);
    centre->addObserver(this, &WeekRaceScene::deletePng, kDeleteNotification);
    centre->addObserver(this, &WeekRaceScene::stopDownload, kStopNotification);
}

void WeekRaceScene::onExit()
{
    unschedule(&WeekRaceScene::updateNet);
    setTouchEnabled(false);
    ke::NotificationCenter* centre = ke::NotificationCenter::getInstance();
    // Must list the same four names that onEnter registers; a name added there needs its twin
    // here.
    for (const char* name : {kTickNotification, kSaveNotification, kDeleteNotification, kStopNotification}) {
        centre->removeObserver(this, name);
    }
    // Nothing of a download may reach a scene that has gone.
    stopRun();
    ke::Layer::onExit();
}

void WeekRaceScene::stopRun()
{
    m_fetch.cancelNetworkWait();
    if (m_fetch.ownsRun()) m_fetch.stop();
}

// ---- the card on show ----------------------------------------------------------------------------

bool WeekRaceScene::onTouchBegan(ke::Touch* touch)
{
    // While something is in progress the touch is taken but tapState stays at -1, so it neither
    // opens a card nor falls through to another receiver.
    if (iChooseToolIndex != -1) return true;
    ke::Sprite* c = card(iCurRace);
    if (c == nullptr || m_leaving) return false;
    // Tested in the card's own coordinates, so the scroll position and a running pulse are already
    // accounted for. The edges count as inside.
    const ke::Vec2 p = c->convertTouchToNodeSpace(touch);
    const ke::Size s = c->getContentSize();
    if (p.x < 0 || p.y < 0 || p.x > s.width || p.y > s.height) return false;
    tapState = 0;
    return true;
}

void WeekRaceScene::onTouchMoved(ke::Touch*)
{
    if (m_cards.pager() != nullptr && m_cards.pager()->isTouchMoved()) tapState = -1;
}

void WeekRaceScene::onTouchCancelled(ke::Touch*) { tapState = -1; }

void WeekRaceScene::onTouchEnded(ke::Touch* touch)
{
    const bool tap = tapState == 0;
    tapState = -1;
    if (iProgress > 0 || !tap || iChooseToolIndex != -1 || m_leaving) return;
    if (m_cards.pager() != nullptr && m_cards.pager()->isTouchMoved()) return;
    ke::Sprite* c = card(iCurRace);
    if (c == nullptr) return;
    const ke::Vec2 p = c->convertTouchToNodeSpace(touch);
    const ke::Size s = c->getContentSize();
    if (p.x < 0 || p.y < 0 || p.x > s.width || p.y > s.height) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    openMode(iCurRace);
}

void WeekRaceScene::openMode(int index)
{
    AppState& st = state();
    if (!cardOver(index)) {
        // Takes the lock for the pulse and for whatever downPng starts. It is given back where
        // that ends: in goLevel, in onSuccess or onError, or at one of the early returns that show
        // a message.
        iChooseToolIndex = 0;
        if (isRaceMode(st.iCurMode)) MyShare::UMTongJi(st.modeEventIdArr[static_cast<std::size_t>(st.iCurMode)]);
        ke::Sprite* c = card(index);
        c->stopActionByTag(kPulseTag);
        // Keeps the scene alive until the pulse has called back. The release stands last in the
        // callback because the object may be destroyed by it.
        retain();
        ke::Action* a = ke::Sequence::createWith(pulse(), ke::CallFunc::create([this] {
            downPng();
            release();
        }));
        a->setTag(kPulseTag);
        c->runAction(a);
        return;
    }
    // A cleared card shows the warning instead of opening. The tag check stops repeated taps from
    // piling up several of them.
    if (getChildByTag(kWarnTag) == nullptr) {
        if (RaceWarnLayer* warn = RaceWarnLayer::createWithIndex(st.mode_num_arr[static_cast<std::size_t>(index)])) {
            warn->setPosition(ke::Vec2(0, 0));
            addChild(warn, 5, kWarnTag);
        }
    }
}

void WeekRaceScene::keyBackClicked()
{
    // Back closes one thing at a time, the warning first and then the help. With neither open it
    // leaves the scene, but not while a download reports progress.
    if (ke::Node* warn = getChildByTag(kWarnTag)) {
        warn->removeFromParentAndCleanup(true);
        return;
    }
    if (ke::Node* help = getChildByTag(kHelpLayerTag)) {
        help->removeFromParentAndCleanup(true);
        return;
    }
    if (iProgress > 0) return;
    leaveToMenu();
}

// ---- buttons -------------------------------------------------------------------------------------

void WeekRaceScene::changeiChooseToolIndex(float) { iChooseToolIndex = -1; }

void WeekRaceScene::doMenu(ke::Ref* sender)
{
    auto* item = dynamic_cast<ke::Node*>(sender);
    if (item == nullptr || m_leaving) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    const int tag = item->getTag();
    // The back button is exempt from both checks, since it is the way to stop a running download.
    // All other buttons wait until the scene is idle.
    if (tag != kBackTag && (iProgress >= 1 || iChooseToolIndex != -1)) return;
    // Any value other than -1 means busy. The offset by 1000 just tells which button holds the
    // lock.
    iChooseToolIndex = tag - 1000;
    // As in openMode, the scene has to outlive the button's animation, and the matching release
    // comes after the last use of the object.
    retain();
    CommFunc::doTanAnim(item, [this](ke::Node* node) {
        menuAction(node);
        release();
    });
}

void WeekRaceScene::showDialog(ke::Layer* dialog, int tag)
{
    if (dialog == nullptr) {
        // Without a dialog no notification will ever come back, so the lock must be given up here.
        // Otherwise it stays held, and savePng, deletePng or stopDownload frees it.
        iChooseToolIndex = -1;
        return;
    }
    const float H = ke::Director::getInstance()->getWinSize().height;
    // The dimming layer also serves as the sign that a dialog is open: menuAction looks for its
    // tag before it shows another.
    addChild(BlackBackLayer::create(), 10, kDimTag);
    const float h = dialog->getContentSize().height;
    dialog->setPosition(ke::Vec2(0, H / 2 + h / 2));
    addChild(dialog, 10, tag);
    CommFunc::doDropAnim(dialog, 0.15f, H / 2 + h / 2, true, 0.1f);
}

void WeekRaceScene::menuAction(ke::Node* item)
{
    if (m_leaving) return;
    AppState& st = state();
    const int tag = item->getTag();
    switch (tag) {
    case kBackTag:
        if (iProgress < 1) {
            iChooseToolIndex = -1;
            leaveToMenu();
        } else if (getChildByTag(kDimTag) == nullptr) {
            showDialog(SaveOrDltLayer::createWithIndex(2), kStopDialogTag);
        }
        break;
    case kHelpTag:
        if (getChildByTag(kHelpLayerTag) == nullptr) {
            if (CycleHelpLayer* help = CycleHelpLayer::createWithType(true)) addChild(help, 50, kHelpLayerTag);
        }
        iChooseToolIndex = -1;
        break;
    case kShareTag:
        CommFunc::ScreenShootAndroid();
        MyShare::sendMsgToShowShare(HostCodes::kShareWeekRace);
        scheduleOnce(&WeekRaceScene::changeiChooseToolIndex, 0.6f);
        break;
    case kRankTag:
        MyShare::sendMsgToRanking(raceScore(), HostCodes::kBoardRace);
        MyShare::sendMsgToOpenUrl(HostCodes::kPageRaceRanking);
        iChooseToolIndex = -1;
        break;
    case kSaveTag:
        if (itotal > 0 && RacePacks::isPresent(RacePacks::packName(st.iCurMode, cardPackage(iCurRace)))) {
            if (RacePacks::Saved::load().count() < RacePacks::kSlots) {
                st.iCurMode = st.mode_num_arr[static_cast<std::size_t>(iCurRace)];
                if (getChildByTag(kDimTag) == nullptr) {
                    showDialog(SaveOrDltLayer::createWithIndex(0), -1);
                } else {
                    iChooseToolIndex = -1;
                }
            } else {
                MyToast::createWithText("limit_num");
                iChooseToolIndex = -1;
            }
        } else {
            MyToast::createWithText("downloadfirst");
            iChooseToolIndex = -1;
        }
        break;
    case kDeleteTag:
        if (itotal <= 0 || getChildByTag(kDimTag) != nullptr) {
            iChooseToolIndex = -1;
            break;
        }
        st.iCurMode = st.mode_num_arr[static_cast<std::size_t>(iCurRace)];
        showDialog(SaveOrDltLayer::createWithIndex(1), -1);
        break;
    case kOnlineTabTag:
        // The lock stays until the reply.
        iCurRace = secure()->getSecureIntForKey(KeyScheme::raceCur(storedSlot(), true, st.levelNum));
        requestActivityState();
        break;
    case kLocalTabTag:
        if (updateNode* clocks = timer()) clocks->stopWeekRateChronography();
        iCurRace = secure()->getSecureIntForKey(KeyScheme::raceCur(storedSlot(), false, st.levelNum));
        m_header.selectTab(false);
        setActionButton(false);
        setNative(false);
        if (updateNode* clocks = timer()) clocks->startWeekRateChronography();
        iChooseToolIndex = -1;
        break;
    default:
        ke::Log::warning("race: button %d has no action", tag);
        iChooseToolIndex = -1;
        break;
    }
}

void WeekRaceScene::replaceWith(ke::Scene* next, bool fromTop, float seconds)
{
    // The first accepted call wins: m_leaving is never set back, so a second tap or a late reply
    // cannot start another transition. A null scene is refused before the flag is set, and the
    // player can go on.
    if (next == nullptr || m_leaving) return;
    m_leaving = true;
    ke::Director::getInstance()->replaceScene(
        ke::TransitionSlideIn::create(seconds, next, fromTop ? ke::SlideFrom::Top : ke::SlideFrom::Bottom));
}

void WeekRaceScene::leaveToMenu() { replaceWith(SceneRouter::mainMenu(), false, 0.6f); }

// ---- the server ----------------------------------------------------------------------------------

void WeekRaceScene::requestActivityState()
{
    ServerProtocol::requestActivityState(this, [this](ke::HttpClient* client, ke::HttpResponse* response) {
        activityStateCallBack(client, response);
    });
}

void WeekRaceScene::activityStateCallBack(ke::HttpClient*, ke::HttpResponse* response)
{
    const RaceActivity::Answer answer = RaceActivity::enter(response);
    if (answer != RaceActivity::Answer::Running) {
        iChooseToolIndex = -1;
        MyToast::createWithText(answer == RaceActivity::Answer::NoReply ? "need_net" : "out_activity");
        return;
    }
    if (m_leaving) return;
    AppState& st = state();
    st.isConnectNetWork = true;
    addFrameCache(true);
    m_header.selectTab(true);
    setActionButton(true);
    iChooseToolIndex = -1;
    itotal = st.modeCount;
    m_online = true;
    changePage(std::clamp(iCurRace, 0, std::max(0, itotal - 1)));
    requestServerRemainTime();
    setNative(true);
}

void WeekRaceScene::requestServerRemainTime()
{
    ServerProtocol::requestServerRemainTime(
        this, [this](const ServerProtocol::CountdownRequest& request, ke::HttpResponse* response) {
            if (ServerProtocol::handleCountdownReply(request, response) != ServerProtocol::CountdownResult::Stored) return;
            // The card of that mode shows its new time at once.
            for (int i = 0; i < itotal && m_online; ++i) {
                if (state().mode_num_arr[static_cast<std::size_t>(i)] == request.mode && cardOver(i)) {
                    updateItemTimer(i, cardTimeText(RaceClock::lockSecondsLeft(request.slot, request.mode)));
                }
            }
        });
}

// ---- packs ---------------------------------------------------------------------------------------

bool WeekRaceScene::alreadyDownload(int mode) { return alreadyDownload(mode, state().modePackage(mode)); }

// Points the pack fields in AppState at this mode and package before looking, so it changes state
// even when the answer is no. A missing list does not change the answer; it is merely requested.
bool WeekRaceScene::alreadyDownload(int mode, int package)
{
    AppState& st = state();
    RacePacks::setPackFields(st, mode, package);
    LevelPacks::addDownloadSearchPath();
    const bool present = RacePacks::isPresent(st.packDir);
    if (present && !RacePacks::hasPlist(st.plistName)) updownplist();
    return present;
}

void WeekRaceScene::initDownloadDir() { m_storagePath = m_fetch.prepareFolder(); }

MyAssetsManager* WeekRaceScene::assetManager() { return sharedManager().get(); }

PackFetch::Pack WeekRaceScene::currentPack() const
{
    const AppState& st = state();
    // A race archive installs its pack folder and the mode's difference list, nothing else.
    return PackFetch::Pack{st.packDir, st.packUrl, RacePacks::kEntriesNeeded, {st.plistName}};
}

MyAssetsManager* WeekRaceScene::getAssetManager(bool fresh)
{
    m_fetch.setPack(currentPack());
    return m_fetch.downloader(fresh);
}

void WeekRaceScene::downPng()
{
    if (m_leaving) return;
    AppState& st = state();
    const int index = iCurRace;
    if (index < 0 || index >= itotal) {
        iChooseToolIndex = -1;
        return;
    }
    const int mode = st.mode_num_arr[static_cast<std::size_t>(index)];
    const int package = cardPackage(index);
    // 1. The card is remembered in its view; a saved pack's keys use its own package number, so the
    // number is in force before the card key is written (the race reopens on this card).
    if (!m_online) st.levelNum = package;
    secure()->setSecureIntForKey(cardKey(), index);
    st.iCurMode = mode;

    // 2. One download at a time.
    if (iProgress >= 1) {
        iChooseToolIndex = -1;
        return;
    }

    // 3. A saved pack plays its own pictures and records.
    if (!m_online) {
        st.setModePackage(mode, package);
        st.imodeBeginArr[static_cast<std::size_t>(mode)] = package;
    }
    RacePacks::setPackFields(st, mode, package);
    LevelPacks::addDownloadSearchPath();

    // 4. The pack is there: play, once its difference list is there too.
    if (RacePacks::isPresent(st.packDir)) {
        if (!RacePacks::hasPlist(st.plistName)) {
            updownplist(true);
            return;
        }
        goLevel();
        return;
    }

    // 5. Missing: ask the host whether the network is up; the download starts with its answer.
    initDownloadDir();
    if (m_progressLabel == nullptr) {
        if (ke::Sprite* c = card(index)) {
            m_progressLabel = ke::LabelBMFont::create("", "fonts/font_3.fnt");
            if (m_progressLabel != nullptr) {
                m_progressLabel->setPosition(ke::Vec2(c->getContentSize().width / 2, c->getContentSize().height / 2));
                c->addChild(m_progressLabel, 5, kProgressTag);
            }
        }
    }
    m_fetch.askNetwork();
}

// A report nobody asked for (the scene asks only after a tap) is dropped.
void WeekRaceScene::updateNet(float dt) { m_fetch.updateNet(dt); }

void WeekRaceScene::onNetworkReport(bool) { doUpDown(); }

void WeekRaceScene::doUpDown()
{
    if (m_leaving) return;
    if (!state().isConnectNetWork) {
        MyToast::createWithText("need_net");
        removeProgressLabel();
        iChooseToolIndex = -1;
        return;
    }
    if (m_progressLabel != nullptr) m_progressLabel->setString("");
    updownplist();
    getAssetManager(true);
    m_fetch.start();
}

void WeekRaceScene::removeProgressLabel()
{
    if (m_progressLabel != nullptr) {
        m_progressLabel->setString("");
        m_progressLabel->removeFromParentAndCleanup(true);
        m_progressLabel = nullptr;
    }
}

void WeekRaceScene::onProgress(int percent)
{
    if (m_progressLabel != nullptr) m_progressLabel->setString(LevelPacks::progressText(percent));
    // The percentage doubles as the sign of a running download: from 1 upwards cards and buttons
    // are blocked, and 0 means idle.
    iProgress = percent;
}

void WeekRaceScene::onError(ErrorCode code)
{
    const int number = static_cast<int>(code);
    // Every failure says what went wrong on the card and gives the scene back to the player.
    static constexpr const char* kTexts[4] = {"file err", "network err", "no new version", "unzip err"};
    if (m_progressLabel != nullptr) m_progressLabel->setString(number >= 0 && number < 4 ? kTexts[number] : "download err");
    iProgress = 0;
    iChooseToolIndex = -1;
    // The label stays with its message; the next tap on the card finds it and reuses it.
}

void WeekRaceScene::onSuccess()
{
    // Everything is set back to idle before checkPlist, which may take the lock again to wait for
    // the difference list.
    iChooseToolIndex = -1;
    removeProgressLabel();
    m_downloadedOnce = true;
    iProgress = 0;
    checkPlist();
}

// The archive unpacked, but the pack it should have brought is not whole: an unpack failure to the
// player, with its text on the card, not a tap that seems to do nothing.
void WeekRaceScene::onIncomplete() { onError(ErrorCode::UNCOMPRESS); }

void WeekRaceScene::checkPlist()
{
    const AppState& st = state();
    if (!RacePacks::isPresent(st.packDir)) {
        // The archive held something else: nothing to play.
        ke::Log::warning("race: %s is not complete after its download", st.packDir.c_str());
        MyToast::createWithText("need_net");
        return;
    }
    if (RacePacks::hasPlist(st.plistName)) {
        goLevel();
    } else {
        // onSuccess has just released the lock, so it is taken again for as long as the list is on
        // its way.
        iChooseToolIndex = 0;
        updownplist(true);
    }
}

void WeekRaceScene::updownplist(bool thenPlay) { m_list.request(thenPlay); }

void WeekRaceScene::goLevel()
{
    iChooseToolIndex = -1;
    // Replies and downloads can end after the scene has left the stage, and it must not replace
    // the scene that is running by then.
    if (m_leaving || !isRunning()) return;
    AppState& st = state();
    const int mode = st.iCurMode;
    // A saved pack keeps its records under its own number, so the number has to be in force before
    // the keys below are built.
    if (!m_online) st.levelNum = cardPackage(iCurRace);
    const int slot = st.cundangIndex;
    const int played = secure()->getSecureIntForKey(KeyScheme::progress(F::PLAY_TIME, mode, slot, m_online, st.levelNum));
    ke::Scene* next = nullptr;
    if (played < 1) {
        const int level = secure()->getSecureIntForKey(KeyScheme::progress(F::currentlevle, mode, slot, m_online, st.levelNum));
        const int chapter = secure()->getSecureIntForKey(KeyScheme::progress(F::iStart, mode, slot, m_online, st.levelNum));
        // A mode not played yet goes to the level screen, with one added to the stored level when
        // the chapter is not 0: level 3 in chapter 2 gives 4, level 3 in chapter 0 stays 3.
        next = SceneRouter::levelScene(0, level + (chapter != 0 ? 1 : 0));
    } else {
        SoundManager::sharedSoundManager()->stopBgMusic();
        next = GameScene::scene();
    }
    replaceWith(next, true, 0.5f);
}

void WeekRaceScene::savePng(ke::Ref*)
{
    AppState& st = state();
    if (itotal <= 0 || m_leaving) {
        iChooseToolIndex = -1;
        return;
    }
    secure()->setSecureIntForKey(cardKey(), iCurRace);
    const int mode = st.mode_num_arr[static_cast<std::size_t>(iCurRace)];
    st.iCurMode = mode;
    if (iProgress >= 1) {
        iChooseToolIndex = -1;
        return;
    }
    bool listMissing = false;
    switch (RaceSaves::save(mode, cardPackage(iCurRace), listMissing)) {
    case RaceSaves::Saved::Repeat:
        MyToast::createWithText("repeatSave");
        break;
    case RaceSaves::Saved::Done:
        if (listMissing) updownplist();
        MyToast::createWithText("save_success");
        break;
    case RaceSaves::Saved::NotDownloaded:
        MyToast::createWithText("downloadfirst");
        break;
    }
    iChooseToolIndex = -1;
}

void WeekRaceScene::deletePng(ke::Ref*)
{
    if (m_leaving) return;
    RaceSaves::remove(iCurRace);
    m_header.selectTab(false);
    setActionButton(false);
    setNative(false);
    MyToast::createWithText("delete_success");
    iChooseToolIndex = -1;
}

void WeekRaceScene::stopDownload(ke::Ref*)
{
    m_progressLabel = nullptr;
    m_fetch.stop();
    iProgress = 0;
    if (updateNode* clocks = timer()) clocks->stopWeekRateChronography();
    leaveToMenu();
    iChooseToolIndex = -1;
}
