// The race help and the mode help pages (see CycleHelpLayer.h).
#include "menu/CycleHelpLayer.h"

#include "gameplay/GameScene.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/MyToast.h"
#include "foundation/SoundManager.h"

#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

#include <cstdio>

namespace {

// Shows a help page in one of two forms: race help, which is closed with a back button, and mode
// help, which is closed by the first touch. createWithType only records the form; the page itself
// is built by initUI when the layer first enters the stage. Mode help reads AppState::iCurMode at
// that moment, so the mode must be set before the layer is added to its parent. In mode help a
// touch goes from onTouchBegan to the parent play scene, which starts the round, and the layer
// then removes itself.
struct ModeHelp {
    const char* title;
    const char* body;
};

// The row number is the race mode, so the order must stay: mode 4 reads the "spotlight" row. Both
// strings are keys for CommFunc::getLocalizable, not text to show.
constexpr ModeHelp kModes[9] = {
    {"balloon", "balloon_tip"}, {"pinball", "pinball_tip"},     {"eraser", "eraser_tip"},
    {"mirror", "mirror_tip"},   {"spotlight", "spotlight_tip"}, {"fruite", "fruite_tip"},
    {"daodangui", "ddg_tip"},   {"findsame", "zxt_tip"},        {"mihudie", "mhd_tip"},
};

// Only the first escaped line break of the race help's text becomes a line break.
std::string firstLineBreak(const std::string& text)
{
    // The search is for two characters, a backslash and an "n", which is why the rest of the text
    // resumes at `at + 2`. Later pairs stay as they are, unlike in mode help, where
    // MyToast::unescapeLineBreaks prepares the body.
    const std::size_t at = text.find("\\n");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + "\n" + text.substr(at + 2);
}

} // namespace

CycleHelpLayer* CycleHelpLayer::createWithType(bool raceHelp)
{
    auto* layer = new CycleHelpLayer();
    if (!layer->initWithType(raceHelp)) {
        // A layer that failed to initialise was never autoreleased, so it is deleted here
        // directly.
        delete layer;
        return nullptr;
    }
    // The caller gets no reference of its own: it must add the layer to a parent or retain it.
    layer->autorelease();
    return layer;
}

bool CycleHelpLayer::initWithType(bool raceHelp)
{
    m_raceHelp = raceHelp;
    return true;
}

bool CycleHelpLayer::modeTexts(int mode, const char*& title, const char*& body)
{
    // On false both output pointers keep their old values, so a caller must test the result before
    // using them.
    if (mode < 0 || mode > 8) return false;
    title = kModes[mode].title;
    body = kModes[mode].body;
    return true;
}

// The offset is subtracted from the window centre, so a larger one moves the body further left,
// away from the picture at the right edge. Mode 1 in "ja" gives 86 and 0.8; mode 3 in "en" gives
// 82 and 0.9; mode 0 in "cn" gives 60 and 1.0.
CycleHelpLayer::BodyPlacement CycleHelpLayer::bodyPlacement(int mode, const std::string& lang)
{
    BodyPlacement placement;
    if (lang == "ja") {
        placement.offset = mode == 1 ? 86.0f : 66.0f;
        placement.scale = mode == 1 ? 0.8f : 0.9f;
    } else {
        placement.offset = mode == 3 ? 82.0f : 60.0f;
        placement.scale = lang == "en" ? 0.9f : 1.0f;
    }
    // Mode 8 takes its font from AppState in every language; the other modes keep the default of
    // BodyPlacement.
    if (mode == 8) placement.font = AppState::shared().fontZs31;
    return placement;
}

void CycleHelpLayer::onEnter()
{
    ke::Layer::onEnter();
    // Registered before the page's own menu, which is therefore asked first at the same priority.
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // A layer can enter the stage more than once; the flag keeps a second entry from adding all
    // the children again.
    if (!m_built) {
        m_built = true;
        initUI();
    }
}

void CycleHelpLayer::onExit()
{
    setTouchEnabled(false);
    ke::Layer::onExit();
}

void CycleHelpLayer::initUI()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    const AppState& st = AppState::shared();

    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) addChild(bg, 0);

    if (m_raceHelp) {
        if (ke::MenuItemImage* back = ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png",
                                                                this, &CycleHelpLayer::doMenu)) {
            back->setTag(kBackTag);
            back->setAnchorPoint(ke::Vec2(1.0f, 1.0f));
            back->setPosition(ke::Vec2(W - 10, H - 2));
            ke::Menu* menu = ke::Menu::createWith(back);
            menu->setPosition(ke::Vec2(0, 0));
            addChild(menu, 1, kMenuTag);
        }
        ke::LabelBMFont* title = ke::LabelBMFont::create(CommFunc::getLocalizable("cycle_game"), st.fontZs9);
        // The background and the back button are added before this point, so a page without its
        // texts can still be closed.
        if (title == nullptr) return;
        title->setScale(0.9f);
        title->setPosition(ke::Vec2(W / 2, 0.8f * H));
        addChild(title, 1, kTitleTag);
        ke::LabelBMFont* body =
            ke::LabelBMFont::create(firstLineBreak(CommFunc::getLocalizable("tip_content")), "fonts/font_zs_3.fnt");
        if (body == nullptr) return;
        body->setAlignment(ke::TextHAlignment::Center);
        // Heights unscaled, as the page was laid out.
        const float y = title->getPositionY() - 50 - title->getContentSize().height / 2 - body->getContentSize().height / 2;
        // With H = 640, a title 60 high and a body 200 high, y is 512 - 50 - 30 - 100 = 332. The
        // title is drawn at 0.9, so the visible gap is slightly more than 50.
        body->setPosition(ke::Vec2(W / 2, y));
        addChild(body, 1, kBodyTag);
        return;
    }

    const int mode = st.iCurMode;
    const char* titleKey = nullptr;
    const char* bodyKey = nullptr;
    if (modeTexts(mode, titleKey, bodyKey)) {
        if (ke::LabelBMFont* title = ke::LabelBMFont::create(CommFunc::getLocalizable(titleKey), st.fontZs9)) {
            title->setPosition(ke::Vec2(W / 2, 0.8f * H));
            addChild(title, 1, kTitleTag);
        }
        const BodyPlacement placement = bodyPlacement(mode, CommFunc::getLanguageCode());
        const std::string text = MyToast::unescapeLineBreaks(CommFunc::getLocalizable(bodyKey));
        if (ke::LabelBMFont* body = ke::LabelBMFont::create(text, placement.font)) {
            body->setAnchorPoint(ke::Vec2(0.5f, 0.5f));
            body->setPosition(ke::Vec2(W / 2 - placement.offset, H / 2));
            body->setScale(placement.scale);
            addChild(body, 1, kBodyTag);
        }
        char card[40];
        // The longest int still fits: 13 characters before the number, 11 for the number, 4 after
        // it and the closing zero make 29 of 40.
        std::snprintf(card, sizeof card, "race/sp_type_%d.png", mode);
        if (ke::Sprite* picture = ke::Sprite::create(card)) {
            picture->setScale(0.8f);
            // Anchored at its right edge, the picture keeps 20 units to the window's edge whatever
            // its width.
            picture->setAnchorPoint(ke::Vec2(1.0f, 0.5f));
            picture->setPosition(ke::Vec2(W - 20, H / 2));
            addChild(picture, 1, kPictureTag);
        }
    } else {
        // The page still gets its background and start line, and a touch still closes it.
        ke::Log::warning("mode help: mode %d has no help page", mode);
    }
    if (ke::LabelBMFont* start = ke::LabelBMFont::create(CommFunc::getLocalizable("level_tag"), "fonts/font_zs_3.fnt")) {
        start->setPosition(ke::Vec2(W / 2, start->getContentSize().height / 2 + 50));
        addChild(start, 1, kStartTag);
    }
}

bool CycleHelpLayer::onTouchBegan(ke::Touch*)
{
    // Returning true claims the touch, and since the layer swallows touches nothing below sees it.
    // In race help that is all that happens here; closing is left to the back button's menu.
    if (m_raceHelp || m_started) return true;
    // The first touch starts the round, once, however many touches come with it.
    m_started = true;
    // The parent must be asked before the layer is removed, because afterwards there is no parent
    // to find.
    if (auto* game = dynamic_cast<GameScene*>(getParent())) {
        game->helpCallBack();
    } else {
        ke::Log::warning("mode help: not over a play scene; no round to start");
    }
    // Removal may release the last reference to this layer, so no member is used after it.
    removeFromParentAndCleanup(true);
    return true;
}

void CycleHelpLayer::doMenu(ke::Ref* sender)
{
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    auto* item = dynamic_cast<ke::Node*>(sender);
    // The sender is checked by tag, so only the back button closes the page.
    if (item != nullptr && item->getTag() == kBackTag) removeFromParentAndCleanup(true);
}
