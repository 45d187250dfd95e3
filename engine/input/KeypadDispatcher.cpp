// Delivers the back key to every registered handler, in the order they registered.
#include "engine/input/KeypadDispatcher.h"

#include "engine/input/KeypadDelegate.h"
#include "engine/base/Ref.h"

#include <algorithm>

namespace ke {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate)
{
    if (!delegate || isRegistered(delegate)) {
        return;
    }
    if (m_dispatching > 0) {
        m_toAdd.push_back(delegate);
    } else {
        m_entries.push_back({delegate, false});
    }
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate)
{
    std::erase(m_toAdd, delegate);
    for (Entry& e : m_entries) {
        if (e.delegate == delegate) {
            e.removed = true;
        }
    }
    if (m_dispatching == 0) {
        std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
    }
}

void KeypadDispatcher::removeAllDelegates()
{
    m_toAdd.clear();
    for (Entry& e : m_entries) {
        e.removed = true;
    }
    if (m_dispatching == 0) {
        m_entries.clear();
    }
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [delegate](const Entry& e) { return e.delegate == delegate && !e.removed; }) ||
           std::find(m_toAdd.begin(), m_toAdd.end(), delegate) != m_toAdd.end();
}

template <typename Fn> void KeypadDispatcher::dispatch(Fn fn)
{
    ++m_dispatching;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].removed) {
            continue;
        }
        KeypadDelegate* d = m_entries[i].delegate;
        RefGuard<Ref> guard(dynamic_cast<Ref*>(d));
        fn(d);
    }
    --m_dispatching;
    if (m_dispatching == 0) {
        std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
        for (KeypadDelegate* d : m_toAdd) {
            m_entries.push_back({d, false});
        }
        m_toAdd.clear();
    }
}

void KeypadDispatcher::dispatchBackClicked()
{
    dispatch([](KeypadDelegate* d) { d->keyBackClicked(); });
}

void KeypadDispatcher::dispatchMenuClicked()
{
    dispatch([](KeypadDelegate* d) { d->keyMenuClicked(); });
}

} // namespace ke
