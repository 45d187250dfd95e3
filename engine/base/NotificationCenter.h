// Named notifications between screens, dialogs and services.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ke {

class Ref;

/**
 * Observers are (target, name) pairs with a callback; posting a name calls every observer of that
 * name in the order they were added. An observer added with an object only hears posts of that
 * object (or posts without one). Adding the same (target, name) twice keeps the first.
 *
 * Observers may be added or removed from inside a callback: an observer removed during a post is
 * not called afterwards, one added during a post first hears the next post.
 */
class NotificationCenter final {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    void addObserver(void* target, Callback callback, const std::string& name, Ref* object = nullptr);
    /** Member-function form: addObserver(this, &StartScene::changeNumCollect, "check_start_collect_num"). */
    template <typename T>
    void addObserver(T* target, void (T::*fn)(Ref*), const std::string& name, Ref* object = nullptr)
    {
        addObserver(
            static_cast<void*>(target), [target, fn](Ref* o) { (target->*fn)(o); }, name, object);
    }
    void removeObserver(void* target, const std::string& name);
    /** Removes every observer of `target`; returns how many there were. */
    int removeAllObservers(void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool hasObserver(void* target, const std::string& name) const;
    std::size_t getObserverCount() const;
    /** Drops every observer (tests). */
    void clear();

private:
    struct Observer {
        void* target;
        Callback callback;
        std::string name;
        Ref* object;
        bool removed = false;
    };
    NotificationCenter() = default;
    std::vector<std::shared_ptr<Observer>> m_observers;
};

} // namespace ke
