// A tappable item of a menu.
#include "engine/input/MenuItem.h"

namespace ke {

MenuItem::MenuItem()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

MenuItem* MenuItem::create(Callback callback)
{
    auto* item = new MenuItem();
    item->m_callback = std::move(callback);
    item->autorelease();
    return item;
}

void MenuItem::activate()
{
    if (m_enabled && m_callback) {
        // Copy and keep the item alive: the callback may replace it or remove the whole menu.
        RefGuard<MenuItem> guard(this);
        Callback cb = m_callback;
        cb(this);
    }
}

void MenuItem::selected()
{
    m_selected = true;
}

void MenuItem::unselected()
{
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

} // namespace ke
