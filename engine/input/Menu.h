// A layer of menu items: takes touches that begin on an enabled item and activates it on release.
#pragma once

#include "engine/scene/Layer.h"

#include <initializer_list>
#include <vector>

namespace ke {

class MenuItem;

/**
 * Registers at priority -128 (unless told otherwise) and swallows the touches it claims. A touch
 * is claimed when it begins on an enabled, visible item while the menu and all its ancestors are
 * visible. The item under the finger is selected while the finger stays on it; when the touch ends
 * on an item, that item is activated. Items later in drawing order are hit first.
 *
 * Like every layer, a menu's position places its origin: items are positioned relative to it
 * (a menu at the origin takes items in window coordinates). It starts at the window centre.
 */
class Menu : public Layer {
public:
    static constexpr int kDefaultPriority = -128;

    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    /** Variadic form: Menu::createWith(item1, item2). */
    template <typename... I> static Menu* createWith(I*... items)
    {
        return createWithArray(std::vector<MenuItem*>{items...});
    }

    /** The touch priority (default -128); call before the menu enters the stage or at any time. */
    void setHandlerPriority(int priority) { setTouchPriority(priority); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /** The item being pressed, or null. */
    MenuItem* getSelectedItem() const { return m_selectedItem; }

    /** Lays the items out in a column / row centred on the menu's origin. */
    void alignItemsVertically(float padding = 5.0f);
    void alignItemsHorizontally(float padding = 5.0f);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    Menu();
    /** The enabled, visible item under the touch, or null. */
    MenuItem* itemForTouch(const Touch* touch) const;

private:
    void setSelectedItem(MenuItem* item);
    MenuItem* m_selectedItem = nullptr;
    bool m_tracking = false;
    bool m_enabled = true;
};

} // namespace ke
