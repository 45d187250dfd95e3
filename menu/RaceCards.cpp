// The race scene's card strip (see RaceCards.h): building the strip and its cards, the dots, and
// the texts and covers of the cards.
#include "menu/RaceCards.h"

#include "menu/RaceClock.h"
#include "menu/WeekRaceScene.h"

#include "foundation/AppState.h"
#include "foundation/CommFunc.h"

#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

#include <cstdio>

namespace {

// Card titles of the race modes 0..8.
constexpr const char* kTitleKeys[9] = {"balloon", "pinball", "eraser",    "mirror",  "spotlight",
                                       "fruite",  "daodangui", "findsame", "mihudie"};

AppState& state() { return AppState::shared(); }

bool isRaceMode(int mode) { return mode >= 0 && mode <= 8; }

// Falls back to an empty sprite, because the callers position the result and add children to it
// without a null check.
ke::Sprite* pictureOrEmpty(const std::string& name)
{
    ke::Sprite* sprite = ke::Sprite::create(name);
    return sprite != nullptr ? sprite : ke::Sprite::create();
}

} // namespace

RaceCards::RaceCards(WeekRaceScene& scene) : m_scene(scene) {}

// Has to run before rebuild(), which uses m_pager without a null check and lays the cards out from
// the sizes measured here.
void RaceCards::create(MyScrollViewDelegate* delegate)
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;

    // 5. Card, gap and dot sizes.
    if (ke::Sprite* probe = ke::Sprite::create("race/sp_type_0.png")) {
        // The picture of mode 0 sets the size for the cards of all modes. When it cannot be
        // loaded, the defaults of 220 by 260 stay.
        m_cardWidth = probe->getContentSize().width;
        m_cardHeight = probe->getContentSize().height;
    }
    // With the default card width of 220 the gap is 44, which makes a page 264 wide.
    m_gap = 0.2f * m_cardWidth;
    m_dotRowHeight = 0.09f * H;
    m_dotGap = 0.02f * W;

    // 6. The strip: a window-sized view, one card a page.
    m_pager = MyScrollView::create(win);
    m_pager->setDirection(ke::ScrollView::Direction::Horizontal);
    m_pager->setPagingEnabled(true);
    m_pager->setDelegate(delegate);
    m_pager->setPosition(ke::Vec2(0, 0));
    // This layer holds no cards; rebuild() puts a new one in its place.
    m_content = ke::Layer::create();
    m_content->setName(WeekRaceScene::kCardsName);
    m_pager->setContainer(m_content);
    m_scene.addChild(m_pager, 2, WeekRaceScene::kPagerTag);
}

ke::Sprite* RaceCards::card(int index) const
{
    // Cards are found by their tag in the current content. An index without a card gives nullptr,
    // since a dynamic_cast of a null pointer is null.
    return m_content != nullptr ? dynamic_cast<ke::Sprite*>(m_content->getChildByTag(WeekRaceScene::kCardTag + index))
                                : nullptr;
}

void RaceCards::removeDots()
{
    // Goes over all nine tags rather than the scene's itotal, which may already be the count of
    // the new view. Otherwise a change from nine cards to four would leave five old dots standing.
    for (int i = 0; i < 9; ++i) {
        if (ke::Node* n = m_scene.getChildByTag(WeekRaceScene::kDotTag + i)) n->removeFromParentAndCleanup(true);
        if (ke::Node* n = m_scene.getChildByTag(WeekRaceScene::kDotOnTag + i)) n->removeFromParentAndCleanup(true);
    }
}

ke::Vec2 RaceCards::dotPosition(int index, float dotWidth) const
{
    const float W = ke::Director::getInstance()->getWinSize().width;
    const int itotal = m_scene.itotal;
    // The row is the dots plus the gaps between them, centred in the window. With W = 800 the gap
    // is 16; three dots 20 wide make a row of 92, so their centres lie at 364, 400 and 436.
    const float row = (itotal - 1) * m_dotGap + itotal * dotWidth;
    return ke::Vec2(W / 2 - row / 2 + dotWidth / 2 + index * (m_dotGap + dotWidth), m_dotRowHeight);
}

void RaceCards::rebuild()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    const int itotal = m_scene.itotal;
    const int iCurRace = m_scene.iCurRace;

    // 5. A new strip content; the page size and origin come first, so the last page is the last card.
    const float pageWidth = m_cardWidth + m_gap;
    const float pageHeight = m_cardHeight + m_gap;
    // From here on card() looks in the new layer, so the cards of the previous build are no longer
    // found. The dots are children of the scene and do not go with the layer, hence removeDots()
    // below.
    m_content = ke::Layer::create();
    m_content->setName(WeekRaceScene::kCardsName);
    m_content->setContentSize(ke::Size(pageWidth * static_cast<float>(itotal), pageHeight));
    m_pager->pageSize = ke::Size(pageWidth, pageHeight);
    m_pager->origin = ke::Vec2(W / 2 - pageWidth / 2, H / 2 - pageHeight / 2);
    m_pager->setContainer(m_content);
    m_pager->setPageCount(itotal);
    // Moves the content so that page iCurRace is centred. With W = 800 and a page 264 wide, card 0
    // gives x = 268 and card 2 gives 268 - 528 = -260; the centre of card 2, at 660 in the
    // content, then lands on 400.
    m_pager->setContentOffset(ke::Vec2(W / 2 - pageWidth / 2 - pageWidth * static_cast<float>(iCurRace),
                                       0.35f * (H / 2 - (m_cardHeight - m_gap) / 2)));
    // Has to name the same card as the offset above, so that the pager's position and the visible
    // card agree.
    m_pager->setiCurPosition(iCurRace);

    // 6. The cards and their dots.
    removeDots();
    // The old dots must be gone by now: the new ones reuse their tags, and a lookup by tag could
    // otherwise find an old dot.
    for (int i = 0; i < itotal; ++i) addCard(i);
}

void RaceCards::addCard(int i)
{
    AppState& st = state();
    const float cw = m_cardWidth;
    const float ch = m_cardHeight;
    const float gap = m_gap;
    // The index is not checked here, so the scene's itotal must not exceed the entries of
    // mode_num_arr.
    const int mode = st.mode_num_arr[static_cast<std::size_t>(i)];
    char name[40];
    std::snprintf(name, sizeof name, "race/sp_type_%d.png", mode);
    ke::Sprite* cardSprite = pictureOrEmpty(name);
    cardSprite->setContentSize(ke::Size(cw, ch));
    // The centre of page i. With the default sizes card 0 sits at x = 132 and card 1 at 396, one
    // page width of 264 apart.
    cardSprite->setPosition(ke::Vec2((gap + cw) * (static_cast<float>(i) + 0.5f), (gap + ch) / 2));
    m_content->addChild(cardSprite, 0, WeekRaceScene::kCardTag + i);

    // The "!" of a pack that is not on the device yet (this also sets the pack fields for the mode).
    const int package = m_scene.cardPackage(i);
    if (!m_scene.alreadyDownload(mode, package)) {
        if (ke::Sprite* badge = ke::Sprite::create("Start/iv_help_times.png")) {
            const ke::Size b = badge->getContentSize();
            badge->setPosition(ke::Vec2(cw - b.width / 2, ch - b.height / 2));
            ke::LabelTTF* bang = ke::LabelTTF::create("!", "fonts/Impact", 18);
            bang->setPosition(ke::Vec2(b.width / 2, b.height / 2));
            badge->addChild(bang);
            cardSprite->addChild(badge, 3, WeekRaceScene::kBadgeTag);
        }
    }

    // Title: the mode's name, in the local view followed by the pack's package number.
    std::string title = isRaceMode(mode) ? CommFunc::getLocalizable(kTitleKeys[mode]) : std::string();
    // A mode outside 0..8 has no title key: its title is the package number alone in the local
    // view and empty in the online view.
    if (!m_scene.isOnline()) title += std::to_string(package);
    if (ke::LabelBMFont* label = ke::LabelBMFont::create(title, st.fontZs9)) {
        label->setScale(0.65f);
        label->setPosition(ke::Vec2(cw / 2, 0.96f * ch));
        cardSprite->addChild(label, 2, WeekRaceScene::kTitleTag);
    }

    // The lock: cover, timer bar and time left, shown while the mode is cleared.
    ke::Sprite* bar = pictureOrEmpty("sp_timer_bar.png");
    // The time label below takes its position from this bar, so a sprite is needed even when the
    // picture is missing.
    bar->setPosition(ke::Vec2(cw / 2, 0.16f * ch));
    cardSprite->addChild(bar, 2, WeekRaceScene::kTimerBarTag + i);
    ke::LabelBMFont* time = ke::LabelBMFont::create(
        RaceClock::cardTimeText(RaceClock::lockSecondsLeft(st.cundangIndex, mode)), "fonts/font_1.fnt");
    // The label has to exist even when the card has no time left and its text is empty, because
    // updateItemTimer() only changes a label that is already there.
    if (time == nullptr) time = ke::LabelBMFont::create();
    // Right of the clock drawn at the bar's left end.
    time->setPosition(bar->getPosition() + ke::Vec2(0.09f * bar->getContentSize().width, 0));
    // Bar, time and cover carry the card index in their tags, and updateItemTimer() and
    // showCoverTimer() look them up that way. Badge and title use the same tag on every card.
    cardSprite->addChild(time, 3, WeekRaceScene::kTimerLabelTag + i);
    ke::Sprite* cover = pictureOrEmpty("sp_type_cover.png");
    cover->setPosition(ke::Vec2(cw / 2, ch / 2));
    if (ke::LabelBMFont* cleared = ke::LabelBMFont::create(CommFunc::getLocalizable("race_clear"), "fonts/font_zs_10.fnt")) {
        const ke::Size c = cover->getContentSize();
        cleared->setPosition(ke::Vec2(c.width / 2, c.height / 2 + 0.05f * c.height));
        cover->addChild(cleared);
    }
    // At order 1 the cover lies over the card picture but below the title and the bar (2) and the
    // time and the badge (3), so these stay readable on a locked card.
    cardSprite->addChild(cover, 1, WeekRaceScene::kCoverTag + i);
    // Must come after the card, bar, time and cover have been added, since showCoverTimer() finds
    // them by tag and skips what is not there.
    showCoverTimer(i, m_scene.cardOver(i));

    // Its dot: the plain one behind, the highlighted one in front (hidden until its card shows).
    ke::Sprite* dot = pictureOrEmpty("sp_dot2.png");
    ke::Sprite* dotOn = pictureOrEmpty("sp_dot1.png");
    const float dotWidth = dot->getContentSize().width;
    dot->setPosition(dotPosition(i, dotWidth));
    dotOn->setPosition(dot->getPosition());
    // No dot is highlighted after a rebuild until showDot() is called.
    dotOn->setVisible(false);
    m_scene.addChild(dot, 4, WeekRaceScene::kDotTag + i);
    m_scene.addChild(dotOn, 5, WeekRaceScene::kDotOnTag + i);
}

void RaceCards::showDot(int page)
{
    // Sets the state of each dot, so the previous highlight goes out in the same pass. A page
    // outside 0..itotal - 1 leaves none highlighted.
    for (int i = 0; i < m_scene.itotal; ++i) {
        if (ke::Node* dot = m_scene.getChildByTag(WeekRaceScene::kDotOnTag + i)) dot->setVisible(i == page);
    }
}

// Changes only the text; whether it can be seen is up to showCoverTimer(). An index without a card
// is ignored.
void RaceCards::updateItemTimer(int index, const std::string& text)
{
    ke::Sprite* c = card(index);
    if (c == nullptr) return;
    if (auto* label = dynamic_cast<ke::LabelBMFont*>(c->getChildByTag(WeekRaceScene::kTimerLabelTag + index))) {
        label->setString(text);
    }
}

void RaceCards::showCoverTimer(int index, bool shown)
{
    ke::Sprite* c = card(index);
    if (c == nullptr) return;
    // The three parts of the lock are switched together, while title and badge keep their state.
    for (int tag : {WeekRaceScene::kCoverTag + index, WeekRaceScene::kTimerBarTag + index,
                    WeekRaceScene::kTimerLabelTag + index}) {
        if (ke::Node* node = c->getChildByTag(tag)) node->setVisible(shown);
    }
}
