// Named notifications between screens, dialogs and services.
#include "engine/base/NotificationCenter.h"

#include "engine/base/Ref.h"

#include <algorithm>

namespace ke {

// Keeps one process-wide list of observers and calls those matching a posted name. Posting works
// on a snapshot that shares ownership of the entries with the list, so every removal must also
// mark the entry as removed for a running post to notice it. Targets and objects are held as plain
// pointers and are not retained.
NotificationCenter* NotificationCenter::getInstance()
{
    static NotificationCenter* instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::addObserver(void* target, Callback callback, const std::string& name, Ref* object)
{
    // The object is not part of the key: adding the same target and name with another object or
    // callback changes nothing.
    if (hasObserver(target, name)) {
        return;
    }
    auto o = std::make_shared<Observer>();
    o->target = target;
    o->callback = std::move(callback);
    o->name = name;
    o->object = object;
    m_observers.push_back(std::move(o));
}

void NotificationCenter::removeObserver(void* target, const std::string& name)
{
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& o) {
        if (o->target == target && o->name == name) {
            // Erasing only drops the list's share; a snapshot may still hold the entry, and this
            // flag stops its call.
            o->removed = true;
            return true;
        }
        return false;
    });
}

int NotificationCenter::removeAllObservers(void* target)
{
    int count = 0;
    std::erase_if(m_observers, [&](const std::shared_ptr<Observer>& o) {
        if (o->target == target) {
            o->removed = true;
            ++count;
            return true;
        }
        return false;
    });
    return count;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object)
{
    // A snapshot: callbacks may add and remove observers; the removed flag keeps removed ones quiet.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : m_observers) {
        // A null object on either side matches everything; two non-null ones must be the same
        // pointer.
        if (o->name == name && (!o->object || !object || o->object == object)) {
            snapshot.push_back(o);
        }
    }
    // Keeps the object alive for later observers even if a callback releases it.
    RefGuard<Ref> guard(object);
    for (const auto& o : snapshot) {
        if (!o->removed && o->callback) {
            Callback cb = o->callback;
            cb(object);
        }
    }
}

bool NotificationCenter::hasObserver(void* target, const std::string& name) const
{
    return std::any_of(m_observers.begin(), m_observers.end(), [&](const std::shared_ptr<Observer>& o) {
        return o->target == target && o->name == name;
    });
}

std::size_t NotificationCenter::getObserverCount() const
{
    return m_observers.size();
}

void NotificationCenter::clear()
{
    for (auto& o : m_observers) {
        // Marked before the list is emptied, so a post in progress calls none of the remaining
        // observers.
        o->removed = true;
    }
    m_observers.clear();
}

} // namespace ke
