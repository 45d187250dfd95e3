// The missions list (see TargetLayer.h).
#include "progression/TargetLayer.h"

#include "progression/MissionRecord.h"

#include "foundation/AppState.h"
#include "foundation/BlackBackLayer.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "foundation/TextFit.h"
#include "foundation/TextStyle.h"
#include "gameplay/GameScene.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/scene/Director.h"
#include "engine/render/LabelBMFont.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"

#include <algorithm>
#include <cstdio>

namespace {

// Shows the missions as a table over the screen below, with this layer as both the table's data
// source and its delegate. init loads the mission table, splits its list of levels and counts
// those the current slot has done; the first onEnter builds the view, and the table then calls
// back for the rows. A row reads its done flag when it is built, while the count in the head is
// taken once in init. Closing goes from doClose to TargetRemove, which slides the layer away and
// then has TargetRemoveCallback detach it.
SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// Room kept between neighbouring texts and from the edges of the card and the head bar.
constexpr float kTextGap = 6.0f;

// The arguments go through C varargs: pass c_str() instead of a std::string, and keep their types
// in step with the format.
template <class... Args>
std::string format(const std::string& fmt, Args... args)
{
    // Longer text is cut to 255 characters plus the terminator, so a long translated name cannot
    // run past the buffer.
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt.c_str(), args...);
    return buf;
}

ke::LabelBMFont* rowLabel(const std::string& text, const char* font, float scale)
{
    auto* label = ke::LabelBMFont::create(text, font);
    label->setScale(scale);
    return label;
}

} // namespace

TargetLayer* TargetLayer::create()
{
    auto* layer = new TargetLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TargetLayer::init()
{
    setKeypadEnabled(true);
    m_table = MissionRecord::loadTable();
    const auto it = m_table.find("mission_nums");
    // The entries stay text, since the rows print them as written: "3,7,12" gives three. When the
    // key is missing or not a string the list stays empty and the table has no rows.
    if (it != m_table.end() && it->second.isString()) missionLevels = CommFunc::stringSplit(it->second.asString(), ",");
    missionCount = static_cast<int>(missionLevels.size());
    const int slot = AppState::shared().cundangIndex;
    doneCount = 0;
    for (const std::string& level : missionLevels) {
        if (secure()->getSecureBoolForKey(KeyScheme::mission(slot, SecureUserDefaults::parseInt(level)))) ++doneCount;
    }
    // The 60 is the 30 left free on each side of a row's card. A screen 800 wide gives 740, and
    // the columns are fractions of that.
    cellWidth = ke::Director::getInstance()->getWinSize().width - 60;
    return true;
}

void TargetLayer::onEnter()
{
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    ke::Layer::onEnter();
    MyShare::UMTongJi(HostCodes::kEventMissionsShown);
    // onEnter runs again if the layer is put back on the stage; without the flag a second set of
    // children would be added.
    if (!m_built) {
        m_built = true;
        buildView();
    }
}

void TargetLayer::onExit()
{
    setTouchEnabled(false);
    ke::Layer::onExit();
}

// Claims every touch, so that swallowing keeps it from the screen below.
bool TargetLayer::onTouchBegan(ke::Touch*) { return true; }

void TargetLayer::buildView()
{
    const AppState& st = AppState::shared();
    const ke::Size win = ke::Director::getInstance()->getWinSize();

    if (ke::Sprite* bg = CommFunc::getBgSprite("bless/bless_bg.png")) {
        bg->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        bg->setPosition(ke::Vec2(win.width / 2, win.height));
        addChild(bg);
    }
    // Stays 0 when the head image is missing; the panel and the table then take up that room.
    float headHeight = 0.0f;
    ke::Node* head = ke::Sprite::create("common/iv_head_bg.png");
    if (head) {
        head->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        head->setPosition(ke::Vec2(win.width / 2, win.height));
        // Only the width is stretched, so the content height read next is the height on screen. At
        // 1200 wide the factor is 1.5.
        head->setScaleX(win.width / 800);
        headHeight = head->getContentSize().height;
        addChild(head, 1, kHeadTag);
    }

    // The next normal level of the slot and its score.
    const int slot = st.cundangIndex;
    using F = KeyScheme::Family;
    const int chapter = secure()->getSecureIntForKey(KeyScheme::slotProgress(F::iStart, slot));
    // A position outside its chapter shows as the chapter's first level (the play scene repairs it).
    int position = secure()->getSecureIntForKey(KeyScheme::slotProgress(F::currentlevle, slot));
    const int size = chapter >= 0 && chapter < static_cast<int>(st.startSizeArr.size()) ? st.startSizeArr[chapter] : 0;
    // An unknown chapter has size 0, so its position always becomes 0. In a chapter of 10 levels a
    // stored position of 10 is shown as the first level too.
    if (position < 0 || position >= size) position = 0;
    int next = position + 1;
    // Adds the levels of the chapters before this one: with sizes 10 and 20, chapter 1 at position
    // 3 shows level 4 + 10 = 14.
    for (int i = 0; i < chapter && i < static_cast<int>(st.startSizeArr.size()); ++i) next += st.startSizeArr[i];
    auto* levelText = ke::LabelBMFont::create(
        format("Lv %d(%d)", next, secure()->getSecureIntForKey(KeyScheme::slotProgress(F::score, slot))),
        "fonts/font_1.fnt");
    levelText->setAnchorPoint(ke::Vec2(0.0f, 1.0f));
    levelText->setPosition(ke::Vec2(8, win.height - 10));
    addChild(levelText, 2, kLevelTextTag);

    auto* progress =
        ke::LabelBMFont::create(CommFunc::getLocalizableFormat("target_percentage", {doneCount, missionCount}),
                                "fonts/font_1.fnt");
    progress->setPosition(ke::Vec2(win.width / 2, win.height - headHeight / 2));
    addChild(progress, 2, kProgressTag);

    // Without a close button the texts may use the bar up to the screen's edge.
    float closeLeft = win.width;
    if (ke::MenuItemImage* close = ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png",
                                                             [this](ke::Ref*) { doClose(); })) {
        close->setPosition(ke::Vec2(win.width - close->getContentSize().width / 2,
                                    win.height - close->getContentSize().height / 2));
        closeLeft = win.width - close->getContentSize().width;
        ke::Menu* menu = ke::Menu::createWith(close);
        menu->setPosition(ke::Vec2(0, 0));
        addChild(menu, 3, kCloseMenuTag);
    }
    // The head's texts share the bar: the progress keeps clear of the close button, the level text
    // of the progress.
    TextFit::fitWidth(progress, 2 * (closeLeft - kTextGap - win.width / 2));
    // The progress text has to be fitted first, since its final left edge is the limit here. If
    // that edge is at 250, the level text, which starts at 8, gets 250 - 6 - 8 = 236. The progress
    // text is centred, which is why its own room is twice the distance from the middle to the
    // close button.
    TextFit::fitWidth(levelText, TextFit::boxInParent(progress).getMinX() - kTextGap - levelText->getPositionX());

    const float panelHeight = win.height - headHeight - 30;
    if (ke::Scale9Sprite* panel =
            ke::Scale9Sprite::create("common/bg_targets.png", ke::Rect(), ke::Rect(350, 200, 20, 20))) {
        panel->setPreferredSize(ke::Size(win.width - 30, panelHeight));
        panel->setAnchorPoint(ke::Vec2(0.5f, 1.0f));
        panel->setPosition(ke::Vec2(win.width / 2, win.height - headHeight - 4));
        addChild(panel, 1, kPanelTag);
    }

    ke::TableView* table = ke::TableView::create(this, ke::Size(win.width - 30, panelHeight));
    table->setDirection(ke::ScrollView::Direction::Vertical);
    table->setVerticalFillOrder(ke::TableView::VerticalFillOrder::TopDown);
    table->setDelegate(this);
    table->setTouchPriority(-128);
    // The table lies level with the panel. At a height of 480 with a head of 80, the panel is 370
    // tall and hangs from 396, so it ends at 26. The 30, 4 and 26 belong together: change one and
    // the others must follow.
    table->setPosition(ke::Vec2(0, 26));
    addChild(table, 2, kTableTag);
    table->reloadData();
}

unsigned int TargetLayer::numberOfCellsInTableView(ke::TableView*) { return static_cast<unsigned>(missionCount); }

ke::Size TargetLayer::cellSizeForTable(ke::TableView*) { return ke::Size(cellWidth, cellHeight); }

ke::TableViewCell* TargetLayer::tableCellAtIndex(ke::TableView* table, unsigned int idx)
{
    ke::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = ke::TableViewCell::create();
    // A reused cell still holds the texts of the row it showed before, so each row is built from
    // nothing.
    cell->removeAllChildren();
    // An index past the list gets an empty cell instead of reading beyond the vector.
    if (idx >= missionLevels.size()) return cell;

    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const std::string& entry = missionLevels[idx];
    const int level = SecureUserDefaults::parseInt(entry);

    if (ke::Scale9Sprite* row = ke::Scale9Sprite::create("common/bg_target.png", ke::Rect(0, 0, 698, 62),
                                                         ke::Rect(350, 50, 20, 20))) {
        row->setPreferredSize(ke::Size(win.width - 60, row->getContentSize().height));
        row->setAnchorPoint(ke::Vec2(0, 0));
        row->setPosition(ke::Vec2(30, 0));
        cell->addChild(row, 0, kRowBackgroundTag);
    }

    const auto record = MissionRecord::find(m_table, level);
    // A level that is listed but has no record still gets a row, filled from a default record.
    const MissionRecord mission = record.value_or(MissionRecord{});
    // The tool number is checked before its name key is asked for; an unknown tool leaves the name
    // empty and the reward shows just the count.
    const std::string toolName =
        mission.hasKnownTool() ? CommFunc::getLocalizable(MissionRecord::toolNameKey(mission.rewardTool)) : "";

    auto* levelLabel = rowLabel(CommFunc::getLocalizableFormat("target_level", {entry}), "fonts/font_1.fnt", 0.9f);
    levelLabel->setColor(ke::Color3B::white());
    // Columns are measured from the cell's left edge, not from the card, which starts at 30. With
    // a cellWidth of 740 they lie at 66.6, 185, 458.8 and 695.6.
    levelLabel->setPosition(ke::Vec2(columnX[0] * cellWidth, rowY));
    cell->addChild(levelLabel, 1, kRowLevelTag);

    const ke::Color3B yellow(255, 255, 0);
    auto* requireLabel = rowLabel(CommFunc::getLocalizable("target_require"), "fonts/font_4.fnt", 0.9f);
    requireLabel->setColor(yellow);
    requireLabel->setPosition(ke::Vec2(columnX[1] * cellWidth, rowY));
    cell->addChild(requireLabel, 1, kRowRequireLabelTag);
    // For a mission type other than 0 the threshold is not shown; only type 0 puts it into the
    // text.
    const std::string requirement = mission.missionType != 0
                                        ? CommFunc::getLocalizable("require_tools")
                                        : CommFunc::getLocalizableFormat("require_score", {mission.missionThreshold});
    auto* require = rowLabel(requirement, "fonts/font_5.fnt", 0.8f);
    // Anchored at its left edge, so getPositionX() is where the text begins; the width sums
    // further down rely on this, for the reward as well.
    require->setAnchorPoint(ke::Vec2(0.0f, 0.5f));
    require->setPosition(ke::Vec2(requireLabel->getPosition().x + requireLabel->getContentSize().width / 2, rowY));
    cell->addChild(require, 1, kRowRequireTag);

    auto* rewardLabel = rowLabel(CommFunc::getLocalizable("target_reward"), "fonts/font_4.fnt", 0.9f);
    rewardLabel->setColor(yellow);
    rewardLabel->setPosition(ke::Vec2(columnX[2] * cellWidth, rowY));
    cell->addChild(rewardLabel, 1, kRowRewardLabelTag);
    auto* reward = rowLabel(format("%s×%d", toolName.c_str(), mission.rewardCount), "fonts/font_5.fnt", 0.8f);
    reward->setAnchorPoint(ke::Vec2(0.0f, 0.5f));
    reward->setPosition(ke::Vec2(rewardLabel->getPosition().x + rewardLabel->getContentSize().width / 2, rowY));
    cell->addChild(reward, 1, kRowRewardTag);

    const bool done = secure()->getSecureBoolForKey(KeyScheme::mission(AppState::shared().cundangIndex, level));
    auto* state = rowLabel(CommFunc::getLocalizable(done ? "target_done" : "target_ready"),
                           done ? "fonts/font_6.fnt" : "fonts/font_7.fnt", 0.9f);
    state->setPosition(ke::Vec2(columnX[3] * cellWidth, rowY));
    cell->addChild(state, 1, kRowStateTag);
    // On the cream card the designed white and yellow texts fall short of 4.5:1: outside classic
    // they are drawn in dark ink.
    for (ke::Node* text : {static_cast<ke::Node*>(levelLabel), static_cast<ke::Node*>(require),
                           static_cast<ke::Node*>(reward)})
        TextStyle::inkOnCream(text);
    TextStyle::inkOnCream(requireLabel, TextStyle::kCreamAccent);
    TextStyle::inkOnCream(rewardLabel, TextStyle::kCreamAccent);
    TextStyle::inkOnCream(state, done ? TextStyle::kCreamDone : TextStyle::kCreamAccent);

    // Every text stays on the card and off its neighbours: a label that fits at its column stays
    // there, a longer one shrinks or moves towards the room beside it; the texts that follow a
    // label shrink towards the next column.
    const float cardLeft = 30 + kTextGap, cardRight = 30 + (win.width - 60) - kTextGap;
    auto leftOf = [](const ke::Node* label) { return TextFit::boxInParent(label).getMinX(); };
    // On a screen 800 wide the card's usable span is 36 to 764. The level text gets the part from
    // 36 up to the gap before the requirement label.
    TextFit::placeLine(levelLabel, ke::Rect(cardLeft, 0, leftOf(requireLabel) - kTextGap - cardLeft, cellHeight));
    TextFit::fitWidth(require, leftOf(rewardLabel) - kTextGap - require->getPositionX());
    // The state text is placed before the reward is fitted, because placing it may move its left
    // edge, and that edge limits the reward. Its room begins where the reward begins, so a long
    // state text takes space from the reward.
    TextFit::placeLine(state, ke::Rect(reward->getPositionX(), 0, cardRight - reward->getPositionX(), cellHeight));
    TextFit::fitWidth(reward, leftOf(state) - kTextGap - reward->getPositionX());
    return cell;
}

// Rows do nothing when tapped; the delegate interface asks for the method.
void TargetLayer::tableCellTouched(ke::TableView*, ke::TableViewCell*) {}

void TargetLayer::doClose()
{
    // A second tap or the back key during the slide would start another removal. The flag is not
    // reset, so a closed list is not used again.
    if (m_closing) return;
    m_closing = true;
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    TargetRemove();
}

void TargetLayer::TargetRemove()
{
    const float height = getContentSize().height;
    // Over a round in play: the round runs again and its dim layer goes; the count-in follows.
    GameScene* round = AppState::shared().curSceneTag == 1002 ? dynamic_cast<GameScene*>(getParent()) : nullptr;
    // Detaching may drop the last reference to the layer while the callback is still using it.
    // This extra one is given back as the callback's last step, after the removal.
    retain();
    CommFunc::doUpAnim(this, 0.05f, height / 2 + height / 2, 1.0f, [this](ke::Node*) {
        TargetRemoveCallback();
        release();
    });
    // The round was taken from the parent before the animation began, since a detached layer has
    // no parent to ask. It is null over level select, and then the list simply goes away.
    if (round != nullptr) {
        round->resumeWithCountIn();
    }
}

void TargetLayer::TargetRemoveCallback() { removeFromParentAndCleanup(true); }
