// A tappable item of a menu: enabled/selected state and an activation callback.
#pragma once

#include "engine/scene/Node.h"

#include <functional>

namespace ke {

/**
 * A menu item is activated by its Menu when a touch that began on it ends on it. While the finger
 * is on it the item is selected (subclasses show their selected image). The callback receives the
 * item as sender.
 */
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = {});
    /** Member-function form: MenuItem::create(this, &StartScene::doMenu). */
    template <typename T> static MenuItem* create(T* target, void (T::*fn)(Ref*))
    {
        return create(bind(target, fn));
    }

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    template <typename T> void setCallback(T* target, void (T::*fn)(Ref*)) { m_callback = bind(target, fn); }

    /** Runs the callback (if enabled). */
    virtual void activate();
    /** The finger is on the item. */
    virtual void selected();
    /** The finger left the item or the touch ended. */
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    /** The item's touch area in its parent's space. */
    Rect rect() const { return boundingBox(); }

    template <typename T> static Callback bind(T* target, void (T::*fn)(Ref*))
    {
        return [target, fn](Ref* sender) { (target->*fn)(sender); };
    }

protected:
    MenuItem();
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

} // namespace ke
