// Routes touches to targeted handlers by priority, with claiming and swallowing.
#pragma once

#include "engine/base/Vec2.h"

#include <map>
#include <vector>

namespace ke {

class Touch;
class TouchDelegate;

/**
 * Rules:
 * - Handlers are asked in order of priority, lower numbers first; among equal priorities the
 *   handler registered later is asked first.
 * - A handler claims a touch by returning true from onTouchBegan; it then receives that touch's
 *   moved, ended and cancelled events. A claimer that swallows hides the touch from every handler
 *   after it (in began and in the later events).
 * - Registering, removing or re-prioritising handlers during a dispatch takes effect after it;
 *   a handler removed during a dispatch is not asked again in it.
 * - While dispatching is disabled (scene transitions), new touches are dropped and touches in
 *   progress end as cancelled.
 */
class TouchDispatcher final {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* delegate);
    /** True when the delegate is registered (pending changes included). */
    bool isRegistered(const TouchDelegate* delegate) const;

    void setDispatchEvents(bool dispatch);
    bool isDispatchEvents() const { return m_dispatchEvents; }

    /** Platform input, in design points. Touch ids are the platform's finger ids. */
    void handleTouchDown(int id, const Vec2& location);
    void handleTouchMove(int id, const Vec2& location);
    void handleTouchUp(int id, const Vec2& location);
    void handleTouchCancel(int id);
    /** Cancels every touch in progress (e.g. when the window loses focus). */
    void cancelAllTouches();
    std::size_t getActiveTouchCount() const { return m_activeTouches.size(); }

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler;
    struct PendingChange;

    void dispatch(Touch* touch, Phase phase);
    void applyPendingChanges();
    void insertHandler(TouchDelegate* delegate, int priority, bool swallows);
    void eraseHandler(TouchDelegate* delegate);

    std::vector<Handler*> m_handlers;
    std::vector<PendingChange> m_pending;
    std::map<int, Touch*> m_activeTouches;
    int m_dispatching = 0;
    bool m_dispatchEvents = true;
};

} // namespace ke
