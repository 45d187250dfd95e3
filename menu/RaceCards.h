// The race scene's card strip: the paged view, one card a page with its title, its "!" for a pack
// not on the device and its lock (cover, timer bar, time left), and the row of dots under it.
#pragma once

#include "widgets/MyScrollView.h"

#include "engine/base/Vec2.h"

#include <string>

namespace ke {
class Layer;
class Sprite;
} // namespace ke

class WeekRaceScene;

/**
 * Part of a WeekRaceScene: the cards follow the scene's view (its card count, the card on show, each
 * card's package and lock) and carry the scene's tags; the dots are children of the scene.
 */
class RaceCards final {
public:
    explicit RaceCards(WeekRaceScene& scene);

    /** Card, gap and dot sizes, and the strip: a window-sized view, one card a page, on the scene. */
    void create(MyScrollViewDelegate* delegate);
    /** A new strip content holding the scene's cards, the card on show in view, and their dots. */
    void rebuild();
    /** Only card `page`'s dot highlighted. */
    void showDot(int page);

    void updateItemTimer(int card, const std::string& text);
    /** Card `card`'s lock (cover, timer bar and time left) shown or hidden. */
    void showCoverTimer(int card, bool shown);

    /** The card sprite of card `card`, or nullptr. */
    ke::Sprite* card(int card) const;
    MyScrollView* pager() const { return m_pager; }

private:
    void addCard(int index);
    void removeDots();
    ke::Vec2 dotPosition(int index, float dotWidth) const;

    WeekRaceScene& m_scene;
    float m_cardWidth = 220;
    float m_cardHeight = 260;
    float m_gap = 44;
    float m_dotRowHeight = 0;
    float m_dotGap = 0;
    MyScrollView* m_pager = nullptr;
    ke::Layer* m_content = nullptr;
};
