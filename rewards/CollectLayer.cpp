// The collection album (see CollectLayer.h).
#include "rewards/CollectLayer.h"

#include "rewards/BlessGetLayer.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"
#include "foundation/KeyScheme.h"
#include "foundation/MyToast.h"
#include "foundation/ScreenShape.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/SoundManager.h"
#include "host/HostCodes.h"
#include "host/MyShare.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

SecureUserDefaults* secure() { return SecureUserDefaults::sharedUserDefault(); }

// These three tables are read with one index, m_rewardTool, so their entries must stay in the same
// order and number. refreshLabels clamps that index to 0-3 before use. The first table feeds the
// reward line of the panel, the other two feed the popup shown after a claim.
const char* const kToolNames[4] = {"game_hour", "game_hlep", "game_freezen", "game_nextlevel"};
const char* const kToolDescri[4] = {"bless_addtime", "bless_help", "bless_frozen", "bless_jumplevel"};
const char* const kToolPictures[4] = {"item_addtime.png", "item_help.png", "item_frozen.png", "item_jumplevel.png"};

} // namespace

CollectLayer* CollectLayer::create()
{
    auto* layer = new CollectLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // The layer is handed out autoreleased, so a caller that wants to keep it has to add it to a
    // parent or retain it.
    layer->autorelease();
    return layer;
}

bool CollectLayer::init()
{
    // The sheets are loaded here because build() later creates its panels, covers and dots by
    // frame name.
    ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bless/bless.plist");
    ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("common/common.plist");
    setKeypadEnabled(true);
    // CollectRemove passes this height to the closing animation, so it has to be the window's
    // height.
    setContentSize(ke::Director::getInstance()->getWinSize());
    return true;
}

// Adds up the sizes of the chapters before the current one, then the 0-based level inside the
// chapter, plus one. With chapter sizes 10 and 15, a stored chapter of 2 and a stored level of 3,
// the result is 3 + 1 + 10 + 15 = 29.
int CollectLayer::currentLevel()
{
    const AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    using F = KeyScheme::Family;
    // The clamp keeps the loop below inside startSizeArr, whatever number is stored for the slot.
    const int chapter = std::clamp(secure()->getSecureIntForKey(KeyScheme::slotProgress(F::iStart, slot)), 0,
                                   static_cast<int>(st.startSizeArr.size()));
    int level = secure()->getSecureIntForKey(KeyScheme::slotProgress(F::currentlevle, slot)) + 1;
    for (int i = 0; i < chapter; ++i) level += st.startSizeArr[static_cast<size_t>(i)];
    return level;
}

// The level counts as the one being played, so a page is earned only when its tenth level is
// behind the player: level 35 gives 34 / 10 = 3 pages, level 40 still gives 3, level 41 gives 4.
// Levels 100 and 120 would give 9 and 11 by that division, so their pack flags are checked first.
int CollectLayer::earnedPages(int level)
{
    const int slot = AppState::shared().cundangIndex;
    if (level == 100 && secure()->getSecureBoolForKey(KeyScheme::packManguan(100, slot))) return 10;
    // Level 120 with its pack flag: the whole album (the flag of the whole game cannot be set there).
    if (level == 120 && secure()->getSecureBoolForKey(KeyScheme::packManguan(120, slot))) return kPages;
    return std::clamp((level - 1) / 10, 0, kPages);
}

// Returns the lowest cover index still lying on the page, where 9 means no cover at all. At level
// 35 the block is 3: page 2 gives 9, page 3 gives 34 % 10 = 4, page 4 gives 0. At level 40 page 3
// already gives 9, so its picture is fully open one level before earnedPages counts it.
int CollectLayer::firstCover(int page, int level)
{
    const int block = (level - 1) / 10;
    if (page < block) return 9;
    if (page == block) return (level - 1) % 10;
    return 0;
}

int CollectLayer::claimedCount()
{
    const int slot = AppState::shared().cundangIndex;
    int claimed = 0;
    for (int p = 0; p < kPages; ++p) claimed += secure()->getSecureBoolForKey(KeyScheme::collected(slot, p)) ? 1 : 0;
    return claimed;
}

// Picks the first unclaimed page among those below n, so the album opens where something waits to
// be claimed. At level 35 n is 3: with pages 0 and 1 claimed it returns 2, with all three claimed
// it returns 3, the page in progress.
int CollectLayer::firstPage(int level)
{
    int b = 0;
    if (level > 100) {
        b = 10;
    } else if (level >= 91) {
        b = 9;
    } else {
        b = std::max(0, (level - 1) / 10);
    }
    const int slot = AppState::shared().cundangIndex;
    // A stored chapter of 12 widens the search to the whole album, whatever the level says.
    const int n = secure()->getSecureIntForKey(KeyScheme::slotProgress(KeyScheme::Family::iStart, slot)) == 12 ? 12 : b;
    for (int p = 0; p < n; ++p) {
        if (!secure()->getSecureBoolForKey(KeyScheme::collected(slot, p))) return p;
    }
    // With n at 12 and every page claimed, n itself would be past the end, so the last page, 11,
    // is returned.
    return std::min(n, kPages - 1);
}

void CollectLayer::onEnter()
{
    ke::Layer::onEnter();
    MyShare::UMTongJi(HostCodes::kEventAlbumShown);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // build() adds children without removing old ones, so it may run only once, even if the layer
    // enters the stage again.
    if (!m_built) {
        m_built = true;
        build();
    }
}

void CollectLayer::onExit()
{
    setTouchEnabled(false);
    ke::Layer::onExit();
}

void CollectLayer::registerWithTouchDispatcher()
{
    ke::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
}

// The back key only makes the click sound; the album closes through its close button.
void CollectLayer::keyBackClicked() { SoundManager::sharedSoundManager()->playSound("snd_btn.mp3"); }

// The album claims every touch so nothing under it reacts; the strip sees them too.
bool CollectLayer::onTouchBegan(ke::Touch* touch)
{
    if (m_scroll) m_scroll->onTouchBegan(touch);
    return true;
}

void CollectLayer::onTouchMoved(ke::Touch* touch)
{
    if (m_scroll) m_scroll->onTouchMoved(touch);
}

void CollectLayer::onTouchEnded(ke::Touch* touch)
{
    if (m_scroll) m_scroll->onTouchEnded(touch);
}

void CollectLayer::onTouchCancelled(ke::Touch* touch)
{
    // The strip gets a cancelled touch as an ended one, so a drag that was begun there is also
    // finished there.
    if (m_scroll) m_scroll->onTouchEnded(touch);
}

void CollectLayer::build()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    if (ke::Sprite* bg = CommFunc::getBgSprite("bless/bless_bg.png")) addChild(bg);
    // Stands in for the bar's height when its picture can't be loaded; the percentage text is
    // centred on it.
    float headHeight = 40.0f;
    if (ke::Sprite* head = ke::Sprite::create("common/iv_head_bg.png")) {
        head->setAnchorPoint(ke::Vec2(0.5f, 1));
        head->setPosition(ke::Vec2(win.width / 2, win.height));
        head->setScaleX(win.width / 800.0f);
        addChild(head, 1);
        headHeight = head->getContentSize().height;
    }

    // The level is read once. The covers and the claim check in doMenu both use this stored value,
    // so they agree with each other for as long as the album is open.
    m_level = currentLevel();
    ke::Log::info("===iCurLevel=%d===", m_level);
    m_page = firstPage(m_level);

    auto* lv = ke::LabelBMFont::create(
        "Lv " + std::to_string(m_level) + "(" +
            std::to_string(secure()->getSecureIntForKey(KeyScheme::slotProgress(KeyScheme::Family::score, slot))) + ")",
        "fonts/font_1.fnt");
    lv->setAnchorPoint(ke::Vec2(0, 1));
    lv->setPosition(ke::Vec2(8, win.height - 10));
    addChild(lv, 2);

    // The total is written out as 12 here and in updateCollected, so both have to follow a change
    // of kPages.
    auto* percentage = ke::LabelBMFont::create(CommFunc::getLocalizableFormat("collect_percentage", {claimedCount(), 12}),
                                               "fonts/font_1.fnt");
    percentage->setPosition(ke::Vec2(win.width / 2, win.height - headHeight / 2));
    addChild(percentage, 2, kPercentageTag);

    ke::Menu* menu = ke::Menu::create();
    // With the menu at the origin its items are placed in the layer's own coordinates. The claim
    // button joins this menu further down.
    menu->setPosition(ke::Vec2(0, 0));
    addChild(menu, 3);
    if (auto* back = ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png", this, &CollectLayer::doMenu)) {
        back->setTag(kCloseTag);
        back->setPosition(ke::Vec2(win.width - back->getContentSize().width / 2 - 10,
                                   win.height - back->getContentSize().height / 2 - 2));
        menu->addChild(back);
    }

    // The left panel with the strip of pictures.
    ke::Sprite* left = ke::Sprite::createWithSpriteFrameName("bg_collect_left.png");
    // Used only for its size. The first picture's size becomes the size of each page, and the
    // other pictures are stretched to it.
    ke::Sprite* probe = ke::Sprite::createWithSpriteFrameName("img_collect_0.png");
    // Leaving here keeps the strip, the dots and the panel's labels null, which is why the touch
    // handlers, showDot and refreshLabels test them. The close button already exists by now, so
    // the album can still be left.
    if (!left || !probe) {
        ke::Log::warning("collect: the album's pictures are missing");
        return;
    }
    // Narrower than 800 points the two panels shrink together about the centre (one scale, see
    // docs/screen-shapes.md); from 800 points on they spread with the width as drawn.
    const float fit = std::min(1.0f, ScreenShape::fitScale());
    const float spread = fit < 1.0f ? 800.0f : win.width;
    // When the panels shrink, the place is given in the 800 by 480 layout, here (270, 216), and
    // measured from the centre. Otherwise it is a share of the window: 337.5 points across in a
    // window 1000 wide.
    const ke::Vec2 leftAt = fit < 1.0f ? ScreenShape::fromCentre(0.3375f * spread, 0.45f * 480) : ke::Vec2(0.3375f * win.width, 0.45f * win.height);
    left->setPosition(leftAt);
    left->setScale(fit);
    addChild(left, 1);
    const ke::Size picture = probe->getContentSize();
    // Kept unscaled, because offsets inside the strip are counted in its own points and the strip
    // is scaled as a whole.
    m_pictureWidth = picture.width;
    ke::Layer* container = ke::Layer::create();
    // The pages lie side by side with page p starting at p times the picture's width, so an offset
    // of minus that amount brings page p into view. turnTo and the at-rest test in doMenu rely on
    // this.
    container->setContentSize(ke::Size(picture.width * kPages, picture.height));
    for (int p = 0; p < kPages; ++p) {
        ke::Layer* page = ke::Layer::create();
        page->setContentSize(picture);
        page->setPosition(ke::Vec2(static_cast<float>(p) * picture.width, 0));
        if (ke::Scale9Sprite* image =
                ke::Scale9Sprite::createWithSpriteFrameName("img_collect_" + std::to_string(p) + ".png")) {
            image->setContentSize(picture);
            image->setPosition(ke::Vec2(picture.width / 2, picture.height / 2));
            page->addChild(image);
        }
        // A result of 9 skips the loop and leaves the picture open. At level 35 page 3 gets covers
        // 4 to 8. Each piece is stretched over the whole page from its lower left corner, not
        // placed in a cell of its own.
        for (int j = firstCover(p, m_level); j < 9; ++j) {
            if (ke::Sprite* cover = ke::Sprite::createWithSpriteFrameName("img_cover_" + std::to_string(j) + ".png")) {
                cover->setAnchorPoint(ke::Vec2(0, 0));
                cover->setScaleX(picture.width / cover->getContentSize().width);
                cover->setScaleY(picture.height / cover->getContentSize().height);
                page->addChild(cover, 1, 100 + j);
            }
        }
        container->addChild(page, 0, p);
    }
    // The view is exactly one picture wide, so that one paging step is one album page.
    m_scroll = ke::ScrollView::create(picture);
    m_scroll->setDirection(ke::ScrollView::Direction::Horizontal);
    m_scroll->setBounceable(false);
    m_scroll->setPagingEnabled(true);
    m_scroll->setContainer(container);
    m_scroll->setDelegate(this);
    // The album hands touches to the strip itself.
    m_scroll->setTouchEnabled(false);
    // The panel's position is its centre, so half of the scaled picture is taken off both ways to
    // centre the strip on it.
    m_scroll->setPosition(ke::Vec2(left->getPositionX() - picture.width * fit / 2, left->getPositionY() - picture.height * fit / 2));
    m_scroll->setScale(fit);
    addChild(m_scroll, 2);
    // The strip's page is set before its offset: moving the offset reports a scroll, and the
    // report takes the strip's page as the page shown and acted on.
    m_scroll->setiCurPosition(m_page);
    m_scroll->setContentOffset(ke::Vec2(-static_cast<float>(m_page) * picture.width, 0));

    // The arrows have a menu of their own that shares the strip's position and scale. Their places
    // can then be given in unscaled picture points: one just outside the left edge, the other just
    // outside the right.
    ke::Menu* arrows = ke::Menu::create();
    arrows->setPosition(m_scroll->getPosition());
    arrows->setScale(fit);
    addChild(arrows, 2);
    if (auto* prev = ke::MenuItemImage::create("btn_collect_left.png", "btn_collect_left.png", this, &CollectLayer::doMenu)) {
        prev->setTag(kPreviousTag);
        prev->setPosition(ke::Vec2(-prev->getContentSize().width / 2, picture.height / 2));
        arrows->addChild(prev);
    }
    if (auto* next = ke::MenuItemImage::create("btn_collect_right.png", "btn_collect_right.png", this, &CollectLayer::doMenu)) {
        next->setTag(kNextTag);
        next->setPosition(ke::Vec2(picture.width + next->getContentSize().width / 2, picture.height / 2));
        arrows->addChild(next);
    }

    m_dotsParent = ke::Node::create();
    addChild(m_dotsParent, 2);
    for (int p = 0; p < kPages; ++p) {
        // Dots stand 23 points apart, centred under the left panel: the first is 11 * 23 / 2 =
        // 126.5 points left of its centre, the last as far to the right.
        const float x = left->getPositionX() - (kPages - 1) * 23.0f / 2 + static_cast<float>(p) * 23.0f;
        if (ke::Sprite* off = ke::Sprite::createWithSpriteFrameName("img_collect_off.png")) {
            off->setPosition(ke::Vec2(x, 20));
            m_dotsParent->addChild(off);
        }
        // The lit dot lies over the unlit one, which stays visible. Only the lit one carries a
        // tag, so showDot switches a page by hiding or showing that single sprite.
        if (ke::Sprite* on = ke::Sprite::createWithSpriteFrameName("img_collect_on.png")) {
            on->setPosition(ke::Vec2(x, 20));
            on->setVisible(p == m_page);
            m_dotsParent->addChild(on, 1, kDotTag + p);
        }
    }

    // The right panel: name, requirement, reward and the claim button.
    ke::Sprite* right = ke::Sprite::createWithSpriteFrameName("bg_collect_right.png");
    // Without this panel the strip, arrows and dots still work, but there are no texts and no
    // claim button.
    if (!right) return;
    right->setAnchorPoint(ke::Vec2(0, 0));
    right->setPosition(fit < 1.0f ? ScreenShape::fromCentre(0.625f * spread, 0.17f * 480)
                                  : ke::Vec2(0.625f * win.width, 0.17f * win.height));
    right->setScale(fit);
    addChild(right, 1);
    const ke::Size box = right->getContentSize();
    // Makes an empty label as a child of the right panel, so positions are in the panel's points
    // and the label shrinks with it. A width of 0 is passed for the name and headings, the others
    // get the wrap width.
    auto text = [&](const char* font, ke::Vec2 anchor, ke::Vec2 at, float width = 0.0f) {
        auto* label = ke::LabelBMFont::create("", font, width, ke::TextHAlignment::Left);
        label->setScale(0.9f);
        label->setAnchorPoint(anchor);
        label->setPosition(at);
        right->addChild(label, 1);
        return label;
    };
    // The texts start clear of the next-page arrow, which reaches over the panel's left edge.
    float textLeft = 18.0f;
    if (const ke::Node* next = arrows->getChildByTag(kNextTag)) {
        const float arrowRight = arrows->getPositionX() + next->getPositionX() + next->getContentSize().width / 2;
        // Turns the arrow's right end into the panel's own coordinates and leaves 6 points of air.
        // At full scale, an arrow reaching 30 points into the panel gives 36; one that reaches
        // less than 12 leaves the usual 18.
        textLeft = std::max(textLeft, arrowRight - right->getPositionX() + 6.0f);
    }
    m_textLeft = textLeft;
    // The width is divided by the label's scale because wrapping happens before scaling. For a
    // panel 280 wide with texts starting at 36, (280 - 36 - 18) / 0.9 gives about 251.
    const float wrap = (box.width - textLeft - 18) / 0.9f;
    m_name = text("fonts/font_4.fnt", ke::Vec2(0.5f, 1), ke::Vec2(box.width / 2, box.height - 20));
    if (ke::Sprite* line = ke::Sprite::createWithSpriteFrameName("img_collect_line.png")) {
        line->setPosition(ke::Vec2(box.width / 2, box.height - 60));
        right->addChild(line, 1);
    }
    m_requireHeading = text("fonts/font_5.fnt", ke::Vec2(0, 1), ke::Vec2(textLeft, box.height - 70));
    m_requireHeading->setString(CommFunc::getLocalizable("collect_require"));
    // The heights given here are only starting places; stackPanelTexts moves these texts once they
    // have content.
    m_require1 = text("fonts/font_5.fnt", ke::Vec2(0, 1), ke::Vec2(textLeft, box.height - 95), wrap);
    m_require2 = text("fonts/font_5.fnt", ke::Vec2(0, 1), ke::Vec2(textLeft, box.height - 145), wrap);
    m_rewardHeading = text("fonts/font_5.fnt", ke::Vec2(0, 1), ke::Vec2(textLeft, box.height * 0.4f));
    m_rewardHeading->setString(CommFunc::getLocalizable("collect_reward"));
    m_reward = text("fonts/font_5.fnt", ke::Vec2(0, 1), ke::Vec2(textLeft, box.height * 0.4f - 25), wrap);
    // The panel's size is kept because stackPanelTexts lays the texts out anew at each page
    // change.
    m_panelHeight = box.height;
    m_panelWidth = box.width;

    if (auto* claim = ke::MenuItemImage::create("bless_btn_clicked.png", "bless_btn_clicked1.png", this, &CollectLayer::doMenu)) {
        claim->setTag(kClaimTag);
        // Under the panel, two thirds of the button below its bottom edge.
        claim->setScale(fit);
        claim->setPosition(ke::Vec2(right->getPositionX() + box.width * fit / 2,
                                    right->getPositionY() - claim->getContentSize().height * fit * 2 / 3));
        m_caption = ke::LabelBMFont::create("", CommFunc::getLocalizableFont());
        m_caption->setPosition(ke::Vec2(claim->getContentSize().width / 2, claim->getContentSize().height / 2));
        claim->addChild(m_caption, 1, kClaimCaptionTag);
        menu->addChild(claim);
    }
    // Besides the texts this sets m_rewardTool and m_rewardAmount, which a claim pays out, so it
    // has to run before the first press.
    refreshLabels(m_page);
}

void CollectLayer::refreshLabels(int page)
{
    // Pages outside 0-11 are ignored, leaving the texts and the reward as they were.
    if (page < 0 || page >= kPages) return;
    const AppState& st = AppState::shared();
    // Page 3 starts at level 31, so the first requirement is given 31, 39 and 10, and the second
    // 40.
    const int first = 10 * page + 1;
    if (m_name) m_name->setString(CommFunc::getLocalizable("collect_name_" + std::to_string(page)));
    if (m_require1)
        m_require1->setString(CommFunc::getLocalizableFormat("collect_require1", {first, first + 8, 10}));
    if (m_require2) m_require2->setString(CommFunc::getLocalizableFormat("collect_require2", {first + 9}));
    const bool claimed = secure()->getSecureBoolForKey(KeyScheme::collected(st.cundangIndex, page));
    if (m_caption) m_caption->setString(CommFunc::getLocalizable(claimed ? "collect_share" : "collect_active"));
    // Reset first, so that a page with a missing or short entry shows and pays an amount of 0 and
    // not the reward of the page before.
    m_rewardTool = 0;
    m_rewardAmount = 0;
    if (static_cast<size_t>(page) < st.collectRewards.size()) {
        // An entry is "tool,amount": "2,3" means three of the tool at index 2. Text that isn't a
        // number reads as 0, a tool index out of range is pulled into 0-3, and a negative amount
        // becomes 0.
        const std::vector<std::string> parts = CommFunc::stringSplit(st.collectRewards[static_cast<size_t>(page)], ",");
        if (parts.size() >= 2) {
            m_rewardTool = std::clamp(std::atoi(parts[0].c_str()), 0, 3);
            m_rewardAmount = std::max(0, std::atoi(parts[1].c_str()));
        }
    } else {
        ke::Log::warning("collect: no reward for page %d", page);
    }
    if (m_reward)
        m_reward->setString(CommFunc::getLocalizableFormat(
            "collect_reward1", {CommFunc::getLocalizable(kToolNames[m_rewardTool]), m_rewardAmount}));
    // Has to come after all the strings are set, as it measures their wrapped heights.
    stackPanelTexts();
}

void CollectLayer::stackPanelTexts()
{
    // Texts wrap to a different number of lines in each language: each starts under the one before.
    if (!m_requireHeading || !m_require1 || !m_require2 || !m_rewardHeading || !m_reward) return;
    // Gives the height just under a label. It counts down from the label's position, which works
    // because these labels are anchored at their top: at 300, with a height of 50 and a scale of
    // 0.9, a gap of 4 gives 251.
    auto below = [](ke::LabelBMFont* label, float gap) {
        return label->getPositionY() - label->getContentSize().height * label->getScaleY() - gap;
    };
    ke::LabelBMFont* texts[] = {m_requireHeading, m_require1, m_require2, m_rewardHeading, m_reward};
    // The texts shrink together (from the font's 0.9 down to 0.6) until the last one ends inside the panel.
    for (float scale = 0.9f; scale >= 0.6f; scale -= 0.05f) {
        for (ke::LabelBMFont* t : texts) {
            t->setScale(scale);
            // The wrap width grows as the scale falls, so lines keep the same width on screen and
            // smaller text needs fewer of them.
            t->setWidth((m_panelWidth - m_textLeft - 18) / scale);
        }
        // The order matters: each line reads the position that the line before has just set. Only
        // the first heading stays where build() put it.
        m_require1->setPositionY(below(m_requireHeading, 4));
        m_require2->setPositionY(below(m_require1, 4));
        // The reward block starts at 40% of the panel's height unless the requirements reach
        // lower. In a panel 300 high that is 120, or 105 if the second requirement ends at 115.
        m_rewardHeading->setPositionY(std::min(m_panelHeight * 0.4f, below(m_require2, 10)));
        m_reward->setPositionY(below(m_rewardHeading, 4));
        // The last text must end at least 16 points above the panel's bottom.
        if (below(m_reward, 0) >= 16) break;
    }
}

void CollectLayer::updateCollected()
{
    if (auto* label = dynamic_cast<ke::LabelBMFont*>(getChildByTag(kPercentageTag)))
        label->setString(CommFunc::getLocalizableFormat("collect_percentage", {claimedCount(), 12}));
}

// Blocks doMenu for the given time by holding the pressed button's tag; -1 means free. doMenu asks
// for this only while free, so two blocks don't overlap.
void CollectLayer::setBusy(int tag, float seconds)
{
    m_busy = tag;
    scheduleOnce([this](float) { m_busy = -1; }, seconds, "collect-busy");
}

void CollectLayer::showDot(int page, bool on)
{
    if (!m_dotsParent) return;
    if (ke::Node* dot = m_dotsParent->getChildByTag(kDotTag + page)) dot->setVisible(on);
}

// The caller must pass a page in range and have a strip. m_page is changed before the strip moves,
// so the scroll reports that follow find the same page and scrollViewDidScroll does nothing.
void CollectLayer::turnTo(int page)
{
    showDot(m_page, false);
    m_page = page;
    showDot(m_page, true);
    m_scroll->setiCurPosition(page);
    m_scroll->setContentOffsetInDuration(ke::Vec2(-static_cast<float>(page) * m_pictureWidth, 0), 0.3f);
    refreshLabels(page);
}

void CollectLayer::doMenu(ke::Ref* sender)
{
    auto* item = dynamic_cast<ke::Node*>(sender);
    if (!item) return;
    // The click is heard even when the press is then ignored because the album is busy or closing.
    SoundManager::sharedSoundManager()->playSound("snd_btn.mp3");
    if (m_busy != -1 || m_closing) return;
    const int tag = item->getTag();
    const AppState& st = AppState::shared();
    const int slot = st.cundangIndex;
    switch (tag) {
    case kCloseTag:
        setBusy(tag, 0.2f);
        doClose();
        break;
    case kClaimTag: {
        setBusy(tag, 0.5f);
        // The same button serves both states: on a page already claimed it takes a screenshot and
        // opens sharing, otherwise it tries to claim. Page indexes start at 0, so with 3 pages
        // earned, pages 0 to 2 pass the check below.
        if (secure()->getSecureBoolForKey(KeyScheme::collected(slot, m_page))) {
            CommFunc::ScreenShootAndroid();
            MyShare::sendMsgToShowShare(HostCodes::kShareMainMenu);
        } else if (m_page < earnedPages(m_level)) {
            // This flag is what stops a second payout: the next press on this page goes to the
            // sharing branch. It must also be set before updateCollected, which counts these
            // flags.
            secure()->setSecureBoolForKey(KeyScheme::collected(slot, m_page), true);
            ke::NotificationCenter::getInstance()->postNotification("check_start_collect_num");
            updateCollected();
            if (m_caption) m_caption->setString(CommFunc::getLocalizable("collect_share"));
            // The tool and amount come from the last refreshLabels, so whatever changes m_page
            // must refresh the labels too, or a claim would pay another page's reward.
            const std::string key = KeyScheme::toolNum(m_rewardTool, slot);
            const int stock = secure()->getSecureIntForKey(key) + m_rewardAmount;
            secure()->setSecureIntForKey(key, stock);
            // The count in AppState is set to the same number as the stored one, so that both
            // agree after the claim.
            AppState::shared().toolNum[static_cast<size_t>(m_rewardTool)] = stock;
            SoundManager::sharedSoundManager()->playSound("snd_bless_get.mp3");
            if (BlessGetLayer* popup = BlessGetLayer::createWithInfo(kToolDescri[m_rewardTool],
                                                                     "x" + std::to_string(m_rewardAmount),
                                                                     kToolPictures[m_rewardTool]))
                addChild(popup, 10, BlessGetLayer::kTag);
        } else {
            // Names the page's last level: 40 for page 3.
            MyToast::createWithTextS(CommFunc::getLocalizableFormat("collect_warn", {10 * m_page + 10}));
        }
        break;
    }
    case kPreviousTag:
    case kNextTag: {
        setBusy(tag, 0.1f);
        const int page = m_page + (tag == kNextTag ? 1 : -1);
        // At rest the offset is minus the page times the width, so the sum is close to 0. A turn
        // glides for 0.3 seconds while the buttons are blocked for only 0.1, so this test is what
        // holds back a press made in mid-glide.
        const bool atRest = std::fabs(m_scroll->getContentOffset().x + static_cast<float>(m_page) * m_pictureWidth) < 0.5f;
        // The ends don't wrap round: a press past the first or last page does nothing.
        if (page >= 0 && page < kPages && atRest) turnTo(page);
        break;
    }
    default:
        break;
    }
}

// The way a swipe reaches the rest of the album: the strip's page becomes m_page, and the dot,
// texts and reward follow. Reports that don't change the page end at the first line.
void CollectLayer::scrollViewDidScroll(ke::ScrollView* view)
{
    if (!view || view->getiCurPosition() == m_page) return;
    // The old dot has to be hidden before m_page changes, since the old number is lost after that.
    showDot(m_page, false);
    m_page = std::clamp(view->getiCurPosition(), 0, kPages - 1);
    showDot(m_page, true);
    refreshLabels(m_page);
}

void CollectLayer::doClose()
{
    // Never cleared again, so presses stay ignored during the closing animation even after the
    // short busy time has run out.
    m_closing = true;
    ke::Director* director = ke::Director::getInstance();
    if (director->isPaused()) director->resume();
    CollectRemove();
}

void CollectLayer::CollectRemove()
{
    // The layer stays on stage until the animation calls back, and only then is it removed.
    CommFunc::doUpAnim(this, 0.05f, getContentSize().height, 1.0f, [this](ke::Node*) { CollectRemoveCallback(); });
}

// Removal can release the last reference to the layer, so none of its members may be used after
// this call.
void CollectLayer::CollectRemoveCallback() { removeFromParentAndCleanup(true); }
