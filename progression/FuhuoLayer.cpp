// The revive offer (see FuhuoLayer.h).
#include "progression/FuhuoLayer.h"

#include "gameplay/GameScene.h"

#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SceneRouter.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"
#include "foundation/TextStyle.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"
#include "host/RoundReport.h"

#include "engine/base/Device.h"
#include "engine/scene/Director.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/Sprite.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>

namespace {

// Room kept between the offer text and the ribbon or the button.
constexpr float kTextGap = 6.0f;

} // namespace

// Builds the layer in two steps: init can report failure, which the constructor cannot, and a
// layer that fails is deleted before anyone has seen it. A good one goes to the autorelease pool,
// so the caller keeps it alive by adding it to a parent.
FuhuoLayer* FuhuoLayer::create()
{
    auto* layer = new FuhuoLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Puts the panel, the title, the two buttons and the offer text together. It also returns true
// when the panel or a button picture cannot be loaded; building then ends at that point and create
// still returns the layer.
bool FuhuoLayer::init()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    addChild(CommFunc::createBackgroundTarget());
    ke::Sprite* bg = ke::Sprite::create("Start/bg_pause.png");
    if (!bg) return true;
    bg->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(bg, 0, kBackgroundTag);
    const ke::Size box = bg->getContentSize();

    const ke::LanguageType language = ke::Device::getLanguage();
    const char* titleFile = language == ke::LanguageType::Chinese    ? "game/fuhuo_cn.png"
                            : language == ke::LanguageType::Japanese ? "game/fuhuo_ja.png"
                                                                     : "game/fuhuo_en.png";
    ke::Sprite* title = ke::Sprite::create(titleFile);
    if (title) {
        title->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        title->setPosition(ke::Vec2(box.width / 2, box.height - 37.5f));
        bg->addChild(title, 0, kTitleTag);
    }

    ke::MenuItemImage* revive =
        ke::MenuItemImage::create("Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png", this, &FuhuoLayer::doClick);
    ke::MenuItemImage* close =
        ke::MenuItemImage::create("game/btn_relive_close.png", "game/btn_relive_close1.png", this, &FuhuoLayer::doClick);
    if (!revive || !close) return true;
    revive->setTag(kReviveTag);
    // The menu sits at the window's centre, so item positions are offsets from there. A button 80
    // high gets y = -110, which puts its upper edge 70 below the centre.
    revive->setPosition(ke::Vec2(0, -revive->getContentSize().height - 30));
    close->setTag(kCloseTag);
    // Lines the button up with the panel's upper right corner, which works because panel and menu
    // share the same centre. With a panel 500 wide and a button 60 wide, x is 220 and the button's
    // right edge lies at 250, the panel's edge.
    close->setPosition(ke::Vec2(box.width / 2 - close->getContentSize().width / 2,
                                box.height / 2 - close->getContentSize().height / 2));
    ke::Menu* menu = ke::Menu::createWith(revive, close);
    menu->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(menu, 1, kButtonsTag);

    // The offer text: dark on the cream panel, kept off the panel's rim, between the title's
    // ribbon and the revive button. (The layer is not placed yet: its space is world space here.)
    const float below = revive->convertToWorldSpace(ke::Vec2(0, revive->getContentSize().height)).y + kTextGap;
    // This language has its text in three separate strings, fuhuo0 to fuhuo2, set 30 apart at +30,
    // 0 and -30 around the window's centre. Each line is fitted to the panel's width by itself.
    if (language == ke::LanguageType::Other) {
        for (int i = 0; i < 3; ++i) {
            ke::LabelTTF* line = TextStyle::onPanel(26).createLabel(CommFunc::getLocalizable("fuhuo" + std::to_string(i)));
            TextFit::fitWidth(line, box.width - 2 * TextFit::kPanelTextInset);
            line->setPosition(ke::Vec2(win.width / 2, win.height / 2 + 30 - 30 * i));
            addChild(line, 20, kOfferTextTag + i * 100);
        }
    } else {
        // As wide as the revive button plus 30, centred on the window, as high as the room under
        // the ribbon's band allows: a long text wraps and shrinks to fit, and leaves the window's
        // centre only as far as the room needs.
        const float width = revive->getContentSize().width + 30;
        // The panel's upper edge is the limit as long as no title picture gives a lower one.
        float top = bg->convertToWorldSpace(ke::Vec2(0, box.height)).y;
        if (title) {
            const float from = title->convertToNodeSpace(ke::Vec2(win.width / 2 - width / 2, 0)).x;
            const float to = title->convertToNodeSpace(ke::Vec2(win.width / 2 + width / 2, 0)).x;
            // Measures only the part of the title directly above the text column, so parts of the
            // picture further out do not take room from the text. The column's edges are first
            // converted into the title's own coordinates.
            const ke::Rect band = title->getOpaqueRect(32, from, to);
            if (band.size.height > 0) top = title->convertToWorldSpace(band.origin).y - kTextGap;
        }
        ke::LabelTTF* text = TextStyle::onPanel(30).createLabel(CommFunc::getLocalizable("fuhuo"), ke::Size(width, 0),
                                                                ke::TextHAlignment::Left, ke::TextVAlignment::Center);
        text->setPosition(ke::Vec2(win.width / 2, win.height / 2));
        TextFit::place(text, ke::Rect(win.width / 2 - width / 2, below, width, top - below));
        addChild(text, 20, kOfferTextTag);
    }

    auto* caption = ke::LabelBMFont::create("O K", "fonts/zy.fnt");
    caption->setPosition(ke::Vec2(revive->getContentSize().width / 2, revive->getContentSize().height / 2));
    revive->addChild(caption, 1);
    return true;
}

void FuhuoLayer::onEnter()
{
    ke::Layer::onEnter();
    // The host's answer to a purchase arrives only as a flag in AppState, so it has to be polled;
    // onExit ends the polling.
    schedule(&FuhuoLayer::update_fuhuo);
}

void FuhuoLayer::onExit()
{
    unschedule(&FuhuoLayer::update_fuhuo);
    ke::Layer::onExit();
}

void FuhuoLayer::doClick(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    if (!button || m_done) return;
    button->stopAllActions();
    CommFunc::doTanAnim(button, this, &FuhuoLayer::clickCallBack);
}

// m_done is tested again here because update_fuhuo may have settled the offer between the tap and
// this callback.
void FuhuoLayer::clickCallBack(ke::Node* sender)
{
    if (m_done) return;
    if (sender->getTag() == kReviveTag) {
        // This only asks the host for the purchase. The offer stays open and is settled when
        // update_fuhuo sees fuhuoBought.
        MyShare::doReactive(HostCodes::kBuyRevive);
    } else {
        fuhuoBack(false);
    }
}

void FuhuoLayer::update_fuhuo(float)
{
    AppState& st = AppState::shared();
    if (m_done || !st.fuhuoBought) return;
    // The flag is used up before the outcome runs, so one purchase cannot also settle a later
    // offer.
    st.fuhuoBought = false;
    fuhuoBack(true);
}

// Both outcomes meet here, and m_done lets just the first one through. Granted clears the stored
// round and replaces the scene, which takes this layer with it; declined lets the play scene book
// the loss and then slides the layer away.
void FuhuoLayer::fuhuoBack(bool granted)
{
    if (m_done) return;
    m_done = true;
    AppState& st = AppState::shared();
    SecureUserDefaults* store = SecureUserDefaults::sharedUserDefault();
    if (granted) {
        MyShare::sendData(RoundReport::fromState(st, false, true).c_str());
        using F = KeyScheme::Family;
        // Special modes keep the stored round under keys that include the mode, the others under
        // the save slot alone. The same three values are reset either way, so nothing of the lost
        // round is left in them when the level is replayed.
        if (KeyScheme::isSpecialMode(st.iCurMode)) {
            store->setSecureIntForKey(KeyScheme::modeProgress(F::hasfound, st.iCurMode, st.cundangIndex), 0);
            store->setSecureIntForKey(KeyScheme::progress(F::PLAY_TIME, st), 0);
            store->setSecureStringForKey(KeyScheme::modeProgress(F::key_point_arr, st.iCurMode, st.cundangIndex), "");
        } else {
            store->setSecureIntForKey(KeyScheme::slotProgress(F::hasfound, st.cundangIndex), 0);
            store->setSecureIntForKey(KeyScheme::slotProgress(F::PLAY_TIME, st.cundangIndex), 0);
            store->setSecureStringForKey(KeyScheme::slotProgress(F::key_point_arr, st.cundangIndex), "");
        }
        if (ke::Scene* next = SceneRouter::levelScene(2, 2)) {
            ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.6f, next));
        }
        return;
    }
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    // The loss is booked while the offer is still on stage; PauseRemove then clears the found
    // count and lifts the dialog.
    if (GameScene* game = GameScene::running()) game->fail();
    PauseRemove();
}

void FuhuoLayer::PauseRemove()
{
    AppState& st = AppState::shared();
    using F = KeyScheme::Family;
    const std::string found = KeyScheme::isSpecialMode(st.iCurMode)
                                  ? KeyScheme::modeProgress(F::hasfound, st.iCurMode, st.cundangIndex)
                                  : KeyScheme::slotProgress(F::hasfound, st.cundangIndex);
    SecureUserDefaults::sharedUserDefault()->setSecureIntForKey(found, 0);
    if (GameScene* game = GameScene::running()) game->liftDialog();
    const float height = getContentSize().height;
    // The extra reference keeps the layer alive until the animation's callback has run. In there
    // release must come last: after the removal it may drop the final reference and destroy the
    // layer.
    retain();
    CommFunc::doUpAnim(this, 0.05f, height / 2 + height / 2, 1.0f, [this](ke::Node*) {
        PauseRemoveCallback();
        release();
    });
}

void FuhuoLayer::PauseRemoveCallback() { removeFromParentAndCleanup(true); }
