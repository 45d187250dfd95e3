// The main menu (see StartScene.h): layout (the small items in StartItems, the decoration in
// StartShine), what the small items do, the big play buttons, goPlay with its pack and clearance
// checks, the collection badge, the rewarded video, the back key and the web-service replies.
#include "menu/StartScene.h"

#include "download/LevelPacks.h"
#include "menu/CollectionCount.h"
#include "menu/PlayRoute.h"
#include "menu/RaceActivity.h"
#include "menu/StartShine.h"
#include "menu/VideoReward.h"
#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerProtocol.h"
#include "foundation/SoundManager.h"
#include "foundation/TextStyle.h"
#include "gameplay/GameScene.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"
#include "progression/ResultScene.h"
#include "progression/TargetLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cstdio>

namespace {

// Runs the main menu: builds it from the chosen save slot's progress and leads on to play, the
// weekly race or a panel. Small items go through doMenu, a tap animation and menuAction, while the
// two big buttons are hit-tested in the touch handlers, pulse, and hand over to goPlay. Separate
// locks guard the two paths, iChooseToolIndex for the items and m_bIstouched for the big buttons.
// Scene changes go through leaveTo, whose m_left flag is tested by doMenu, menuAction, goPlay and
// openWeekRace, so a second change does not start over the first.
constexpr const char* kCollectNotification = "check_start_collect_num";
constexpr const char* kLevelFont = "fonts/font_1.fnt";
constexpr float kRaceSlideSeconds = 0.6f;
// Tag of the big buttons' pulse, so a second pulse replaces the first.
constexpr int kPulseActionTag = 7001;

// Menus alive at once (a new menu is built while the old one still slides out): the sheets are
// unloaded only when the last one goes, so a live menu always finds its frames by name.
int s_liveMenus = 0;

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// The big buttons' pulse: 0.6, 1, 0.8, 1 over 0.2 s each.
ke::ActionInterval* pulse()
{
    return ke::Sequence::createWith(ke::ScaleTo::create(0.2f, 0.6f), ke::ScaleTo::create(0.2f, 1.0f),
                                    ke::ScaleTo::create(0.2f, 0.8f), ke::ScaleTo::create(0.2f, 1.0f));
}

// The picture of a menu item's image, sized like the item.
ke::Sprite* itemPicture(const std::string& name)
{
    // Falls back to an empty sprite, so addBigButtons can measure and place the result without
    // testing for null.
    ke::Sprite* sprite = ke::Sprite::create(name);
    return sprite != nullptr ? sprite : ke::Sprite::create();
}

} // namespace

// ---- creation -------------------------------------------------------------------------------

StartScene::StartScene() : m_items(*this), m_shine(*this) {}

ke::Scene* StartScene::scene()
{
    // If the menu layer cannot be made, the scene comes back without it rather than as null.
    ke::Scene* scene = ke::Scene::create();
    if (StartScene* layer = create()) {
        scene->addChild(layer);
    }
    return scene;
}

StartScene* StartScene::create()
{
    auto* layer = new StartScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

StartScene::~StartScene()
{
    // When a new menu replaces an old one the count goes 1, 2, 1 and the sheets stay; leaving for
    // another screen takes it to 0 and they go.
    if (--s_liveMenus == 0) {
        addFrameCache(false);
        // The cached animations hold the sheets' frames: they go too, so the menu's pictures can
        // leave memory with the menu (the next menu caches them again).
        StartShine::uncacheAnimations();
    }
}

bool StartScene::init()
{
    // Raised before anything else, because the destructor lowers it even for a layer that create
    // deletes after a failed init.
    ++s_liveMenus;
    setKeypadEnabled(true);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    MyShare::doReactive(HostCodes::kScreenShown);
    // -1 means that no small item is being handled; doMenu refuses a tap while it holds any other
    // value.
    iChooseToolIndex = -1;
    // Sent before initSprite has built the menu, which is why activityStateCallBack2 tests m_menu
    // for null.
    requestActivityState2();
    requestServerDate();
    // The sheets go in before initSprite, which caches the animations made from their frames.
    addFrameCache(true);
    initSprite();
    return true;
}

void StartScene::addFrameCache(bool load)
{
    // Kept in a named string because the array below holds a pointer into it; a temporary would
    // leave that pointer dangling.
    const std::string language = std::string("Start/start_") + CommFunc::getLanguageCode() + ".plist";
    const char* sheets[] = {"Start/start_play.plist", "Start/start_btn.plist", language.c_str()};
    ke::SpriteFrameCache* cache = ke::SpriteFrameCache::getInstance();
    for (const char* sheet : sheets) {
        if (load) {
            cache->addSpriteFramesWithFile(sheet);
        } else {
            cache->removeSpriteFramesFromFile(sheet);
        }
    }
}

// ---- building -------------------------------------------------------------------------------

std::string StartScene::levelText() const
{
    // total counts the levels of the chapters before this one, and currentLevel counts from 0
    // within it. With total 20 and currentLevel 4 the label reads "Lv 25", or "Lv 25(300)" when
    // the score is 300.
    const int level = total + currentLevel + 1;
    char text[64];
    if (score != 0) {
        std::snprintf(text, sizeof text, "Lv %d(%d)", level, score);
    } else {
        std::snprintf(text, sizeof text, "Lv %d", level);
    }
    return text;
}

void StartScene::initSprite()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    using F = KeyScheme::Family;

    // 1. Background and header strip.
    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) addChild(bg, -1);
    if (ke::Sprite* head = ke::Sprite::create("common/iv_head_bg.png")) {
        head->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        head->setPosition(ke::Vec2(W / 2, H));
        // Stretches the strip with the window, 800 points being scale 1: a window 960 wide gives
        // 1.2.
        head->setScaleX(W / 800.0f);
        addChild(head, 0);
    }

    // 2. The slot's progress and the level label.
    _iScene = secure()->getSecureIntForKey(KeyScheme::slotProgress(F::iStart, slot));
    currentLevel = secure()->getSecureIntForKey(KeyScheme::slotProgress(F::currentlevle, slot));
    score = secure()->getSecureIntForKey(KeyScheme::slotProgress(F::score, slot));
    total = 0;
    // The stored chapter is clamped to the size table: a negative value adds nothing, and one past
    // the end adds every chapter without reading outside the array.
    const int finished = std::clamp(_iScene, 0, static_cast<int>(st.startSizeArr.size()));
    for (int i = 0; i < finished; ++i) total += st.startSizeArr[static_cast<std::size_t>(i)];
    // Needs total and currentLevel from above. The badge does not exist yet, so this call just
    // sets uncollectedCount, which addSmallItems then reads to build it.
    changeNumCollect();
    if (ke::LabelBMFont* label = ke::LabelBMFont::create(levelText(), kLevelFont)) {
        label->setAnchorPoint(ke::Vec2(0.0f, 1.0f));
        label->setPosition(ke::Vec2(8, H - 10));
        addChild(label, 1, kLevelLabelTag);
    }

    // 3. Title, its shine carrier and the star.
    m_shine.addTitle(W, H);

    // 4-6. The small items (a menu at the origin) and the big buttons (a node at the origin).
    m_menu = m_items.createMenu();
    addBigButtons(W, H);
    StartShine::cacheAnimations();
    // Must follow createMenu, whose menu takes the items, and come before addBlessGlow, which
    // places the glow by the lucky draw item's box.
    m_items.addSmallItems(W, H);

    // 7. The lucky draw's glow while a draw is to be had.
    m_items.addBlessGlow();
}

void StartScene::addBigButtons(float W, float H)
{
    // The big buttons are plain sprites, not menu items: the touch handlers test them in this
    // node's space, so both have to be its direct children.
    m_buttons = ke::Node::create();
    m_buttons->setPosition(ke::Vec2(0, 0));
    addChild(m_buttons, 3, kButtonsTag);

    m_play = itemPicture("btn_start_play.png");
    const float y = H / 4.3f;
    // The picture's width shifts its centre to the left: with W 800 and a picture 260 wide, x is
    // 400 - 260 + 90 = 230, while the two-player button stands at 540.
    m_play->setPosition(ke::Vec2(W / 2 - m_play->getContentSize().width + 90, y));
    m_buttons->addChild(m_play, 0, kPlayTag);
    m_playCaption = itemPicture("img_start_play.png");
    // The caption is a sibling laid over the button, not its child, so it does not follow the
    // button's scale and pulseThen has to pulse it as well.
    m_playCaption->setPosition(m_play->getPosition());
    m_buttons->addChild(m_playCaption, 1, kPlayCaptionTag);

    m_pvp = itemPicture("pvp.png");
    m_pvp->setPosition(ke::Vec2(W / 2 + 140, y));
    m_buttons->addChild(m_pvp, 0, kPvpTag);
    m_pvpCaption = itemPicture("pvp_word.png");
    m_pvpCaption->setPosition(m_pvp->getPosition());
    m_buttons->addChild(m_pvpCaption, 1, kPvpCaptionTag);

    m_shine.addButtonShines(m_buttons, m_play, m_pvp);
}

// ---- stage ----------------------------------------------------------------------------------

void StartScene::onEnter()
{
    ke::Layer::onEnter();
    AppState::shared().curSceneTag = 1000;
    MyShare::doReactive(HostCodes::kMainMenuEntered);
    SoundManager::sharedSoundManager()->playBgMusic(sceneMusic(), true);
    // The observer, the frame update and the shine timer are all set up here and taken down in
    // onExit; anything added to one side needs its counterpart on the other.
    ke::NotificationCenter::getInstance()->addObserver(this, &StartScene::changeNumCollect, kCollectNotification);
    scheduleUpdate();
    schedule(&StartScene::doShine, 2.5f);
    // Entering the stage again while the star is still twinkling must not start a second run.
    if (m_shine.starIdle()) doStars();
}

void StartScene::onExit()
{
    unschedule(&StartScene::doShine);
    ke::NotificationCenter::getInstance()->removeObserver(this, kCollectNotification);
    unscheduleUpdate();
    ke::Layer::onExit();
}

void StartScene::update(float)
{
    AppState& st = AppState::shared();
    // exchange reads and clears the flag in one step, so one finished video is rewarded once, and
    // a signal that arrives between a separate test and reset cannot be lost.
    if (st.videoFinished.exchange(false)) {
        updateReward();
    }
    if (st.videoLoadFail.exchange(false)) {
        MyToast::createWithText("load_fail");
    }
    releaseAfterDownload();
}

void StartScene::releaseAfterDownload()
{
    // Play waits for the download screen it opened: once that screen is gone the big buttons
    // take touches again.
    if (m_waitingForDownload && getChildByTag(kDownloadTag) == nullptr) {
        // goPlay stopped without leaving the menu, so the lock taken in onTouchEnded still holds.
        // Play does not resume by itself: the player presses again and the pack is checked anew.
        m_waitingForDownload = false;
        m_bIstouched = false;
    }
}

// ---- decoration -----------------------------------------------------------------------------

void StartScene::DeleteSprite(bool show) { m_shine.showShines(show); }

void StartScene::doShine(float) { m_shine.shine(); }

void StartScene::doStars() { m_shine.twinkleStar(); }

// ---- the collection badge and the video reward -------------------------------------------------

void StartScene::changeNumCollect(ke::Ref*)
{
    // Counts afresh instead of adjusting the old number, so a repeated notification does no harm.
    // The level passed is the one levelText shows.
    uncollectedCount = CollectionCount::uncollected(AppState::shared().cundangIndex, total + currentLevel + 1);
    if (ke::Node* badge = getChildByTag(kBadgeTag)) {
        badge->setVisible(uncollectedCount != 0);
        if (auto* label = dynamic_cast<ke::LabelTTF*>(badge->getChildByTag(kBadgeLabelTag))) {
            label->setString(std::to_string(uncollectedCount));
        }
    }
}

void StartScene::updateReward() { MyToast::createWithText(VideoReward::grant()); }

// ---- the small items ------------------------------------------------------------------------

void StartScene::changeiChooseToolIndex(float) { iChooseToolIndex = -1; }

// A menu that is not on stage counts as left too, which covers a reply arriving after onExit.
bool StartScene::leaving() const { return m_left || !isRunning(); }

void StartScene::leaveTo(ke::Scene* next, bool fromTop, float seconds)
{
    // Without a next scene m_left stays false, so the menu is not marked as left while it is still
    // on show.
    if (next == nullptr) return;
    // Set before the transition starts, because this menu remains on screen during the slide and
    // its callbacks can still run.
    m_left = true;
    ke::Director::getInstance()->replaceScene(
        ke::TransitionSlideIn::create(seconds, next, fromTop ? ke::SlideFrom::Top : ke::SlideFrom::Bottom));
}

void StartScene::doMenu(ke::Ref* sender)
{
    auto* item = dynamic_cast<ke::MenuItem*>(sender);
    if (item == nullptr || iChooseToolIndex != -1 || leaving()) return;
    iChooseToolIndex = item->getTag() - 1000;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    // The race entry stays locked until its reply arrives; the others for a moment.
    if (item->getTag() == kMusicTag) {
        scheduleOnce(&StartScene::changeiChooseToolIndex, 0.5f);
    } else if (item->getTag() != kRaceTag) {
        scheduleOnce(&StartScene::changeiChooseToolIndex, 0.6f);
    }
    // The action runs only when the tap animation ends, and the menu could be dropped before that.
    // The extra reference keeps it alive until then, so release must stay the last statement of
    // the callback.
    retain();
    CommFunc::doTanAnim(item, [this](ke::Node* node) {
        menuAction(static_cast<ke::MenuItem*>(node));
        release();
    });
}

void StartScene::menuAction(ke::MenuItem* item)
{
    // A big button may have started a scene change while the item's tap animation was running.
    if (m_left) return;
    AppState& st = AppState::shared();
    switch (item->getTag()) {
    case kShareTag:
        CommFunc::ScreenShootAndroid();
        MyShare::sendMsgToShowShare(HostCodes::kShareMainMenu);
        break;
    case kSlotsTag:
        MyShare::UMTongJi(HostCodes::kEventSaveSlotButton);
        leaveTo(SceneRouter::saveSlots(), true, 0.3f);
        break;
    case kMusicTag:
        musicToggle(item);
        break;
    case kVideoTag:
        MyShare::doReactive(HostCodes::kPlayVideo);
        break;
    case kBlessTag:
        leaveTo(SceneRouter::luckyDraw(secure()->getSecureIntForKey(KeyScheme::kLoginBless) > 0), true, 0.3f);
        break;
    case kMarkTag:
        MyShare::doOpenMark();
        break;
    case kMissionsTag:
        dropPanel(TargetLayer::create(), kMissionsPanelTag);
        break;
    case kCollectTag:
        dropPanel(SceneRouter::collectAlbum(), kAlbumTag);
        break;
    case kMoreTag:
        MyShare::UMTongJi(HostCodes::kEventMoreButton);
        MyShare::doTransReactive(HostCodes::kMoreButton);
        break;
    case kGiftTag:
        MyShare::doTransReactive(HostCodes::kGiftButton);
        break;
    case kRaceTag:
        // This only asks the server. The race opens in activityStateCallBack, which also unlocks
        // the small items.
        requestActivityState();
        break;
    case kTestApiTag: {
        st.useTestApi = !st.useTestApi;
        const char* text = st.useTestApi ? "测试版" : "正式版";
        // The first switch creates the caption; later ones find it by its tag and rewrite its
        // text.
        if (auto* label = dynamic_cast<ke::LabelTTF*>(item->getChildByTag(kCaptionTag))) {
            label->setString(text);
        } else {
            m_items.addCaption(item, ke::LabelTTF::create(text, "Arial", 30), true);
        }
        break;
    }
    default:
        ke::Log::warning("menu: item %d has no action", item->getTag());
        break;
    }
}

void StartScene::musicToggle(ke::MenuItem* item)
{
    // The new state is the opposite of the stored flag, the same one addSmallItems reads to choose
    // the first picture, and not of the picture now shown.
    const bool on = !secure()->getSecureBoolForKey(KeyScheme::kMusic);
    if (auto* image = dynamic_cast<ke::MenuItemImage*>(item)) {
        image->setNormalImage(itemPicture(on ? "start_music_on1.png" : "start_no_music1.png"));
        image->setSelectedImage(itemPicture(on ? "start_music_on2.png" : "start_no_music2.png"));
    }
    SoundManager::sharedSoundManager()->switchMusic(on);
}

void StartScene::dropPanel(ke::Layer* panel, int tag)
{
    // One panel for each tag: a second tap while it is open adds nothing. keyBackClicked finds the
    // panels by the same tags.
    if (panel == nullptr || getChildByTag(tag) != nullptr) return;
    const float H = getContentSize().height;
    const float h = panel->getContentSize().height;
    // The panel starts above its resting place: with H and h both 480 it starts at y = 480, and
    // doDropAnim is passed 490.
    panel->setPosition(ke::Vec2(0, H / 2 + h / 2));
    addChild(panel, kPanelZOrder, tag);
    CommFunc::doDropAnim(panel, 0.15f, H / 2 + h / 2 + 10, true, 0.1f);
}

// ---- the back key ---------------------------------------------------------------------------

void StartScene::keyBackClicked()
{
    // One press closes one thing. The missions panel comes first, then the album, then the
    // download screen, and the quit request is reached only when none of them is open.
    if (auto* missions = dynamic_cast<TargetLayer*>(getChildByTag(kMissionsPanelTag))) {
        missions->doClose();
        return;
    }
    if (ke::Node* album = getChildByTag(kAlbumTag)) {
        SceneRouter::closeCollectAlbum(album);
        return;
    }
    if (ke::Node* download = getChildByTag(kDownloadTag)) {
        SceneRouter::downloadScreenBack(download);
        return;
    }
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    MyShare::toQuitGame();
}

// ---- the big buttons ------------------------------------------------------------------------

bool StartScene::isInside(ke::Node* node, float x, float y)
{
    if (node == nullptr) return false;
    // The unscaled size is used, so the touch area does not shrink with the pulse. The position is
    // taken as the centre and edges count as inside: a 200 by 100 button at (300, 100) takes x
    // from 200 to 400 and y from 50 to 150.
    const ke::Size size = node->getContentSize();
    const ke::Vec2 at = node->getPosition();
    return x >= at.x - size.width / 2 && x <= at.x + size.width / 2 && y >= at.y - size.height / 2 &&
           y <= at.y + size.height / 2;
}

bool StartScene::onTouchBegan(ke::Touch* touch)
{
    // The download screen may have closed since the last frame's update.
    releaseAfterDownload();
    const ke::Vec2 p = m_buttons->convertTouchToNodeSpace(touch);
    // Play is tested first and wins if the two areas overlap. Its state is 0 while armed and -1
    // otherwise, and m_bIstouched keeps both buttons from being armed during a pulse or a wait.
    if (isInside(m_play, p.x, p.y) && !m_bIstouched) {
        playTouchState = 0;
        return true;
    }
    if (isInside(m_pvp, p.x, p.y) && !m_bIstouched) {
        pvpTouchState = true;
        return true;
    }
    return false;
}

void StartScene::onTouchMoved(ke::Touch* touch)
{
    const ke::Vec2 p = m_buttons->convertTouchToNodeSpace(touch);
    // Sliding off a button disarms it for the rest of the touch: only onTouchBegan arms it, so
    // sliding back and lifting there does nothing.
    if (!isInside(m_play, p.x, p.y)) playTouchState = -1;
    if (!isInside(m_pvp, p.x, p.y)) pvpTouchState = false;
}

void StartScene::onTouchEnded(ke::Touch* touch)
{
    const ke::Vec2 p = m_buttons->convertTouchToNodeSpace(touch);
    AppState& st = AppState::shared();
    if (isInside(m_play, p.x, p.y) && playTouchState == 0) {
        playTouchState = -1;
        SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
        if (!secure()->getSecureBoolForKey(KeyScheme::kFirstPlay)) {
            secure()->setSecureBoolForKey(KeyScheme::kFirstPlay, true);
        }
        // goPlay serves both buttons and tells them apart by this value: -1 here, 9 for the
        // two-player mode.
        st.iCurMode = -1;
        // Locks both big buttons until the scene changes or releaseAfterDownload frees them;
        // otherwise a second tap could replace the pulse and restart it.
        m_bIstouched = true;
        pulseThen(m_play, m_playCaption, m_shine.playFlash(), &StartScene::goPlay);
        return;
    }
    if (isInside(m_pvp, p.x, p.y) && pvpTouchState) {
        pvpTouchState = false;
        SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
        st.iCurMode = 9;
        // A match entered from the menu starts at 0-0, whatever an earlier match left behind.
        GameScene::Clear();
        m_bIstouched = true;
        pulseThen(m_pvp, m_pvpCaption, nullptr, &StartScene::goPlay);
        return;
    }
    playTouchState = -1;
    pvpTouchState = false;
}

void StartScene::onTouchCancelled(ke::Touch*)
{
    playTouchState = -1;
    pvpTouchState = false;
}

void StartScene::pulseThen(ke::Node* node, ke::Node* caption, ke::Node* flash, void (StartScene::*then)())
{
    // The last node to pulse carries the hand-over: the flash over the play button, the button
    // itself for the two-player mode.
    ke::Node* carrier = flash != nullptr ? flash : node;
    for (ke::Node* n : {node, caption, flash}) {
        if (n == nullptr) continue;
        n->stopActionByTag(kPulseActionTag);
        // Just one node gets the callback, so goPlay runs once although up to three nodes pulse.
        // It follows four steps of 0.2 s, which is 0.8 s after the tap.
        ke::Action* a = n == carrier ? static_cast<ke::Action*>(ke::Sequence::createWith(
                                           pulse(), ke::CallFunc::create([this, then] { (this->*then)(); })))
                                     : static_cast<ke::Action*>(pulse());
        a->setTag(kPulseActionTag);
        n->runAction(a);
    }
}

// ---- goPlay ---------------------------------------------------------------------------------

void StartScene::goPlay()
{
    if (m_left) return;
    AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    using F = KeyScheme::Family;

    // 1-2. Plain keys; the chapter's picture pack must be there first.
    st.isConnect = true;
    // A null pack means there is nothing to check for this chapter, and play goes straight on.
    if (const LevelPacks::Pack* pack = PlayRoute::packToCheck(_iScene)) {
        if (checkDownPng(pack->folder)) {
            m_waitingForDownload = true;
            return;
        }
    }
    // Cleared on each start so that a mission from an earlier game does not carry over; it is set
    // again below only when one is due.
    st.hasMission = false;

    // 4. A finished pack whose successor is not there yet: the clearance screen.
    if (const std::optional<int> value = PlayRoute::clearanceValue(_iScene, slot, st.updownSuccess)) {
        SoundManager::sharedSoundManager()->stopBgMusic();
        leaveTo(ResultScene::scene(true, _iScene, currentLevel, *value, true), false, 0.6f);
        return;
    }

    // 5. A slot that never played, or the two-player mode: level select.
    if (secure()->getSecureIntForKey(KeyScheme::slotProgress(F::PLAY_TIME, slot)) < 1 || st.iCurMode == 9) {
        // The two-player mode passes 0. Otherwise chapters after the first are one further on:
        // _iScene 2 with currentLevel 4 gives 5, while _iScene 0 gives 4.
        const int n = st.iCurMode == 9 ? 0 : currentLevel + (_iScene != 0 ? 1 : 0);
        leaveTo(SceneRouter::levelScene(0, n), false, 0.6f);
        return;
    }

    // 6. Straight into the next level, with its mission when one is due.
    const int n = total + currentLevel + 1;
    // Has to be set before GameScene::scene() is called, so that the flag is already in place
    // while that scene is made.
    if (PlayRoute::missionDue(slot, n)) st.hasMission = true;
    SoundManager::sharedSoundManager()->stopBgMusic();
    leaveTo(GameScene::scene(), false, 0.6f);
}

bool StartScene::checkDownPng(const std::string& name)
{
    // Added whether or not the pack is complete. The return value answers "must play wait", so a
    // complete pack gives false.
    LevelPacks::addDownloadSearchPath();
    if (LevelPacks::isComplete(name, _iScene)) return false;
    ke::Log::info("menu: pack %s lists %d of %d entries; the download screen opens", name.c_str(),
                  LevelPacks::countEntries(LevelPacks::downloadDir() + "/" + name), LevelPacks::entriesNeeded(_iScene));
    // An open download screen is kept, and packZipUrl with it, so the address does not change
    // under a running download.
    if (getChildByTag(kDownloadTag) == nullptr) {
        // The download screen fetches the pack it is given: the one checked here.
        AppState::shared().packZipUrl =
            ServerProtocol::baseAddress(ServerProtocol::Server::Resource) + LevelPacks::zipPathForFolder(name);
        // If no screen can be made the result is still true; the next update finds no child with
        // this tag and frees the big buttons.
        if (ke::Layer* screen = SceneRouter::downloadScreen()) addChild(screen, kDownloadZOrder, kDownloadTag);
    }
    return true;
}

// ---- requests and replies -------------------------------------------------------------------

void StartScene::requestServerDate()
{
    ServerProtocol::requestServerDate(
        this, [this](ke::HttpClient* client, ke::HttpResponse* response) { serverDateCallBack(client, response); });
}

void StartScene::serverDateCallBack(ke::HttpClient*, ke::HttpResponse* response)
{
    // A reply without a usable body is dropped, and no date is applied.
    if (const std::optional<std::string> body = ServerProtocol::replyBody(response)) {
        ServerProtocol::applyServerDate(*body);
    }
}

void StartScene::requestActivityState2()
{
    // Asks the same question as requestActivityState, but its reply just updates the mark on the
    // race item and does not open the race.
    ServerProtocol::requestActivityState(this, [this](ke::HttpClient* client, ke::HttpResponse* response) {
        activityStateCallBack2(client, response);
    });
}

void StartScene::activityStateCallBack2(ke::HttpClient*, ke::HttpResponse* response)
{
    const std::optional<bool> fresh = RaceActivity::isNew(response);
    // No value means that the reply settled nothing, so newActivity keeps what it had.
    if (!fresh) return;
    newActivity = *fresh;
    if (ke::Node* race = m_menu != nullptr ? m_menu->getChildByTag(kRaceTag) : nullptr) {
        // The tag test keeps a repeated reply from stacking a second mark on the item.
        if (race->getChildByTag(kNewActivityTag) == nullptr && newActivity) {
            if (ke::Sprite* mark = ke::Sprite::create("Start/iv_help_times.png")) {
                mark->setPosition(ke::Vec2(race->getContentSize().width - 12, race->getContentSize().height - 10));
                mark->addChild(TextStyle::onPicture(18).createLabel("!"));
                if (ke::Node* bang = mark->getChildren().empty() ? nullptr : mark->getChildren().front()) {
                    bang->setPosition(ke::Vec2(mark->getContentSize().width / 2, mark->getContentSize().height / 2));
                }
                race->addChild(mark, 2, kNewActivityTag);
            }
        }
    }
}

void StartScene::requestActivityState()
{
    ServerProtocol::requestActivityState(this, [this](ke::HttpClient* client, ke::HttpResponse* response) {
        activityStateCallBack(client, response);
    });
}

void StartScene::activityStateCallBack(ke::HttpClient*, ke::HttpResponse* response)
{
    // Done first so that it holds on every path below: doMenu sets no unlock timer for the race
    // item, and without this the small items would stay locked.
    iChooseToolIndex = -1;
    AppState& st = AppState::shared();
    ServerProtocol::Activity activity;
    const RaceActivity::Answer answer = RaceActivity::enter(response, &activity);
    // Returns before activity is read, so a failed reply cannot overwrite the stored begin time.
    // The race still opens, by its offline entry.
    if (answer == RaceActivity::Answer::NoReply || answer == RaceActivity::Answer::Unreadable) {
        st.isConnect = false;
        openWeekRace(false);
        return;
    }
    if (secure()->getSecureStringForKey(KeyScheme::kBeginTime) != activity.beginTime) {
        secure()->setSecureStringForKey(KeyScheme::kBeginTime, activity.beginTime);
    }
    if (answer == RaceActivity::Answer::Running) {
        st.isConnectNetWork = true;
        st.isConnect = true;
        openWeekRace(true);
        return;
    }
    // Reached by a readable reply that is not Running: the race opens offline, with a toast to say
    // why.
    st.isConnect = false;
    openWeekRace(false, "out_activity");
}

void StartScene::openWeekRace(bool online, const char* toast)
{
    // A reply that comes after the player left the menu must not pull the race over another screen.
    if (leaving()) {
        ke::Log::info("menu: the race reply came after the menu was left; the race stays closed");
        return;
    }
    ke::Scene* race = online ? SceneRouter::weekRaceOnline() : SceneRouter::weekRace();
    // The race may be null here; leaveTo then does nothing and the menu stays.
    if (race != nullptr && toast != nullptr) {
        // A toast belongs to the scene shown when it is made: it waits until the race has slid in.
        const std::string key = toast;
        // Scheduled on the race scene, so it does not depend on this menu, which may be gone after
        // 0.65 s. The key is captured as a string copy because the caller's pointer need not last
        // that long.
        race->scheduleOnce([key](float) { MyToast::createWithText(key); }, kRaceSlideSeconds + 0.05f, "menu_toast");
    }
    leaveTo(race, true, kRaceSlideSeconds);
}
