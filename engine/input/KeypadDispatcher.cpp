// Delivers the back key to every registered handler, in the order they registered.
#include "engine/input/KeypadDispatcher.h"

#include "engine/input/KeypadDelegate.h"

namespace ke {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate)
{
    m_delegates.add(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate)
{
    m_delegates.remove(delegate);
}

void KeypadDispatcher::removeAllDelegates()
{
    m_delegates.removeAll();
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const
{
    return m_delegates.contains(delegate);
}

void KeypadDispatcher::dispatchBackClicked()
{
    m_delegates.forEach([](KeypadDelegate* d) { d->keyBackClicked(); });
}

void KeypadDispatcher::dispatchMenuClicked()
{
    m_delegates.forEach([](KeypadDelegate* d) { d->keyMenuClicked(); });
}

} // namespace ke
