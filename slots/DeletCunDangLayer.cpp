// The delete confirmation of the save-slot screen (see DeletCunDangLayer.h).
#include "slots/DeletCunDangLayer.h"

#include "slots/SaveDataScene.h"

#include "foundation/CommFunc.h"
#include "foundation/SoundManager.h"

#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

// Builds the dialog that asks before a save slot is deleted, and carries out the answer. init lays
// out the panel, its texts and two buttons that share one path: doClick plays the pop, then
// clickCallBack acts on the button's tag. Confirm calls the parent screen's doResetData, so the
// dialog has to be a child of SaveDataScene for it to have an effect. Both buttons end by lifting
// the dim layer and moving the dialog out, with m_closing barring any further tap.
DeletCunDangLayer* DeletCunDangLayer::create()
{
    auto* layer = new DeletCunDangLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The texts are children of the panel and measured from its lower left corner; the buttons sit in
// a menu placed at the window's centre, so their positions count from the panel's centre.
bool DeletCunDangLayer::init()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const ke::Vec2 centre(win.width / 2, win.height / 2);
    addChild(CommFunc::createBackgroundTarget());

    ke::Sprite* panel = ke::Sprite::create("Start/bg_pause.png");
    if (!panel) {
        // Without the panel picture the dialog keeps its buttons on an empty panel.
        panel = ke::Sprite::create();
        panel->setContentSize(ke::Size(420, 300));
    }
    panel->setPosition(centre);
    addChild(panel, 0, kPanelTag);
    const ke::Size size = panel->getContentSize();

    auto* title = ke::LabelBMFont::create(CommFunc::getLocalizable("savedata_deltitle"), "fonts/font_31.fnt");
    title->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
    title->setPosition(ke::Vec2(size.width / 2, size.height - 31.5f));
    panel->addChild(title, 1, kTitleTag);
    auto* content = ke::LabelBMFont::create(CommFunc::getLocalizable("savedata_delcontent"), "fonts/font_1.fnt",
                                            size.width * 0.75f, ke::TextHAlignment::Center);
    content->setPosition(ke::Vec2(size.width / 2, size.height / 2 + 10));
    panel->addChild(content, 1, kContentTag);

    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(centre);
    addChild(menu, 1, kButtonsTag);
    if (ke::MenuItemImage* confirm = ke::MenuItemImage::create("Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png",
                                                               this, &DeletCunDangLayer::doClick)) {
        // Leaves 30 points under the button: with a panel 300 high and a button 60 high, y is -150
        // + 30 + 30 = -90.
        confirm->setPosition(ke::Vec2(0, -size.height / 2 + confirm->getContentSize().height / 2 + 30));
        auto* caption = ke::LabelBMFont::create(CommFunc::getLocalizable("bless_btn_sure"),
                                                CommFunc::getLocalizableFont());
        caption->setPosition(ke::Vec2(confirm->getContentSize().width / 2, confirm->getContentSize().height / 2));
        confirm->addChild(caption, 1, kCaptionTag);
        menu->addChild(confirm, 0, kConfirmTag);
    }
    if (ke::MenuItemImage* close = ke::MenuItemImage::create("game/btn_relive_close.png", "game/btn_relive_close1.png",
                                                             this, &DeletCunDangLayer::doClick)) {
        close->setPosition(ke::Vec2(size.width / 2, size.height / 2));
        menu->addChild(close, 0, kCloseTag);
    }
    return true;
}

void DeletCunDangLayer::doClick(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    // Once closing has begun, taps are ignored while the dialog is still moving out.
    if (!button || m_closing) return;
    button->stopAllActions();
    CommFunc::doTanAnim(button, this, &DeletCunDangLayer::clickCallBack);
}

void DeletCunDangLayer::clickCallBack(ke::Node* sender)
{
    if (m_closing) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    if (sender->getTag() == kConfirmTag) {
        // Runs while the dialog still has its parent; the removal below only starts the way out.
        if (auto* screen = dynamic_cast<SaveDataScene*>(getParent())) screen->doResetData();
    }
    DeletCunDangRemove();
}

void DeletCunDangLayer::DeletCunDangRemove()
{
    m_closing = true;
    SaveDataScene::liftDim(getParent());
    const float height = getContentSize().height;
    // Holds the layer until the animation's end, where it leaves its parent; the release after
    // that pairs with this one.
    retain();
    CommFunc::doUpAnim(this, 0.05f, height / 2 + height / 2, 1.0f, [this](ke::Node*) {
        DelRemoveCallback();
        release();
    });
}

void DeletCunDangLayer::DelRemoveCallback() { removeFromParentAndCleanup(true); }
