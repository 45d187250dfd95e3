// A prize cell of the lucky draw (see BlessSprite.h).
#include "rewards/BlessSprite.h"

#include "foundation/CommFunc.h"

#include "engine/render/LabelBMFont.h"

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
        highlight->setVisible(false);
        addChild(highlight, 1, kHighlightTag);
    }
    addPrize(m_lbDescriName, m_lbRewardName, m_lbShowSprName, kLoginPictureTag, kLoginDescriTag, kLoginRewardTag);
    addPrize(m_tbDescriName, m_tbRewardName, m_tbShowSprName, kTimePictureTag, kTimeDescriTag, kTimeRewardTag);
    if (login) {
        showAsLoginBless();
    } else {
        showAsTimeBless();
    }
    return true;
}

void BlessSprite::addPrize(const std::string& descri, const std::string& reward, const std::string& picture,
                           int pictureTag, int descriTag, int rewardTag)
{
    const ke::Size size = getContentSize();
    if (picture.empty()) {
        // An empty prize: the text says so where the picture would be.
        auto* fail = ke::LabelBMFont::create(CommFunc::getLocalizable("time_bless_fail"), "fonts/font_8.fnt");
        fail->setPosition(ke::Vec2(size.width / 2, size.height / 2));
        addChild(fail, 2, pictureTag);
        return;
    }
    if (ke::Sprite* show = ke::Sprite::createWithSpriteFrameName(picture)) {
        show->setPosition(ke::Vec2(size.width / 2, size.height / 2 + 12));
        addChild(show, 2, pictureTag);
    }
    auto* descriLabel = ke::LabelBMFont::create(CommFunc::getLocalizable(descri), "fonts/font_8.fnt");
    descriLabel->setPosition(ke::Vec2(size.width / 2 - 20, descriLabel->getContentSize().height / 2 + 8));
    addChild(descriLabel, 2, descriTag);
    auto* rewardLabel = ke::LabelBMFont::create(reward, "fonts/font_5.fnt");
    rewardLabel->setScale(0.8f);
    rewardLabel->setAnchorPoint(ke::Vec2(0, 0.5f));
    rewardLabel->setPosition(
        ke::Vec2(descriLabel->getPositionX() + descriLabel->getContentSize().width / 2 + 10, descriLabel->getPositionY()));
    addChild(rewardLabel, 2, rewardTag);
}

void BlessSprite::setSetVisible(int pictureTag, int descriTag, int rewardTag, bool visible)
{
    for (int tag : {pictureTag, descriTag, rewardTag}) {
        if (ke::Node* node = getChildByTag(tag)) node->setVisible(visible);
    }
}

void BlessSprite::showAsLoginBless()
{
    setSetVisible(kLoginPictureTag, kLoginDescriTag, kLoginRewardTag, true);
    setSetVisible(kTimePictureTag, kTimeDescriTag, kTimeRewardTag, false);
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
    return highlight && highlight->isVisible();
}
