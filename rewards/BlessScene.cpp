// The lucky draw (see BlessScene.h).
#include "rewards/BlessScene.h"

#include "rewards/BlessGetLayer.h"
#include "rewards/BlessSprite.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/GameRandom.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/SceneRouter.h"
#include "foundation/ScreenShape.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerProtocol.h"
#include "foundation/SoundManager.h"
#include "foundation/updateNode.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/base/Device.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace {

// Runs the lucky draw screen. Building goes from the cells of both tables through layout to the
// menu, each stage using sizes or nodes of the one before. The draw button only asks the host
// about the network; a per-frame check takes the answer and starts the draw, which charges a
// stored count, picks the winning cell and lets the light step towards it. The stop grants the
// prize and opens the popup. The stored counts, the wait in AppState and the lock flag tie these
// steps together, and the lock must hold until the light has stopped.
constexpr const char* kNetKey = "bless-net-check";
constexpr const char* kRollKey = "bless-roll";
// Both sentinels are negative so they cannot collide with the tool numbers 0..3. award has to sort
// them out before it calls addTool, which builds a storage key from the number.
constexpr int kNoTool = -1;
constexpr int kExtraDraw = -2;

// amount is the text the player reads and count the number that is granted. Nothing derives one
// from the other, so "x2" and 2 have to be edited together.
struct Prize {
    const char* descri;
    const char* amount;
    const char* picture; // "" for nothing; "lang" for the language picture of the extra draw
    int tool;            // 0..3, kNoTool (nothing) or kExtraDraw
    int count;
};

// Ring order: clockwise from the top left cell.
constexpr std::array<Prize, BlessScene::kCells> kLoginPrizes = {{
    {"bless_jumplevel", "x2", "item_jumplevel.png", 3, 2},
    {"bless_help", "x1", "item_help.png", 1, 1},
    {"bless_frozen", "x2", "item_frozen.png", 2, 2},
    {"bless_addtime", "x1", "item_addtime.png", 0, 1},
    {"bless_help", "x2", "item_help.png", 1, 2},
    {"bless_jumplevel", "x1", "item_jumplevel.png", 3, 1},
    {"bless_addtime", "x2", "item_addtime.png", 0, 2},
    {"bless_frozen", "x1", "item_frozen.png", 2, 1},
}};
// Row i shares its ring cell with row i of the login table. A losing row needs both marks: the
// empty picture makes the cell show its failure text, and kNoTool makes award grant nothing.
constexpr std::array<Prize, BlessScene::kCells> kTimePrizes = {{
    {"", "", "", kNoTool, 0},
    {"bless_help", "x1", "item_help.png", 1, 1},
    {"bless_times", "+1", "lang", kExtraDraw, 1},
    {"bless_addtime", "x1", "item_addtime.png", 0, 1},
    {"", "", "", kNoTool, 0},
    {"bless_jumplevel", "x1", "item_jumplevel.png", 3, 1},
    {"bless_times", "+1", "lang", kExtraDraw, 1},
    {"bless_frozen", "x1", "item_frozen.png", 2, 1},
}};
// Cumulative upper bounds (inclusive) of r for ring indices 0..7: the chances out of 99.
constexpr std::array<int, BlessScene::kCells> kLoginBounds = {4, 19, 29, 49, 59, 69, 79, 98};
// The widths are the odds: r 0..14 and 50..64 win nothing (30 of 99), and 25..39 and 75..84 give
// an extra draw (25 of 99). The last bound has to stay 98, the highest r that blessStart produces.
constexpr std::array<int, BlessScene::kCells> kTimeBounds = {14, 24, 39, 49, 64, 74, 84, 98};
// Grid cells (reading order, the centre 4 left out) of the ring indices.
constexpr std::array<int, BlessScene::kCells> kRingCells = {0, 1, 2, 5, 8, 7, 6, 3};

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

std::string timedPicture(const Prize& p)
{
    // The std::string makes this a comparison of text; == on two char pointers would compare
    // addresses. A language code "en" gives "item_bless_en.png".
    if (std::string(p.picture) == "lang") return std::string("item_bless_") + CommFunc::getLanguageCode() + ".png";
    return p.picture;
}

// 605 seconds give "10:05", and a negative time reads "00:00". Minutes are not capped at 99, yet
// even the largest int fits the 16 characters.
std::string clock(int seconds)
{
    if (seconds < 0) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

// A bitmap-font text wrapped to `width`, anchored at its top left.
ke::LabelBMFont* panelText(const std::string& key, float width)
{
    // The width is in the label's own units, before the 0.9 scale below, so callers divide the
    // room they have by 0.9.
    auto* label = ke::LabelBMFont::create(CommFunc::getLocalizable(key), "fonts/font_4.fnt", width,
                                          ke::TextHAlignment::Left);
    // Chinese and Japanese break between any two characters; other languages at spaces.
    label->setLineBreakWithoutSpace(ke::Device::getLanguage() != ke::LanguageType::Other);
    label->setScale(0.9f);
    label->setAnchorPoint(ke::Vec2(0, 1));
    return label;
}

} // namespace

ke::Scene* BlessScene::scene(bool login)
{
    // The scene comes back even when the layer could not be made; it is then simply empty.
    ke::Scene* scene = ke::Scene::create();
    if (BlessScene* layer = create(login)) scene->addChild(layer);
    return scene;
}

BlessScene* BlessScene::create(bool login)
{
    auto* layer = new BlessScene();
    if (!layer->initWithIsLogin(login)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

BlessScene::~BlessScene()
{
    // Balances the retain that initData took on each cell.
    for (BlessSprite* cell : m_ring) cell->release();
}

// Takes the first cell whose bound is not below r. On the login table r = 20 passes 4 and 19 and
// stops at 29, which is index 2.
int BlessScene::ringIndexFor(bool login, int r)
{
    const auto& bounds = login ? kLoginBounds : kTimeBounds;
    for (int i = 0; i < kCells; ++i) {
        if (r <= bounds[static_cast<size_t>(i)]) return i;
    }
    // Reached only by an r above 98, which then counts as the last cell instead of running off the
    // table.
    return kCells - 1;
}

bool BlessScene::initWithIsLogin(bool login)
{
    // The frames must be in the cache before initData, since the cells are created from frame
    // names.
    ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bless/bless.plist");
    requestServerDate();
    m_isLogin = login;
    m_canStart = true;
    // The order matters: initSprite measures the first cell made here, and initMenu places its
    // buttons by the border height, the row gap and the login panel that initSprite leaves behind.
    initData();
    initSprite();
    initMenu();
    return true;
}

void BlessScene::requestServerDate()
{
    ServerProtocol::requestServerDate(this, [this](ke::HttpClient* client, ke::HttpResponse* response) {
        serverDateCallBack(client, response);
    });
}

void BlessScene::serverDateCallBack(ke::HttpClient*, ke::HttpResponse* response)
{
    const std::optional<std::string> date = ServerProtocol::replyBody(response);
    // Without a reply body the stored counts stay untouched, so a player who is offline keeps the
    // draws still left.
    if (!date) {
        ke::Log::info("bless: the server date request failed; the draws stay as they are");
        return;
    }
    // Only a real date of another day refills the draws (a reply that is no date changes nothing).
    if (ServerProtocol::applyServerDate(*date)) ke::Log::info("bless: a new server day (%.20s): the draws are refilled", date->c_str());
}

void BlessScene::initData()
{
    for (int i = 0; i < kCells; ++i) {
        const Prize& l = kLoginPrizes[static_cast<size_t>(i)];
        const Prize& t = kTimePrizes[static_cast<size_t>(i)];
        // Each cell gets its prizes for both tabs at once, so changing tabs only switches what is
        // visible and never rebuilds the ring.
        BlessSprite* cell = BlessSprite::create(l.descri, l.amount, l.picture, t.descri, t.amount, timedPicture(t), m_isLogin);
        if (!cell) {
            ke::Log::warning("bless: the prize cell pictures are missing");
            // A skipped cell leaves the ring short and shifts the later ones down; rollTwoRing
            // therefore refuses to run on fewer than kCells cells.
            continue;
        }
        // The cell arrives autoreleased and m_ring holds plain pointers, so the layer takes its
        // own reference until the destructor.
        cell->retain();
        m_ring.push_back(cell);
    }
}

void BlessScene::initSprite()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    ke::Sprite* bg = CommFunc::getBgSprite("bless/bless_bg.png");
    float bgWidth = win.width;
    if (bg) {
        addChild(bg);
        bgWidth = bg->getContentSize().width;
    }
    if (ke::Sprite* border = ke::Sprite::createWithSpriteFrameName("top_border.png")) {
        border->setScaleX(win.width / border->getContentSize().width);
        border->setAnchorPoint(ke::Vec2(0.5f, 1));
        border->setPosition(ke::Vec2(win.width / 2, win.height));
        addChild(border, 1, kTopBorderTag);
        // Everything below hangs from this height. It stays 0 when the border picture is missing,
        // and the layout then starts at the window's top.
        m_topHeight = border->getContentSize().height * border->getScaleY();
    }
    // Nothing can be measured without a cell. The panels and count labels then stay null, which is
    // why their users test them first.
    if (m_ring.empty()) return;
    // Narrower than 800 points the ring and the panels shrink together (one scale, see
    // docs/screen-shapes.md), across the window's width.
    const float s = std::min(1.0f, ScreenShape::fitScale());
    if (s < 1.0f) bgWidth = win.width;
    const ke::Size cell = m_ring.front()->getContentSize() * s;
    // Created only to be measured and never added to the layer; makePanel creates the panels that
    // are shown.
    ke::Sprite* probe = ke::Sprite::createWithSpriteFrameName("border_right.png");
    const float panelWidth = probe ? probe->getContentSize().width * s : 0.0f;
    // Three rows leave four equal gaps. With a window 640 high, a border of 60 and cells of 140,
    // that is (640 - 60 - 420) / 4 = 40.
    m_gapY = (win.height - m_topHeight - 3 * cell.height) / 4;
    // Three columns and the panel share five gaps. A width of 960, a panel of 200 and cells of 140
    // give (960 - 200 - 420) / 5 = 68.
    const float gapX = (bgWidth - panelWidth - 3 * cell.width) / 5;
    for (int k = 0; k < static_cast<int>(m_ring.size()); ++k) {
        // Turns ring order into grid order: ring index 3 is grid cell 5, so g % 3 = 2 puts it in
        // the right column and g / 3 = 1 in the middle row.
        const int g = kRingCells[static_cast<size_t>(k)];
        m_ring[static_cast<size_t>(k)]->setScale(s);
        m_ring[static_cast<size_t>(k)]->setPosition(
            ke::Vec2(gapX + cell.width / 2 + (gapX + cell.width) * static_cast<float>(g % 3),
                     win.height - m_topHeight - m_gapY - cell.height / 2 - (cell.height + m_gapY) * static_cast<float>(g / 3)));
        addChild(m_ring[static_cast<size_t>(k)], 1);
    }

    // The info panels hang from 10 points left of the right edge, at the top row's top edge.
    const ke::Vec2 hang(win.width - 10, win.height - m_topHeight - m_gapY);
    // Besides returning the panel, this stores the tab's count label in its member, and the
    // countdown label too for the timed tab. A missing frame gives null and leaves those members
    // unset.
    auto makePanel = [&](bool login) -> ke::Node* {
        ke::Sprite* panel = ke::Sprite::createWithSpriteFrameName("border_right.png");
        if (!panel) return nullptr;
        panel->setAnchorPoint(ke::Vec2(1, 1));
        panel->setPosition(hang);
        panel->setScale(s);
        addChild(panel, 1);
        const ke::Size box = panel->getContentSize();
        // y is the running top edge for the next item; each one placed lowers it by its own height
        // and a gap.
        float y = box.height - 12;
        if (ke::Sprite* times = ke::Sprite::createWithSpriteFrameName("times_bg.png")) {
            times->setPosition(ke::Vec2(box.width / 2, y - times->getContentSize().height / 2));
            panel->addChild(times, 1);
            const ke::Size t = times->getContentSize();
            auto* title = ke::LabelBMFont::create(CommFunc::getLocalizable("bless_times"), "fonts/font_4.fnt");
            title->setScale(0.9f);
            title->setAnchorPoint(ke::Vec2(1, 0.5f));
            // The title ends and the count begins at this same x, 10 points right of the middle,
            // so a longer number grows to the right without touching the title.
            title->setPosition(ke::Vec2(t.width / 2 + 10, t.height / 2));
            times->addChild(title, 1);
            auto* count = ke::LabelBMFont::create("", "fonts/font_4.fnt");
            count->setScale(0.9f);
            count->setAnchorPoint(ke::Vec2(0, 0.5f));
            count->setPosition(ke::Vec2(t.width / 2 + 10, t.height / 2));
            times->addChild(count, 1);
            (login ? m_loginCount : m_timeCount) = count;
            y -= t.height + 10;
        }
        const std::vector<const char*> texts = login ? std::vector<const char*>{"bless_reset", "login_bless_tips"}
                                                     : std::vector<const char*>{"login_bless_reset", "time_bless_wait",
                                                                                "login_bless_tips"};
        for (const char* key : texts) {
            // Leaves 10 points on each side after scaling: a box 200 wide gives 180 / 0.9 = 200
            // label units, drawn 180 wide.
            ke::LabelBMFont* text = panelText(key, (box.width - 20) / 0.9f);
            text->setPosition(ke::Vec2(10, y));
            panel->addChild(text, 1);
            // The content size ignores the label's scale, so the 0.9 is applied again to get the
            // height as drawn.
            y -= text->getContentSize().height * 0.9f + 8;
        }
        // Only the timed draw has a wait, so m_countdown exists on this panel alone.
        if (!login) {
            m_countdown = ke::LabelBMFont::create("10:00", "fonts/font_4.fnt");
            m_countdown->setPosition(ke::Vec2(box.width / 2, 30 + m_countdown->getContentSize().height / 2));
            panel->addChild(m_countdown, 1);
        }
        return panel;
    };
    // Both panels are built at the same spot; showTab later leaves just one of them visible.
    m_loginPanel = makePanel(true);
    m_timePanel = makePanel(false);
    updateLoginTimeBlessTimes();
    if (m_loginCount) m_loginCount->setString("x" + std::to_string(secure()->getSecureIntForKey(KeyScheme::kLoginBless)));
    if (m_timeCount) m_timeCount->setString("x" + std::to_string(secure()->getSecureIntForKey(KeyScheme::kTimeBless)));
    showCountdown();
}

void BlessScene::showCountdown()
{
    AppState& st = AppState::shared();
    if (!m_countdown) return;
    // The remaining time lives in AppState, not in this layer, so it outlasts the screen and is
    // read afresh on each call.
    if (st.blessLimitTime < 1) {
        // The wait ran out (perhaps while another screen was shown): the timed draw is open.
        st.blessLimitTime = 0;
        m_countdown->setString("10:00");
        m_countdown->setVisible(false);
        // This is the flag blessStart tests before a timed draw and clears when one begins;
        // storing true here ends the wait.
        secure()->setSecureBoolForKey(KeyScheme::kTimeBlessBtnCanClick, true);
    } else {
        m_countdown->setString(clock(st.blessLimitTime));
        m_countdown->setVisible(true);
    }
}

void BlessScene::initMenu()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    m_menu = ke::Menu::create();
    // With the menu at the origin, the item positions below are plain window coordinates.
    m_menu->setPosition(ke::Vec2(0, 0));
    addChild(m_menu, 1);
    auto caption = [](ke::Node* item, const char* key) {
        auto* label = ke::LabelBMFont::create(CommFunc::getLocalizable(key), CommFunc::getLocalizableFont());
        label->setScale(0.8f);
        label->setPosition(ke::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
        // Drawn at z 2, above the tab highlight at z 1, so the caption stays readable on the
        // selected tab.
        item->addChild(label, 2);
    };
    const float tabY = win.height - m_topHeight;
    auto* loginTab = ke::MenuItemImage::create("btn_left.png", "btn_left.png", this, &BlessScene::doMenu);
    auto* timeTab = ke::MenuItemImage::create("btn_right.png", "btn_right.png", this, &BlessScene::doMenu);
    // Made together or not at all, because the second tab is placed by the first one's width: a
    // login tab 150 wide puts the timed tab at 40 + 150 = 190.
    if (loginTab && timeTab) {
        loginTab->setTag(kLoginTabTag);
        // Centred on the border's bottom edge.
        loginTab->setAnchorPoint(ke::Vec2(0, 0.5f));
        loginTab->setPosition(ke::Vec2(40, tabY));
        caption(loginTab, "login_bless");
        timeTab->setTag(kTimeTabTag);
        timeTab->setAnchorPoint(ke::Vec2(0, 0.5f));
        timeTab->setPosition(ke::Vec2(40 + loginTab->getContentSize().width, tabY));
        caption(timeTab, "time_bless");
        m_menu->addChild(loginTab);
        m_menu->addChild(timeTab);
        if (ke::Sprite* hl = ke::Sprite::createWithSpriteFrameName("btn_left_clicked.png")) {
            hl->setPosition(ke::Vec2(loginTab->getContentSize().width / 2, loginTab->getContentSize().height / 2));
            if (ke::Sprite* marker = ke::Sprite::createWithSpriteFrameName("arraw.png")) {
                // The negative y hangs the marker just below the highlight's bottom edge. As the
                // highlight's child it appears and vanishes with it.
                marker->setPosition(ke::Vec2(hl->getContentSize().width / 2, -marker->getContentSize().height / 2));
                hl->addChild(marker);
            }
            loginTab->addChild(hl, 1);
            m_loginHighlight = hl;
        }
        if (ke::Sprite* hl = ke::Sprite::createWithSpriteFrameName("btn_right_clicked.png")) {
            hl->setPosition(ke::Vec2(timeTab->getContentSize().width / 2, timeTab->getContentSize().height / 2));
            if (ke::Sprite* marker = ke::Sprite::createWithSpriteFrameName("arraw.png")) {
                marker->setPosition(ke::Vec2(hl->getContentSize().width / 2, -marker->getContentSize().height / 2));
                hl->addChild(marker);
            }
            timeTab->addChild(hl, 1);
            m_timeHighlight = hl;
        }
    }
    if (auto* back = ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png", this, &BlessScene::doMenu)) {
        back->setTag(kBackTag);
        back->setAnchorPoint(ke::Vec2(1, 0.5f));
        back->setPosition(ke::Vec2(win.width - 20, win.height - m_topHeight / 2));
        m_menu->addChild(back);
    }
    if (auto* draw = ke::MenuItemImage::create("bless_btn_clicked.png", "bless_btn_clicked1.png", this, &BlessScene::doMenu)) {
        draw->setTag(kDrawTag);
        // The panel is anchored at its right edge, so half its scaled width to the left is its
        // middle: a right edge at 950 and a width of 200 give 850.
        const float x = m_loginPanel ? m_loginPanel->getPositionX() -
                                           m_loginPanel->getContentSize().width * m_loginPanel->getScaleX() / 2
                                     : win.width * 0.8f;
        const float s = std::min(1.0f, ScreenShape::fitScale());
        draw->setScale(s);
        // The ring's bottom row ends m_gapY above the window's foot, and the button's lower edge
        // sits 5 points higher than that.
        draw->setPosition(ke::Vec2(x, draw->getContentSize().height * s / 2 + m_gapY + 5));
        caption(draw, "btn_bless");
        m_menu->addChild(draw);
    }
    // Comes last, since it sets the visibility of highlights, panels and cells that must exist by
    // now.
    showTab(m_isLogin);
}

// Also clears any lit cell, because the cells drop their highlight when they change sets.
// m_isLogin must not change while the light runs, as award picks its table by it; the disabled
// menu sees to that.
void BlessScene::showTab(bool login)
{
    m_isLogin = login;
    if (m_loginHighlight) m_loginHighlight->setVisible(login);
    if (m_timeHighlight) m_timeHighlight->setVisible(!login);
    if (m_loginPanel) m_loginPanel->setVisible(login);
    if (m_timePanel) m_timePanel->setVisible(!login);
    for (BlessSprite* cell : m_ring) {
        if (login) {
            cell->showAsLoginBless();
        } else {
            cell->showAsTimeBless();
        }
    }
}

void BlessScene::onEnter()
{
    ke::Layer::onEnter();
    MyShare::UMTongJi(HostCodes::kEventBlessShown);
    setKeypadEnabled(true);
    SoundManager::sharedSoundManager()->stopBgMusic();
    // Reset before the check is scheduled, because checkNet starts a draw as soon as it takes an
    // answer.
    AppState::shared().netStateReady = false;
    schedule([this](float dt) { checkNet(dt); }, kNetKey);
    ke::NotificationCenter::getInstance()->addObserver(this, &BlessScene::updateTimeBlessTime, "UPDATE_TIME_BLESS_TIME");
}

void BlessScene::onExit()
{
    // Undoes what onEnter set up, with the same name and key, so that neither the notification nor
    // the network check reaches a layer that is off stage.
    ke::NotificationCenter::getInstance()->removeObserver(this, "UPDATE_TIME_BLESS_TIME");
    unschedule(kNetKey);
    ke::Layer::onExit();
}

void BlessScene::keyBackClicked()
{
    // The back key does not go through the menu, so disabling that does not stop it. It needs its
    // own test for a running light and for an open popup, which award adds under this tag.
    if (!m_canStart || getChildByTag(BlessGetLayer::kTag)) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    if (ke::Scene* next = SceneRouter::mainMenu())
        ke::Director::getInstance()->replaceScene(ke::TransitionSlideInB::create(0.3f, next));
}

void BlessScene::doMenu(ke::Ref* sender)
{
    auto* item = dynamic_cast<ke::Node*>(sender);
    if (!item) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    switch (item->getTag()) {
    case kLoginTabTag:
        showTab(true);
        break;
    case kTimeTabTag:
        showTab(false);
        break;
    case kBackTag:
        if (ke::Scene* next = SceneRouter::mainMenu())
            ke::Director::getInstance()->replaceScene(ke::TransitionSlideInB::create(0.3f, next));
        break;
    case kDrawTag:
        // The draw does not start here. The host's answer arrives later and checkNet passes it on
        // to blessStart, so a tap alone costs nothing.
        m_waitingForNet = true;
        MyShare::doTransReactive(HostCodes::kNetCheckBless);
        break;
    default:
        break;
    }
}

void BlessScene::checkNet(float)
{
    const auto online = MyShare::takeNetState();
    // Empty means that no answer has come yet. An answer of either kind goes on to blessStart,
    // which reads the connection state itself and shows the toast when there is none.
    if (!online) return;
    m_waitingForNet = false;
    blessStart();
}

// Makes every test before it touches the counts, so a refused draw costs nothing. The result is
// settled here, before the first light; the run around the ring only displays it.
void BlessScene::blessStart()
{
    AppState& st = AppState::shared();
    if (!st.isConnectNetWork) {
        MyToast::createWithText("bless_not_net");
        return;
    }
    int event = 0;
    if (m_isLogin) {
        const int left = secure()->getSecureIntForKey(KeyScheme::kLoginBless);
        // An answer that comes in while the light is running ends here, without a toast and
        // without a charge.
        if (!m_canStart) return;
        if (left < 1) {
            MyToast::createWithText("bless_not_enough");
            return;
        }
        secure()->setSecureIntForKey(KeyScheme::kLoginBless, left - 1);
        event = HostCodes::kEventLoginDraw;
    } else {
        const int left = secure()->getSecureIntForKey(KeyScheme::kTimeBless);
        if (!m_canStart) return;
        if (left < 1) {
            MyToast::createWithText("bless_not_enough");
            return;
        }
        // Tested after the count, so a player with no timed draws left is told that, not to wait.
        if (!secure()->getSecureBoolForKey(KeyScheme::kTimeBlessBtnCanClick)) {
            MyToast::createWithText("time_bless_wait");
            return;
        }
        secure()->setSecureIntForKey(KeyScheme::kTimeBless, left - 1);
        event = HostCodes::kEventTimedDraw;
    }
    updateLoginTimeBlessTimes();
    MyShare::UMTongJi(event);
    m_step = 0;
    m_lights = 0;
    // Gives 0..98, exactly the range the bound tables cover.
    const int r = static_cast<int>(GameRandom::next() % 99u);
    m_canStart = false;
    if (m_menu) m_menu->setEnabled(false);
    if (!m_isLogin) {
        // Closes the timed draw and starts its wait of 600 seconds together. showCountdown opens
        // it again once blessLimitTime has fallen below 1.
        secure()->setSecureBoolForKey(KeyScheme::kTimeBlessBtnCanClick, false);
        st.blessLimitTime = kTimedWaitSeconds;
        if (updateNode* node = st.getTimeNode()) node->startChronography();
        if (m_countdown) {
            m_countdown->setString("10:00");
            m_countdown->setVisible(true);
        }
    }
    // Two full rounds come before the stop: on the login tab r = 45 gives index 3, so the target
    // step is 3 + 16 = 19.
    m_target = ringIndexFor(m_isLogin, r) + 2 * kCells;
    ke::Log::info("bless: draw %d on the %s tab stops on cell %d", r, m_isLogin ? "login" : "timed", m_target - 16);
    rollTwoRing();
}

void BlessScene::rollTwoRing()
{
    // award indexes the ring and the tables alike, so it needs all the cells. The lock set by
    // blessStart is lifted here, or the screen would stay blocked.
    if (m_ring.size() < static_cast<size_t>(kCells)) {
        m_canStart = true;
        if (m_menu) m_menu->setEnabled(true);
        return;
    }
    SoundManager::sharedSoundManager()->playSound("snd_bless_roll.mp3");
    BlessSprite* cell = m_ring[static_cast<size_t>(m_step % kCells)];
    cell->showRollSpr();
    ++m_lights;
    // Steps run from 0 to the target, so a target of 19 shows 20 lights and takes 19 * 0.3 = 5.7
    // seconds.
    if (m_step < m_target) {
        ++m_step;
        // The light goes out after the same delay that brings the next step, so the light seems to
        // move from cell to cell.
        cell->runAction(ke::Sequence::createWith(ke::DelayTime::create(kStepSeconds),
                                                 ke::CallFunc::create([cell] { cell->hideRollSpr(); })));
        scheduleOnce([this](float) { rollTwoRing(); }, kStepSeconds, kRollKey);
        return;
    }
    if (m_menu) m_menu->setEnabled(true);
    // Drops the two rounds again: step 19 lit cell 19 % 8 = 3, and 19 - 16 is 3 as well. No hiding
    // is scheduled for this last cell, so it stays lit for the popup.
    const int index = m_target - 2 * kCells;
    m_ring[static_cast<size_t>(index)]->showRollSpr();
    m_target = 0;
    m_step = 0;
    m_canStart = true;
    SoundManager::sharedSoundManager()->playSound("snd_bless_get.mp3");
    award(index);
}

void BlessScene::addTool(int tool, int amount)
{
    AppState& st = AppState::shared();
    // Tool stocks are kept separately for each cundangIndex, so the prize goes to the one that is
    // current when the light stops.
    const std::string key = KeyScheme::toolNum(tool, st.cundangIndex);
    const int stock = secure()->getSecureIntForKey(key) + amount;
    secure()->setSecureIntForKey(key, stock);
    // The state mirrors the stored stock (not an earlier reading of it).
    if (tool >= 0 && tool < 4) st.toolNum[static_cast<size_t>(tool)] = stock;
}

// Grants first and shows second, so the prize is stored even if no popup can be made. index
// addresses the ring cell and its row in either table.
void BlessScene::award(int index)
{
    BlessSprite* cell = m_ring[static_cast<size_t>(index)];
    BlessGetLayer* popup = nullptr;
    if (m_isLogin) {
        const Prize& p = kLoginPrizes[static_cast<size_t>(index)];
        addTool(p.tool, p.count);
        popup = BlessGetLayer::createWithInfo(cell->getLbDescriName(), cell->getLbRewardName(), cell->getLbShowSprName());
    } else {
        const Prize& p = kTimePrizes[static_cast<size_t>(index)];
        if (p.tool == kNoTool) {
            MyToast::createWithTextS(CommFunc::getLocalizable("time_bless_fail"));
            // No popup follows a losing cell, so its light has to be put out here.
            cell->hideRollSpr();
            return;
        }
        if (p.tool == kExtraDraw) {
            // Reads the count again because blessStart has already taken one: 3 draws become 2,
            // then 3 again. The wait begun by this draw still runs.
            secure()->setSecureIntForKey(KeyScheme::kTimeBless, secure()->getSecureIntForKey(KeyScheme::kTimeBless) + 1);
            updateLoginTimeBlessTimes();
        } else {
            addTool(p.tool, p.count);
        }
        popup = BlessGetLayer::createWithInfo(cell->getTbDescriName(), cell->getTbRewardName(), cell->getTbShowSprName());
    }
    if (popup) {
        popup->setSelBless(cell);
        // z-order 10 puts the popup above the ring and panels at 1, and the tag is what
        // keyBackClicked looks for.
        addChild(popup, 10, BlessGetLayer::kTag);
    }
}

void BlessScene::updateLoginTimeBlessTimes()
{
    if (m_loginCount) m_loginCount->setString(" x" + std::to_string(secure()->getSecureIntForKey(KeyScheme::kLoginBless)));
    if (m_timeCount) m_timeCount->setString(" x" + std::to_string(secure()->getSecureIntForKey(KeyScheme::kTimeBless)));
}

void BlessScene::updateTimeBlessTime(ke::Ref*)
{
    // The notification only serves as a tick; the time itself comes from AppState.
    showCountdown();
}
