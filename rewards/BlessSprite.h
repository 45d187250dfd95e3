// One prize cell of the lucky draw's ring: its login prize and its timed prize, and the highlight
// the running light puts on it.
#pragma once

#include "engine/render/Sprite.h"

#include <string>

class BlessSprite : public ke::Sprite {
public:
    static constexpr int kHighlightTag = 1;
    static constexpr int kLoginPictureTag = 2;
    static constexpr int kLoginDescriTag = 3;
    static constexpr int kLoginRewardTag = 4;
    static constexpr int kTimePictureTag = 5;
    static constexpr int kTimeDescriTag = 6;
    static constexpr int kTimeRewardTag = 7;

    /**
     * A cell ("item_bg_nor.png") with the login prize (description key, amount text, picture) and
     * the timed prize (an empty timed picture shows "time_bless_fail" instead); shown as the login
     * set when `login`, else the timed set.
     */
    static BlessSprite* create(const std::string& lbDescri, const std::string& lbReward, const std::string& lbShowSpr,
                               const std::string& tbDescri, const std::string& tbReward, const std::string& tbShowSpr,
                               bool login);

    /** A card's rim as designed: the prize's texts keep this far from its sides. */
    static constexpr float kCardRim = 6.0f;
    /** The card's purple rim with its dark line and rounded corners is 9 points wide: outside
     *  --classic the texts keep this far from its sides, so they never touch it. */
    static constexpr float kCardRimClear = 11.0f;
    /** The rim in force: kCardRim as designed, kCardRimClear outside --classic. */
    static float cardRim();

    /**
     * Adds a prize's name (the localized text of `descri`) and its amount side by side on `card`,
     * `lift` points above its bottom, as the ring and the prize popup show them. A pair that would
     * run over the card's rim is shrunk together (never below half) and centred.
     */
    static void addPrizeTexts(ke::Node* card, const std::string& descri, const std::string& amount,
                              float lift, int z, int descriTag = ke::Node::kInvalidTag,
                              int rewardTag = ke::Node::kInvalidTag);

    const std::string& getLbDescriName() const { return m_lbDescriName; }
    void setLbDescriName(const std::string& v) { m_lbDescriName = v; }
    const std::string& getLbRewardName() const { return m_lbRewardName; }
    void setLbRewardName(const std::string& v) { m_lbRewardName = v; }
    const std::string& getLbShowSprName() const { return m_lbShowSprName; }
    void setLbShowSprName(const std::string& v) { m_lbShowSprName = v; }
    const std::string& getTbDescriName() const { return m_tbDescriName; }
    void setTbDescriName(const std::string& v) { m_tbDescriName = v; }
    const std::string& getTbRewardName() const { return m_tbRewardName; }
    void setTbRewardName(const std::string& v) { m_tbRewardName = v; }
    const std::string& getTbShowSprName() const { return m_tbShowSprName; }
    void setTbShowSprName(const std::string& v) { m_tbShowSprName = v; }

    void showAsLoginBless();
    void showAsTimeBless();
    void showRollSpr();
    void hideRollSpr();
    bool isRollSprShown() const;

protected:
    BlessSprite() = default;
    bool initWithPrizes(bool login);

private:
    void addPrize(const std::string& descri, const std::string& reward, const std::string& picture, int pictureTag,
                  int descriTag, int rewardTag);
    void setSetVisible(int pictureTag, int descriTag, int rewardTag, bool visible);

    std::string m_lbDescriName;
    std::string m_lbRewardName;
    std::string m_lbShowSprName;
    std::string m_tbDescriName;
    std::string m_tbRewardName;
    std::string m_tbShowSprName;
};
