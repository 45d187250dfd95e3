// The result screen (see ResultScene.h): the round's outcome applied through RoundResult and shown,
// the pack check, missions, the rating prompt trigger, the round report and the way out.
#include "progression/ResultScene.h"

#include "progression/EvaluateLayer.h"
#include "progression/MissionRecord.h"
#include "progression/ResultPosts.h"
#include "progression/RoundResult.h"

#include "download/LevelPacks.h"

#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"
#include "foundation/TextStyle.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"
#include "host/RoundReport.h"

#include "KelvaneBuildSettings.h"

#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/scene/TransitionScene.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/io/UserDefault.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The screen initialised last. init sets it and the destructor clears it only while it still
// points to the dying screen, so a newer screen's entry survives.
ResultScene* ResultScene::instence = nullptr;
// Written at the end of initSprite and read by threadStart; being static, it outlasts the screen
// that built it.
std::string ResultScene::sUrlPK;
// Holds the downloader outside any one screen. Each screen hands the slot's address to its fetch,
// and the destructor decides whether the downloader goes with the screen.
PackFetch::Slot ResultScene::s_assetManager;

namespace {

constexpr const char* kImpact = "fonts/Impact";
constexpr const char* kHintFont = "fonts/font_3.fnt";
// Chapters whose end asks the host for its interstitial and puts the rating prompt off.
constexpr int kQuietChapters[] = {10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48};
// How many entries of evaluateLevelArr initSprite looks through; the array must have at least this
// many.
constexpr int kEvaluateScan = 39;
// Counted from 0. Finishing this chapter clears the game, but only if no pack is assigned to
// follow it, because winChapterEnd looks for a pack first.
constexpr int kLastChapter = 60;

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// Texts stay this far from the window's sides, captions from the sides of their buttons.
constexpr float kSideMargin = 20.0f;
constexpr float kCaptionInset = 14.0f;

// A text over the screen's picture: white (or the given colour) with an outline and a shadow,
// shrunk to the window's width.
ke::LabelTTF* sceneText(const std::string& text, float size, const ke::Color3B& color = ke::Color3B::white())
{
    ke::LabelTTF* label = TextStyle::onPicture(size, kImpact).withColor(color).createLabel(text);
    // The margin is taken off both sides: a window 640 wide leaves 600 for the text.
    TextFit::fitWidth(label, ke::Director::getInstance()->getWinSize().width - 2 * kSideMargin);
    return label;
}

// Far more chapters than any race package has, and few enough that no level number overflows.
constexpr int kMaxModeChapters = 100000;

// The format must hold exactly one %d, which takes the slot: "game_manguan_120_%d" with slot 2
// gives "game_manguan_120_2".
std::string formatSlot(const char* keyFormat, int slot)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, keyFormat, slot);
    return buf;
}

} // namespace

// ---- creation -------------------------------------------------------------------------------

ke::Scene* ResultScene::scene(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed)
{
    ke::Scene* scene = ke::Scene::create();
    // If the layer cannot be made the caller still gets a scene, only an empty one.
    if (ResultScene* layer = create(isWin, chapterIndex, levelInChapter, roundValue, toolUsed)) {
        scene->addChild(layer);
    }
    return scene;
}

// The fetch gets this screen as its listener, the host code to ask the network state with, and the
// shared downloader slot.
ResultScene::ResultScene() : m_fetch(*this, HostCodes::kNetCheckResult, &s_assetManager)
{
    m_fetch.setAnswerTimeout(kNetAnswerSeconds);
}

ResultScene* ResultScene::create(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed)
{
    auto* layer = new ResultScene();
    if (!layer->init(isWin, chapterIndex, levelInChapter, roundValue, toolUsed)) {
        // Deleted directly, because a layer whose init failed has not been handed to the
        // autorelease pool yet.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ResultScene::init(bool won, int chapter, int position, int value, bool tool)
{
    isWin = won;
    chapterIndex = chapter;
    levelInChapter = position;
    roundValue = value;
    // A tool counts only for a won round; after a loss the flag is false whatever the caller
    // passed.
    toolUsed = won && tool;

    AppState& st = AppState::shared();
    // A position outside its chapter (a damaged or edited store) would be carried into the next
    // level's number: it is repaired to the chapter's start.
    const bool special = KeyScheme::isSpecialMode(st.iCurMode);
    // Special modes have no table of chapter sizes: all their chapters share modeStartSize, so
    // only a generous upper bound applies to the chapter number.
    const int chapters = special ? kMaxModeChapters : static_cast<int>(st.startSizeArr.size());
    if (chapterIndex < 0 || chapterIndex >= chapters) {
        ke::Log::warning("result: chapter %d is no chapter; chapter 0 is used", chapterIndex);
        chapterIndex = 0;
    }
    // The chapter is repaired before this line because it indexes the size table here.
    const int size = special ? st.modeStartSize : st.startSizeArr[static_cast<std::size_t>(chapterIndex)];
    // Positions count from 0: in a chapter of 20 levels 0 to 19 are valid, and 20 is set back to
    // 0.
    if (levelInChapter < 0 || levelInChapter >= size) {
        ke::Log::warning("result: level %d lies outside chapter %d (%d levels); its first level is used",
                         levelInChapter, chapterIndex, size);
        levelInChapter = 0;
    }
    st.netStateReady = false;
    // The ad is asked for when the start count is a multiple of 4 (0, 4, 8 and so on), and
    // regardless of the count while the current level is 5 or lower.
    if (secure()->getSecureIntForKey(KeyScheme::kStartLevelCount) % 4 == 0 || st.m_curLevel <= 5) {
        MyShare::doReactive(HostCodes::kShowAd);
    }
    setKeypadEnabled(true);
    instence = this;
    return true;
}

ResultScene::~ResultScene()
{
    // A following screen may already have registered itself by the time this one is destroyed; its
    // entry must stay.
    if (instence == this) instence = nullptr;
    // A download that reached 100 % belongs to this screen and goes with it; a downloader that
    // still reports to this screen is stopped, so that no message reaches a destroyed screen.
    if (s_assetManager.get() != nullptr && (ownsAssetManager || m_fetch.ownsRun())) destroyAssetManager();
}

// ---- stage ----------------------------------------------------------------------------------

void ResultScene::onEnter()
{
    AppState::shared().netStateReady = false;
    // Paired with the unschedule in onExit, so network reports are polled only while the screen is
    // on stage.
    schedule(&ResultScene::updateNet);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    ke::Layer::onEnter();
    // Entering again makes the exits usable again; goLevel and the back button refuse to act while
    // this is set.
    leaving = false;
    // onEnter can run more than once for the same screen. Building twice would bank the round a
    // second time and add every label again.
    if (!m_built) {
        m_built = true;
        // Must come before threadStart, which posts the rank address that initSprite builds as its
        // last step.
        initSprite();
        threadStart();
    }
}

void ResultScene::onExit()
{
    unschedule(&ResultScene::updateNet);
    setTouchEnabled(false);
    ke::Layer::onExit();
}

bool ResultScene::onTouchBegan(ke::Touch*)
{
    // While the download offer is up, a tap on the screen does not leave it.
    if (offerShown()) return false;
    SoundManager::sharedSoundManager()->playSound("snd_skip.mp3");
    return true;
}

// Reached only for a touch that onTouchBegan claimed, so the download offer needs no second check
// here.
void ResultScene::onTouchEnded(ke::Touch*) { goLevel(); }

void ResultScene::keyBackClicked()
{
    // The back key closes an open rating prompt and otherwise does nothing; it does not leave the
    // screen.
    if (getChildByTag(kEvaluateTag)) removeChildByTag(kEvaluateTag, true);
}

// ---- evaluation -----------------------------------------------------------------------------

int ResultScene::levelNo() const { return round().levelNo(); }

// Makes a new RoundResult from the four round fields at each call. Nothing carries over in the
// object itself, so the fields must stay unchanged between the steps that use it.
RoundResult ResultScene::round() const { return RoundResult(chapterIndex, levelInChapter, roundValue, toolUsed); }

// A special mode has its own play time, keyed by the whole state, while the normal game has one
// per slot. initSprite and goLevel both reset the time through this key.
std::string ResultScene::playTimeKey() const
{
    const AppState& st = AppState::shared();
    if (KeyScheme::isSpecialMode(st.iCurMode)) return KeyScheme::progress(KeyScheme::Family::PLAY_TIME, st);
    return KeyScheme::slotProgress(KeyScheme::Family::PLAY_TIME, st.cundangIndex);
}

// Applies the outcome and shows it. The order matters: the rating flag is raised before the win
// branches that read it, and the rank address is built after the round has been banked.
void ResultScene::initSprite()
{
    AppState& st = AppState::shared();
    const bool special = KeyScheme::isSpecialMode(st.iCurMode);
    const bool normal = st.iCurMode == -1;
    const int level = levelNo();

    // Step 1: rating trigger, analytics, background, the unfinished-round time.
    if (isWin && normal && !secure()->getSecureBoolForKey(KeyScheme::kUserHasEvalute)) {
        for (int i = 0; i < kEvaluateScan; ++i) {
            if (st.evaluateLevelArr[i] == level) {
                // Only raises the flag; the prompt itself is shown later by showEvaluate, from
                // winInChapter or winChapterEnd.
                st.showEvaluate = true;
                break;
            }
        }
    }
    // Not every outcome has an analytics event; without one nothing is sent.
    if (const auto event = HostCodes::resultEvent(st.iCurMode, level, isWin)) MyShare::UMTongJi(*event);
    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) addChild(bg);
    secure()->setSecureIntForKey(playTimeKey(), 0);
    // Missions belong to the normal game; clearing the flag here keeps winCommon from checking
    // one.
    if (special) st.hasMission = false;

    if (!isWin) {
        lose();
    } else if (special) {
        // Must run before winCommon, which chooses title, messages and sound by the resultKind set
        // here.
        winSpecialMode();
        winCommon();
    } else {
        const int size = chapterIndex >= 0 && chapterIndex < static_cast<int>(st.startSizeArr.size())
                             ? st.startSizeArr[chapterIndex]
                             : 0;
        // In a chapter of 20 levels positions 0 to 18 go on within the chapter and 19 ends it.
        if (levelInChapter < size - 1) {
            winInChapter();
        } else {
            winChapterEnd();
        }
        winCommon();
    }

    // Step 9: the tap hint and the rank address.
    if (resultKind != kCleared && m_tapHintDue) addTapHint();
    // Built last so that the scores it reads from the store are those left by the branches above.
    buildRankUrl();
}

// The usual win: the round is banked, the next tap goes on, and the rating prompt appears if this
// level asked for it.
void ResultScene::winInChapter()
{
    resultKind = round().winInChapter();
    m_tapHintDue = true;
    showEvaluate();
}

// Banks the chapter end, then takes one of three ways: check the pack the next chapters need,
// clear the game, or open the next chapter.
void ResultScene::winChapterEnd()
{
    AppState& st = AppState::shared();

    // 3.1: the host's interstitial after the quiet chapters, else the rating prompt when due. The
    // host is called once the chapter's keys are written, since handing over commits the settings.
    const bool interstitial =
        std::find(std::begin(kQuietChapters), std::end(kQuietChapters), chapterIndex) != std::end(kQuietChapters);
    if (interstitial) {
        // Drops a prompt that initSprite may just have flagged, so it does not meet the
        // interstitial and does not appear after a later level either.
        st.showEvaluate = false;
    } else {
        showEvaluate();
    }

    // Null when no pack follows this chapter.
    const LevelPacks::Pack* pack = LevelPacks::packAfterChapter(chapterIndex);
    const bool lastChapter = chapterIndex == kLastChapter;

    // 3.2: banking.
    round().bankChapterEnd(pack);

    // 3.3: the chapter action.
    resultKind = kChapterDone;
    if (pack) {
        // The keys name the pack by the levels finished before it: "game_manguan_120_%d" opens png_120_140.
        const std::string roundKeyFormat = "key_game_manguan_" + std::to_string(pack->firstLevel) + "_%d";
        const std::string flagFormat = "game_manguan_" + std::to_string(pack->firstLevel) + "_%d";
        // True means the pack is on the device and the next chapter is already open; false means
        // the download offer is on screen.
        const bool present = doPubUpDown(roundKeyFormat.c_str(), pack->folder, flagFormat.c_str(), pack->archive);
        // With the offer up a tap does not leave the screen, so a missing pack must not bring the
        // hint.
        m_tapHintDue = present && chapterIndex == 10;
    } else if (lastChapter) {
        // Replaces the kind set above: winCommon and goLevel then treat the round as the clearance
        // of the game.
        resultKind = round().clearGame();
        m_tapHintDue = false;
    } else {
        round().openNextChapter();
        m_tapHintDue = true;
    }
    if (interstitial) MyShare::doReactive(HostCodes::kScreenShown);
}

void ResultScene::winSpecialMode()
{
    resultKind = round().winSpecialMode();
    m_tapHintDue = true;
    // The steps below belong to a finished mode only; an ordinary race win goes on to the next
    // level.
    if (resultKind != kCleared) return;
    postModeTongguan();
    round().lockRaceMode();
    // Marks the next network report as the answer to the request below. updateNet then shows a
    // toast if offline instead of only logging the report.
    netNoticePending = true;
    MyShare::doTransReactive(HostCodes::kNetCheckResult);
}

void ResultScene::lose()
{
    AppState& st = AppState::shared();
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    SoundManager::sharedSoundManager()->playSound("snd_lose.mp3");

    auto* title = sceneText(CommFunc::getLocalizable("lose_title"), 53);
    title->setPosition(ke::Vec2(win.width / 2, win.height * 2 / 3));
    addChild(title, 0, kTitleTag);
    const char* lineKey = st.iCurMode == 7 ? "formater_lose2" : "formater_lose";
    // The first number shown is 5 minus the round value, so a round value of 2 reads as 3; the
    // second is the level number.
    auto* line = sceneText(CommFunc::getLocalizableFormat(lineKey, {5 - roundValue, levelNo()}), 30);
    line->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(line, 0, kResultLineTag);

    resultKind = round().lose();
    // Sent after the loss has been applied to the round, as winCommon does for a win.
    sendRoundReport(false);
    m_tapHintDue = true;
}

// The part shared by all wins. It relies on resultKind being set, and it adds the result line
// before checkMission, which places the reward relative to it.
void ResultScene::winCommon()
{
    AppState& st = AppState::shared();
    const ke::Size win = ke::Director::getInstance()->getWinSize();

    ke::LabelTTF* title = nullptr;
    if (resultKind == kCleared) {
        title = sceneText(CommFunc::getLocalizable("title_clearance"), 42);
    } else {
        // Picks 0 to 10, so the texts win_title0 to win_title10 must all exist.
        const unsigned pick = GameRandom::next() % 11;
        title = sceneText(CommFunc::getLocalizable("win_title" + std::to_string(pick)), 53);
    }
    title->setAnchorPoint(ke::Vec2(0.5f, 0.5f));
    title->setPosition(ke::Vec2(win.width / 2, win.height * 2 / 3));
    addChild(title, 0, kTitleTag);

    auto* line = sceneText(CommFunc::getLocalizableFormat("formater_result", {roundValue, levelNo()}), 30);
    line->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(line, 0, kResultLineTag);

    if (resultKind == kCleared) {
        auto* message = ke::LabelBMFont::create(CommFunc::getLocalizable("msg_qidai"), kHintFont);
        TextFit::fitWidth(message, win.width - 2 * kSideMargin);
        message->setAnchorPoint(ke::Vec2(0.5f, 0.0f));
        message->setPosition(ke::Vec2(win.width / 2, 160));
        addChild(message, 0, kClearanceMessageTag);
        // Black as the design has it, with a pale outline that holds it off the flowers.
        TextStyle look = TextStyle::onPanel(30, kImpact).withColor(ke::Color3B::black());
        look.outline = ke::Color3B::white();
        look.outlineWidth = 2.0f;
        auto* tip = look.createLabel(CommFunc::getLocalizable("tip_clearance"));
        TextFit::fitWidth(tip, win.width - 2 * kSideMargin);
        tip->setAnchorPoint(ke::Vec2(0.5f, 0.0f));
        tip->setPosition(ke::Vec2(win.width / 2, 100));
        addChild(tip, 0, kClearanceTipTag);
    }

    if (st.hasMission && st.iCurMode == -1) checkMission();

    const bool special = KeyScheme::isSpecialMode(st.iCurMode);
    // In a special mode the shared size applies. Otherwise it comes from the table, with 0 for a
    // chapter outside it, which no position can match below.
    const int size = special ? st.modeStartSize
                             : (chapterIndex >= 0 && chapterIndex < static_cast<int>(st.startSizeArr.size())
                                    ? st.startSizeArr[chapterIndex]
                                    : 0);
    // Both must hold: the last position of the chapter and a result that counts as cleared. An
    // ordinary chapter end does not get here, as its kind is kChapterDone.
    if (levelInChapter == size - 1 && resultKind == kCleared) {
        round().markCleared();
        SoundManager::sharedSoundManager()->playSound("snd_rise.mp3");
    }
    // Comes last, after a mission reward has been granted and a clearance marked.
    sendRoundReport(true);
}

// grantMission both decides and grants. An empty result means no reward is due, and the screen
// stays as it is.
void ResultScene::checkMission()
{
    const std::optional<MissionRecord> record = round().grantMission();
    if (!record) return;
    SoundManager::sharedSoundManager()->playSound("snd_win.mp3");

    const std::string toolName = CommFunc::getLocalizable(MissionRecord::toolNameKey(record->rewardTool));
    auto* reward = sceneText(CommFunc::getLocalizableFormat("formater_reward", {record->rewardCount, toolName}), 30,
                             ke::Color3B(255, 255, 0));
    ke::Node* line = getChildByTag(kResultLineTag);
    const ke::Vec2 linePos = line ? line->getPosition() : ke::Vec2();
    const float lineHeight = line ? line->getContentSize().height : 0.0f;
    // One line height below the result line: a line at y 480 that is 36 high puts the reward at
    // 444.
    reward->setPosition(ke::Vec2(linePos.x, linePos.y - lineHeight));
    addChild(reward, 0, kRewardTag);
    // The tool icons are frames of the play screen's sheet, read here only when a reward shows
    // one: after a round the sheet is still there; the clearance screen the menu opens needs none.
    ke::SpriteFrameCache* frames = ke::SpriteFrameCache::getInstance();
    if (!frames->isSheetLoaded("game/game.plist")) frames->addSpriteFramesWithFile("game/game.plist");
    // If the frame cannot be found the reward text stands without an icon; the reward itself has
    // already been granted.
    if (ke::Sprite* icon = ke::Sprite::createWithSpriteFrameName(MissionRecord::toolIconFrame(record->rewardTool))) {
        // Anchored at its right edge, so that the icon ends where the centred reward text begins,
        // whatever the text's length.
        icon->setAnchorPoint(ke::Vec2(1.0f, 0.5f));
        icon->setPosition(ke::Vec2(reward->getPosition().x - reward->getContentSize().width / 2, reward->getPosition().y));
        addChild(icon, 0, kRewardIconTag);
    }
}

void ResultScene::sendRoundReport(bool won)
{
    const std::string text = RoundReport::fromState(AppState::shared(), won, false);
    MyShare::sendData(text.c_str());
}

void ResultScene::addTapHint()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    auto* hint = ke::LabelBMFont::create(CommFunc::getLocalizable("level_tag"), kHintFont);
    hint->setScale(1.2f);
    TextFit::fitWidth(hint, win.width - 2 * kSideMargin);
    // The height used is the unscaled one: a hint 40 high is centred at y 150.
    hint->setPosition(ke::Vec2(win.width / 2, hint->getContentSize().height / 2 + 130));
    addChild(hint, 0, kTapHintTag);
}

void ResultScene::showEvaluate()
{
    AppState& st = AppState::shared();
    // Needs both: a level that raised the flag and a player who has not rated yet.
    if (!st.showEvaluate || secure()->getSecureBoolForKey(KeyScheme::kUserHasEvalute)) return;
    const float height = getContentSize().height;
    addChild(BlackBackLayer::create(), 10, kDimLayerTag);
    EvaluateLayer* prompt = EvaluateLayer::create();
    // The drop ends here: on a screen 960 high a prompt 400 high comes to y 680. The same value is
    // the start position and the target given to the animation.
    const float y = height / 2 + prompt->getContentSize().height / 2;
    prompt->setPosition(ke::Vec2(0, y));
    addChild(prompt, 100, kEvaluateTag);
    CommFunc::doDropAnim(prompt, 0.15f, y, true, 0.1f);
}

// Kept in the static address, from which threadStart posts it.
void ResultScene::buildRankUrl() { sUrlPK = rankUrl(KeyScheme::isSpecialMode(AppState::shared().iCurMode)); }

std::string ResultScene::rankUrl(bool specialMode) { return ResultPosts::rankUrl(specialMode); }

// ---- pack check -----------------------------------------------------------------------------

void ResultScene::initDownloadDir() { downloadDir = m_fetch.prepareFolder(); }

// Returns true if the pack is complete and the next chapter has been opened. Otherwise it records
// the pack as pending, shows the offer and returns false; onSuccess then opens the chapter.
bool ResultScene::doPubUpDown(const char* roundValueKeyFormat, const char* packFolder, const char* packFlagFormat,
                              const char* zipUrl)
{
    AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    // Stored whether or not the pack is present, so the value is kept before any download begins.
    secure()->setSecureIntForKey(formatSlot(roundValueKeyFormat, slot), roundValue);
    if (chapterIndex != 10) {
        // Committed with the rest of this frame's writes.
        ke::UserDefault::getInstance()->setStringForKey("current-version-code", "1.4.0");
    }

    ke::FileUtils* files = ke::FileUtils::getInstance();
    LevelPacks::addDownloadSearchPath();
    // The folder in which the pack's entries are counted, below the app's writable path.
    const std::string folder = files->getWritablePath() + "tmpDir/" + packFolder;
    // The pack serves the chapter that opens next: it is complete by the rule the download screen
    // and level select apply to that chapter.
    const int needed = LevelPacks::entriesNeeded(chapterIndex + 1);

    if (LevelPacks::hasEntries(folder, needed)) {
        round().openNextChapter();
        return true;
    }

    // The pack is missing: it stays pending (the flag keeps a replay from counting twice) and the
    // chapter stays where it is until the pack is on the device.
    st.packZipUrl = LevelPacks::resourceServer() + zipUrl;
    // Set before the folder is prepared, as prepareFolder is given no pack of its own.
    m_fetch.setPack(PackFetch::chapterPack(packFolder, st.packZipUrl, chapterIndex + 1));
    initDownloadDir();
    st.updownSuccess = false;
    // Any value above 0 makes doMenu and doUpDown refuse to act, so a new offer has to start from
    // 0.
    downloadPercent = 0;
    // The stored twin of updownSuccess; both stay false until onSuccess sets them together.
    secure()->setSecureBoolForKey(KeyScheme::kUpdownIsSucess, false);
    secure()->setSecureBoolForKey(formatSlot(packFlagFormat, slot), true);
    ke::Log::info("result: pack %s is not on the device (%s); chapter %d stays until it is downloaded", packFolder,
                  folder.c_str(), chapterIndex);
    showDownloadOffer();
    return false;
}

// Adds the tip, a download button, a hidden back button and an empty progress label. Both buttons
// report to doMenu.
void ResultScene::showDownloadOffer()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    auto* tip = ke::LabelBMFont::create(CommFunc::getLocalizable("tip_add_level"), kHintFont);
    TextFit::fitWidth(tip, win.width - 2 * kSideMargin);
    tip->setPosition(ke::Vec2(win.width / 2, tip->getContentSize().height / 2 + 150));
    addChild(tip, 5, kOfferTipTag);

    auto* download = ke::MenuItemImage::create("savedata/btn_cundang_share.png", "savedata/btn_cundang_share1.png",
                                               this, &ResultScene::doMenu);
    auto* back = ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png", this, &ResultScene::doMenu);
    if (!download || !back) {
        ke::Log::warning("result: the download offer's pictures are missing");
        return;
    }
    // menuCallBack subtracts 1020 from the tag and expects 2 for download and 3 for back, so the
    // tags must keep to that.
    download->setTag(kDownloadButtonTag);
    download->setPosition(ke::Vec2(win.width / 2, download->getContentSize().height + 40));
    auto* caption = ke::LabelBMFont::create(CommFunc::getLocalizable("btn_updown"), CommFunc::getLocalizableFont());
    caption->setScale(0.8f);
    // A button 200 wide leaves 172 for its caption.
    TextFit::fitWidth(caption, download->getContentSize().width - 2 * kCaptionInset);
    caption->setPosition(ke::Vec2(download->getContentSize().width / 2, download->getContentSize().height / 2));
    download->addChild(caption, 1);
    back->setTag(kBackButtonTag);
    back->setPosition(ke::Vec2(win.width - back->getContentSize().width / 2 - 10,
                               win.height - back->getContentSize().height / 2 - 2));
    // Hidden until a try fails: reoffer shows it, and doUpDown hides it again when a download
    // starts.
    back->setVisible(false);
    ke::Menu* menu = ke::Menu::createWith(download, back);
    menu->setPosition(ke::Vec2(0, 0));
    addChild(menu, 5, kOfferMenuTag);
    downloadButton = download;
    backButton = back;

    progressLabel = ke::LabelBMFont::create("", kHintFont);
    progressLabel->setScale(0.8f);
    progressLabel->setAnchorPoint(ke::Vec2(0, 0.5f));
    progressLabel->setPosition(
        ke::Vec2(download->getPositionX() + download->getContentSize().width / 2 + 10, download->getPositionY()));
    addChild(progressLabel, 5, kProgressLabelTag);
}

MyAssetsManager* ResultScene::sharedAssetManager() { return s_assetManager.get(); }

void ResultScene::destroyAssetManager() { s_assetManager.destroy(); }

// Takes the archive address afresh from AppState, puts it into the fetch's pack and only then asks
// for the downloader, so the downloader works with the current address.
MyAssetsManager* ResultScene::getAssetManager(bool forceNew)
{
    // The archive is the one the pack check left in AppState.
    PackFetch::Pack pack = m_fetch.pack();
    pack.archiveUrl = AppState::shared().packZipUrl;
    m_fetch.setPack(pack);
    return m_fetch.downloader(forceNew);
}

void ResultScene::doMenu(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    if (!button) return;
    SoundManager::sharedSoundManager()->playSound("snd_skip.mp3");
    // Once progress has been reported the buttons still click but do nothing more.
    if (downloadPercent > 0) return;
    // The action follows in menuCallBack, after the press animation.
    CommFunc::doTanAnim(button, this, &ResultScene::menuCallBack);
}

void ResultScene::menuCallBack(ke::Node* sender)
{
    sender->stopAllActions();
    // -1 means no press is being handled. A second press is dropped while the first waits for the
    // network answer or the download.
    if (pressedTag != -1) return;
    // Tag 1022 becomes 2 (download) and 1023 becomes 3 (back).
    pressedTag = sender->getTag() - 1020;
    if (pressedTag == 2) {
        // The host answers through netWorkStaters; no answer within the wait counts as offline.
        m_fetch.askNetwork();
    } else if (pressedTag == 3) {
        MyShare::doReactive(HostCodes::kScreenShown);
        // The fetch is stopped before the scene is replaced, since it reports to this screen.
        m_fetch.stop();
        pressedTag = -1;
        // Shared with goLevel, so a tap and the back button cannot both replace the scene.
        if (leaving) return;
        leaving = true;
        if (ke::Scene* next = SceneRouter::mainMenu())
            ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.6f, next));
    }
}

// Returns the offer to a state in which it can be pressed again: the back button is shown, and the
// pressed tag, the percentage and the network wait are cleared. Without this the guards in doMenu
// and menuCallBack would swallow the next press.
void ResultScene::reoffer()
{
    if (backButton) backButton->setVisible(true);
    pressedTag = -1;
    downloadPercent = 0;
    m_fetch.cancelNetworkWait();
}

// Runs once the network answer is in. Offline it gives the offer back with a toast; online it
// starts the download.
void ResultScene::doUpDown()
{
    if (!AppState::shared().isConnectNetWork) {
        reoffer();
        MyToast::createWithText("need_net");
        return;
    }
    if (downloadPercent > 0) return;
    if (backButton) backButton->setVisible(false);
    if (progressLabel) progressLabel->setString("");
    // Called for its effect: a new downloader must be in place before start.
    getAssetManager(true);
    m_fetch.start();
}

void ResultScene::onProgress(int percent)
{
    // Also serves as the sign of a running download, so it is stored even when there is no label
    // to show it.
    downloadPercent = percent;
    if (!progressLabel) return;
    if (percent >= 100) {
        progressLabel->setString("");
        // Tells the destructor to destroy the shared downloader together with this screen.
        ownsAssetManager = true;
        return;
    }
    progressLabel->setString(LevelPacks::progressText(percent));
}

void ResultScene::onIncomplete()
{
    // As before the check existed: the pack counts as fetched; level select checks the folder again.
    onSuccess();
}

// Does what openNextChapter would have done had the pack been there: after chapter 12 the slot's
// iStart becomes 13, with both level entries at 0. Then it leaves for the level scene at once.
void ResultScene::onSuccess()
{
    AppState& st = AppState::shared();
    if (progressLabel) progressLabel->setString("");
    secure()->setSecureBoolForKey(KeyScheme::kUpdownIsSucess, true);
    st.updownSuccess = true;
    pressedTag = -1;
    using F = KeyScheme::Family;
    const int slot = st.cundangIndex;
    secure()->setSecureIntForKey(KeyScheme::slotProgress(F::iStart, slot), chapterIndex + 1);
    secure()->setSecureIntForKey(KeyScheme::slotProgress(F::currentlevle, slot), 0);
    secure()->setSecureIntForKey(KeyScheme::slotProgress(F::highest_level, slot), 0);
    if (progressLabel) {
        // The pointer is cleared with the removal, because onProgress and onError test it before
        // they write to the label.
        progressLabel->removeFromParentAndCleanup(true);
        progressLabel = nullptr;
    }
    // goLevel chooses the next scene by this kind, so it is set first.
    resultKind = kChapterDone;
    goLevel();
}

void ResultScene::onError(ErrorCode code)
{
    switch (code) {
    case ErrorCode::NO_NEW_VERSION:
        if (progressLabel) progressLabel->setString("no new version");
        break;
    case ErrorCode::NETWORK:
        if (progressLabel) progressLabel->setString("network err");
        // The error text stays visible beside the offer, as reoffer leaves the label alone;
        // doUpDown empties it at the next try.
        reoffer();
        break;
    default:
        // A package file that cannot be written or an archive that does not unpack: offered again.
        reoffer();
        break;
    }
}

// ---- rank post and game-activity notice -----------------------------------------------------

void ResultScene::threadStart()
{
    // One post per screen, and none without an address.
    if (m_rankPosted || sUrlPK.empty()) return;
    m_rankPosted = true;
    ResultPosts::postRank(sUrlPK, this, [this](ke::HttpClient* client, ke::HttpResponse* response) {
        onHttpRequestCompleted(client, response);
    });
}

void ResultScene::onHttpRequestCompleted(ke::HttpClient*, ke::HttpResponse* response)
{
    ResultPosts::logRankReply(response);
}

void ResultScene::postModeTongguan() { ResultPosts::postModeTongguan(); }

// ---- leaving and network reports ------------------------------------------------------------

void ResultScene::updateNet(float dt)
{
    // The download's check (and its wait running out) is the fetch's; other reports are ours.
    const std::optional<bool> online = m_fetch.updateNet(dt);
    // Empty when there is no report for this screen to handle.
    if (!online) return;
    AppState::shared().isConnectNetWork = *online;
    if (netNoticePending) {
        // Used up by a single report; later ones are only logged.
        netNoticePending = false;
        if (!*online) MyToast::createWithText("need_net");
        return;
    }
    ke::Log::info("result: network report (%s) with no download to start", *online ? "online" : "offline");
}

void ResultScene::onNetworkReport(bool)
{
    // The argument is not used, as doUpDown reads the state from AppState. The check makes sure
    // that a download press is still waiting.
    if (pressedTag == 2) doUpDown();
}

// The way out for a tap and for a finished download. The host is told and the play time reset even
// on a repeated call; only the change of scene is limited to one.
void ResultScene::goLevel()
{
    MyShare::doReactive(HostCodes::kScreenShown);
    secure()->setSecureIntForKey(playTimeKey(), 0);
    if (leaving) return;
    leaving = true;

    const bool special = KeyScheme::isSpecialMode(AppState::shared().iCurMode);
    ke::Scene* next = nullptr;
    // A cleared special mode returns to the weekly race and a cleared game to the main menu;
    // everything else goes on to a level scene.
    if (resultKind == kCleared) {
        next = special ? SceneRouter::weekRace() : SceneRouter::mainMenu();
    } else {
        next = SceneRouter::levelScene(resultKind, levelInChapter);
    }
    if (next) ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.6f, next));
}
