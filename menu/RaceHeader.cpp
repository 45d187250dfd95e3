// The race scene's fixed look (see RaceHeader.h): building the header, the buttons and the tab bar,
// and their states in the two views.
#include "menu/RaceHeader.h"

#include "menu/RaceClock.h"
#include "menu/WeekRaceScene.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"

#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

#include <tuple>
#include <utility>

namespace {

AppState& state() { return AppState::shared(); }

// Gives an empty sprite when the picture is missing, so that selectTab() can pass the result
// straight on as a tab image.
ke::Sprite* pictureOrEmpty(const std::string& name)
{
    ke::Sprite* sprite = ke::Sprite::create(name);
    return sprite != nullptr ? sprite : ke::Sprite::create();
}

} // namespace

RaceHeader::RaceHeader(WeekRaceScene& scene) : m_scene(scene) {}

void RaceHeader::createBackground()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    const AppState& st = state();

    // 1. Background and header strip.
    if (ke::Sprite* bg = CommFunc::getBgSprite("bless/bless_bg.png")) {
        // Anchored at its top centre, the picture hangs from the upper window edge, and a height
        // other than the window's shows only at the bottom.
        bg->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        bg->setPosition(ke::Vec2(W / 2, H));
        m_scene.addChild(bg, -1);
    }
    if (ke::Sprite* head = ke::Sprite::create("common/iv_head_bg.png")) {
        head->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        head->setPosition(ke::Vec2(W / 2, H));
        // Stretches the width alone, counting on a picture 800 wide: a window of 640 gives a scale
        // of 0.8.
        head->setScaleX(W / 800.0f);
        m_scene.addChild(head, 0);
    }

    // 2-3. The race clock and the explanation, shown in the online view while the race runs.
    if (ke::LabelBMFont* clock = ke::LabelBMFont::create(RaceClock::raceTimeText(st.iWeekRaceSce), "fonts/font_1.fnt")) {
        clock->setAnchorPoint(ke::Vec2(0.0f, 1.0f));
        clock->setPosition(ke::Vec2(12, H - 10));
        // Created hidden, as is the explanation below; showOnline() makes both visible, finding
        // them by their tags.
        clock->setVisible(false);
        m_scene.addChild(clock, 1, WeekRaceScene::kRaceTimeTag);
    }
    if (ke::LabelBMFont* explain = ke::LabelBMFont::create(CommFunc::getLocalizable("explain"), st.fontZs31)) {
        explain->setAnchorPoint(ke::Vec2(0.0f, 1.0f));
        explain->setPosition(ke::Vec2(12, H - 50));
        explain->setScale(0.7f);
        explain->setVisible(false);
        m_scene.addChild(explain, 1, WeekRaceScene::kExplainTag);
    }

    // 4. The race score.
    if (ke::Sprite* frame = ke::Sprite::create("level/img_level_kuang.png")) {
        frame->setScale(0.7f);
        frame->setPosition(ke::Vec2(W / 2, 0.75f * H));
        m_scene.addChild(frame, 1, WeekRaceScene::kScoreFrameTag);
        if (ke::LabelBMFont* score = ke::LabelBMFont::create("0", "fonts/font_zs_3.fnt")) {
            // Cancels the scale the label inherits from its frame: 0.7 times 1.4285714 is 1, so
            // the digits appear at the font's own size.
            score->setScale(1.4285714f);
            // A child's position is in the frame's unscaled coordinates, so the content size is
            // used without the factor 0.7.
            score->setPosition(ke::Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
            frame->addChild(score, 1, WeekRaceScene::kScoreLabelTag);
        }
    }
}

// Has to run before selectTab(), setActionButton() and showOnline(): they work on the items kept
// here and pass over those that are still null.
void RaceHeader::createMenu()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    const AppState& st = state();

    // 7. Header buttons from the top-right corner leftwards, the action button bottom right.
    ke::Menu* menu = ke::Menu::create();
    menu->setPosition(ke::Vec2(0, 0));
    menu->setTouchPriority(-2);
    m_scene.addChild(menu, 3, WeekRaceScene::kMenuTag);
    // All buttons made here call the scene's doMenu and differ by their tags. The result is
    // nullptr when the item could not be created, so each caller checks it.
    const auto add = [this, menu](const char* normal, const char* selected, int tag) {
        ke::MenuItemImage* item = ke::MenuItemImage::create(normal, selected, &m_scene, &WeekRaceScene::doMenu);
        if (item != nullptr) menu->addChild(item, 0, tag);
        return item;
    };
    // Without a back button the row starts from the window corner itself; otherwise x and y become
    // the centre of that button.
    float x = W;
    float y = H;
    if (ke::MenuItemImage* back = add("bless/btn_back.png", "bless/btn_back_clicked.png", WeekRaceScene::kBackTag)) {
        const ke::Size s = back->getContentSize();
        back->setPosition(ke::Vec2(W - s.width / 2 - 10, H - s.height / 2 - 2));
        x = back->getPositionX();
        y = back->getPositionY();
    }
    for (auto [normal, selected, tag] : {std::tuple{"btn_help1.png", "btn_help2.png", WeekRaceScene::kHelpTag},
                                         std::tuple{"level/btn_share1.png", "level/btn_share2.png", WeekRaceScene::kShareTag},
                                         std::tuple{"race/btn_rank1.png", "race/btn_rank2.png", WeekRaceScene::kRankTag}}) {
        if (ke::MenuItemImage* item = add(normal, selected, tag)) {
            // Moves from centre to centre by the width of the new button: with the back button at
            // 740 and buttons 80 wide, the centres are 660, 580 and 500. A button that could not
            // be created takes no step, so it leaves no hole in the row.
            x -= item->getContentSize().width;
            item->setPosition(ke::Vec2(x, y));
            // Kept because showOnline() hides this button in the local view.
            if (tag == WeekRaceScene::kRankTag) m_rank = item;
        }
    }
    // The button starts as save, but setActionButton() changes its tag. Code that needs the button
    // in either state should use actionButton() instead of looking for kSaveTag.
    if ((m_action = add("btn_reset1.png", "btn_reset2.png", WeekRaceScene::kSaveTag)) != nullptr) {
        const ke::Size s = m_action->getContentSize();
        m_action->setPosition(ke::Vec2(W - 20 - s.width / 2, s.height / 2 + 20));
        if (ke::LabelBMFont* caption = ke::LabelBMFont::create(CommFunc::getLocalizable("save"), st.font1Zn)) {
            caption->setPosition(ke::Vec2(s.width / 2, s.height / 2 + 3));
            m_action->addChild(caption, 1, WeekRaceScene::kCaptionTag);
        }
    }

    // 8. The tab bar: the line across the window, the online tab and the local tab beside it.
    float lineHeight = 10;
    if (ke::Sprite* line = ke::Sprite::create("race/line.png")) {
        lineHeight = line->getContentSize().height;
        // Stretches the line over the full window width: a picture 100 wide in a window of 800
        // gets a scale of 8.
        line->setScaleX(W / line->getContentSize().width);
        line->setPosition(ke::Vec2(W / 2, lineHeight / 2));
        m_scene.addChild(line, 3);
    }
    // The pictures already show the online tab as selected, but both captions start in the
    // unselected font; selectTab() brings picture, font and order into step.
    m_onlineTab = add("race/label_select.png", "race/label_select.png", WeekRaceScene::kOnlineTabTag);
    m_localTab = add("race/label_normal.png", "race/label_normal.png", WeekRaceScene::kLocalTabTag);
    // The local tab is placed from the width of the online tab, so both are needed. If one is
    // missing, the other gets neither a position nor a caption.
    if (m_onlineTab != nullptr && m_localTab != nullptr) {
        const ke::Size on = m_onlineTab->getContentSize();
        const ke::Size local = m_localTab->getContentSize();
        m_onlineTab->setPosition(ke::Vec2(on.width / 2, lineHeight + on.height / 2 - 2));
        // The tabs overlap on purpose of this offset: with both 200 wide, the local tab's centre
        // is at 280 and its left edge at 180, 20 under the online tab's right edge. The drawing
        // order set in selectTab() decides which one is in front there.
        m_localTab->setPosition(ke::Vec2(on.width + 0.4f * local.width, lineHeight + local.height / 2 - 3));
        for (auto [tab, key] : {std::pair{m_onlineTab, "connectNet"}, std::pair{m_localTab, "native"}}) {
            if (ke::LabelBMFont* caption = ke::LabelBMFont::create(CommFunc::getLocalizable(key), st.font14)) {
                caption->setPosition(
                    ke::Vec2(tab->getContentSize().width / 2, tab->getContentSize().height / 2 + 2));
                tab->addChild(caption, 1, WeekRaceScene::kCaptionTag);
            }
        }
    }
}

void RaceHeader::selectTab(bool online)
{
    const AppState& st = state();
    for (auto [tab, selected] : {std::pair{m_onlineTab, online}, std::pair{m_localTab, !online}}) {
        if (tab == nullptr) continue;
        const char* picture = selected ? "race/label_select.png" : "race/label_normal.png";
        // Normal and pressed state get the same picture, each its own sprite, so a tab does not
        // change its look while it is held.
        tab->setNormalImage(pictureOrEmpty(picture));
        tab->setSelectedImage(pictureOrEmpty(picture));
        if (auto* caption = dynamic_cast<ke::LabelBMFont*>(tab->getChildByTag(WeekRaceScene::kCaptionTag))) {
            caption->setFntFile(selected ? st.font1Zn : st.font14);
        }
        // The selected tab lies over the other.
        if (tab->getParent() != nullptr) tab->getParent()->reorderChild(tab, selected ? 2 : 1);
    }
}

void RaceHeader::setActionButton(bool save)
{
    if (m_action == nullptr) return;
    // The tag and the caption below must change together: the tag is what the button reports, the
    // caption what the player reads.
    m_action->setTag(save ? WeekRaceScene::kSaveTag : WeekRaceScene::kDeleteTag);
    if (auto* caption = dynamic_cast<ke::LabelBMFont*>(m_action->getChildByTag(WeekRaceScene::kCaptionTag))) {
        caption->setString(CommFunc::getLocalizable(save ? "save" : "delete"));
    }
}

void RaceHeader::showOnline(bool online, bool running)
{
    // Clock and explanation need both the online view and a running race. The score frame and the
    // rank button depend on the view alone, so they stay in the online view after the race has
    // ended.
    for (int tag : {WeekRaceScene::kRaceTimeTag, WeekRaceScene::kExplainTag}) {
        if (ke::Node* node = m_scene.getChildByTag(tag)) node->setVisible(running && online);
    }
    // The score label is a child of the frame and disappears with it.
    if (ke::Node* frame = m_scene.getChildByTag(WeekRaceScene::kScoreFrameTag)) frame->setVisible(online);
    if (m_rank != nullptr) m_rank->setVisible(online);
}

void RaceHeader::updateTitleTimer(const std::string& text)
{
    // The text is also set while the clock is hidden, so it is current when showOnline() reveals
    // it.
    if (auto* clock = dynamic_cast<ke::LabelBMFont*>(m_scene.getChildByTag(WeekRaceScene::kRaceTimeTag))) clock->setString(text);
}

void RaceHeader::updateTitleScore(const std::string& text)
{
    // The label hangs on the frame rather than on the scene, so it takes two lookups; without the
    // frame there is no score to update.
    ke::Node* frame = m_scene.getChildByTag(WeekRaceScene::kScoreFrameTag);
    if (frame == nullptr) return;
    if (auto* label = dynamic_cast<ke::LabelBMFont*>(frame->getChildByTag(WeekRaceScene::kScoreLabelTag))) label->setString(text);
}
