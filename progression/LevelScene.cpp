// Level select (see LevelScene.h): reading the chapter, the screen, the bar animation and its
// markers, the mission tip, the buttons, the pack check and the start of the round.
#include "progression/LevelScene.h"

#include "progression/MissionRecord.h"
#include "progression/ResultScene.h"
#include "progression/TargetLayer.h"

#include "download/LevelPacks.h"
#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/CommFunc.h"
#include "foundation/TextFit.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "gameplay/GameScene.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

// Shows the stored chapter as a bar from its first to its last level, moves the bar to the
// player's position and starts the next round on a touch. init first reads the stored progress
// into the fields and AppState, because the screen and the mission tip are built from those
// numbers. A timer then advances updateProg until it stops itself and sets the markers. A touch
// beside the buttons passes the pack check and replaces the scene, while the buttons go through
// doMenu to menuAction. The flags touched and m_leaving make sure that only one of starting and
// leaving happens, and only once.
LevelScene* LevelScene::instence = nullptr;
// Written by buildRankUrl and copied by threadStart, so the two have to run in that order.
std::string LevelScene::sUrlPK;

namespace {

using Family = KeyScheme::Family;

constexpr const char* kSheet = "level/level.plist";
constexpr const char* kHintFont = "fonts/font_3.fnt";
constexpr const char* kPlateFont = "Arial";
// The bound is inclusive: chapters 0 to 60 are accepted, so startSizeArr is read at index 60 at
// the most.
constexpr int kLastChapter = 60;
// Also the size of the table of point positions in addHead and the number of GameScene::g_nRecord
// entries read there.
constexpr int kHeadToHeadRounds = 5;

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// Text beyond 511 characters is cut off. The arguments go straight to snprintf, so they must match
// the format and be plain values such as int or const char*, not std::string.
template <class... Args>
std::string format(const std::string& fmt, Args... args)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt.c_str(), args...);
    return buf;
}

// Where a player enters a downloaded pack: the first chapter played from it.
bool startsPack(int chapter)
{
    // A chapter without a pack has an empty folder name. If chapters 5 to 9 shared one folder,
    // only chapter 5 would give true, so the pack is checked on entering it and not again at
    // chapter 6.
    const std::string folder = LevelPacks::folderForChapter(chapter);
    return !folder.empty() && folder != LevelPacks::folderForChapter(chapter - 1);
}

// A plate or marker picture with its number written on it.
ke::Sprite* numberPlate(const char* frame, int number, float fontSize)
{
    // Gives null when the picture is missing, so callers test the result. The number is a child of
    // the plate and therefore moves and scales with it.
    ke::Sprite* plate = ke::Sprite::create(frame);
    if (!plate) return nullptr;
    auto* text = ke::LabelTTF::create(std::to_string(number), kPlateFont, fontSize);
    text->setColor(ke::Color3B(30, 0, 0));
    text->setPosition(ke::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
    plate->addChild(text, 1, LevelScene::kPlateTextTag);
    return plate;
}

// The marker entrance: fade in, a bouncing rise, a pop to 1.2 and back to `restScale`.
ke::FiniteTimeAction* markerEntrance(float rise, float restScale)
{
    // All three parts take 0.3 seconds, the two scalings 0.15 each, so they end together. The rise
    // is relative: the marker must be placed at its starting point before the action runs.
    return ke::Spawn::createWith(
        ke::FadeIn::create(0.3f), ke::EaseBounceOut::create(ke::MoveBy::create(0.3f, ke::Vec2(0, rise))),
        ke::Sequence::createWith(ke::ScaleTo::create(0.15f, 1.2f), ke::ScaleTo::create(0.15f, restScale)));
}

} // namespace

// ---- creation -------------------------------------------------------------------------------

ke::Scene* LevelScene::scene(int kind, int position)
{
    ke::Scene* scene = ke::Scene::create();
    if (LevelScene* layer = create(kind, position)) scene->addChild(layer);
    return scene;
}

LevelScene* LevelScene::create(int kind, int position)
{
    auto* layer = new LevelScene();
    if (!layer->init(kind, position)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LevelScene::~LevelScene()
{
    // A new level select may already have registered itself in init when the old one is destroyed.
    // Without the comparison the old one would wipe out the new one's pointer.
    if (instence == this) instence = nullptr;
}

bool LevelScene::init(int kindIn, int position)
{
    // The kind arrives as a plain int, and updateProg picks the bar's movement by it, so a value
    // out of range is replaced before it is stored.
    if (kindIn < kPlain || kindIn > kChapterDone) {
        ke::Log::warning("level select: result kind %d is none this screen shows; shown as a plain entry", kindIn);
        kindIn = kPlain;
    }
    kind = kindIn;
    // After a finished chapter the bar begins at the left end of the new one, whatever position
    // was passed in.
    startPos = kind == kChapterDone ? 0 : position;
    barPos = static_cast<float>(startPos);

    ke::SpriteFrameCache* frames = ke::SpriteFrameCache::getInstance();
    // The sheet stays in the shared frame cache, so later visits to this screen skip loading it.
    if (!frames->isSheetLoaded(kSheet)) frames->addSpriteFramesWithFile(kSheet);
    setKeypadEnabled(true);
    instence = this;
    // -1 means that no button is being handled; doMenu accepts a press only in this state.
    pressedTag = -1;
    AppState& st = AppState::shared();
    // AppState outlives this screen, so the answer for the previous level has to be cleared;
    // addTips sets it again if the next level has an open mission.
    st.hasMission = false;
    SoundManager::sharedSoundManager()->playBgMusic("bg_scene.mp3", true);

    // Must come before initView and addTips, which use m_curLevel and the chapter's bounds.
    readProgress();
    initView();
    if (st.iCurMode == -1) {
        addTips();
    } else {
        st.hasMission = false;
    }
    return true;
}

// Turns the stored chapter and positions into level numbers. Stored positions count from 0 within
// the chapter, while level numbers count from 1 over all chapters. In chapter 1, after a chapter 0
// of 10 levels, position 4 is level 15.
void LevelScene::readProgress()
{
    AppState& st = AppState::shared();
    const int mode = st.iCurMode;
    if (mode == 9) {
        // A head-to-head match: no chapter, the rounds of the match take the bar's place.
        chapterIndex = 0;
        lLevel = 0;
        m_Range = kHeadToHeadRounds;
        rLevel = kHeadToHeadRounds;
        // g_nRound counts from 0, so the first round of a match is shown as level 1.
        st.m_curLevel = GameScene::g_nRound + 1;
        highestNo = st.m_curLevel;
        curPos = 0;
        highestPos = 0;
        return;
    }

    chapterIndex = secure()->getSecureIntForKey(KeyScheme::progress(Family::iStart, st));
    curPos = secure()->getSecureIntForKey(KeyScheme::progress(Family::currentlevle, st));
    highestPos = secure()->getSecureIntForKey(KeyScheme::progress(Family::highest_level, st));
    // A mode's chapters run as far as its race packages; the normal game ends with chapter 60.
    if (chapterIndex < 0 || (!KeyScheme::isSpecialMode(mode) && chapterIndex > kLastChapter)) {
        ke::Log::warning("level select: stored chapter %d is no chapter, chapter 0 is shown", chapterIndex);
        chapterIndex = 0;
    }
    if (curPos < 0 || highestPos < 0) {
        ke::Log::warning("level select: stored positions %d / %d below 0 are shown as 0", curPos, highestPos);
        curPos = std::max(curPos, 0);
        highestPos = std::max(highestPos, 0);
    }

    if (KeyScheme::isSpecialMode(mode)) {
        // A mode's chapters are all of one size, so the start is a product: chapter 3 with 20
        // levels each begins after level 60. The normal game has chapters of different sizes and
        // needs the sum over the earlier ones.
        lLevel = chapterIndex * st.modeStartSize;
        m_Range = st.modeStartSize;
    } else {
        lLevel = 0;
        for (int i = 0; i < chapterIndex; ++i) lLevel += st.startSizeArr[static_cast<std::size_t>(i)];
        m_Range = st.startSizeArr[static_cast<std::size_t>(chapterIndex)];
    }
    // updateProg divides by the range and, in the first chapter, by the range minus 1, so a range
    // of 1 would divide by zero.
    if (m_Range < 2) {
        ke::Log::warning("level select: chapter %d has %d levels; shown as 10", chapterIndex, m_Range);
        m_Range = 10;
    }
    // Taken before lLevel may be changed to 1 below; afterwards the right end of a first chapter
    // with 10 levels would read 11 instead of 10.
    rLevel = lLevel + m_Range;
    m_firstChapter = lLevel == 0;
    if (!m_firstChapter) {
        st.m_curLevel = lLevel + curPos + 1;
        highestNo = lLevel + highestPos + 1;
    } else {
        // Other chapters show the last level of the previous chapter at the left end, but the
        // first has none before it and starts at level 1. Its bar therefore spans one step less,
        // which updateProg allows for with range - 1.
        lLevel = 1;
        st.m_curLevel = 1 + curPos;
        highestNo = 1 + highestPos;
    }
}

// ---- the screen -----------------------------------------------------------------------------

void LevelScene::initView()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) {
        bg->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        bg->setPosition(ke::Vec2(win.width / 2, win.height));
        addChild(bg);
    }
    if (ke::Sprite* head = ke::Sprite::create("common/iv_head_bg.png")) {
        head->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        head->setPosition(ke::Vec2(win.width / 2, win.height));
        // Stretches the strip in width only, measured against a width of 800: a window 640 wide
        // gives a factor of 0.8.
        head->setScaleX(win.width / 800);
        addChild(head, 1);
    }
    addHead(win);
    addMenu(win);
    addBanner(win);
    if (AppState::shared().iCurMode == 9) {
        addHeadToHead(win);
    } else {
        addBar(win);
    }
}

void LevelScene::addHead(const ke::Size& win)
{
    const AppState& st = AppState::shared();
    if (st.iCurMode == 9) {
        const float xs[kHeadToHeadRounds] = {30, 65, 100, 135, 170};
        for (int i = 0; i < kHeadToHeadRounds; ++i) {
            const int record = GameScene::g_nRecord[static_cast<std::size_t>(i)];
            // A round recorded as neither -1 nor 1 gets no point. Positions and tags follow the
            // round's index, so the other points stay in their own places.
            const char* frame = record == -1 ? "red_point.png" : record == 1 ? "blue_point.png" : nullptr;
            if (!frame) continue;
            if (ke::Sprite* point = ke::Sprite::create(frame)) {
                point->setPosition(ke::Vec2(xs[i], win.height * 0.95f));
                addChild(point, 2, kFirstRoundPointTag + i);
            }
        }
        return;
    }
    const int score = secure()->getSecureIntForKey(KeyScheme::progress(Family::score, st));
    auto* head = ke::LabelBMFont::create(format("Lv %d(%d)", st.m_curLevel, score), "fonts/font_1.fnt");
    head->setAnchorPoint(ke::Vec2(0.0f, 1.0f));
    head->setPosition(ke::Vec2(8, win.height - 10));
    addChild(head, 2, kHeadTextTag);
}

void LevelScene::addMenu(const ke::Size& win)
{
    const int mode = AppState::shared().iCurMode;
    ke::Menu* menu = ke::Menu::create();
    // With the menu at the origin, item positions are window coordinates. onTouchBegan relies on
    // this when it compares them with the touch's location.
    menu->setPosition(ke::Vec2(0, 0));
    addChild(menu, 3, kMenuTag);

    ke::MenuItemImage* back =
        ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png", this, &LevelScene::doMenu);
    if (!back) return;
    const ke::Size size = back->getContentSize();
    float x = win.width - size.width / 2 - 10;
    const float y = win.height - size.height / 2 - 2;
    back->setPosition(ke::Vec2(x, y));
    menu->addChild(back, 0, kBackTag);
    // onTouchBegan looks through this list; a button left out of it would not be spared when a
    // touch on it reaches the layer, and the round would start.
    buttons.push_back(back);

    // Right to left, one button width apart.
    auto addButton = [&](const char* normal, const char* pressed, int tag) {
        ke::MenuItemImage* item = ke::MenuItemImage::create(normal, pressed, this, &LevelScene::doMenu);
        // The step is taken before the picture is tested, so a missing button leaves a gap and the
        // others keep their places. In a window 800 wide with buttons 80 wide, the centres are at
        // 750, 670 and 590.
        x -= size.width;
        if (!item) return;
        item->setPosition(ke::Vec2(x, y));
        menu->addChild(item, 0, tag);
        buttons.push_back(item);
    };
    addButton("level/btn_share1.png", "level/btn_share2.png", kShareTag);
    if (mode == -1) {
        addButton("level/btn_mubiao1.png", "level/btn_mubiao2.png", kMissionsTag);
    } else if (KeyScheme::isSpecialMode(mode)) {
        addButton("race/btn_rank1.png", "race/btn_rank2.png", kRaceRankTag);
    }
}

void LevelScene::addBanner(const ke::Size& win)
{
    ke::Sprite* banner = ke::Sprite::create("img_level_kuang.png");
    if (!banner) return;
    banner->setPosition(ke::Vec2(win.width / 2, win.height * 0.75f));
    addChild(banner, 2, kBannerTag);

    // The title and the digits of the next level, centred together in the frame.
    std::vector<ke::Sprite*> parts;
    const bool headToHead = AppState::shared().iCurMode == 9;
    if (ke::Sprite* title = ke::Sprite::create(headToHead ? "level/lv2.png" : "iv_level_title_bg.png")) {
        parts.push_back(title);
    }
    // Keeps the number to three digits at most and free of a minus sign, for which the digit
    // pictures below have no name.
    const int level = std::clamp(AppState::shared().m_curLevel, 0, 999);
    for (char digit : std::to_string(level)) {
        if (ke::Sprite* sprite = ke::Sprite::create(format("img_num%d.png", digit - '0'))) parts.push_back(sprite);
    }
    // The total width has to be known before the first part can be placed. In a frame 400 wide, a
    // title of 150 and two digits of 40 make 230, so the row starts at x = 85. Parts whose picture
    // is missing are not in the list and take no room.
    float total = 0.0f;
    for (ke::Sprite* part : parts) total += part->getContentSize().width;
    const ke::Size frame = banner->getContentSize();
    float x = (frame.width - total) / 2;
    for (ke::Sprite* part : parts) {
        part->setAnchorPoint(ke::Vec2(0.0f, 0.5f));
        part->setPosition(ke::Vec2(x, frame.height / 2));
        banner->addChild(part);
        x += part->getContentSize().width;
    }
}

void LevelScene::addBar(const ke::Size& win)
{
    const float barY = win.height * 0.3f;
    barBack = ke::Sprite::create("pb_level_bg2.png");
    if (!barBack) {
        // Without the bar picture the screen still works: an empty bar of the design width.
        barBack = ke::Sprite::create();
        barBack->setContentSize(ke::Size(500, 30));
    }
    barBack->setPosition(ke::Vec2(win.width / 2, barY));
    addChild(barBack, 10, kBarBackTag);
    // Plates, runner and markers are all placed from this width, so it is set before any of them
    // is built.
    barWidth = barBack->getContentSize().width;
    const float barHeight = barBack->getContentSize().height;

    if (ke::Sprite* open = numberPlate("iv_level_open_bg.png", lLevel, 20)) {
        open->setPosition(ke::Vec2(win.width / 2 - barWidth / 2, barY));
        addChild(open, 25, kOpenPlateTag);
    }
    if (ke::Sprite* lock = numberPlate("iv_level_locked_bg.png", rLevel, 20)) {
        lock->setPosition(ke::Vec2(win.width / 2 + barWidth / 2, barY));
        addChild(lock, 25, kLockPlateTag);
    }

    runner = ke::Sprite::create("img_level_moving1.png");
    if (!runner) runner = ke::Sprite::create();
    runner->setAnchorPoint(ke::Vec2(0.5f, 0.0f));
    runner->runAction(
        ke::RepeatForever::create(CommFunc::createAnimateWithFrameName2("img_level_moving", 13, 0.05f, false, 1)));
    addChild(runner, 23, kRunnerTag);

    if (ke::Sprite* filled = ke::Sprite::create("pb_level_bg1.png")) {
        progressBar = ke::ProgressTimer::create(filled);
        // The midpoint at the left edge, together with a change in width only, makes the filled
        // part grow from left to right.
        progressBar->setMidpoint(ke::Vec2(0.0f, 0.5f));
        progressBar->setBarChangeRate(ke::Vec2(1.0f, 0.0f));
        progressBar->setPosition(ke::Vec2(win.width / 2, barY));
        addChild(progressBar, 20, kProgressBarTag);
    }
    // The look before the timer's first step; updateProg then works out fill anew from barPos. A
    // won round in a chapter of 10 starts at 0.1, the others at 0.
    fill = kind == kWon ? 1.0f / static_cast<float>(m_Range) : 0.0f;
    if (progressBar) progressBar->setPercentage(fill * 100);
    placeRunner();

    auto* hint = ke::LabelBMFont::create(CommFunc::getLocalizable("level_tag"), kHintFont);
    hint->setScale(1.2f);
    hint->setPosition(ke::Vec2(win.width / 2, barY - barHeight / 2 - hint->getContentSize().height * 0.6f - 6));
    addChild(hint, 3, kTapHintTag);

    // One step every tenth of a second, until stopProg ends it.
    schedule(&LevelScene::updateProg, 0.1f);
}

void LevelScene::addHeadToHead(const ke::Size& win)
{
    // No bar and no animation between the rounds of a match: the help texts instead.
    auto* hint = ke::LabelBMFont::create(CommFunc::getLocalizable("level_tag"), kHintFont);
    hint->setScale(1.2f);
    hint->setPosition(ke::Vec2(win.width / 2, win.height / 4));
    addChild(hint, 3, kTapHintTag);
    const std::string& font = AppState::shared().fontZs31;
    auto* help1 = ke::LabelBMFont::create(CommFunc::getLocalizable("help_text1"), font);
    help1->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(help1, 3, kHelpText1Tag);
    auto* help2 = ke::LabelBMFont::create(CommFunc::getLocalizable("help_text2"), font);
    help2->setPosition(ke::Vec2(win.width / 2, win.height * 7 / 16 - 5));
    addChild(help2, 3, kHelpText2Tag);
    // As drawn the two lines run from edge to edge of the window (in English past them); outside
    // classic they keep a margin on both sides.
    if (!Assists::classic()) {
        for (ke::LabelBMFont* help : {help1, help2}) TextFit::fitWidth(help, win.width - 2 * kHelpMargin);
    }
    // No timer runs in this mode, so addCurSprite, which otherwise sets this flag, is never
    // reached.
    animationDone = true;
}

// Sets hasMission when the next level is in the comma-separated list and its mission is not yet
// stored as done, and shows what can be earned. A missing or non-text list leaves hasMission
// false.
void LevelScene::addTips()
{
    AppState& st = AppState::shared();
    const ke::ValueMap table = MissionRecord::loadTable();
    const auto it = table.find("mission_nums");
    if (it == table.end() || !it->second.isString()) return;
    const int slot = st.cundangIndex;
    for (const std::string& entry : CommFunc::stringSplit(it->second.asString(), ",")) {
        if (SecureUserDefaults::parseInt(entry) == st.m_curLevel) {
            // The stored flag is true once the mission is done, hence the negation: each save slot
            // has a flag of its own for every level.
            st.hasMission = !secure()->getSecureBoolForKey(KeyScheme::mission(slot, st.m_curLevel));
            break;
        }
    }
    if (!st.hasMission) return;

    const auto record = MissionRecord::find(table, st.m_curLevel);
    if (!record) {
        // A listed level without a usable record cannot pay out (find logged it): no tip.
        st.hasMission = false;
        return;
    }
    const std::string tool = CommFunc::getLocalizable(MissionRecord::toolNameKey(record->rewardTool));
    // Only type 0 has a threshold to name in the text; the other types mention just the reward.
    const std::string text =
        record->missionType == 0
            ? CommFunc::getLocalizableFormat("formater_score",
                                             {record->missionThreshold, record->rewardCount, tool})
            : CommFunc::getLocalizableFormat("formater_tools", {record->rewardCount, tool});
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    auto* tip = ke::LabelBMFont::create(text, kHintFont, win.width * 0.7f, ke::TextHAlignment::Center);
    tip->setPosition(ke::Vec2(win.width / 2, win.height / 2 + 10));
    addChild(tip, 3, kMissionTipTag);
}

// ---- bar animation --------------------------------------------------------------------------

void LevelScene::placeRunner()
{
    if (!runner) return;
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float barY = barBack ? barBack->getPositionY() : win.height * 0.3f;
    // fill runs from 0 to 1, and the middle of the bar is the window's centre. With a window of
    // 800, a bar of 500 and fill 0.2, the offset is -150 and x is 240, the last 10 being a shift
    // to the left.
    runner->setPosition(ke::Vec2((fill * 100 - 50) / 100 * barWidth + win.width / 2 - 10, barY));
}

// Moves barPos one step, derives fill from it and stops once the kind's goal is reached. A lost
// round runs back towards 0, a won one and a plain entry run forward to curPos, and a finished
// chapter goes from 0 to 1.
void LevelScene::updateProg(float)
{
    const float range = static_cast<float>(m_Range);
    const float stored = static_cast<float>(curPos);
    bool stop = false;
    switch (kind) {
    case kLost:
        // The way back is three times as fast as the way forward. From position 2 it takes seven
        // steps, about 0.7 seconds, to pass 0.
        barPos -= 0.3f;
        if (AppState::shared().m_curLevel > 5) {
            fill = (barPos + 1) / range;
            stop = barPos <= 0;
        } else if (barPos > 0) {
            fill = barPos / (range - 1);
        } else {
            // In the first five levels, fill keeps the value of the last step above 0, so the bar
            // does not get a negative length.
            stop = true;
        }
        break;
    case kWon:
        barPos += 0.1f;
        // Puts each level at its share of the numbers on the plates. In a first chapter of 10,
        // position 9 is level 10 and 9 / 9 fills the bar; in a later chapter of 10, position 4 is
        // the fifth level and (4 + 1) / 10 fills half.
        fill = m_firstChapter ? barPos / (range - 1) : (barPos + 1) / range;
        stop = barPos >= stored;
        // Close enough to the right end to count as reached: the plate there opens and the bar
        // stops, even if barPos is still short of curPos.
        if (fill > 0.98f) {
            openLockPlate();
            stop = true;
        }
        break;
    case kChapterDone:
        barPos += 0.1f;
        fill = barPos / range;
        // Ten steps take barPos to about 1, which leaves the bar one level's share into the new
        // chapter; curPos plays no part here.
        stop = barPos >= 1;
        break;
    default:
        barPos += 0.1f;
        fill = m_firstChapter ? barPos / (range - 1) : barPos / range;
        stop = barPos > stored;
        break;
    }
    if (progressBar) progressBar->setPercentage(fill * 100);
    placeRunner();
    // Stopping comes last, because addCurSprite places the current marker with the final fill.
    if (stop) stopProg();
}

void LevelScene::stopProg()
{
    unschedule(&LevelScene::updateProg);
    addCurSprite();
}

bool LevelScene::nextIsChapterEnd() const
{
    // curPos counts from 0, so in a chapter of 10 the last level is position 9. A head-to-head
    // match has no chapter to end.
    return AppState::shared().iCurMode != 9 && curPos + 1 == m_Range;
}

void LevelScene::openLockPlate()
{
    auto* lock = dynamic_cast<ke::Sprite*>(getChildByTag(kLockPlateTag));
    if (!lock) return;
    if (ke::SpriteFrame* frame = ke::SpriteFrameCache::getInstance()->getSpriteFrameByName("iv_level_opened_bg.png")) {
        // Only the picture is exchanged; the number stays, being a child of the plate.
        lock->setSpriteFrame(frame);
    }
}

void LevelScene::addCurSprite()
{
    animationDone = true;
    // On a plain entry at the chapter's last level there are no markers. In the normal game
    // onEnter has already opened the plate at the right end, where that level lies.
    if (nextIsChapterEnd() && kind == kPlain) return;
    const AppState& st = AppState::shared();
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float barY = barBack ? barBack->getPositionY() : win.height * 0.3f;

    if (ke::Sprite* cur = numberPlate("iv_level_cur_bg.png", st.m_curLevel, 16)) {
        cur->setPosition(ke::Vec2((fill * 100 - 50) / 100 * barWidth + win.width / 2, barY));
        // Nearly transparent at first, so that the fade-in of the entrance can be seen.
        cur->setOpacity(10);
        cur->runAction(markerEntrance(45, 1.1f));
        // In a special mode the marker is hidden on levels 10, 20, 30 and so on, but it is still
        // added and can be found by its tag.
        if (KeyScheme::isSpecialMode(st.iCurMode) && st.m_curLevel % 10 == 0) cur->setVisible(false);
        addChild(cur, 24, kCurMarkerTag);
    }
    if (ke::Sprite* top = numberPlate("iv_level_top_bg.png", highestNo, 19)) {
        // Measured from the bar's left end: with highestPos 4, a range of 10 and a bar of 500, the
        // marker stands 250 to the right of it, in the middle.
        top->setPosition(ke::Vec2(win.width / 2 - barWidth / 2 +
                                      static_cast<float>(highestPos + 1) / static_cast<float>(m_Range) * barWidth,
                                  barY - 5));
        top->setScale(1.3f);
        top->setOpacity(10);
        top->runAction(markerEntrance(35, 1.0f));
        // Only a lost round leaves the best level ahead of the next one.
        top->setVisible(curPos < highestPos);
        addChild(top, 2, kTopMarkerTag);
    }
}

// ---- stage ----------------------------------------------------------------------------------

void LevelScene::onEnter()
{
    AppState& st = AppState::shared();
    const int count = secure()->getSecureIntForKey(KeyScheme::kStartLevelCount);
    // The start count picks the request in a cycle of five: 2, 7, 12 ask for kLevelSelectAdB, but
    // only beyond level 5; 4, 9, 14 for kLevelSelectAdA; 5, 10, 15 for kLevelSelectAdC. The test
    // count > 1 keeps a count of 0 out of the last group.
    if (count % 5 == 2 && st.m_curLevel > 5) {
        MyShare::doReactive(HostCodes::kLevelSelectAdB);
    } else if (count % 5 == 4) {
        MyShare::doReactive(HostCodes::kLevelSelectAdA);
    } else if (count % 5 == 0 && count > 1) {
        MyShare::doReactive(HostCodes::kLevelSelectAdC);
    }
    // The touch settings are made before the base class enters the stage, so they are already in
    // place when it does.
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    ke::Layer::onEnter();
    if (st.iCurMode == -1) {
        st.curSceneTag = 1001;
        if (kind == kPlain && nextIsChapterEnd()) openLockPlate();
    }
}

void LevelScene::onExit()
{
    setTouchEnabled(false);
    ke::Layer::onExit();
}

// ---- starting a round -----------------------------------------------------------------------

bool LevelScene::onTouchBegan(ke::Touch* touch)
{
    if (touched || m_leaving) return false;
    const ke::Vec2 p = touch->getLocation();
    for (ke::MenuItem* item : buttons) {
        const ke::Vec2 c = item->getPosition();
        // Items are placed by their centre, so half the scaled size reaches to each edge.
        const float hw = item->getContentSize().width * item->getScaleX() / 2;
        const float hh = item->getContentSize().height * item->getScaleY() / 2;
        if (p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh) return true;
    }
    SoundManager::sharedSoundManager()->playSound("snd_skip.mp3");
    // touched is still false here, so the player can try again with a new touch when the pack has
    // arrived.
    if (!checkPack()) return true;
    startRound();
    return true;
}

bool LevelScene::checkPack()
{
    // Only the normal levels come in picture packs; a mode's chapters are no normal chapters.
    if (AppState::shared().iCurMode != -1 || !startsPack(chapterIndex)) return true;
    const std::string folder = LevelPacks::folderForChapter(chapterIndex);
    // Registered before the completeness check, so the folder for downloads is among the search
    // paths by the time the pack's files are looked for.
    LevelPacks::addDownloadSearchPath();
    if (LevelPacks::isComplete(folder, chapterIndex)) return true;

    ke::Log::info("level select: pack %s of chapter %d is not on the device", folder.c_str(), chapterIndex);
    // One download screen at a time: another touch while it is open still gets false but adds no
    // second one.
    if (!getChildByTag(kDownloadTag)) {
        // The download screen fetches whatever address is set: the pack this chapter needs.
        AppState::shared().packZipUrl = LevelPacks::resourceServer() + LevelPacks::zipPathForFolder(folder);
        if (ke::Layer* download = SceneRouter::downloadScreen()) addChild(download, 100, kDownloadTag);
    }
    return false;
}

void LevelScene::startRound()
{
    // Set first: from here on further touches, the buttons and the back key do nothing while the
    // transition runs.
    touched = true;
    AppState& st = AppState::shared();
    if (st.iCurMode != 9) {
        // The play time starts from 0 for the new round. Special modes and the normal game keep it
        // under different keys, the same ones FuhuoLayer resets; a head-to-head match stores none.
        const std::string key = KeyScheme::isSpecialMode(st.iCurMode)
                                    ? KeyScheme::progress(Family::PLAY_TIME, st)
                                    : KeyScheme::slotProgress(Family::PLAY_TIME, st.cundangIndex);
        secure()->setSecureIntForKey(key, 0);
    }
    SoundManager::sharedSoundManager()->stopBgMusic();
    ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.5f, GameScene::scene()));
}

// ---- buttons and the back key ---------------------------------------------------------------

void LevelScene::doMenu(ke::Ref* sender)
{
    auto* item = dynamic_cast<ke::Node*>(sender);
    if (!item || pressedTag != -1 || touched || m_leaving) return;
    const int tag = item->getTag();
    pressedTag = tag - 1000;
    scheduleOnce([this](float) { pressedTag = -1; }, tag == kShareTag ? 0.3f : 0.2f, "pressedTag");
    // The race-rank button hands over to the host at once; the others pop first.
    if (tag == kRaceRankTag) {
        menuAction(tag);
        return;
    }
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    CommFunc::doTanAnim(item, this, &LevelScene::menuCallBack);
}

void LevelScene::menuCallBack(ke::Node* item) { menuAction(item->getTag()); }

void LevelScene::menuAction(int tag)
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    switch (tag) {
    case kBackTag:
        leave();
        break;
    case kShareTag:
        // The screen is captured before the host is asked to show its share page.
        CommFunc::ScreenShootAndroid();
        MyShare::sendMsgToShowShare(HostCodes::kShareLevelSelect);
        break;
    case kMissionsTag: {
        // A second press while the list is open must not put another list on top of it.
        if (getChildByTag(kMissionsListTag)) break;
        TargetLayer* list = TargetLayer::create();
        if (!list) break;
        // The list's starting point for the drop: half its height above the window's middle. A
        // list 600 high in a window 960 high starts at y = 780.
        const float y = win.height / 2 + list->getContentSize().height / 2;
        list->setPosition(ke::Vec2(0, y));
        addChild(list, 1000, kMissionsListTag);
        CommFunc::doDropAnim(list, 0.15f, y, true, 0.1f);
        break;
    }
    case kRaceRankTag:
        // The address has to be built first, since threadStart copies it at once.
        buildRankUrl();
        threadStart();
        MyShare::sendMsgToOpenUrl(HostCodes::kPageRaceRanking);
        break;
    default:
        break;
    }
}

void LevelScene::leave()
{
    if (m_leaving || touched) return;
    // Set before the scene is replaced, so a second call during the transition cannot replace it
    // again.
    m_leaving = true;
    const int mode = AppState::shared().iCurMode;
    // Leaving between two rounds ends the match.
    if (mode == 9) GameScene::Clear();
    ke::Director* director = ke::Director::getInstance();
    if (KeyScheme::isSpecialMode(mode)) {
        director->replaceScene(ke::TransitionSlideInB::create(0.6f, SceneRouter::weekRace()));
    } else {
        director->replaceScene(ke::TransitionSlideInT::create(0.6f, SceneRouter::mainMenu()));
    }
}

// The back key closes what lies on top first: the mission list, then the download screen. Only
// when neither is open does it leave level select.
void LevelScene::keyBackClicked()
{
    if (auto* list = dynamic_cast<TargetLayer*>(getChildByTag(kMissionsListTag))) {
        list->doClose();
        return;
    }
    if (ke::Node* download = getChildByTag(kDownloadTag)) {
        SceneRouter::downloadScreenBack(download);
        return;
    }
    if (m_leaving || touched) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    leave();
}

// ---- race rank ------------------------------------------------------------------------------

void LevelScene::buildRankUrl() { sUrlPK = ResultScene::rankUrl(true); }

// Sends the rank post without holding up the screen. Nothing passed on refers to this layer, so
// the player may leave before the reply arrives.
void LevelScene::threadStart()
{
    // The client is made on the game thread (its reply pump runs there); the thread only queues.
    ke::HttpClient::getInstance();
#ifdef __EMSCRIPTEN__
    // No threads in the browser: the post is queued from the page's event loop, after this frame.
    emscripten_async_call(
        [](void* url) {
            // The browser call passes on only a bare pointer, so the address travels as a string
            // on the heap; taking ownership here frees it when the function ends.
            std::unique_ptr<std::string> owned(static_cast<std::string*>(url));
            thread_funcation(*owned);
        },
        new std::string(sUrlPK), 0);
#else
    try {
        // The thread gets its own copy of the address, so a later buildRankUrl cannot change it
        // midway. It is detached because nobody waits for it.
        std::thread(&LevelScene::thread_funcation, sUrlPK).detach();
    } catch (const std::exception& e) {
        ke::Log::warning("level select: no thread for the rank post (%s); not sent", e.what());
    }
#endif
}

// Runs outside the game thread, so it is static and touches neither the scene nor its fields.
void LevelScene::thread_funcation(std::string url)
{
    auto request = std::make_shared<ke::HttpRequest>();
    request->setUrl(url);
    request->setRequestType(ke::HttpRequest::Type::POST);
    request->setTag("rank");
    // The callback is a static method without a target object, so a reply that arrives after this
    // screen is gone still finds valid code.
    request->setResponseCallback(nullptr, &LevelScene::onHttpRequestCompletedScore);
    ke::HttpClient::getInstance()->send(request);
}

// The reply is only logged; no state depends on it, so a failed post changes nothing for the
// player.
void LevelScene::onHttpRequestCompletedScore(ke::HttpClient*, ke::HttpResponse* response)
{
    if (!response) return;
    if (!response->isSucceed()) {
        ke::Log::info("level select: rank post failed (%ld): %s", response->getResponseCode(),
                      response->getErrorBuffer().c_str());
        return;
    }
    ke::Log::info("LevelScene http = %s", response->getResponseDataString().c_str());
}
