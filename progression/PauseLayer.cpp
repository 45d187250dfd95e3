// The pause dialog (see PauseLayer.h).
#include "progression/PauseLayer.h"

#include "gameplay/GameScene.h"

#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/SceneRouter.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/scene/Director.h"
#include "engine/render/LabelBMFont.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/Sprite.h"
#include "engine/scene/TransitionScene.h"

PauseLayer* PauseLayer::create()
{
    auto* layer = new PauseLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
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
    menuButton->setPosition(ke::Vec2(0, 10 - 90));
    ke::Menu* menu = ke::Menu::createWith(resume, menuButton);
    menu->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(menu, 1, kButtonsTag);

    const char* font = CommFunc::getLocalizableFont();
    for (auto [item, key] : {std::pair{resume, "pause_continue"}, std::pair{menuButton, "pause_menu"}}) {
        auto* caption = ke::LabelBMFont::create(CommFunc::getLocalizable(key), font);
        TextFit::fitWidth(caption, item->getContentSize().width - 2 * kCaptionInset);
        caption->setPosition(ke::Vec2(win.width / 2, win.height / 2) + item->getPosition());
        addChild(caption, 2);
    }
    return true;
}

void PauseLayer::doClick(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    if (!button || m_closing) return;
    button->stopAllActions();
    CommFunc::doTanAnim(button, this, &PauseLayer::clickCallBack);
}

void PauseLayer::clickCallBack(ke::Node* sender)
{
    if (m_closing) return;
    MyShare::doReactive(HostCodes::kScreenShown);
    GameScene* game = GameScene::running();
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
    ke::Scene* next = mode >= 0 && mode <= 8 ? SceneRouter::weekRace() : SceneRouter::mainMenu();
    if (next) ke::Director::getInstance()->replaceScene(ke::TransitionSlideInT::create(0.5f, next));
}

void PauseLayer::PauseRemove() { close(true); }

void PauseLayer::PsuseRemoveBack() { close(false); }

void PauseLayer::close(bool resume)
{
    m_closing = true;
    if (GameScene* game = GameScene::running()) {
        if (resume) game->roundState = GameScene::kPlaying;
        game->showCovers(false);
        game->dismissDimLayer();
    }
    const float height = getContentSize().height;
    retain();
    CommFunc::doUpAnim(this, 0.05f, height / 2 + height / 2, 1.0f, [this](ke::Node*) {
        PauseRemoveCallback();
        release();
    });
}

void PauseLayer::PauseRemoveCallback() { removeFromParentAndCleanup(true); }
