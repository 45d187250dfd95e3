// Wheel and pinch routing (see GestureDispatcher.h).
#include "engine/input/GestureDispatcher.h"

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"
#include "engine/input/GestureDelegate.h"

#include <algorithm>
#include <cmath>

namespace ke {

void GestureDispatcher::addDelegate(GestureDelegate* delegate)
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

void GestureDispatcher::removeDelegate(GestureDelegate* delegate)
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

void GestureDispatcher::removeAllDelegates()
{
    m_toAdd.clear();
    for (Entry& e : m_entries) {
        e.removed = true;
    }
    if (m_dispatching == 0) {
        m_entries.clear();
    }
}

bool GestureDispatcher::isRegistered(const GestureDelegate* delegate) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [delegate](const Entry& e) { return e.delegate == delegate && !e.removed; }) ||
           std::find(m_toAdd.begin(), m_toAdd.end(), delegate) != m_toAdd.end();
}

template <typename Fn> bool GestureDispatcher::dispatch(Fn fn)
{
    bool taken = false;
    ++m_dispatching;
    for (std::size_t i = m_entries.size(); i-- > 0 && !taken;) {
        if (m_entries[i].removed) {
            continue;
        }
        GestureDelegate* d = m_entries[i].delegate;
        RefGuard<Ref> guard(dynamic_cast<Ref*>(d));
        taken = fn(d);
    }
    --m_dispatching;
    if (m_dispatching == 0) {
        std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
        for (GestureDelegate* d : m_toAdd) {
            m_entries.push_back({d, false});
        }
        m_toAdd.clear();
    }
    return taken;
}

bool GestureDispatcher::handleWheel(const Vec2& location, float steps)
{
    if (!std::isfinite(steps) || steps == 0.0f) {
        return false;
    }
    return dispatch([&](GestureDelegate* d) { return d->onWheel(location, steps); });
}

bool GestureDispatcher::handlePinch(const Vec2& centre, float factor)
{
    if (!std::isfinite(factor) || factor <= 0.0f) {
        return false;
    }
    return dispatch([&](GestureDelegate* d) { return d->onPinch(centre, factor); });
}

} // namespace ke
