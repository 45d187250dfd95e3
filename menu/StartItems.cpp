// The main menu's small items (see StartItems.h): their pictures, places and captions, the
// collection badge and the lucky draw's glow.
#include "menu/StartItems.h"

#include "menu/StartScene.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/TextStyle.h"

#include "engine/actions/Actions.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kLevelFont = "fonts/font_1.fnt";

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

} // namespace

StartItems::StartItems(StartScene& scene) : m_scene(scene) {}

ke::Menu* StartItems::createMenu()
{
    m_menu = ke::Menu::create();
    m_menu->setPosition(ke::Vec2(0, 0));
    m_scene.addChild(m_menu, 4, StartScene::kMenuTag);
    return m_menu;
}

ke::MenuItemImage* StartItems::addItem(const std::string& normal, const std::string& selected, int tag)
{
    ke::MenuItemImage* item = ke::MenuItemImage::create(normal, selected, &m_scene, &StartScene::doMenu);
    if (item == nullptr) {
        // A missing picture leaves the item out; the log says which one.
        return nullptr;
    }
    m_menu->addChild(item, 0, tag);
    return item;
}

void StartItems::addCaption(ke::MenuItem* item, ke::Node* caption, bool inside)
{
    if (item == nullptr || caption == nullptr) return;
    const ke::Size size = item->getContentSize();
    if (inside) {
        caption->setPosition(ke::Vec2(size.width / 2, size.height / 2));
    } else {
        // Centred under the item, but kept inside the window: the items sit at its edges and a
        // caption in some languages is wider than its item.
        const float width = m_scene.getContentSize().width;
        const float half = caption->getContentSize().width / 2;
        const float centre = item->boundingBox().getMidX();
        const float shift = std::clamp(centre, half + 4, std::max(half + 4, width - half - 4)) - centre;
        caption->setPosition(ke::Vec2(size.width / 2 + shift, -caption->getContentSize().height / 2));
        // Dark, so that it reads over the light sky of the background.
        caption->setColor(ke::Color3B(74, 42, 16));
    }
    item->addChild(caption, 1, StartScene::kCaptionTag);
}

void StartItems::addSmallItems(float W, float H)
{
    const bool musicOn = secure()->getSecureBoolForKey(KeyScheme::kMusic);

    // The left column: music, collection (and the hidden "more" in its place), missions.
    ke::MenuItemImage* music = musicOn ? addItem("start_music_on1.png", "start_music_on2.png", StartScene::kMusicTag)
                                       : addItem("start_no_music1.png", "start_no_music2.png", StartScene::kMusicTag);
    ke::Vec2 column(55, 15);
    float step = 116;
    if (music != nullptr) {
        music->setAnchorPoint(ke::Vec2(0.5f, 0.0f));
        music->setPosition(column);
        step = music->getContentSize().height + 50;
    }
    ke::MenuItemImage* collect = addItem("btn_shouji.png", "btn_shouji1.png", StartScene::kCollectTag);
    const ke::Vec2 collectAt = column + ke::Vec2(0, step);
    if (collect != nullptr) collect->setPosition(collectAt);
    if (ke::MenuItemImage* missions = addItem("btn_mubiao.png", "btn_mubiao1.png", StartScene::kMissionsTag)) {
        missions->setPosition(collectAt + ke::Vec2(0, step));
    }
    if (ke::MenuItemImage* more = addItem("btn_more1.png", "btn_more2.png", StartScene::kMoreTag)) {
        more->setPosition(collectAt);
        more->setVisible(false);
    }

    // The weekly race is a main choice of its own: beside the two big buttons, right of them, as
    // tall as they are, its name inside it (shrunk to fit in the longer languages).
    if (ke::MenuItemImage* race = addItem("Start/btn_race.png", "Start/btn_race.png", StartScene::kRaceTag)) {
        const ke::Size size = race->getContentSize();
        race->setPosition(ke::Vec2(W - 14 - size.width / 2, H / 4.3f + 14));
        ke::LabelBMFont* caption =
            ke::LabelBMFont::create(CommFunc::getLocalizable("cycle_game"), AppState::shared().font1Zn);
        if (caption != nullptr) {
            const float room = size.width - 16;
            if (caption->getContentSize().width > room) caption->setScale(room / caption->getContentSize().width);
            caption->setPosition(ke::Vec2(size.width / 2, 26));
            race->addChild(caption, 1, StartScene::kCaptionTag);
        }
    }

    // The collection badge, in front of the menu, its centre 20 points in from the item's right
    // edge and 10 points down from its top edge.
    if (ke::Sprite* badge = ke::Sprite::create("Start/iv_help_times.png")) {
        if (collect != nullptr) {
            const ke::Rect box = collect->boundingBox();
            badge->setPosition(ke::Vec2(box.getMaxX() - 20, box.getMaxY() - 10));
        }
        char count[16];
        std::snprintf(count, sizeof count, "%d", m_scene.uncollectedCount);
        // Outlined: white alone does not stand out enough against the badge.
        ke::LabelTTF* label = TextStyle::onPicture(18).createLabel(count);
        label->setPosition(ke::Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
        badge->addChild(label, 1, StartScene::kBadgeLabelTag);
        badge->setVisible(m_scene.uncollectedCount != 0);
        m_scene.addChild(badge, 5, StartScene::kBadgeTag);
    }

    // The right side: rating, share, lucky draw (and the hidden gift), video, save slots.
    if (ke::MenuItemImage* mark = addItem("common/btn_mark.png", "common/btn_mark1.png", StartScene::kMarkTag)) {
        mark->setAnchorPoint(ke::Vec2(1.0f, 1.0f));
        mark->setPosition(ke::Vec2(W - mark->getContentSize().width, H));
    }
    ke::Size shareSize(66, 66);
    if (ke::MenuItemImage* share = addItem("btn_share1.png", "btn_share2.png", StartScene::kShareTag)) {
        share->setAnchorPoint(ke::Vec2(1.0f, 1.0f));
        share->setPosition(ke::Vec2(W - 7, H - 8));
        shareSize = share->getContentSize();
    }
    ke::Vec2 blessAt(W - 7, H - shareSize.height - 12);
    float blessHeight = 66;
    if (ke::MenuItemImage* bless = addItem("btn_bless.png", "btn_bless1.png", StartScene::kBlessTag)) {
        bless->setAnchorPoint(ke::Vec2(1.0f, 1.0f));
        bless->setPosition(blessAt);
        blessHeight = bless->getContentSize().height;
    }
    if (ke::MenuItemImage* gift = addItem("btn_gift1.png", "btn_gift2.png", StartScene::kGiftTag)) {
        gift->setAnchorPoint(ke::Vec2(1.0f, 1.0f));
        gift->setPosition(ke::Vec2(W - shareSize.width, H));
        gift->setVisible(false);
    }
    if (ke::MenuItemImage* video = addItem("Start/btnVideo.png", "Start/btnVideo_select.png", StartScene::kVideoTag)) {
        video->setAnchorPoint(ke::Vec2(1.0f, 1.0f));
        video->setPosition(blessAt + ke::Vec2(5, -blessHeight));
        addCaption(video, ke::LabelTTF::create(CommFunc::getLocalizable("freeItem"), "Arial", 18), false);
    }
    if (ke::MenuItemImage* slots = addItem("btn_reset1.png", "btn_reset2.png", StartScene::kSlotsTag)) {
        slots->setAnchorPoint(ke::Vec2(1.0f, 0.0f));
        slots->setPosition(ke::Vec2(W - 20, 15));
        char key[32];
        std::snprintf(key, sizeof key, "start_cundang%d", AppState::shared().cundangIndex);
        ke::LabelBMFont* caption = ke::LabelBMFont::create(CommFunc::getLocalizable(key), kLevelFont);
        if (caption != nullptr) caption->setScale(0.9f);
        addCaption(slots, caption, true);
    }
}

void StartItems::addBlessGlow()
{
    const int login = secure()->getSecureIntForKey(KeyScheme::kLoginBless);
    const int timed = secure()->getSecureIntForKey(KeyScheme::kTimeBless);
    ke::Node* bless = m_menu->getChildByTag(StartScene::kBlessTag);
    if (bless == nullptr || !(login > 0 || (timed > 0 && AppState::shared().blessLimitTime < 1))) return;
    const ke::Rect box = bless->boundingBox();
    const ke::Vec2 centre(box.getMidX(), box.getMidY() + 4);
    ke::Sprite* bottom = ke::Sprite::create("btn_bless_bottom.png");
    ke::Sprite* top = ke::Sprite::create("btn_bless_top.png");
    if (bottom == nullptr || top == nullptr) return;
    const struct {
        ke::Sprite* sprite;
        int z;
        int tag;
        float seconds;
    } glows[] = {{bottom, 3, StartScene::kBlessGlowBottomTag, 0.5f}, {top, 5, StartScene::kBlessGlowTopTag, 0.3f}};
    for (const auto& g : glows) {
        g.sprite->setPosition(centre);
        g.sprite->setOpacity(51);
        m_scene.addChild(g.sprite, g.z, g.tag);
        g.sprite->runAction(ke::RepeatForever::create(ke::Sequence::createWith(
            ke::FadeTo::create(g.seconds, 255), ke::FadeTo::create(g.seconds, 51))));
    }
}
