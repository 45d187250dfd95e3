// The race's save, delete and stop dialog (see SaveOrDltLayer.h).
#include "menu/SaveOrDltLayer.h"

#include "menu/WeekRaceScene.h"

#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/MyToast.h"
#include "foundation/SoundManager.h"

#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

namespace {

// Asks the player to confirm saving, deleting or stopping, and announces an OK by notification
// instead of doing the work itself. A tap runs through doClick, which plays the button's
// animation, to clickCallBack, which starts the closing and then posts the message of the chosen
// kind. The dialog leaves with an animation of its own, and PauseRemoveCallback takes it off its
// parent at the end. m_closing is shared by all these steps, so a dialog closes once and answers
// at most once.
struct Kind {
    const char* titleKey;
    const char* bodyKey;
    const char* notification;
};

// The row number is the dialog's index: 0 saves, 1 deletes, 2 stops. titleText, initWithIndex and
// clickCallBack all rely on this order.
constexpr Kind kKinds[3] = {
    {"save", "save_native", SaveOrDltLayer::kSaveNotification},
    {"delete", "toast_del", SaveOrDltLayer::kDeleteNotification},
    {"tishi", "loading", SaveOrDltLayer::kStopNotification},
};

} // namespace

SaveOrDltLayer* SaveOrDltLayer::create() { return createWithIndex(0); }

SaveOrDltLayer* SaveOrDltLayer::createWithIndex(int index)
{
    auto* layer = new SaveOrDltLayer();
    if (!layer->initWithIndex(index)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

const char* SaveOrDltLayer::modeNameKey(int mode)
{
    // These are the codes RacePacks puts in its pack names, used here as text keys and again
    // ordered by mode.
    static constexpr const char* kNames[9] = {"qq", "tq", "xpc", "jx", "tzd", "qsg", "ddg", "zxt", "mhd"};
    return mode >= 0 && mode <= 8 ? kNames[mode] : "";
}

std::string SaveOrDltLayer::titleText(int index, int mode)
{
    // The stop dialog's title carries no mode name, so it is returned before the mode is looked
    // at.
    if (index == 2) return CommFunc::getLocalizable("tishi");
    const char* key = modeNameKey(mode);
    // "%s %s": the action and the mode's name (none for a mode outside the race).
    const std::string name = *key != '\0' ? CommFunc::getLocalizable(key) : std::string();
    // An index other than 1 reads the save row. For a mode outside 0..8 the name is empty and the
    // title is the action followed by a space.
    return CommFunc::getLocalizable(kKinds[index == 1 ? 1 : 0].titleKey) + " " + name;
}

bool SaveOrDltLayer::initWithIndex(int index)
{
    if (index < 0 || index > 2) {
        ke::Log::warning("race dialog: index %d is none of save, delete or stop; a save dialog opens", index);
        // The index is corrected before it is stored, because clickCallBack later uses m_index on
        // the table without a check.
        index = 0;
    }
    m_index = index;
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const ke::Vec2 centre(win.width / 2, win.height / 2);
    const AppState& st = AppState::shared();

    // 1. Nothing below the dialog takes a touch while it is shown.
    addChild(CommFunc::createBackgroundTarget());

    // 2-4. The panel with its title and body.
    ke::Size panelSize(460, 310);
    // If the image is missing, the 460 by 310 set above still places the buttons. The title and
    // body are children of the panel and are left out with it.
    if (ke::Sprite* panel = ke::Sprite::create("Start/bg_pause.png")) {
        panel->setPosition(centre);
        addChild(panel, 0, kPanelTag);
        panelSize = panel->getContentSize();
        if (ke::LabelBMFont* title = ke::LabelBMFont::create(titleText(index, st.iCurMode), st.fontZs9)) {
            title->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
            title->setScale(0.8f);
            // The title hangs from its top edge, 18.75 below the panel's: at a height of 310 that
            // is y = 291.25.
            title->setPosition(ke::Vec2(panelSize.width / 2, panelSize.height - 18.75f));
            panel->addChild(title, 1, kTitleTag);
        }
        const std::string body = MyToast::unescapeLineBreaks(CommFunc::getLocalizable(kKinds[index].bodyKey));
        if (ke::LabelBMFont* label = ke::LabelBMFont::create(body, st.font1Zn)) {
            label->setAlignment(ke::TextHAlignment::Center);
            label->setPosition(ke::Vec2(panelSize.width / 2, panelSize.height / 2));
            panel->addChild(label, 1, kBodyTag);
        }
    }

    // 5-6. OK under the body, close near the panel's top-right corner, "O K" on the OK button.
    ke::MenuItemImage* ok =
        ke::MenuItemImage::create("Start/btn_pause_bg1.png", "Start/btn_pause_bg2.png", this, &SaveOrDltLayer::doClick);
    ke::MenuItemImage* close = ke::MenuItemImage::create("game/btn_relive_close.png", "game/btn_relive_close1.png",
                                                         this, &SaveOrDltLayer::doClick);
    if (ok == nullptr || close == nullptr) return true;
    const float h = ok->getContentSize().height;
    ok->setTag(kOkTag);
    // The menu stands at the window centre, so item positions are offsets from there. With h = 60,
    // OK sits 90 below the centre, and on a 460 by 310 panel the close button is at (200, 125).
    ok->setPosition(ke::Vec2(0, -h - 30));
    close->setTag(kCloseTag);
    close->setPosition(ke::Vec2(panelSize.width / 2 - h / 2, panelSize.height / 2 - h / 2));
    ke::Menu* menu = ke::Menu::createWith(ok, close);
    menu->setPosition(centre);
    addChild(menu, 1, kMenuTag);
    if (ke::LabelBMFont* caption = ke::LabelBMFont::create("O K", "fonts/zy.fnt")) {
        // The caption belongs to the layer, not to the menu, so the centre has to be added back.
        // It therefore does not follow the button's tap animation.
        caption->setPosition(centre + ok->getPosition());
        addChild(caption, 2, kOkCaptionTag);
    }
    return true;
}

void SaveOrDltLayer::doClick(ke::Ref* sender)
{
    auto* item = dynamic_cast<ke::Node*>(sender);
    if (item == nullptr || m_closing) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    // An earlier tap's animation may still be running on this button; it is stopped before a new
    // one starts.
    item->stopAllActions();
    CommFunc::doTanAnim(item, this, &SaveOrDltLayer::clickCallBack);
}

void SaveOrDltLayer::clickCallBack(ke::Node* sender)
{
    // The other button may have closed the dialog while this one was still animating; its late
    // callback is dropped here, so no second answer goes out.
    if (m_closing || sender == nullptr) return;
    const int tag = sender->getTag();
    if (tag != kOkTag && tag != kCloseTag) return;
    // Closing comes before the message, so the race scene already takes taps and the dimming layer
    // has lost its tag when observers run. They can open another dialog straight away. The close
    // button ends here without posting anything.
    PauseRemove();
    if (tag == kOkTag) {
        ke::NotificationCenter::getInstance()->postNotification(kKinds[m_index].notification);
    }
}

void SaveOrDltLayer::PauseRemove()
{
    if (m_closing) return;
    m_closing = true;
    ke::Node* parent = getParent();
    // The race scene takes taps again at once, before it hears what was chosen.
    if (auto* race = dynamic_cast<WeekRaceScene*>(parent)) race->changeiChooseToolIndex();
    if (parent != nullptr) {
        if (auto* dim = dynamic_cast<BlackBackLayer*>(parent->getChildByTag(kDimLayerTag))) {
            // The tag goes at once: a new dialog may be opened while this one still fades.
            dim->setTag(-1);
            dim->disappear();
        }
    }
    const float height = getContentSize().height;
    // The animation's callback uses this object after the removal, which may drop the parent's
    // last reference. The retain keeps it alive until the matching release, which must stay the
    // last step.
    retain();
    CommFunc::doUpAnim(this, 0.05f, height, 1.0f, [this](ke::Node*) {
        PauseRemoveCallback();
        release();
    });
}

// Reached from the end of the closing animation, so the dialog is still a child of its parent
// while it moves out.
void SaveOrDltLayer::PauseRemoveCallback() { removeFromParentAndCleanup(true); }
