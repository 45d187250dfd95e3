// The prize popup (see BlessGetLayer.h).
#include "rewards/BlessGetLayer.h"

#include "rewards/BlessSprite.h"

#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/GameRandom.h"
#include "foundation/SoundManager.h"

#include "engine/actions/Actions.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

namespace {

// A uniform number in [lo, hi] from the game's random source.
float randomIn(float lo, float hi)
{
    // An empty or reversed range gives lo, so a light with no width or height still yields a
    // usable point.
    if (hi <= lo) return lo;
    // The remainder runs from 0 to 10000, so the factor goes from 0 to 1 in steps of 0.0001 and
    // both ends can occur: for 0 to 3, a remainder of 5000 gives 1.5.
    return lo + (hi - lo) * static_cast<float>(GameRandom::next() % 10001u) / 10000.0f;
}

} // namespace

// Returns an autoreleased popup, so the caller has to add it to a parent to keep it. The cell to
// switch off on closing is not passed here; it is set afterwards with setSelBless.
BlessGetLayer* BlessGetLayer::createWithInfo(const std::string& descriKey, const std::string& amount,
                                             const std::string& picture)
{
    auto* layer = new BlessGetLayer();
    if (!layer->initWithInfo(descriKey, amount, picture)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool BlessGetLayer::initWithInfo(const std::string& descriKey, const std::string& amount, const std::string& picture)
{
    m_descri = descriKey;
    m_amount = amount;
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    addChild(BlackBackLayer::create(), -2);
    addChild(CommFunc::createBackgroundTarget(), -2);

    ke::Sprite* panel = ke::Sprite::createWithSpriteFrameName("bless_get_mid.png");
    if (!panel) return true;
    panel->setPosition(ke::Vec2(win.width / 2, win.height / 2));
    addChild(panel, 0, kPanelTag);
    const ke::Size box = panel->getContentSize();

    if (ke::Sprite* title = ke::Sprite::createWithSpriteFrameName(CommFunc::getLocalizableBigPng("bless_get"))) {
        title->setAnchorPoint(ke::Vec2(0.5f, 0.0f));
        // The title's bottom edge sits 10 points below the panel's top edge, so the two overlap.
        title->setPosition(ke::Vec2(box.width / 2, box.height - 10));
        panel->addChild(title, 2, kTitleTag);
    }

    if (ke::Sprite* light = ke::Sprite::createWithSpriteFrameName("bless_get_light.png")) {
        // The light is a sibling of the panel, not its child, so it can take the panel's position
        // unchanged and lie behind it at z-order -1.
        light->setPosition(panel->getPosition());
        addChild(light, -1, kLightTag);
        light->runAction(ke::RepeatForever::create(ke::RotateBy::create(1.5f, 360.0f)));
        // Must be set before the stars are made: twinkle reads the light's position and size from
        // it and does nothing while it is null.
        m_light = light;
        for (int i = 0; i < kStars; ++i) {
            ke::Sprite* star = ke::Sprite::createWithSpriteFrameName("bless_get_star.png");
            if (!star) break;
            star->setScale(0.5f);
            addChild(star, -1);
            twinkle(star);
        }
    }

    if (ke::Sprite* cell = ke::Sprite::createWithSpriteFrameName("item_bg_nor.png")) {
        cell->setPosition(ke::Vec2(box.width / 2, box.height / 2));
        panel->addChild(cell, 1, kCellTag);
        const ke::Size c = cell->getContentSize();
        if (ke::Sprite* show = ke::Sprite::createWithSpriteFrameName(picture)) {
            show->setPosition(ke::Vec2(c.width / 2, c.height / 2 + 12));
            cell->addChild(show, 1, kPictureTag);
        }
        BlessSprite::addPrizeTexts(cell, descriKey, amount, 10.0f, 1);
    }

    auto* sure = ke::MenuItemImage::create("bless_btn_clicked.png", "bless_btn_clicked1.png", this, &BlessGetLayer::doSure);
    if (sure) {
        // Hangs the button 10 points under the panel. With a panel centred at 320 and 300 high and
        // a button 60 high, the centre is 320 - 150 - 10 - 30 = 130, so its top edge is at 160 and
        // the panel's bottom edge at 170.
        sure->setPosition(ke::Vec2(win.width / 2, panel->getPositionY() - box.height / 2 - 10 -
                                                      sure->getContentSize().height / 2));
        auto* caption = ke::LabelBMFont::create(CommFunc::getLocalizable("bless_btn_sure"), CommFunc::getLocalizableFont());
        caption->setPosition(ke::Vec2(sure->getContentSize().width / 2, sure->getContentSize().height / 2));
        sure->addChild(caption, 1);
        ke::Menu* menu = ke::Menu::createWith(sure);
        menu->setPosition(ke::Vec2(0, 0));
        addChild(menu, 3, kMenuTag);
    }
    return true;
}

void BlessGetLayer::twinkle(ke::Node* star)
{
    if (!m_light) return;
    const ke::Vec2 centre = m_light->getPosition();
    const ke::Size area = m_light->getContentSize();
    // Random points over the light: across its width, from its centre up to 0.4 of its height.
    auto randomPoint = [centre, area]() {
        // Centre and size are captured by value, so the running actions hold copies and never
        // reach back into the popup.
        return ke::Vec2(randomIn(centre.x - area.width / 2, centre.x + area.width / 2),
                        randomIn(centre.y, centre.y + area.height * 0.4f));
    };
    star->setPosition(randomPoint());
    // The endless cycle is made when the wait ends, so a popup closed before that leaves nothing behind.
    star->runAction(ke::Sequence::createWith(
        ke::DelayTime::create(randomIn(0.0f, 3.0f)), ke::CallFuncN::create([randomPoint](ke::Node* n) {
            // One round lasts 0.8 seconds: grow to 0.5, shrink to 0.2, then jump while the star is
            // smallest. The first round starts at 0.5 already, so its growing half shows no
            // change.
            auto* cycle = ke::Sequence::createWith(
                ke::ScaleTo::create(0.4f, 0.5f), ke::ScaleTo::create(0.4f, 0.2f),
                ke::CallFuncN::create([randomPoint](ke::Node* m) { m->setPosition(randomPoint()); }));
            // The random wait runs once and stays outside the repeated part; it only puts the
            // stars out of step with each other.
            n->runAction(ke::RepeatForever::create(cycle));
        })));
}

void BlessGetLayer::doSure(ke::Ref* sender)
{
    auto* button = dynamic_cast<ke::Node*>(sender);
    if (!button || m_closing) return;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    // The popup closes in sureCallBack, which is handed to the button's animation, so m_closing is
    // still false while that animation plays.
    CommFunc::doTanAnim(button, this, &BlessGetLayer::sureCallBack);
}

void BlessGetLayer::sureCallBack(ke::Node*)
{
    if (m_closing) return;
    // Set before the removal, so a second callback from a repeated tap returns at the check above.
    m_closing = true;
    if (m_selBless) m_selBless->hideRollSpr();
    // Keep this last: the removal may drop the final reference to the popup, after which no member
    // may be touched.
    removeFromParentAndCleanup(true);
}
