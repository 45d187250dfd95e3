// A layer of menu items with press-and-release activation.
#include "engine/input/Menu.h"

#include "engine/scene/Director.h"
#include "engine/input/MenuItem.h"
#include "engine/input/Touch.h"

#include <algorithm>

namespace ke {

// Turns one touch at a time into the activation of a menu item. A touch is claimed when it begins
// on a usable item, moves reselect whatever item lies under the finger, and the release activates
// the item still selected. m_tracking says a touch is held, while m_selectedItem may be null
// during it. The align methods only position the children.
Menu::Menu()
{
    setTouchPriority(kDefaultPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width / 2, win.height / 2));
}

Menu* Menu::create()
{
    return createWithArray({});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items)
{
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    int z = 0;
    for (MenuItem* item : items) {
        // Null entries use up no z: {a, null, b} gives a 0 and b 1.
        if (item) {
            menu->addChild(item, z++);
        }
    }
    menu->autorelease();
    return menu;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const
{
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Skipped children do not block the touch, so an enabled item beneath a disabled one can
        // still be hit.
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        Vec2 local = item->convertToNodeSpace(touch->getLocation());
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::setSelectedItem(MenuItem* item)
{
    // Moves within one item stop here, so selected() is not repeated.
    if (item == m_selectedItem) {
        return;
    }
    if (m_selectedItem) {
        m_selectedItem->unselected();
    }
    m_selectedItem = item;
    if (m_selectedItem) {
        m_selectedItem->selected();
    }
}

bool Menu::onTouchBegan(Touch* touch)
{
    // A second finger is refused while the first is tracked.
    if (m_tracking || !m_enabled || !isVisibleOnScreen()) {
        return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) {
        return false;
    }
    m_tracking = true;
    setSelectedItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch)
{
    if (m_tracking) {
        // Off every item this selects null but tracking goes on, so the finger can slide back or
        // onto another item.
        setSelectedItem(itemForTouch(touch));
    }
}

void Menu::onTouchEnded(Touch* touch)
{
    if (!m_tracking) {
        return;
    }
    m_tracking = false;
    MenuItem* item = m_selectedItem;
    if (!item) {
        return;
    }
    // The callback may drop the last reference to the menu or the item. The selection is cleared
    // first, so no member is touched after activate().
    RefGuard<Menu> keepMenu(this);
    RefGuard<MenuItem> keepItem(item);
    setSelectedItem(nullptr);
    item->activate();
}

void Menu::onTouchCancelled(Touch*)
{
    m_tracking = false;
    setSelectedItem(nullptr);
}

void Menu::onExit()
{
    m_tracking = false;
    setSelectedItem(nullptr);
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // m_selectedItem owns nothing, so it must be cleared before the child can be destroyed.
    if (child && child == m_selectedItem) {
        m_selectedItem->unselected();
        m_selectedItem = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::alignItemsVertically(float padding)
{
    const auto& children = getChildren();
    // Starts at -padding because the loop adds one padding too many. Three items 20 high with
    // padding 5 give 70, so y starts at 35 and the centres fall at 25, 0 and -25.
    float height = -padding;
    for (Node* c : children) {
        height += c->getContentSize().height * c->getScaleY() + padding;
    }
    float y = height / 2.0f;
    for (Node* c : children) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding)
{
    const auto& children = getChildren();
    float width = -padding;
    for (Node* c : children) {
        width += c->getContentSize().width * c->getScaleX() + padding;
    }
    // Widths 40 and 20 with padding 5 total 65: x starts at -32.5 and the centres are -12.5 and
    // 22.5.
    float x = -width / 2.0f;
    for (Node* c : children) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2.0f, 0));
        x += w + padding;
    }
}

} // namespace ke
