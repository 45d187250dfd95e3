// Routes touches to targeted handlers by priority, with claiming and swallowing.
#include "engine/input/TouchDispatcher.h"

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDelegate.h"

#include <algorithm>
#include <set>

namespace ke {

// Keeps a list of handlers sorted by priority and a map of the touches in progress, and walks the
// list for each touch event. The handle methods look up or create the touch and pass it to
// dispatch(), which offers a new touch to the handlers in turn and sends later events only to
// those that claimed it. While m_dispatching is above zero the list keeps its shape: changes go to
// m_pending and are applied when the outermost dispatch ends. The dispatcher owns its handler
// records and one reference to each active touch, but not the delegates.
struct TouchDispatcher::Handler {
    TouchDelegate* delegate = nullptr;
    int priority = 0;
    bool swallows = false;
    bool removed = false;
    std::set<int> claimed;
};

// A change requested during a dispatch. Fields a kind does not need hold fillers, such as a null
// delegate for RemoveAll.
struct TouchDispatcher::PendingChange {
    enum class Kind { Add, Remove, RemoveAll, Priority } kind;
    TouchDelegate* delegate = nullptr;
    int priority = 0;
    bool swallows = false;
};

TouchDispatcher::TouchDispatcher() = default;

TouchDispatcher::~TouchDispatcher()
{
    for (Handler* h : m_handlers) {
        delete h;
    }
    // Gives back the reference taken in handleTouchDown(); no cancelled events are sent.
    for (auto& [id, touch] : m_activeTouches) {
        touch->release();
    }
}

void TouchDispatcher::insertHandler(TouchDelegate* delegate, int priority, bool swallows)
{
    // Keeps one record per delegate: adding it again replaces the old record, along with its
    // claims.
    eraseHandler(delegate);
    auto* h = new Handler;
    h->delegate = delegate;
    h->priority = priority;
    h->swallows = swallows;
    // Before every handler of the same priority: the later registration is asked first.
    auto pos = std::find_if(m_handlers.begin(), m_handlers.end(),
                            [priority](const Handler* other) { return other->priority >= priority; });
    // With priorities -128, 0 and 5 in the list, a new 0 goes to index 1, ahead of the older 0.
    m_handlers.insert(pos, h);
}

void TouchDispatcher::eraseHandler(TouchDelegate* delegate)
{
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [delegate](const Handler* h) { return h->delegate == delegate; });
    if (it != m_handlers.end()) {
        delete *it;
        m_handlers.erase(it);
    }
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches)
{
    if (!delegate) {
        return;
    }
    if (m_dispatching > 0) {
        m_pending.push_back({PendingChange::Kind::Add, delegate, priority, swallowsTouches});
        return;
    }
    insertHandler(delegate, priority, swallowsTouches);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate)
{
    if (!delegate) {
        return;
    }
    if (m_dispatching > 0) {
        for (Handler* h : m_handlers) {
            if (h->delegate == delegate) {
                // The record stays in place for the running loop; the flag makes dispatch() skip
                // it at once, and the queued change deletes it later.
                h->removed = true;
            }
        }
        m_pending.push_back({PendingChange::Kind::Remove, delegate, 0, false});
        return;
    }
    eraseHandler(delegate);
}

void TouchDispatcher::removeAllDelegates()
{
    if (m_dispatching > 0) {
        for (Handler* h : m_handlers) {
            h->removed = true;
        }
        m_pending.push_back({PendingChange::Kind::RemoveAll, nullptr, 0, false});
        return;
    }
    for (Handler* h : m_handlers) {
        delete h;
    }
    m_handlers.clear();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate)
{
    if (m_dispatching > 0) {
        m_pending.push_back({PendingChange::Kind::Priority, delegate, priority, false});
        return;
    }
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [delegate](const Handler* h) { return h->delegate == delegate; });
    // An unchanged priority is left alone, since reinserting would move the handler ahead of its
    // equals.
    if (it != m_handlers.end() && (*it)->priority != priority) {
        bool swallows = (*it)->swallows;
        // Copied because insertHandler() deletes the old record. Without the claims, the handler
        // would miss the rest of the touches it holds.
        std::set<int> claimed = (*it)->claimed;
        insertHandler(delegate, priority, swallows);
        for (Handler* h : m_handlers) {
            if (h->delegate == delegate) {
                h->claimed = claimed;
            }
        }
    }
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const
{
    bool registered = std::any_of(m_handlers.begin(), m_handlers.end(), [delegate](const Handler* h) {
        return h->delegate == delegate && !h->removed;
    });
    // Replays the queue in order over the current state, so the last request wins: Remove then Add
    // gives true, Add then RemoveAll gives false.
    for (const PendingChange& c : m_pending) {
        if (c.kind == PendingChange::Kind::Add && c.delegate == delegate) {
            registered = true;
        } else if ((c.kind == PendingChange::Kind::Remove && c.delegate == delegate) ||
                   c.kind == PendingChange::Kind::RemoveAll) {
            registered = false;
        }
    }
    return registered;
}

void TouchDispatcher::applyPendingChanges()
{
    std::vector<PendingChange> changes;
    // Emptying the queue first means isRegistered() no longer counts changes that are being
    // applied.
    changes.swap(m_pending);
    for (const PendingChange& c : changes) {
        switch (c.kind) {
        case PendingChange::Kind::Add:
            insertHandler(c.delegate, c.priority, c.swallows);
            break;
        case PendingChange::Kind::Remove:
            eraseHandler(c.delegate);
            break;
        case PendingChange::Kind::RemoveAll:
            // m_dispatching is zero by now, so this call and setPriority() below act directly
            // instead of queueing again.
            removeAllDelegates();
            break;
        case PendingChange::Kind::Priority:
            setPriority(c.priority, c.delegate);
            break;
        }
    }
}

void TouchDispatcher::setDispatchEvents(bool dispatch)
{
    m_dispatchEvents = dispatch;
}

void TouchDispatcher::dispatch(Touch* touch, Phase phase)
{
    // A count rather than a flag, because a callback can start another dispatch.
    ++m_dispatching;
    // A callback may cancel this very touch and so release the map's reference while the loop
    // still uses it.
    RefGuard<Touch> touchGuard(touch);
    // The handler list does not change during the dispatch: changes are queued.
    for (std::size_t i = 0; i < m_handlers.size(); ++i) {
        Handler* h = m_handlers[i];
        // Must come before any use of h->delegate, which may already be destroyed once it has been
        // removed.
        if (h->removed) {
            continue;
        }
        // A handler that is a node may lose its last owner in its own callback.
        Ref* asRef = dynamic_cast<Ref*>(h->delegate);
        RefGuard<Ref> delegateGuard(asRef);
        if (phase == Phase::Began) {
            if (h->delegate->onTouchBegan(touch)) {
                h->claimed.insert(touch->getId());
                // Without swallowing, the touch is also offered to the next handlers, so several
                // can claim it.
                if (h->swallows) {
                    break;
                }
            }
            continue;
        }
        if (h->claimed.count(touch->getId()) == 0) {
            continue;
        }
        switch (phase) {
        case Phase::Moved:
            h->delegate->onTouchMoved(touch);
            break;
        case Phase::Ended:
            // The claim ends before the callback, so a dispatch started inside it finds no
            // leftover claim on this id.
            h->claimed.erase(touch->getId());
            h->delegate->onTouchEnded(touch);
            break;
        case Phase::Cancelled:
            h->claimed.erase(touch->getId());
            h->delegate->onTouchCancelled(touch);
            break;
        case Phase::Began:
            break;
        }
        // Reading h after the callback works even if the handler removed itself, as its record is
        // deleted only after the dispatch.
        if (h->swallows) {
            break;
        }
    }
    --m_dispatching;
    // An inner dispatch leaves the queue to the outer one, whose loop still holds an index and a
    // record pointer.
    if (m_dispatching == 0) {
        applyPendingChanges();
    }
}

void TouchDispatcher::handleTouchDown(int id, const Vec2& location)
{
    if (m_activeTouches.count(id)) {
        // A down without an up for the same finger: end the old touch first.
        handleTouchCancel(id);
    }
    // Tested after the cancel above, so a repeated down ends the old touch even while dispatching
    // is disabled.
    if (!m_dispatchEvents) {
        return;
    }
    Touch* touch = Touch::create(id, location);
    // The map needs its own reference because create() returns an autoreleased touch; up, cancel
    // or the destructor releases it.
    touch->retain();
    m_activeTouches[id] = touch;
    dispatch(touch, Phase::Began);
}

void TouchDispatcher::handleTouchMove(int id, const Vec2& location)
{
    auto it = m_activeTouches.find(id);
    if (it == m_activeTouches.end()) {
        return;
    }
    Touch* touch = it->second;
    // The location is kept current even while dispatching is disabled.
    touch->moveTo(location);
    if (!m_dispatchEvents) {
        return;
    }
    dispatch(touch, Phase::Moved);
}

void TouchDispatcher::handleTouchUp(int id, const Vec2& location)
{
    auto it = m_activeTouches.find(id);
    if (it == m_activeTouches.end()) {
        return;
    }
    Touch* touch = it->second;
    // Taken out of the map before the callbacks, so a cancelAllTouches() made from one cannot find
    // this touch and release it a second time. The map's reference is held until the release
    // below.
    m_activeTouches.erase(it);
    touch->moveTo(location);
    dispatch(touch, m_dispatchEvents ? Phase::Ended : Phase::Cancelled);
    touch->release();
}

void TouchDispatcher::handleTouchCancel(int id)
{
    auto it = m_activeTouches.find(id);
    if (it == m_activeTouches.end()) {
        return;
    }
    Touch* touch = it->second;
    m_activeTouches.erase(it);
    dispatch(touch, Phase::Cancelled);
    touch->release();
}

void TouchDispatcher::cancelAllTouches()
{
    // Starts from begin() each time because callbacks may change the map, which would invalidate a
    // kept iterator.
    while (!m_activeTouches.empty()) {
        handleTouchCancel(m_activeTouches.begin()->first);
    }
}

} // namespace ke
