// Actions that happen at once.
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace ke {

namespace {
template <typename T> T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}
} // namespace

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    // Cleared on each start, so an instance that has finished can be run again.
    m_done = false;
}

void ActionInstant::step(float)
{
    // Set before update(), because the effect may stop this action, as a callback can; no member
    // is touched after it. The composites call update() directly and do not pass through here.
    m_done = true;
    update(1.0f);
}

Show* Show::create()
{
    return autoreleased(new Show());
}
Show* Show::clone() const
{
    return create();
}
void Show::update(float)
{
    if (m_target) {
        m_target->setVisible(true);
    }
}

Hide* Hide::create()
{
    return autoreleased(new Hide());
}
Hide* Hide::clone() const
{
    return create();
}
void Hide::update(float)
{
    if (m_target) {
        m_target->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create()
{
    return autoreleased(new ToggleVisibility());
}
ToggleVisibility* ToggleVisibility::clone() const
{
    return create();
}
void ToggleVisibility::update(float)
{
    if (m_target) {
        // Works from the state at that moment, so running it twice leaves the node as it was.
        m_target->setVisible(!m_target->isVisible());
    }
}

Place* Place::create(const Vec2& position)
{
    return autoreleased(new Place(position));
}
Place* Place::clone() const
{
    return create(m_position);
}
void Place::update(float)
{
    if (m_target) {
        m_target->setPosition(m_position);
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    return autoreleased(new RemoveSelf(cleanup));
}
RemoveSelf* RemoveSelf::clone() const
{
    return create(m_cleanup);
}
void RemoveSelf::update(float)
{
    if (m_target) {
        // Kept as the last statement, since cleanup stops the node's actions, this one included.
        m_target->removeFromParentAndCleanup(m_cleanup);
    }
}

CallFunc* CallFunc::create(std::function<void()> callback)
{
    return autoreleased(new CallFunc(std::move(callback)));
}
CallFunc* CallFunc::clone() const
{
    return create(m_callback);
}
void CallFunc::update(float)
{
    // Calling an empty std::function throws std::bad_function_call, so an action without a
    // callback does nothing.
    if (m_callback) {
        // Copy: the callback may stop this action and so destroy the stored function.
        auto cb = m_callback;
        cb();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> callback)
{
    return autoreleased(new CallFuncN(std::move(callback)));
}
CallFuncN* CallFuncN::clone() const
{
    return create(m_callback);
}
void CallFuncN::update(float)
{
    // The callback is handed the node, so without a target it is skipped, whereas CallFunc runs
    // regardless of its target.
    if (m_callback && m_target) {
        auto cb = m_callback;
        cb(m_target);
    }
}

} // namespace ke
