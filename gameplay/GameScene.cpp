// The play scene: building a round, its flow from the count-in to the result, and hit testing.
#include "gameplay/GameScene.h"

#include "gameplay/RoundAssists.h"
#include "gameplay/RoundTools.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/ScreenShape.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"
#include "gameplay/LevelRecords.h"
#include "gameplay/LevelSource.h"
#include "gameplay/modes/PlayModeRules.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/actions/Animation.h"
#include "engine/actions/AnimationCache.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/LabelBMFont.h"
#include "engine/scene/LayerColor.h"
#include "engine/base/Log.h"
#include "engine/input/GestureDispatcher.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/input/Touch.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Family = KeyScheme::Family;

// Tag of the count-in digit. onPauseForeground() finds a running count-in by it and takes it away
// before starting another.
constexpr int kCountInTag = 777;
constexpr int kResultFlashTag = 778;
constexpr const char* kFont = "fonts/font_1.fnt";

SecureUserDefaults* store()
{
    return SecureUserDefaults::sharedUserDefault();
}

SoundManager* sound()
{
    return SoundManager::sharedSoundManager();
}

ke::Size winSize()
{
    return ke::Director::getInstance()->getWinSize();
}

// The format must hold one conversion for a long, such as "%ld". Text beyond 31 characters is cut,
// because the buffer also holds the closing null.
std::string printInt(const char* fmt, long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

// Reads the leading number and ignores what follows: "12px" gives 12, and text that does not begin
// with a number gives 0.
int toInt(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// A picture sprite, or nullptr when it cannot be read (the round goes on without it).
ke::Sprite* pictureSprite(const std::string& file)
{
    ke::Sprite* sprite = ke::Sprite::create(file);
    if (sprite == nullptr) {
        ke::Log::warning("play: picture \"%s\" could not be loaded", file.c_str());
    }
    return sprite;
}

// The shine over the time bar: 12 frames, registered while a play scene is on (its frames hold the
// play sheet, which could otherwise never leave the caches once the play scene has gone).
ke::Animation* shineAnimation()
{
    ke::AnimationCache* cache = ke::AnimationCache::getInstance();
    // The cache keeps one animation for all calls, so the frames are collected just once until
    // onExit() takes the entry out again.
    if (ke::Animation* animation = cache->getAnimation("pbshine")) {
        return animation;
    }
    std::vector<ke::SpriteFrame*> frames;
    for (int i = 0; i < 12; ++i) {
        frames.push_back(ke::SpriteFrameCache::getInstance()->getSpriteFrameByName(printInt("img_game_pb%ld.png", i)));
    }
    // Twelve frames of 0.1 s last 1.2 s, which ends well before playShine() comes round again
    // after 3 s.
    ke::Animation* animation = ke::Animation::createWithSpriteFrames(frames, 0.1f);
    cache->addAnimation(animation, "pbshine");
    return animation;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

ke::Scene* GameScene::scene()
{
    ke::Scene* scene = ke::Scene::create();
    scene->setTag(kSceneTag);
    // If the layer cannot be made, the scene is still returned, without a play layer; running()
    // then answers nullptr for it.
    if (GameScene* layer = GameScene::create()) {
        scene->addChild(layer, 0, kLayerTag);
    }
    return scene;
}

GameScene* GameScene::running()
{
    ke::Scene* scene = ke::Director::getInstance()->getRunningScene();
    // During a slide the director's running scene is the transition, which holds no play layer
    // under kLayerTag itself. Without this step a caller would get nullptr until the slide has
    // ended.
    if (auto* transition = dynamic_cast<ke::TransitionScene*>(scene)) {
        scene = transition->getInScene(); // the scene sliding in
    }
    if (scene == nullptr) {
        return nullptr;
    }
    return dynamic_cast<GameScene*>(scene->getChildByTag(kLayerTag));
}

GameScene* GameScene::create()
{
    // Built in two steps, so that a failing init() can be answered with nullptr. A finished layer
    // goes to the autorelease pool and has to be added to a parent, as scene() does, to stay
    // alive.
    auto* layer = new GameScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GameScene::GameScene()
{
    // Done in the constructor because init() and all it calls go through m_rules.
    readRound();
}

GameScene::~GameScene() = default;

// The round number, both sides' scores and the records are static, so they outlast the play scene
// of one round and carry over to the next. Clear() sets them back to zero.
int GameScene::g_nRound = 0;
int GameScene::m_nLeftRoundScore = 0;
int GameScene::m_nRightRoundScore = 0;
int GameScene::g_nRecord[5] = {0, 0, 0, 0, 0};

void GameScene::Clear()
{
    g_nRound = 0;
    m_nLeftRoundScore = 0;
    m_nRightRoundScore = 0;
    for (int& r : g_nRecord) r = 0;
}

void GameScene::readRound()
{
    // The rules object comes first, since the place in the level order, the score and the time are
    // all read through it.
    m_rules = PlayModeRules::create(AppState::shared().iCurMode);
    const RoundPlace place = m_rules->readRound();
    m_iStart = place.iStart;
    m_curLevel = place.curLevel;
    m_levelBase = place.levelBase;
    m_curScore = place.curScore;
    m_iProgerss = place.iProgerss;
}

bool GameScene::init()
{
    // The sprites of the special and two-player modes have a sheet of their own, which normal
    // levels leave unloaded: the director drops unused sheets at scene changes, and reading that
    // one again for every normal round would only cost time.
    ke::SpriteFrameCache* frames = ke::SpriteFrameCache::getInstance();
    std::vector<const char*> sheets{"game/game.plist"};
    if (AppState::shared().iCurMode != -1) {
        sheets.push_back("game/new_game.plist");
    }
    for (const char* sheet : sheets) {
        if (!frames->isSheetLoaded(sheet)) {
            frames->addSpriteFramesWithFile(sheet);
        }
    }
    MyShare::doReactive(2001);
    setKeypadEnabled(true);
    setTouchEnabled(true);
    setTouchPriority(0);
    setSwallowsTouches(true);
    m_roundState = kReady;
    // The order counts. initView() creates the frame and the level index; initMenu() places its
    // buttons by that frame; initData() places the pictures in it and loads the level.
    initView();
    initMenu();
    initData();
    scheduleUpdate();
    return true;
}

void GameScene::initView()
{
    const ke::Size win = winSize();
    // Stretch of the head strip to the window's width, with 800 as 1. It is used for that strip
    // alone; the frame and what belongs to it use ScreenShape::fitScale().
    const float k = win.width / 800.0f;
    AppState& state = AppState::shared();

    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) {
        addChild(bg, 0);
    }
    if (ke::Sprite* head = ke::Sprite::create("common/iv_head_bg.png")) {
        head->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        head->setPosition(win.width / 2, win.height);
        head->setScaleX(k);
        addChild(head, 1);
    }
    // Asked before the header is built, because the level number shown there is this index plus
    // one.
    m_levelIndex = m_rules->roundLevel(*this);
    std::vector<ke::Node*> header;
    if (m_rules->showsHeader()) {
        state.playLevelNo = m_levelIndex + 1;
        float x = 10.0f;
        const float y = win.height - 15.0f;
        // Adds one label at x and moves x to 5 points past its right edge, so the calls must come
        // in reading order. A label that cannot be made takes no room and is left out of the row
        // fitting.
        auto addHeaderLabel = [&](const std::string& text, int tag) {
            ke::LabelBMFont* label = ke::LabelBMFont::create(text, kFont);
            if (label == nullptr) {
                return;
            }
            label->setAnchorPoint(ke::Vec2(0.0f, 1.0f));
            label->setPosition(x, y);
            addChild(label, 2, tag);
            header.push_back(label);
            x += label->getContentSize().width * label->getScaleX() + 5.0f;
        };
        addHeaderLabel("Lv ", ke::Node::kInvalidTag);
        addHeaderLabel(printInt("%ld", state.playLevelNo), kLevelLabelTag);
        addHeaderLabel(printInt("(%ld)", m_curScore), kScoreLabelTag);
    }

    m_frame = ke::Sprite::create(m_rules->framePicture());
    if (m_frame == nullptr) {
        // Geometry hangs on the frame: an empty one of the design size keeps the round playable.
        m_frame = ke::Sprite::create();
        m_frame->setContentSize(ke::Size(780, 420));
    }
    // The frame and all inside it keep their drawn shape: one scale, centred (docs/screen-shapes.md).
    m_frame->setPosition(win.width / 2, win.height / 2);
    m_frame->setScale(ScreenShape::fitScale());
    addChild(m_frame, 0, kFrameTag);
    // A mode without a countdown gets no bar, time label or low-time frame. The later lookups by
    // tag then find nothing and skip their work.
    if (m_rules->hasCountdown()) {
        initTimeBar();
    }
    // The header labels end before the time bar (its low-time frame has the bar's place and size):
    // a long level number and score shrink together.
    // (On a narrow screen the frame, and the bar with it, lies lower: the labels then have the row.)
    if (const ke::Node* bar = getChildByTag(kLowTimeFrameTag)) {
        const ke::Rect barBox = bar->boundingBox();
        float labelsBottom = win.height;
        for (const ke::Node* label : header) {
            labelsBottom = std::min(labelsBottom, label->boundingBox().getMinY());
        }
        // When the bar's top reaches above the labels' lower edge they share a row, and the labels
        // must end 8 points before the bar. Otherwise they may run to 10 points before the
        // window's edge.
        const float right = barBox.getMaxY() > labelsBottom ? barBox.getMinX() - 8.0f : win.width - 10.0f;
        TextFit::fitRow(header, right, 5.0f);
    }
    // The mode adds its own nodes last, when the frame, the header and the bar can already be
    // found.
    m_rules->initView(*this);
}

// Builds the bar from the frame's top edge downwards. For a frame 420 high, centred at y 240 with
// scale 1, frameTop is 450, the bar lies at 427 and the time label at 409.
void GameScene::initTimeBar()
{
    const ke::Size win = winSize();
    const float s = ScreenShape::fitScale();
    const float frameTop = m_frame->getPositionY() + m_frame->getContentSize().height * m_frame->getScaleY() / 2;
    // The pieces all stand at one position, so each picture must carry its own offset within the
    // bar. Their tags are consecutive, and changePro() uses them to hide the pieces one after
    // another.
    for (int i = 0; i < kBarPieces; ++i) {
        if (ke::Sprite* piece = ke::Sprite::create(printInt("img_counter%ld.png", i + 1))) {
            piece->setAnchorPoint(ke::Vec2(0.5f, 0.0f));
            piece->setPosition(win.width / 2, frameTop - 18 * s);
            piece->setScale(s);
            addChild(piece, 2, kFirstBarPieceTag + i);
        }
    }
    const float barY = frameTop - 23 * s;
    ke::Sprite* barFrame = ke::Sprite::create("bg_time_kuang1.png");
    if (barFrame != nullptr) {
        barFrame->setPosition(win.width / 2, barY);
        barFrame->setScale(s);
        addChild(barFrame, 1);
    }
    if (ke::Sprite* lowTime = ke::Sprite::create("bg_time_kuang2.png")) {
        lowTime->setPosition(win.width / 2, barY);
        lowTime->setScale(s);
        // The blinking runs from the start, unseen. changePro() merely switches the visibility,
        // and also reads it to know whether the low-time sound has already been started.
        lowTime->setVisible(false);
        lowTime->runAction(ke::RepeatForever::create(
            ke::Sequence::createWith(ke::FadeOut::create(0.5f), ke::FadeIn::create(0.5f))));
        addChild(lowTime, 1, kLowTimeFrameTag);
    }
    if (ke::Sprite* plate = ke::Sprite::create("game/iv_score.png")) {
        plate->setPosition(win.width / 2, barY - 18 * s);
        plate->setScale(s);
        addChild(plate, 2);
    }
    if (ke::LabelBMFont* time = ke::LabelBMFont::create(printInt("%ld", m_iProgerss), kFont)) {
        time->setPosition(win.width / 2, barY - 18 * s);
        time->setScale(s);
        addChild(time, 3, kTimeLabelTag);
    }
    if (ke::Sprite* shine = ke::Sprite::create("img_game_pb0.png")) {
        shine->setPosition(win.width / 2, barY);
        shine->setScale(s);
        addChild(shine, 3, kShineTag);
        schedule(&GameScene::playShine, 3.0f);
    }
    // Must follow the creation of the pieces and the label, which changePro() finds by their tags.
    // It brings the bar to the time the round starts with.
    changePro(m_iProgerss);
}

void GameScene::playShine(float)
{
    ke::Node* shine = getChildByTag(kShineTag);
    ke::Animation* animation = shineAnimation();
    if (shine != nullptr && animation != nullptr && !animation->getFrames().empty()) {
        // Ends an animation that is still running, so that two of them do not set the frames of
        // the same sprite.
        shine->stopAllActions();
        shine->runAction(ke::Animate::create(animation));
    }
}

void GameScene::initMenu()
{
    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(0, 0);
    // The tag is needed before the first button is made: addMenuButton() looks the menu up by it
    // and leaves the button out when there is none.
    addChild(menu, 8, kMenuTag);
    // Right of the bar, clear of the header labels on the left; the mode's buttons follow leftwards.
    addMenuButton("btn_game_pause", kPauseButtonTag, 345);
    m_rules->initMenu(*this);
}

void GameScene::installTools()
{
    // m_tools stays null in a round for which this is not called; toolUsed() then answers false
    // and iChooseToolIndex() answers -1.
    m_tools = std::make_unique<RoundTools>(*this);
    m_tools->initMenu();
}

// Makes a button from the pictures stem + "1.png" and stem + "2.png". The offset counts from the
// window's middle in unscaled points: 345 at scale 1 in a window 800 wide puts the button at x
// 745. Presses arrive in doMenu() with the tag given here.
void GameScene::addMenuButton(const char* stem, int tag, float offset)
{
    auto* menu = dynamic_cast<ke::Menu*>(getChildByTag(kMenuTag));
    ke::Sprite* normal = ke::Sprite::create(std::string(stem) + "1.png");
    ke::Sprite* pressed = ke::Sprite::create(std::string(stem) + "2.png");
    // A button with a missing picture is left out without a message, and the round goes on.
    if (menu == nullptr || normal == nullptr || pressed == nullptr) {
        return;
    }
    // The buttons sit in the frame's band above the pictures.
    const ke::Size win = winSize();
    const float k = ScreenShape::fitScale();
    const float frameTop = m_frame->getPositionY() + m_frame->getContentSize().height * m_frame->getScaleY() / 2;
    ke::MenuItemSprite* item = ke::MenuItemSprite::create(normal, pressed, this, &GameScene::doMenu);
    item->setPosition(win.width / 2 + offset * k, frameTop - 31 * k);
    item->setScale(k);
    menu->addChild(item, 0, tag);
}

void GameScene::initData()
{
    AppState& state = AppState::shared();
    if (m_rules->savesRound()) {
        // The count and the list of finds are stored under separate keys. The count alone decides
        // in nextLevel() whether the round is a resumed one; the list says which marks to draw.
        m_foundNum = store()->getSecureIntForKey(KeyScheme::progress(Family::hasfound, state));
        const std::string saved = store()->getSecureStringForKey(KeyScheme::progress(Family::key_point_arr, state));
        for (const std::string& part : CommFunc::stringSplit(saved, "-")) {
            char* end = nullptr;
            const long index = std::strtol(part.c_str(), &end, 10);
            // Refuses an empty part as well as one with trailing text such as "3x". Without the
            // test an empty part would become 0 and mark the first difference as found.
            if (end == part.c_str() || *end != '\0') {
                ke::Log::warning("play: saved find \"%s\" is no difference index, skipped", part.c_str());
                continue;
            }
            m_foundIdxVec.push_back(static_cast<int>(index));
        }
        if (m_foundNum < 0) {
            m_foundNum = 0;
        }
    }
    // Comes after the saved finds are read, since nextLevel() picks the variant by m_foundNum and
    // draws the marks of m_foundIdxVec. levelLoaded() follows when pictures and geometry are in
    // place.
    nextLevel(m_levelIndex);
    m_rules->levelLoaded(*this);
    // Created last, after the pictures. Until then m_assists is null, which is why its users in
    // this class test it first. The callback passes a change of zoom on to the mode.
    m_assists = std::make_unique<RoundAssists>(*this, [this] { m_rules->zoomChanged(*this); });
}

// ---------------------------------------------------------------------------------------------
// Level and pictures

void GameScene::nextLevel(int level)
{
    AppState& state = AppState::shared();
    SecureUserDefaults* s = store();
    m_levelIndex = level;

    // 1. The variant: a resumed round keeps the stored one (saved with the round, so the saved
    //    marks come back on the pictures they were found on); a fresh round draws one.
    if (m_foundNum > 0) {
        m_variant = s->getSecureIntForKey(KeyScheme::lastindex(state));
        // The variant plus one becomes a picture suffix and the variant also goes into the record
        // key, so a stored value outside 0 to 2 must not get further.
        if (m_variant < 0 || m_variant > 2) {
            ke::Log::warning("play: stored picture variant %d is no variant, variant 0 is shown", m_variant);
            m_variant = 0;
        }
    } else {
        m_variant = static_cast<int>(GameRandom::next() % 3u);
    }

    // 2. Downloaded picture packs lie in the writable folder.
    if (LevelSource::needsDownloadFolder(level)) {
        ke::FileUtils* files = ke::FileUtils::getInstance();
        const std::string dir = files->getWritablePath() + "tmpDir/";
        std::vector<std::string> paths = files->getSearchPaths();
        // Taking the folder out before putting it in front keeps it from piling up in the list
        // level after level, and makes it the first place searched.
        paths.erase(std::remove(paths.begin(), paths.end(), dir), paths.end());
        paths.insert(paths.begin(), dir);
        files->setSearchPaths(paths);
    }

    // 3. The records.
    initMap(level, m_variant);

    // 4.-6. Both pictures inside the frame, and the geometry of the round.
    const float k = ScreenShape::fitScale();
    const float fx = m_frame->getPositionX();
    const float fy = m_frame->getPositionY();
    const float fw = m_frame->getContentSize().width;
    const float fh = m_frame->getContentSize().height;
    // Lower edge of both pictures, 18 unscaled points above the frame's lower edge. With a 780 x
    // 420 frame centred at (400, 240) and k = 1, y is 240 - 192 = 48 and baseX is 400 - 390 + 13 =
    // 23.
    const float y = fy - (fh / 2 - 18) * k;
    const float baseX = fx - fw * k / 2 + 13 * k;

    // Suffix 0 asks for the original picture. The changed one is asked for below with m_variant +
    // 1, thus 1 to 3.
    m_base = pictureSprite(LevelSource::pictureFile(modeNumber(m_rules->mode()), level, 0, state));
    if (m_base != nullptr) {
        m_base->setAnchorPoint(ke::Vec2(0, 0));
        m_base->setScaleX(state.scaleX);
        m_base->setScaleY(state.scaleY);
        m_base->setPosition(baseX, y);
        addChild(m_base, 1, kBaseTag);
    }
    m_altered = pictureSprite(LevelSource::pictureFile(modeNumber(m_rules->mode()), level, m_variant + 1, state));
    // Without the right picture the nominal width stands in, so that m_rightX and with it the hit
    // test keep a usable value.
    const float alteredWidth = m_altered != nullptr ? m_altered->getContentSize().width : kPictureWidth;
    // The right picture is set from its right edge, 13 unscaled points inside the frame, so the
    // gap in the middle takes up any difference in width.
    const float alteredX = fx + fw * k / 2 - 13 * k - alteredWidth * state.scaleX;
    if (m_altered != nullptr) {
        m_altered->setAnchorPoint(ke::Vec2(0, 0));
        m_altered->setScaleX(state.scaleX);
        m_altered->setScaleY(state.scaleY);
        m_altered->setPosition(alteredX, y);
        // In a mirrored mode the drawing alone is turned. placeMarks() therefore reckons the
        // mirrored x of a mark itself, and the rules' hitsRight() decides whether a tap on this
        // side hits.
        m_altered->setFlipX(m_rules->mirrorsRight());
        addChild(m_altered, 1, kAlteredTag);
    }
    m_leftX = baseX;
    m_rightX = alteredX;
    // Upper edge of the pictures, from which findDifference() measures downwards, because the
    // records count y from the top. It uses the nominal height, not that of the loaded picture.
    m_picTop = y + kPictureHeight * state.scaleY;

    // 7. The modes whose sprites cross the right picture draw them in a view clipped to it.
    if (m_rules->usesClipView()) {
        m_modeLayer = ke::Layer::create();
        m_clipView = ke::ScrollView::create(
            ke::Size(kPictureWidth * state.scaleX + 4, kPictureHeight * state.scaleY + 2), m_modeLayer);
        m_clipView->setPosition(alteredX, y);
        // The view serves for clipping; with its touches off it does not scroll under a finger.
        m_clipView->setTouchEnabled(false);
        addChild(m_clipView, 2);
    }

    // 8. The marks of a resumed round.
    checkPointArr();

    // 9. The covers, shown while the round is not running.
    const std::string coverFrame = CommFunc::getLocalizableBigPng("iv_pic_cover");
    const float coverX[2] = {baseX, alteredX};
    const int coverTag[2] = {kLeftCoverTag, kRightCoverTag};
    for (int i = 0; i < 2; ++i) {
        if (ke::Sprite* cover = ke::Sprite::create(coverFrame)) {
            cover->setAnchorPoint(ke::Vec2(0, 0));
            cover->setScaleX(state.scaleX);
        cover->setScaleY(state.scaleY);
            cover->setPosition(coverX[i] - 2, y - 1);
            // Layer 4 lies over the pictures (1) and the clip view (2) but under the flash (5).
            // The covers start visible and go when lodingGoBack() begins play.
            addChild(cover, 4, coverTag[i]);
        }
    }
}

// Fills the four edge lists from one record of the form "lefts|tops|rights|bottoms". In
// "10,200|20,40|60,260|70,90" difference 0 reaches from (10, 20) to (60, 70) and difference 1 from
// (200, 40) to (260, 90).
void GameScene::initMap(int level, int variant_)
{
    const AppState& state = AppState::shared();
    // Emptied before the lookup, so that a missing record leaves no differences rather than those
    // of the level before.
    m_arrStartXPos.clear();
    m_arrStartYPos.clear();
    m_arrEndXPos.clear();
    m_arrEndYPos.clear();
    const int mode = modeNumber(m_rules->mode());
    const std::string file = LevelSource::recordFile(mode, state);
    const std::string key = LevelSource::recordKey(mode, level, variant_, state);
    const std::string record = LevelRecords::record(file, key);
    if (record.empty()) {
        ke::Log::warning("play: no difference record \"%s\" in \"%s\"", key.c_str(), file.c_str());
        return;
    }
    const std::vector<std::string> lists = CommFunc::stringSplit(record, "|");
    std::vector<std::string>* targets[4] = {&m_arrStartXPos, &m_arrStartYPos, &m_arrEndXPos, &m_arrEndYPos};
    // With fewer than four lists in the record the others stay empty, and the shortest length,
    // which decides below, becomes 0. A fifth list is ignored.
    for (std::size_t i = 0; i < 4 && i < lists.size(); ++i) {
        *targets[i] = CommFunc::stringSplit(lists[i], ",");
    }
    // Entry i needs all four edges: a list that runs short limits the differences.
    const std::size_t n = std::min({m_arrStartXPos.size(), m_arrStartYPos.size(), m_arrEndXPos.size(), m_arrEndYPos.size()});
    if (n != m_arrStartXPos.size() || n != m_arrEndYPos.size() || n != m_arrStartYPos.size() || n != m_arrEndXPos.size()) {
        ke::Log::warning("play: record \"%s\" has lists of different lengths, %zu differences kept", key.c_str(), n);
        // Cut to one length because differenceRect() reads all four lists with the same index.
        // Lengths 5, 5, 4 and 5 leave four differences.
        for (std::vector<std::string>* list : targets) {
            list->resize(n);
        }
    }
}

void GameScene::checkPointArr()
{
    // Each restored mark also passes through the time bonus of placeMarks(). In a mode that saves
    // its rounds onEnter() later puts the stored time in place of that sum.
    for (int index : m_foundIdxVec) {
        showCircle_init(getParent(), index);
    }
}

// Gives the edges in picture coordinates, unscaled and with y counted from the top. For an index
// outside the record it returns false and leaves the four outputs as they were.
bool GameScene::differenceRect(int index, int& x0, int& y0, int& x1, int& y1) const
{
    if (index < 0 || index >= differenceCount()) {
        return false;
    }
    const auto i = static_cast<std::size_t>(index);
    x0 = toInt(m_arrStartXPos[i]);
    y0 = toInt(m_arrStartYPos[i]);
    x1 = toInt(m_arrEndXPos[i]);
    y1 = toInt(m_arrEndYPos[i]);
    return true;
}

bool GameScene::toolUsed() const
{
    return m_tools && m_tools->toolUsed();
}

int GameScene::iChooseToolIndex() const
{
    return m_tools ? m_tools->iChooseToolIndex() : -1;
}

bool GameScene::isFound(int index) const
{
    return std::find(m_foundIdxVec.begin(), m_foundIdxVec.end(), index) != m_foundIdxVec.end();
}

// ---------------------------------------------------------------------------------------------
// Entering and leaving the stage

void GameScene::onEnter()
{
    ke::Layer::onEnter();
    AppState& state = AppState::shared();
    // Clears a request left from before this scene; otherwise the first clock tick would hold the
    // round and count in again.
    state.restartAfterShare = false;
    store()->setSecureIntForKey(KeyScheme::kStartLevelCount,
                                store()->getSecureIntForKey(KeyScheme::kStartLevelCount) + 1);
    if (m_rules->savesRound()) {
        // The saved time wins over the bonus of the restored marks.
        m_iProgerss = timeKeyValue();
        // clearSavedRound() stores 0, so a finished or failed round starts the next one with the
        // full time. Values beyond the full time are replaced in the same way.
        if (m_iProgerss <= 0 || m_iProgerss > kFullTime) {
            m_iProgerss = kFullTime;
        }
        changePro(m_iProgerss);
    }
    state.curSceneTag = 1002;
    ke::Director::getInstance()->getGestureDispatcher()->addDelegate(this);
    // A mode's first level waits for its help page; the page starts the round when it is touched.
    if (m_rules->showsModeHelp() && m_curLevel == 0 && m_iStart == 0 && getChildByTag(kModeHelpTag) == nullptr) {
        if (ke::Layer* help = SceneRouter::modeHelp()) {
            addChild(help, 50, kModeHelpTag);
            // No count-in is started here. Until helpCallBack() is called the round stays in its
            // ready state and the clock is not scheduled.
            return;
        }
    }
    helpCallBack();
}

void GameScene::onExit()
{
    ke::Director::getInstance()->getGestureDispatcher()->removeDelegate(this);
    // The clock is stopped before saving, so the stored time is the last one the round reached.
    unschedule(&GameScene::updateTime);
    saveUnfinishedRound();
    ke::AnimationCache::getInstance()->removeAnimation("pbshine");
    ke::Layer::onExit();
}

void GameScene::saveUnfinishedRound()
{
    // A round still in its first count-in has nothing new to store. A failed or won one has
    // already cleared its keys, and saving it here would bring it back as a resumable round.
    if ((m_roundState == kPlaying || m_roundState == kPaused) && m_rules->savesRound()) {
        saveRound();
    }
}

void GameScene::saveRound()
{
    const AppState& state = AppState::shared();
    SecureUserDefaults* s = store();
    s->setSecureIntForKey(KeyScheme::progress(Family::hasfound, state), m_foundNum);
    // The variant is stored with the finds because their indexes are valid for its record alone.
    s->setSecureIntForKey(KeyScheme::lastindex(state), m_variant);
    setTimeKeyValue(m_iProgerss);
    std::string joined;
    for (std::size_t i = 0; i < m_foundIdxVec.size(); ++i) {
        // Finds 2, 0 and 4 are stored as "2-0-4", in the order they were made; initData() splits
        // at the same sign.
        joined += printInt(i + 1 < m_foundIdxVec.size() ? "%ld-" : "%ld", m_foundIdxVec[i]);
    }
    s->setSecureStringForKey(KeyScheme::progress(Family::key_point_arr, state), joined);
}

// Clears the stored time and the list of finds. The count goes too when clearFound is set;
// runWin() leaves it, and showWin() sets it to 0 once the win picture has played.
void GameScene::clearSavedRound(bool clearFound)
{
    const AppState& state = AppState::shared();
    if (clearFound) {
        store()->setSecureIntForKey(KeyScheme::progress(Family::hasfound, state), 0);
    }
    setTimeKeyValue(0);
    store()->setSecureStringForKey(KeyScheme::progress(Family::key_point_arr, state), "");
}

int GameScene::timeKeyValue() const
{
    return store()->getSecureIntForKey(KeyScheme::progress(Family::PLAY_TIME, AppState::shared()));
}

void GameScene::setTimeKeyValue(int value)
{
    store()->setSecureIntForKey(KeyScheme::progress(Family::PLAY_TIME, AppState::shared()), value);
}

// ---------------------------------------------------------------------------------------------
// Round flow

void GameScene::helpCallBack()
{
    // The count-in merely queues actions and returns, so the mode's roundStart() runs before the
    // first digit is seen.
    lodingGo(0);
    m_rules->roundStart(*this);
}

// Shows one digit and calls itself for the next from the digit's last action, for steps 0 to 3.
// With the opening wait of 0.7 s and 0.6 s for each step, play begins after about 3.1 s.
void GameScene::lodingGo(int step)
{
    const ke::Size win = winSize();
    ke::Sprite* digit = ke::Sprite::create(printInt("loading%ld.png", step));
    if (digit == nullptr) {
        // An empty sprite carries the actions when the picture is missing. Without it the chain
        // would break and the round would not begin.
        digit = ke::Sprite::create();
    }
    digit->setPosition(win.width / 2, win.height / 2);
    addChild(digit, 10, kCountInTag);
    std::vector<ke::FiniteTimeAction*> steps;
    if (step == 0) {
        // The first digit stays hidden during the opening wait and is shown by the action queued
        // right after it.
        digit->setVisible(false);
        steps.push_back(ke::DelayTime::create(0.7f));
        steps.push_back(ke::Show::create());
    }
    steps.push_back(ke::CallFunc::create([step] { sound()->playSound(step == 3 ? "snd_dong.mp3" : "snd_ding.mp3"); }));
    steps.push_back(ke::Spawn::createWith(ke::ScaleTo::create(0.6f, 2.0f), ke::FadeOut::create(0.3f)));
    steps.push_back(ke::CallFuncN::create([this, step](ke::Node* node) {
        // The old digit goes before the next is added, so a single node carries the count-in tag
        // at a time.
        node->removeFromParentAndCleanup(true);
        if (step < 3) {
            lodingGo(step + 1);
        } else {
            lodingGoBack();
        }
    }));
    digit->runAction(ke::Sequence::create(steps));
}

void GameScene::lodingGoBack()
{
    // Ends a count-in, both the first one and the one after an interruption. The clock is
    // scheduled from here, at an interval the mode chooses, so no time is lost while the digits
    // run.
    m_roundState = kPlaying;
    schedule(&GameScene::updateTime, m_rules->tickInterval(*this));
    showCovers(false);
    sound()->playBgMusic("bg_scene.mp3", true);
    sound()->playSound("snd_flash.mp3");
    flashScreen();
}

void GameScene::flashScreen()
{
    const ke::Size win = winSize();
    const AppState& state = AppState::shared();
    // changePro() starts this sound just when the low-time frame turns visible. After a hold the
    // frame may still be visible although the sound was stopped, so it is started again here.
    if (m_iProgerss <= 250) {
        sound()->playSound("snd_ekg.mp3", true);
    }
    const float k = ScreenShape::fitScale();
    const float height = (m_base != nullptr ? m_base->getContentSize().height : kPictureHeight) * state.scaleY;
    // As drawn the flash stood 17 points above the pictures and a point short of their outer
    // edges; it now lies exactly on them (classic: as drawn).
    const bool drawn = Assists::classic();
    const float pictureWidth = (m_altered != nullptr ? m_altered->getContentSize().width : kPictureWidth) * state.scaleX;
    const float width = drawn ? m_frame->getContentSize().width * k - 28 * state.scaleX : m_rightX + pictureWidth - m_leftX;
    ke::LayerColor* flash = ke::LayerColor::create(ke::Color4B(255, 255, 255, 255), width, height);
    // m_picTop is the upper edge of the pictures, and a node placed by its lower left corner needs
    // the lower one, hence the height taken off.
    const float bottom = drawn ? win.height / 2 - height / 2 - 5 * state.scaleY : m_picTop - height;
    flash->setPosition(drawn ? win.width / 2 - width / 2 : m_leftX, bottom);
    // updateTime() looks for this tag: with the assists on, the countdown waits until the flash
    // removes itself, 0.15 + 0.6 = 0.75 s after its start.
    addChild(flash, 5, kFlashTag);
    flash->runAction(ke::Sequence::createWith(ke::DelayTime::create(0.15f), ke::FadeOut::create(0.6f),
                                              ke::RemoveSelf::create()));
    m_rules->flashScreen(*this);
    selectMode();
}

void GameScene::selectMode()
{
    m_rules->selectMode(*this);
}

void GameScene::removeModeSp()
{
    m_rules->removeModeSp(*this);
}

void GameScene::update(float dt)
{
    // Runs from init() on, thus also during the count-in and while the round is held, unlike
    // updateTime(), which starts with play.
    m_rules->update(*this, dt);
    if (m_assists) {
        m_assists->update(dt);
    }
}

void GameScene::updateTime(float)
{
    AppState& state = AppState::shared();
    // While this is set neither the countdown nor the mode's tick runs, and a restart request
    // stays set for a later tick.
    if (m_isFrozen) {
        return;
    }
    if (state.restartAfterShare) {
        state.restartAfterShare = false;
        // onPauseForeground() leaves a paused round alone, so the state has to be set to playing
        // first for its count-in to begin.
        m_roundState = kPlaying;
        ke::Log::info("update bRestart");
        onPauseForeground();
        return;
    }
    // The clock waits while the flash still washes the pictures out: the player cannot look yet
    // (as designed it counts from the flash's start).
    const bool washedOut = Assists::on() && getChildByTag(kFlashTag) != nullptr;
    if (m_roundState == kPlaying && m_rules->hasCountdown() && !washedOut) {
        // Time runs out in two ticks: one takes it from 1 to 0 and draws the empty bar, the next
        // finds 0 and calls runTimeUp(). The armed flag matters because the clock stays scheduled,
        // and later ticks would otherwise start the time-up picture again.
        if (m_iProgerss >= 1) {
            --m_iProgerss;
            changePro(m_iProgerss);
        } else if (m_timeUpArmed) {
            // Once the time is up the bar stays empty while the time-up picture plays.
            m_timeUpArmed = false;
            runTimeUp();
        }
    }
    // The mode's tick is not tied to the countdown: it also comes while the round is paused or the
    // flash still shows.
    m_rules->tick(*this);
}

// Draws a time value; it does not store one. Each part is skipped when its node is absent, so it
// can be called in modes without a bar.
void GameScene::changePro(int progress)
{
    if (auto* label = dynamic_cast<ke::LabelBMFont*>(getChildByTag(kTimeLabelTag))) {
        label->setString(printInt("%ld", progress));
    }
    if (ke::Node* lowTime = getChildByTag(kLowTimeFrameTag)) {
        if (progress > kLowTime) {
            // Sound and frame change at the crossing of the limit alone. Acting on each call would
            // start the looping sound anew with every tick.
            if (lowTime->isVisible()) {
                lowTime->setVisible(false);
                sound()->stopSound();
            }
        } else if (!lowTime->isVisible()) {
            lowTime->setVisible(true);
            sound()->playSound("snd_ekg.mp3", true);
        }
    }
    if (!m_rules->hasCountdown()) {
        return;
    }
    for (int i = 0; i < kBarPieces; ++i) {
        if (ke::Node* piece = getChildByTag(kFirstBarPieceTag + i)) {
            // Pieces with low numbers go first. At 500, piece 14 needs more than 1000 - 483 = 517
            // and is hidden, while piece 15 needs more than 484.8 and still shows.
            piece->setVisible(static_cast<double>(progress) > 1000.0 - 32.2 * static_cast<double>(i + 1));
        }
    }
}

void GameScene::runTimeUp()
{
    sound()->stopSound();
    sound()->stopBgMusic();
    sound()->playSound("snd_timesup.mp3");
    // The 0.3 s fade-in and this 0.5 s fade pass before isFuhuo() decides between the revive offer
    // and the failed round.
    flashResult("bg_result_lose.png",
                ke::Spawn::createWith(ke::ScaleTo::create(0.5f, 1.5f), ke::FadeOut::create(0.5f)),
                [this] { isFuhuo(); });
}

void GameScene::flashResult(const char* picture, ke::FiniteTimeAction* fade, std::function<void()> then)
{
    ke::Sprite* flash = ke::Sprite::create(picture);
    if (flash == nullptr) {
        // The flow of the round hangs on this callback, so a missing picture must not swallow it;
        // the next step then follows at once.
        then();
        return;
    }
    const ke::Size win = winSize();
    flash->setPosition(win.width / 2, win.height / 2);
    // Starts transparent, since the sequence begins by fading the picture in.
    flash->setOpacity(0);
    addChild(flash, 9, kResultFlashTag);
    flash->runAction(ke::Sequence::createWith(ke::FadeIn::create(0.3f), fade,
                                              ke::CallFunc::create(std::move(then)), ke::RemoveSelf::create()));
}

void GameScene::isFuhuo()
{
    if (!m_rules->hasCountdown()) {
        return;
    }
    AppState& state = AppState::shared();
    // The next variant in the cycle 0, 1, 2, 0 after the one just played (which is what the
    // slot stores while a round of it is saved).
    store()->setSecureIntForKey(KeyScheme::lastindex(state), m_variant > 1 ? 0 : m_variant + 1);
    // With payType 0, or on the first level of a run, no revive is offered and the round fails
    // directly.
    if (state.payType == 0 || m_curLevel <= 0) {
        fail();
        return;
    }
    // This state stops the countdown and keeps onPauseForeground() from starting a count-in under
    // the offer.
    m_roundState = kReviveOffered;
    sound()->playSound("snd_pause.mp3");
    showCovers(true);
    if (getChildByTag(kDimLayerTag) == nullptr) {
        addChild(BlackBackLayer::create(), 10, kDimLayerTag);
        dropDialog(SceneRouter::reviveOffer(), 10);
    }
}

void GameScene::fail()
{
    // Set before the saved data is cleared; when the scene is left, saveUnfinishedRound() then
    // does not write the round back.
    m_roundState = kFailed;
    clearSavedRound(true);
    m_rules->roundEnd(*this, false);
    unschedule(&GameScene::updateTime);
    // m_foundNum is kept here, unlike after a win, because showResult() hands it to the result
    // scene of a lost round.
    m_isWin = false;
    // The review of what was missed, when the assists are on, comes before the result.
    scheduleOnce(
        [this](float) {
            // When startReview() takes over it returns true and calls showResult() itself at its
            // end. On false, or without assists, the result follows here, so it is shown once on
            // either path.
            if (!m_assists || !m_assists->startReview([this] { showResult(); })) {
                showResult();
            }
        },
        0.5f, "showResult");
}

void GameScene::runWin()
{
    clearSavedRound(false);
    // addTime() normally raises the time without drawing it, so the bonus of the last find would
    // not be seen without this call.
    changePro(m_iProgerss);
    m_roundState = kRoundOver;
    sound()->stopBgMusic();
    // Must follow changePro(), which may have just started the low-time sound.
    sound()->stopSound();
    sound()->playSound("snd_got.mp3");
    // The picture takes 0.3 + 0.6 + 0.6 = 1.5 s, then showWin() closes the round and waits another
    // second before the result.
    flashResult("bg_result_win.png",
                ke::Sequence::createWith(
                    ke::Spawn::createWith(ke::FadeOut::create(0.6f), ke::ScaleTo::create(0.6f, 1.5f)),
                    ke::DelayTime::create(0.6f)),
                [this] { showWin(); });
}

void GameScene::showWin()
{
    ke::Log::info("play: round won");
    m_roundState = kRoundOver;
    m_foundNum = 0;
    store()->setSecureIntForKey(KeyScheme::progress(Family::hasfound, AppState::shared()), 0);
    // The mode can still read here which differences were found, as the list is cleared after this
    // call; the count is already 0.
    m_rules->roundEnd(*this, true);
    m_foundIdxVec.clear();
    m_isWin = true;
    unschedule(&GameScene::updateTime);
    scheduleOnce([this](float) { showResult(); }, 1.0f, "showResult");
    setTimeKeyValue(0);
}

void GameScene::showResult()
{
    // A won round loses its marks before the slide to the result begins; a lost one leaves with
    // them still drawn.
    if (m_isWin) {
        removeMarks();
    }
    // The number has two meanings for the result scene: the time left after a win, the count of
    // finds after a loss. The tool flag beside it can be set after a win alone.
    const int value = m_isWin ? m_iProgerss : m_foundNum;
    const bool flag = m_isWin && toolUsed();
    ke::Scene* result = SceneRouter::resultScene(m_isWin, m_iStart, m_curLevel, value, flag);
    ke::Director::getInstance()->replaceScene(ke::TransitionSlideInB::create(0.5f, result));
}

void GameScene::dismissDimLayer()
{
    if (auto* dim = dynamic_cast<BlackBackLayer*>(getChildByTag(kDimLayerTag))) {
        dim->disappear();
        // The tag is dropped at once, so a new pause does not mistake a layer on its way out for
        // its own and opens a dialog as usual.
        dim->setTag(ke::Node::kInvalidTag);
    }
}

void GameScene::resumeRound()
{
    // The clock stays scheduled during a pause and merely skips the countdown, so changing the
    // state is enough to let the time run on, without a count-in.
    m_roundState = kPlaying;
    liftDialog();
}

void GameScene::liftDialog()
{
    showCovers(false);
    dismissDimLayer();
}

void GameScene::resumeWithCountIn()
{
    // The count-in of the foreground step holds the round again and ends in play.
    m_roundState = kPlaying;
    // The covers are not lifted here as in liftDialog(): they stay over the pictures until the new
    // count-in has ended.
    dismissDimLayer();
    onPauseForeground();
}

void GameScene::showCovers(bool shown)
{
    for (int tag : {kLeftCoverTag, kRightCoverTag}) {
        if (ke::Node* cover = getChildByTag(tag)) {
            cover->setVisible(shown);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Menu, back key, pause

void GameScene::doMenu(ke::Ref* sender)
{
    auto* item = dynamic_cast<ke::Node*>(sender);
    // The mode is asked first; when it answers true the command is done and the common ones below
    // are not tried.
    if (item == nullptr || m_rules->doMenu(*this, item->getTag())) {
        return;
    }
    switch (item->getTag()) {
    case kPauseButtonTag:
        if (inPlay()) {
            CommFunc::doTanAnim(item, [this](ke::Node*) {
                // Tested again because the button's animation runs in between, and the round may
                // have been won, lost or held by then.
                if (inPlay()) {
                    pauseRound(false);
                }
            });
        }
        break;
    case kReplayCommand:
        // Leaving a paused round this way passes through onExit(), which stores it if the mode
        // saves its rounds.
        ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.6f, SceneRouter::levelScene(0, 0)));
        break;
    case kHomeCommand:
        ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.6f, SceneRouter::mainMenu()));
        break;
    default:
        break;
    }
}

// Shared first half of pauseRound() and showMissions(); the caller adds the dialog. Other sounds
// are stopped before soundFile is played, as the reverse order would cut it off.
void GameScene::holdRound(const char* soundFile)
{
    removeModeSp();
    m_roundState = kPaused;
    sound()->pauseBgMusic();
    sound()->stopSound();
    sound()->playSound(soundFile);
    showCovers(true);
}

void GameScene::pauseRound(bool fromBackKey)
{
    holdRound(fromBackKey ? "snd_pause.mp3" : "snd_btn.mp3");
    // The dim layer doubles as the sign that a dialog is open, so a second pause adds neither
    // another layer nor another menu.
    if (getChildByTag(kDimLayerTag) == nullptr) {
        addChild(BlackBackLayer::create(), 1000, kDimLayerTag);
        dropDialog(SceneRouter::pauseMenu(), 1000);
    }
}

void GameScene::dropDialog(ke::Node* dialog, int zOrder)
{
    if (dialog == nullptr) {
        return;
    }
    // Window middle plus half the dialog's height: 240 + 150 = 390 for a dialog 300 high in a
    // window 480 high. The same y is handed to the drop animation.
    const float y = winSize().height / 2 + dialog->getContentSize().height / 2;
    dialog->setPosition(ke::Vec2(0, y));
    addChild(dialog, zOrder, kDialogTag);
    CommFunc::doDropAnim(dialog, 0.15f, y, true, 0.1f);
}

void GameScene::showMissions()
{
    // Paused as for the pause dialog, but the missions list takes the dialog's place.
    holdRound("snd_btn.mp3");
    if (getChildByTag(kDimLayerTag) == nullptr) {
        addChild(BlackBackLayer::create(), 1000, kDimLayerTag);
    }
    // Tested apart from the dim layer, so the list can be put over a layer that is already there.
    if (getChildByTag(kMissionsDialogTag) == nullptr) {
        if (ke::Layer* missions = SceneRouter::missionsList()) {
            addChild(missions, 1000, kMissionsDialogTag);
        }
    }
}

void GameScene::keyBackClicked()
{
    // An open missions list takes the key before the pause does. In other states outside play the
    // key has no effect.
    if (ke::Node* missions = getChildByTag(kMissionsDialogTag)) {
        SceneRouter::closeMissionsList(missions);
        return;
    }
    if (inPlay()) {
        pauseRound(true);
    }
}

void GameScene::onPauseForeground()
{
    // A round still waiting under its mode's help page has not started: nothing to pause or replay.
    if (getChildByTag(kModeHelpTag) != nullptr) {
        return;
    }
    // Rounds already held or decided stay as they are. One in play, or still in its first
    // count-in, goes on below and is counted in afresh.
    if (m_roundState == kPaused || m_roundState == kReviveOffered || m_roundState == kFailed ||
        m_roundState == kRoundOver) {
        return;
    }
    // Holds the countdown while the digits run and lets onExit() save the round during that time;
    // lodingGoBack() sets it to playing again.
    m_roundState = kPaused;
    showCovers(true);
    removeModeSp();
    // A count-in still running is replaced by the new one.
    while (ke::Node* digit = getChildByTag(kCountInTag)) {
        // Stopped before removal, since the digit's last action would otherwise start its next
        // step beside the new count-in.
        digit->stopAllActions();
        digit->removeFromParentAndCleanup(true);
    }
    lodingGo(0);
}

// ---------------------------------------------------------------------------------------------
// Hit testing and marks

bool GameScene::onTouchBegan(ke::Touch* touch)
{
    // Returning false leaves the touch to others. From here on the scene answers true, so a touch
    // outside play or beside the pictures is taken without effect.
    if (!m_rules->claimsTouch(*this)) {
        return false;
    }
    // The review is skipped by a tap; zoomed, a tap waits for the finger to lift (it may pan).
    if (m_assists && m_assists->touchBegan(touch)) {
        return true;
    }
    if (!inPlay()) {
        return true;
    }
    const ke::Vec2 p = touch->getLocation();
    if (!inPictureBand(p.y)) {
        return true;
    }
    // The mode's sprites take the touch first; some modes test where the finger lifts.
    if (m_rules->touchBegan(*this, touch)) {
        // Reached when the mode leaves the touch to the scene; the tap is then tested where the
        // finger came down.
        tapAt(p);
    }
    return true;
}

void GameScene::onTouchMoved(ke::Touch* touch)
{
    if (m_assists && m_assists->touchMoved(touch)) {
        return;
    }
    m_rules->touchMoved(*this, touch);
}

void GameScene::onTouchEnded(ke::Touch* touch)
{
    bool tap = false;
    if (m_assists && m_assists->touchEnded(touch, tap)) {
        // A held tap is tested where it began, as every tap is.
        const ke::Vec2 start = touch->getStartLocation();
        // The mode has not seen this touch yet, because onTouchBegan() returned as soon as the
        // assists held it. Its touchBegan() is therefore asked now, before the tap counts.
        if (tap && inPlay() && inPictureBand(start.y) && m_rules->touchBegan(*this, touch)) {
            tapAt(start);
        }
        return;
    }
    // A mode that tests where the finger lifts returns true here, and the tap is tested at the end
    // point instead of the start.
    if (m_rules->touchEnded(*this, touch)) {
        tapAt(touch->getLocation());
    }
}

void GameScene::onTouchCancelled(ke::Touch* touch)
{
    if (m_assists) {
        m_assists->touchCancelled(touch);
    }
}

bool GameScene::onWheel(const ke::Vec2& location, float steps)
{
    return m_assists && m_assists->wheel(location, steps);
}

bool GameScene::onPinch(const ke::Vec2& centre, float factor)
{
    return m_assists && m_assists->pinch(centre, factor);
}

void GameScene::tapAt(const ke::Vec2& screen)
{
    // A zoomed view tests the point of the 1x layout under the finger.
    const ke::Vec2 p = m_assists ? m_assists->layoutPoint(screen) : screen;
    bool isLeft = false;
    bool inside = false;
    int index = findDifference(p.x, p.y, isLeft, inside);
    // The margin is tried in a second pass, after the exact one has failed. A tap exactly inside
    // one difference is thus not given to a neighbour that reaches it by its margin and stands
    // earlier in the list.
    if (index < 0 && inside && RoundAssists::tapSlack() > 0) {
        index = findDifference(p.x, p.y, isLeft, inside, RoundAssists::tapSlack());
    }
    if (index >= 0) {
        markFind(index, isLeft);
    } else if (inside) {
        // The mode gets the point on the screen, not the one in the unzoomed layout that the test
        // used.
        m_rules->missed(*this, screen);
    }
}

// Returns the first unfound difference under the point, or -1. inside tells whether a picture was
// hit at all, which separates a wrong tap from one beside the pictures. slack widens the rectangle
// on all four sides, in screen points.
int GameScene::findDifference(float tx, float ty, bool& isLeft, bool& inside, int slack) const
{
    const AppState& state = AppState::shared();
    const float width = kPictureWidth * state.scaleX;
    // A locked side counts as outside, so a tap on it is neither a find nor a miss.
    const bool onLeft = tx >= m_leftX && tx <= m_leftX + width && !m_leftLocked;
    const bool onRight = tx >= m_rightX && tx <= m_rightX + width && !m_rightLocked;
    inside = onLeft || onRight;
    isLeft = false;
    if (!inside) {
        ke::Log::debug("====出界了====");
        return -1;
    }
    // Distance from the pictures' upper edge: with m_picTop at 408 a tap at y 300 gives 108, to be
    // compared with the record's y values after scaling.
    const int dy = std::abs(static_cast<int>(ty - m_picTop));
    const float dx = onLeft ? tx - m_leftX : tx - m_rightX;
    for (int i = 0; i < differenceCount(); ++i) {
        // A tap on a difference already found is passed over, and ends as a miss unless an unfound
        // one lies there too.
        if (isFound(i)) {
            continue;
        }
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        differenceRect(i, x0, y0, x1, y1);
        // The record is in picture pixels and the tap in screen points. With a scale of 0.5, x0 =
        // 101 becomes 50 after cutting, and 46 with a slack of 4.
        const int x0s = static_cast<int>(static_cast<float>(x0) * state.scaleX) - slack;
        const int y0s = static_cast<int>(static_cast<float>(y0) * state.scaleY) - slack;
        const int x1s = static_cast<int>(static_cast<float>(x1) * state.scaleX) + slack;
        const int y1s = static_cast<int>(static_cast<float>(y1) * state.scaleY) + slack;
        if (dy < y0s || dy > y1s) {
            continue;
        }
        if (onLeft) {
            if (dx >= static_cast<float>(x0s) && dx <= static_cast<float>(x1s)) {
                isLeft = true;
                return i;
            }
        } else if (m_rules->hitsRight(dx, width, x0s, x1s)) {
            isLeft = m_rules->rightFindIsLeft();
            return i;
        }
    }
    return -1;
}

void GameScene::wrongTap()
{
    ke::Log::debug("点错了。。。。。。。。");
    sound()->playSound("Chester_bounce_4.mp3");
    if (m_roundState == kAutoSolving || m_roundState == kFrozen) {
        return;
    }
    // With 60 left the result is -40 and becomes 1: a wrong tap does not end the round by itself,
    // the clock does so afterwards. The bar shows the loss at the next tick.
    m_iProgerss -= 100;
    if (m_iProgerss <= 0) {
        m_iProgerss = 1;
    }
}

void GameScene::showCircle(ke::Node* scene, int index, bool isLeft)
{
    static const char* const kSounds[5] = {"snd_right1.mp3", "snd_right2.mp3", "snd_right3.mp3", "snd_right4.mp3",
                                           "snd_right5.mp3"};
    // The count already includes this find, so the first plays sound 1 and the fifth sound 5. The
    // clamp keeps later finds on the fifth and a count of 0 on the first.
    sound()->playSound(kSounds[std::clamp(m_foundNum, 1, 5) - 1]);
    placeMarks(index, m_rules->markFrame(isLeft));
    (void)scene;
    if (m_assists) {
        m_assists->refreshCounter();
    }
    // Scoring comes last, when the mark is drawn, the time bonus given and the find counted.
    m_rules->scoreFind(*this, index, isLeft);
}

void GameScene::markFind(int index, bool isLeft)
{
    // List and count are updated before showCircle(), which takes its sound from the count.
    m_foundIdxVec.push_back(index);
    ++m_foundNum;
    showCircle(getParent(), index, isLeft);
}

void GameScene::addTime(int steps)
{
    // The bonus is cut at the full time: at 50 below it, 150 steps add just 50.
    m_iProgerss = std::min(kFullTime, m_iProgerss + steps);
    // In the frozen state the value is drawn here. Otherwise the next tick of the countdown or
    // runWin() draws it.
    if (m_roundState == kFrozen) {
        changePro(m_iProgerss);
    }
}

// Replaces the list and sets the count to match. It draws no marks; checkPointArr() does that for
// the list.
void GameScene::restoreFinds(std::vector<int> found)
{
    m_foundIdxVec = std::move(found);
    m_foundNum = static_cast<int>(m_foundIdxVec.size());
}

void GameScene::showCircle_init(ke::Node*, int index)
{
    // A restored find gets its red mark without sound or scoring, as it was scored when it was
    // made.
    placeMarks(index, "circle_red.png");
}

void GameScene::placeMarks(int index, const char* frame)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // An index from stored data may not fit the record. It is refused before the bonus, so it
    // brings no time and no mark.
    if (!differenceRect(index, x0, y0, x1, y1)) {
        ke::Log::warning("play: found difference %d is not in the record", index);
        return;
    }
    // Differences found while the round solves itself bring no time.
    if (m_roundState != kAutoSolving) {
        addTime(150);
    }
    const float cx = static_cast<float>((x0 + x1) / 2);
    // Records count y from the top, nodes from the bottom. Edges 20 and 70 have their middle at
    // 45, so the mark stands 45 below the picture's upper edge.
    const float cy = kPictureHeight - static_cast<float>((y0 + y1) / 2);
    // The mark's scale follows the size of the difference: 50 pixels wide gives 0.5, 100 gives 1.
    const float sx = static_cast<float>(x1 - x0) / 100.0f;
    const float sy = static_cast<float>(y1 - y0) / 100.0f;
    // Marks are children of the picture and take its scale and position from it, so picture
    // coordinates are used here without the screen's scale.
    addMark(m_base, cx, cy, sx, sy, frame);
    addMark(m_altered, m_rules->mirrorsRight() ? kPictureWidth - cx : cx, cy, sx, sy, frame);
}

void GameScene::addMark(ke::Node* picture, float x, float y, float sx, float sy, const char* frame)
{
    // Each side is handled on its own: if one picture is missing, the other still gets its mark.
    if (picture == nullptr) {
        return;
    }
    ke::Sprite* mark = ke::Sprite::create(frame);
    if (mark == nullptr) {
        return;
    }
    mark->setPosition(x, y);
    mark->setScaleX(sx);
        mark->setScaleY(sy);
    picture->addChild(mark, 1);
}

void GameScene::removeMarks()
{
    for (ke::Sprite* picture : {m_base, m_altered}) {
        if (picture != nullptr) {
            // Takes all children of the picture, so anything else hung on it would go with the
            // marks.
            picture->removeAllChildren();
        }
    }
}
