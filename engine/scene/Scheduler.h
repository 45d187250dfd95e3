// Game-time callbacks: per-frame updates, interval timers with catch-up, delayed one-shots.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ke {

/**
 * Runs callbacks in game time. The director calls update(dt) once per frame (unless paused).
 *
 * - Per-frame updates run in priority order (lower first; equal priorities in order of
 *   registration), before the interval timers.
 * - A timer of interval t fires once for every t of game time: it keeps the remainder and may fire
 *   several times in one frame, so 1000 firings of a 37 ms timer take 37 s whatever the frame rate.
 *   Interval 0 fires every frame with the frame's dt. Timers fire target by target, in the order
 *   the targets were first scheduled.
 * - Scheduling a key that is already scheduled for the target only changes its interval.
 * - Everything may be scheduled or unscheduled from inside a callback: removals take effect at once
 *   (a removed callback is never called again), additions start with the next frame.
 *
 * Targets are opaque pointers (a node, a service object); a target's callbacks are paused and
 * resumed together. Nodes schedule through Node::schedule, which pauses them while off stage.
 */
class Scheduler final {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;
    /**
     * Priority of the engine's own per-frame hooks (actions, service pumps such as HTTP replies and
     * host answers): they run first and survive unscheduleAll() and Director::reset().
     */
    static constexpr int kPrioritySystem = INT_MIN;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /**
     * Schedules `callback` under `key` for `target`: first after `delay` (or after `interval` when
     * delay is 0), then every `interval`, `repeat` more times (kRepeatForever: until unscheduled).
     * The callback receives the interval it stands for (the frame's dt for interval 0).
     */
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    /** Every `interval` until unscheduled. */
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key);
    /** Once, after `delay`. */
    void scheduleOnce(Callback callback, void* target, float delay, bool paused, const std::string& key);
    /** A per-frame update for `target` (one per target; scheduling again changes nothing). */
    void scheduleUpdate(Callback callback, void* target, int priority, bool paused);

    void unschedule(const std::string& key, void* target);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    /** Every timer and update of every target, except the engine's own (system priority). */
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;
    bool isUpdateScheduled(void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    /** Game time runs this many times faster than frames (1 by default). */
    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    /** Advances game time by dt seconds: runs the updates, then the due timers. */
    void update(float dt);

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetEntry;

    TargetEntry* findTarget(void* target) const;
    TargetEntry* findOrAddTarget(void* target, bool paused);
    void runTimer(const std::shared_ptr<Timer>& timer, double dt);
    void compact();

    std::vector<std::unique_ptr<TargetEntry>> m_targets;
    std::unordered_map<void*, TargetEntry*> m_targetIndex;
    std::vector<std::shared_ptr<UpdateEntry>> m_updates;
    float m_timeScale = 1.0f;
    int m_updating = 0;
    bool m_dirty = false;
};

} // namespace ke
