// The registered handlers of a dispatcher: a list a handler may change while it is being walked.
#pragma once

#include "engine/base/Ref.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ke {

/**
 * Handlers in the order they were added, each at most once. Adding and removing are safe at any
 * time, also from a handler's own call during a walk (nested walks included):
 * - a handler removed during a walk is not called again in it and no longer counts as registered;
 * - a handler added during a walk counts as registered at once but is first called in the next walk
 *   (it joins the end of the list when the outermost walk is over);
 * - a handler that is also a Ref is retained for its own call, so it may drop its last owner there.
 */
template <typename T> class DelegateList final {
public:
    /** Adds a handler at the end; a null one or one already registered is ignored. */
    void add(T* delegate)
    {
        if (!delegate || contains(delegate)) {
            return;
        }
        if (m_walking > 0) {
            m_toAdd.push_back(delegate);
        } else {
            m_entries.push_back({delegate, false});
        }
    }

    void remove(T* delegate)
    {
        std::erase(m_toAdd, delegate);
        for (Entry& e : m_entries) {
            if (e.delegate == delegate) {
                e.removed = true;
            }
        }
        if (m_walking == 0) {
            std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
        }
    }

    void removeAll()
    {
        m_toAdd.clear();
        for (Entry& e : m_entries) {
            e.removed = true;
        }
        if (m_walking == 0) {
            m_entries.clear();
        }
    }

    /** True when the handler is registered (changes made during a walk included). */
    bool contains(const T* delegate) const
    {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [delegate](const Entry& e) { return e.delegate == delegate && !e.removed; }) ||
               std::find(m_toAdd.begin(), m_toAdd.end(), delegate) != m_toAdd.end();
    }

    /** Calls fn(handler) for every handler, in the order they were added. */
    template <typename Fn> void forEach(Fn fn)
    {
        ++m_walking;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            call(i, fn);
        }
        endWalk();
    }

    /** Calls fn(handler) from the latest added to the first until one returns true; says if one did. */
    template <typename Fn> bool askLatestFirst(Fn fn)
    {
        bool taken = false;
        ++m_walking;
        for (std::size_t i = m_entries.size(); i-- > 0 && !taken;) {
            taken = call(i, fn);
        }
        endWalk();
        return taken;
    }

private:
    struct Entry {
        T* delegate;
        bool removed;
    };

    // Entries are only marked during a walk, never erased, so the index stays valid.
    template <typename Fn> auto call(std::size_t i, Fn& fn)
    {
        using Result = decltype(fn(m_entries[i].delegate));
        if (m_entries[i].removed) {
            return Result();
        }
        T* d = m_entries[i].delegate;
        RefGuard<Ref> guard(dynamic_cast<Ref*>(d));
        return fn(d);
    }

    void endWalk()
    {
        --m_walking;
        if (m_walking > 0) {
            return;
        }
        std::erase_if(m_entries, [](const Entry& e) { return e.removed; });
        for (T* d : m_toAdd) {
            m_entries.push_back({d, false});
        }
        m_toAdd.clear();
    }

    std::vector<Entry> m_entries;
    std::vector<T*> m_toAdd;
    int m_walking = 0;
};

} // namespace ke
