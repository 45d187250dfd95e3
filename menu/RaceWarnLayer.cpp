// The race's lock notice (see RaceWarnLayer.h).
#include "menu/RaceWarnLayer.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/SoundManager.h"

#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

// Shows how long a locked race mode stays closed and keeps the text current. The notice is built
// completely in initWithIndex; onEnter then connects it to touches and to the race clock, and
// onExit undoes both. On each tick updateWarnTimer reads the time through timeLeft and formats it
// with tipText. The remaining seconds live in AppState and are only read here.
RaceWarnLayer* RaceWarnLayer::createWithIndex(int mode)
{
    auto* layer = new RaceWarnLayer();
    if (!layer->initWithIndex(mode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

std::string RaceWarnLayer::tipText(int seconds)
{
    // A clock that ran out reads 0 or -1: the notice never shows a negative time.
    const int t = seconds > 0 ? seconds : 0;
    // 3725 seconds give 1, 2 and 5. Hours are not wrapped into days: 90000 seconds show 25 hours.
    return CommFunc::getLocalizableFormat("race_warn_tip", {t / 3600, (t - t / 3600 * 3600) / 60, t % 60});
}

int RaceWarnLayer::timeLeft() const
{
    const AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    // Slots count from 1 while the array starts at 0, hence the `slot - 1` below. A slot or mode
    // out of range reads as no time left instead of indexing outside the table.
    if (slot < 1 || slot > 3 || m_mode < 0 || m_mode > 8) return 0;
    return st.raceLvTime[static_cast<std::size_t>(slot - 1)][static_cast<std::size_t>(m_mode)];
}

bool RaceWarnLayer::initWithIndex(int mode)
{
    if (mode < 0 || mode > 8) ke::Log::warning("race notice: mode %d is no race mode; it shows no time", mode);
    m_mode = mode;
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const ke::Vec2 centre(win.width / 2, win.height / 2);

    // This height stands in when the panel image is missing, so the text and button still get
    // their places: 40.5 above and 54 below the centre.
    float panelHeight = 270;
    if (ke::Sprite* panel = ke::Sprite::createWithSpriteFrameName("bg_dialog_race.png")) {
        panel->setPosition(centre);
        addChild(panel, 0, kPanelTag);
        panelHeight = panel->getContentSize().height;
    }
    if (ke::LabelBMFont* tip = ke::LabelBMFont::create(tipText(timeLeft()), "fonts/font_zs_1.fnt")) {
        tip->setScale(0.8f);
        tip->setAlignment(ke::TextHAlignment::Center);
        tip->setPosition(centre + ke::Vec2(0, 0.15f * panelHeight));
        addChild(tip, 1, kTipTag);
    }
    ke::MenuItemImage* ok = ke::MenuItemImage::create("savedata/btn_cundang_share.png",
                                                      "savedata/btn_cundang_share1.png", this, &RaceWarnLayer::doMenu);
    if (ok != nullptr) {
        ok->setTag(kOkTag);
        ok->setPosition(centre - ke::Vec2(0, 0.2f * panelHeight));
        const char* font = std::string(CommFunc::getLanguageCode()) == "ja" ? "fonts/rw.fnt" : "fonts/zy.fnt";
        if (ke::LabelBMFont* caption = ke::LabelBMFont::create(CommFunc::getLocalizable("bless_btn_sure"), font)) {
            // The caption is a child of the button, so its position counts from the button's own
            // corner, and it moves with the button.
            caption->setPosition(ke::Vec2(ok->getContentSize().width / 2, ok->getContentSize().height / 2));
            ok->addChild(caption, 1);
        }
        ke::Menu* menu = ke::Menu::createWith(ok);
        menu->setPosition(ke::Vec2(0, 0));
        // The lower number is asked first. With a number above the layer's -128, the layer would
        // swallow the taps meant for the button.
        menu->setTouchPriority(-129);
        addChild(menu, 2, kMenuTag);
    }
    return true;
}

void RaceWarnLayer::onEnter()
{
    ke::Layer::onEnter();
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    ke::NotificationCenter::getInstance()->addObserver(this, &RaceWarnLayer::updateWarnTimer, kTickNotification);
}

void RaceWarnLayer::onExit()
{
    setTouchEnabled(false);
    // This must match the addObserver in onEnter, or the clock would go on calling a layer that
    // has left the stage.
    ke::NotificationCenter::getInstance()->removeObserver(this, kTickNotification);
    ke::Layer::onExit();
}

bool RaceWarnLayer::onTouchBegan(ke::Touch*) { return true; }

void RaceWarnLayer::updateWarnTimer(ke::Ref*)
{
    const int left = timeLeft();
    // When the time runs out, the last text stays and the notice remains until its button is
    // tapped.
    if (left < 1) return;
    // The label is missing if its font could not be loaded; the cast then gives null and the tick
    // does nothing.
    if (auto* tip = dynamic_cast<ke::LabelBMFont*>(getChildByTag(kTipTag))) tip->setString(tipText(left));
}

void RaceWarnLayer::doMenu(ke::Ref* sender)
{
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    auto* item = dynamic_cast<ke::Node*>(sender);
    if (item != nullptr && item->getTag() == kOkTag) removeFromParentAndCleanup(true);
}
