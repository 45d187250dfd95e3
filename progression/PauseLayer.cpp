// The pause dialog (see PauseLayer.h).
#include "progression/PauseLayer.h"

#include "gameplay/GameScene.h"
#include "gameplay/RoundAssists.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/SceneRouter.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/Sprite.h"
#include "engine/scene/TransitionScene.h"

// Builds the dialog shown over a running round and turns taps on its buttons into actions. A tap
// goes to doClick(), which plays a pop and leaves the action itself to clickCallBack(). The switch
// buttons flip stored settings and keep the dialog open, while the other two end in close(). That
// sets m_closing, which makes later taps do nothing and frees the switch tray to move with the
// layer, then informs the round and slides the dialog away. Leaving also saves the round before
// the next scene is built.
PauseLayer* PauseLayer::create()
{
    auto* layer = new PauseLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // From here the autorelease pool holds the only reference, so a caller has to add the layer to
    // a parent or retain it. A failed init() never gets this far and is deleted directly.
    layer->autorelease();
    return layer;
}

namespace {

// Captions keep this far from the sides of their buttons.
constexpr float kCaptionInset = 14.0f;

} // namespace

bool PauseLayer::init()
{
    MyShare::doReactive(HostCodes::kShowAd);
    setKeypadEnabled(true);
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    addChild(CommFunc::createBackgroundTarget());

    if (ke::Sprite* bg = ke::Sprite::create("Start/bg_pause.png")) {
        bg->setPosition(ke::Vec2(win.width / 2, win.height / 2));
        addChild(bg);
        if (ke::Sprite* title = ke::Sprite::create("Start/iv_pause_title.png")) {
            title->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
            title->setPosition(ke::Vec2(bg->getContentSize().width / 2, bg->getContentSize().height - 33.75f));
            bg->addChild(title);
        }
    }

    ke::MenuItemImage* resume =
        ke::MenuItemImage::create("Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png", this, &PauseLayer::doClick);
    ke::MenuItemImage* menuButton =
        ke::MenuItemImage::create("Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png", this, &PauseLayer::doClick);
    if (!resume || !menuButton) return true;
    resume->setTag(kResumeTag);
    resume->setPosition(ke::Vec2(0, 10));
    menuButton->setTag(kMenuTag);
    // Item positions count from the menu's origin, which is put at the window's centre: one button
    // sits 10 above it, the other 80 below.
    menuButton->setPosition(ke::Vec2(0, 10 - 90));
    ke::Menu* menu = ke::Menu::createWith(resume, menuButton);
    menu->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(menu, 1, kButtonsTag);

    const char* font = CommFunc::getLocalizableFont();
    for (auto [item, key] : {std::pair{resume, "pause_continue"}, std::pair{menuButton, "pause_menu"}}) {
        auto* caption = ke::LabelBMFont::create(CommFunc::getLocalizable(key), font);
        TextFit::fitWidth(caption, item->getContentSize().width - 2 * kCaptionInset);
        // The captions are children of the layer, not of the buttons, so the window's centre is
        // added to the item's position. Drawn at order 2, they lie above the menu at order 1.
        caption->setPosition(ke::Vec2(win.width / 2, win.height / 2) + item->getPosition());
        addChild(caption, 2);
    }
    // The mode of the run decides whether the switches appear at all; showSwitches() reads the
    // stored setting instead, and a tap here can change that.
    if (!Assists::classicRun()) {
        addSwitches();
    }
    return true;
}

void PauseLayer::addSwitches()
{
    // The dialog's panel has no room left: the two small switch buttons lie side by side on a tray
    // of their own just under it, each with its caption on it.
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const ke::Vec2 centre(win.width / 2, win.height / 2 - 190);
    // Drawn at half size, so the panel's border keeps the look of a thin frame.
    if (ke::Scale9Sprite* tray =
            ke::Scale9Sprite::create("common/bg_targets.png", ke::Rect(), ke::Rect(30, 30, 660, 360))) {
        // At scale 0.5 this covers 440 by 62 on the layer, and the 30 unit border at the left and
        // top draws 15 wide.
        tray->setContentSize(ke::Size(880, 124));
        tray->setScale(0.5f);
        tray->setPosition(centre);
        addChild(tray, 3, kSwitchesTrayTag);
    }
    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(centre);
    const int tags[2] = {kAssistsSwitchTag, kSlackSwitchTag};
    for (int i = 0; i < 2; ++i) {
        ke::MenuItemImage* item = ke::MenuItemImage::create(
            "Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png", this, &PauseLayer::doClick);
        if (item == nullptr) {
            return;
        }
        item->setTag(tags[i]);
        item->setScale(kSwitchScale);
        item->setPosition(ke::Vec2(i == 0 ? -105.0f : 105.0f, 0.0f));
        menu->addChild(item);
        if (auto* caption = ke::LabelBMFont::create(" ", CommFunc::getLocalizableFont())) {
            // The label is a child of the button, so this multiplies with kSwitchScale and the
            // text follows the button's pop. The blank text is replaced by showSwitches().
            caption->setScale(0.8f);
            caption->setPosition(
                ke::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2));
            item->addChild(caption, 1, kCaptionTag);
        }
    }
    addChild(menu, 4, kSwitchesTag);
    // Has to follow addChild(), because showSwitches() looks the menu up by its tag.
    showSwitches();
    // The panel drops in and bounces; a finger on a switch moving with it would slip off before
    // it lifts. The tray stands still in its place meanwhile (fading in) and rides up with the
    // panel only when the dialog closes.
    for (ke::Node* node : {getChildByTag(kSwitchesTrayTag), static_cast<ke::Node*>(menu)}) {
        if (node == nullptr) continue;
        node->setOpacity(0);
        node->runAction(ke::FadeIn::create(0.25f));
    }
    // The centre is captured by value since the callback outlives this function. The name is the
    // key holdSwitches() uses to stop itself.
    schedule([this, centre](float) { holdSwitches(centre); }, "holdSwitches");
}

void PauseLayer::holdSwitches(const ke::Vec2& centre)
{
    if (m_closing) {
        unschedule("holdSwitches");
        return;
    }
    for (int tag : {kSwitchesTrayTag, kSwitchesTag}) {
        // Subtracting the layer's own offset cancels its movement: with the layer 300 up and a
        // centre height of 290, the node goes to -10 and still appears at 290.
        if (ke::Node* node = getChildByTag(tag)) node->setPosition(centre - getPosition());
    }
}

void PauseLayer::showSwitches()
{
    ke::Node* menu = getChildByTag(kSwitchesTag);
    if (menu == nullptr) {
        return;
    }
    // The stored flag means classic, so the assists count as on when it is false.
    const bool on = !Assists::storedClassic();
    auto caption = [menu](int tag) -> ke::LabelBMFont* {
        ke::Node* item = menu->getChildByTag(tag);
        return item ? dynamic_cast<ke::LabelBMFont*>(item->getChildByTag(kCaptionTag)) : nullptr;
    };
    if (ke::LabelBMFont* label = caption(kAssistsSwitchTag)) {
        label->setString(CommFunc::getLocalizable(on ? "assist_switch_on" : "assist_switch_off"));
    }
    if (ke::LabelBMFont* label = caption(kSlackSwitchTag)) {
        label->setString(
            CommFunc::getLocalizable(Assists::storedTapSlack() ? "assist_slack_on" : "assist_slack_off"));
    }
    // The slack counts only while the assists are on.
    if (auto* slack = dynamic_cast<ke::MenuItem*>(menu->getChildByTag(kSlackSwitchTag))) {
        // Only the button is disabled and dimmed; the stored slack value stays as it is and its
        // caption still shows it.
        slack->setEnabled(on);
        slack->setOpacity(on ? 255 : 110);
    }
}

void PauseLayer::doClick(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    if (!button || m_closing) return;
    if (button->getTag() == kAssistsSwitchTag || button->getTag() == kSlackSwitchTag) {
        // The small switches pop around their own size (the stock pop ends at scale 1).
        CommFunc::doTanAnimAt(button, kSwitchScale, this, &PauseLayer::clickCallBack);
        return;
    }
    // Ends whatever still runs on the button from an earlier tap, so two pops do not overlap.
    button->stopAllActions();
    CommFunc::doTanAnim(button, this, &PauseLayer::clickCallBack);
}

void PauseLayer::clickCallBack(ke::Node* sender)
{
    // Checked again because both large buttons can be tapped before either pop ends; the first to
    // finish closes the dialog and the second stops here.
    if (m_closing)
        return;
    GameScene* game = GameScene::running();
    if (sender->getTag() == kAssistsSwitchTag || sender->getTag() == kSlackSwitchTag) {
        SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
        if (sender->getTag() == kAssistsSwitchTag) {
            Assists::setStoredClassic(!Assists::storedClassic());
        } else {
            Assists::setStoredTapSlack(!Assists::storedTapSlack());
        }
        showSwitches();
        // Told last, when the new values are already stored.
        if (game && game->assists())
            game->assists()->switchesChanged();
        return;
    }
    MyShare::doReactive(HostCodes::kScreenShown);
    if (sender->getTag() == kResumeTag) {
        PauseRemove();
        SoundManager::sharedSoundManager()->playSound("snd_flash.mp3");
        SoundManager::sharedSoundManager()->resumeBgMusic();
        if (game) game->flashScreen();
        return;
    }
    PsuseRemoveBack();
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    // The next screen reads the slot while it is built, before this round leaves the stage.
    if (game) game->saveUnfinishedRound();
    // The head-to-head match counters come with that mode; leaving keeps nothing of a match yet.
    const int mode = AppState::shared().iCurMode;
    // Modes 0 to 8 lead to the week race; anything else, such as -1 or 9, leads to the main menu.
    ke::Scene* next = mode >= 0 && mode <= 8 ? SceneRouter::weekRace() : SceneRouter::mainMenu();
    if (next) ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.5f, next));
}

void PauseLayer::PauseRemove() { close(true); }

void PauseLayer::PsuseRemoveBack() { close(false); }

void PauseLayer::close(bool resume)
{
    m_closing = true;
    if (GameScene* game = GameScene::running()) {
        if (resume) {
            game->resumeRound();
        } else {
            game->liftDialog();
        }
    }
    const float height = getContentSize().height;
    // Removing the layer from its parent may drop the last other reference. This one keeps the
    // object alive until the callback has finished with it.
    retain();
    CommFunc::doUpAnim(this, 0.05f, height / 2 + height / 2, 1.0f, [this](ke::Node*) {
        PauseRemoveCallback();
        release();
    });
}

// Runs at the end of the slide, while close() still holds its own reference.
void PauseLayer::PauseRemoveCallback() { removeFromParentAndCleanup(true); }
