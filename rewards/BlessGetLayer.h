// The prize popup of the lucky draw (and of the album's claims): the prize on a turning light,
// closed with its button.
#pragma once

#include "engine/scene/Layer.h"

#include <string>

class BlessSprite;

namespace ke {
class Node;
class Ref;
} // namespace ke

/** Added by its screen under tag 1000 at z-order 10. */
class BlessGetLayer : public ke::Layer {
public:
    static constexpr int kTag = 1000;
    static constexpr int kLightTag = 100;
    /** The panel and the menu of its button are the layer's children, the title and the prize's
     *  cell the panel's, the prize picture the cell's. */
    static constexpr int kPanelTag = 200;
    static constexpr int kMenuTag = 201;
    static constexpr int kTitleTag = 202;
    static constexpr int kCellTag = 203;
    static constexpr int kPictureTag = 204;
    static constexpr int kStars = 6;

    /** A popup for the prize `descriKey` (a text key), `amount` (literal) and `picture` (a sprite frame). */
    static BlessGetLayer* createWithInfo(const std::string& descriKey, const std::string& amount,
                                         const std::string& picture);

    /** The cell whose highlight goes when the popup closes (not retained: the ring keeps it). */
    void setSelBless(BlessSprite* cell) { m_selBless = cell; }
    BlessSprite* getSelBless() const { return m_selBless; }
    const std::string& descriKey() const { return m_descri; }
    const std::string& amount() const { return m_amount; }

    void doSure(ke::Ref* sender);
    void sureCallBack(ke::Node* sender);

protected:
    BlessGetLayer() = default;
    bool initWithInfo(const std::string& descriKey, const std::string& amount, const std::string& picture);

private:
    void twinkle(ke::Node* star);

    BlessSprite* m_selBless = nullptr;
    std::string m_descri;
    std::string m_amount;
    ke::Node* m_light = nullptr;
    bool m_closing = false;
};
