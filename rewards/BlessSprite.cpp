// A prize cell of the lucky draw (see BlessSprite.h).
#include "rewards/BlessSprite.h"

#include "foundation/Assists.h"
#include "foundation/CommFunc.h"
#include "foundation/TextStyle.h"
#include "foundation/TextFit.h"

#include "engine/render/LabelBMFont.h"

#include <tuple>
#include <utility>

// Builds one card of the ring with two complete prizes on it, one for each tab, and a highlight
// for the running light. The names are stored first, because the second init step reads them to
// create the nodes. From then on the nodes are found only by their tags: changing tabs shows one
// set and hides the other, and the light toggles the highlight. A card that fails either init step
// is deleted and null returned, so callers must test the result.
BlessSprite* BlessSprite::create(const std::string& lbDescri, const std::string& lbReward, const std::string& lbShowSpr,
                                 const std::string& tbDescri, const std::string& tbReward, const std::string& tbShowSpr,
                                 bool login)
{
    auto* cell = new BlessSprite();
    cell->m_lbDescriName = lbDescri;
    cell->m_lbRewardName = lbReward;
    cell->m_lbShowSprName = lbShowSpr;
    cell->m_tbDescriName = tbDescri;
    cell->m_tbRewardName = tbReward;
    cell->m_tbShowSprName = tbShowSpr;
    if (!cell->initWithSpriteFrameName("item_bg_nor.png") || !cell->initWithPrizes(login)) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool BlessSprite::initWithPrizes(bool login)
{
    const ke::Size size = getContentSize();
    if (ke::Sprite* highlight = ke::Sprite::createWithSpriteFrameName("item_bg_cur.png")) {
        highlight->setPosition(ke::Vec2(size.width / 2, size.height / 2));
        // Starts dark, and at z 1 it lies under the pictures and texts at z 2, so a lit card still
        // shows its prize.
        highlight->setVisible(false);
        addChild(highlight, 1, kHighlightTag);
    }
    addPrize(m_lbDescriName, m_lbRewardName, m_lbShowSprName, kLoginPictureTag, kLoginDescriTag, kLoginRewardTag);
    addPrize(m_tbDescriName, m_tbRewardName, m_tbShowSprName, kTimePictureTag, kTimeDescriTag, kTimeRewardTag);
    // Both sets were just created visible, so one must be hidden before the card is first drawn.
    if (login) {
        showAsLoginBless();
    } else {
        showAsTimeBless();
    }
    return true;
}

float BlessSprite::cardRim() { return Assists::classic() ? kCardRim : kCardRimClear; }

void BlessSprite::addPrize(const std::string& descri, const std::string& reward, const std::string& picture,
                           int pictureTag, int descriTag, int rewardTag)
{
    const ke::Size size = getContentSize();
    // The label takes the picture's tag, so the tab switch handles it like a picture. No name or
    // amount is made for such a prize.
    if (picture.empty()) {
        // An empty prize: the text says so where the picture would be.
        auto* fail = ke::LabelBMFont::create(CommFunc::getLocalizable("time_bless_fail"), "fonts/font_8.fnt");
        TextStyle::inkOnCream(fail);
        fail->setPosition(ke::Vec2(size.width / 2, size.height / 2));
        fail->setAlignment(ke::TextHAlignment::Center);
        const float rim = cardRim();
        // The room is the card less the rim on each side: a card 100 wide with a rim of 10 leaves
        // 80.
        TextFit::place(fail, ke::Rect(rim, rim, size.width - 2 * rim, size.height - 2 * rim));
        addChild(fail, 2, pictureTag);
        return;
    }
    // A missing frame costs only the picture; the name and amount are still added.
    if (ke::Sprite* show = ke::Sprite::createWithSpriteFrameName(picture)) {
        show->setPosition(ke::Vec2(size.width / 2, size.height / 2 + 12));
        addChild(show, 2, pictureTag);
    }
    addPrizeTexts(this, descri, reward, 8.0f, 2, descriTag, rewardTag);
}

void BlessSprite::addPrizeTexts(ke::Node* card, const std::string& descri, const std::string& amount,
                                float lift, int z, int descriTag, int rewardTag)
{
    constexpr float kSpacing = 10.0f;
    const float width = card->getContentSize().width;
    auto* descriLabel = ke::LabelBMFont::create(CommFunc::getLocalizable(descri), "fonts/font_8.fnt");
    // The name's middle sits 20 points left of the card's, which makes room for the amount on its
    // right.
    descriLabel->setPosition(ke::Vec2(width / 2 - 20, descriLabel->getContentSize().height / 2 + lift));
    card->addChild(descriLabel, z, descriTag);
    auto* rewardLabel = ke::LabelBMFont::create(amount, "fonts/font_5.fnt");
    rewardLabel->setScale(0.8f);
    rewardLabel->setAnchorPoint(ke::Vec2(0, 0.5f));
    // The amount is anchored at its left edge and starts kSpacing beyond the name's right edge, so
    // it follows names of any length.
    rewardLabel->setPosition(
        ke::Vec2(descriLabel->getPositionX() + descriLabel->getContentSize().width / 2 + kSpacing,
                 descriLabel->getPositionY()));
    card->addChild(rewardLabel, z, rewardTag);
    // The card is cream: the white amount (and, in Chinese and Japanese, the thin brown name)
    // fall short of 4.5:1 on it as designed.
    TextStyle::inkOnCream(descriLabel);
    TextStyle::inkOnCream(rewardLabel);

    // The pair stays where it is designed while it keeps off the rim.
    auto span = [&] {
        return std::pair(TextFit::boxInParent(descriLabel).getMinX(),
                         TextFit::boxInParent(rewardLabel).getMaxX());
    };
    const float rim = cardRim();
    auto [left, right] = span();
    // Half a point of tolerance keeps rounding from triggering a refit. With a width of 100 and a
    // rim of 10, a pair from 9.5 to 90.5 stays as it is.
    if (left >= rim - 0.5f && right <= width - rim + 0.5f)
        return;
    // Shrunk from the rim's left end until it ends at the rim's right end, then centred.
    descriLabel->setAnchorPoint(ke::Vec2(0, 0.5f));
    // Placed at 0 first so that the measured left edge is the box's own offset. If it measures -2
    // and the rim is 10, the name moves to 12 and its box begins exactly at the rim.
    descriLabel->setPositionX(0);
    descriLabel->setPositionX(rim - TextFit::boxInParent(descriLabel).getMinX());
    TextFit::fitRow({descriLabel, rewardLabel}, width - rim, kSpacing);
    // Measured again because fitRow has changed the pair.
    std::tie(left, right) = span();
    // A pair from 10 to 80 on a card 100 wide has its middle at 45, so both labels move right by 5
    // and keep their spacing.
    const float shift = width / 2 - (left + right) / 2;
    for (ke::Node* label : {static_cast<ke::Node*>(descriLabel), static_cast<ke::Node*>(rewardLabel)})
        label->setPositionX(label->getPositionX() + shift);
}

void BlessSprite::setSetVisible(int pictureTag, int descriTag, int rewardTag, bool visible)
{
    for (int tag : {pictureTag, descriTag, rewardTag}) {
        // Tags without a node are skipped: an empty prize has only its picture tag, and a picture
        // may be missing.
        if (ke::Node* node = getChildByTag(tag)) node->setVisible(visible);
    }
}

void BlessSprite::showAsLoginBless()
{
    setSetVisible(kLoginPictureTag, kLoginDescriTag, kLoginRewardTag, true);
    setSetVisible(kTimePictureTag, kTimeDescriTag, kTimeRewardTag, false);
    // A light left by an earlier draw belongs to the other set of prizes, so the card goes dark
    // whenever its set is chosen.
    hideRollSpr();
}

void BlessSprite::showAsTimeBless()
{
    setSetVisible(kLoginPictureTag, kLoginDescriTag, kLoginRewardTag, false);
    setSetVisible(kTimePictureTag, kTimeDescriTag, kTimeRewardTag, true);
    hideRollSpr();
}

void BlessSprite::showRollSpr()
{
    if (ke::Node* highlight = getChildByTag(kHighlightTag)) highlight->setVisible(true);
}

void BlessSprite::hideRollSpr()
{
    if (ke::Node* highlight = getChildByTag(kHighlightTag)) highlight->setVisible(false);
}

bool BlessSprite::isRollSprShown() const
{
    const ke::Node* highlight = getChildByTag(kHighlightTag);
    // A card without a highlight node reports false, even after showRollSpr.
    return highlight && highlight->isVisible();
}
