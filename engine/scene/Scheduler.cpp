// Game-time callbacks: per-frame updates and interval timers that keep their remainder.
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace ke {

namespace {
// Tolerance for the comparison of accumulated time with an interval: frame times like 1/60 do not
// add up exactly in binary, and a timer must not slip a whole frame for a rounding error.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

// One keyed callback with the game time collected towards its next firing. Timers are shared
// because update() walks copies of the lists: the removed flag stops a timer at once, while the
// object lives until its last holder lets go. useDelay holds until the first firing, which waits
// for delay instead of interval.
struct Scheduler::Timer {
    std::string key;
    Callback callback;
    double interval = 0.0;
    double delay = 0.0;
    double elapsed = 0.0;
    unsigned repeat = 0;
    unsigned timesExecuted = 0;
    bool useDelay = false;
    bool removed = false;
};

// Held both by its target's entry and by the priority-ordered m_updates, so it can be marked
// through the target without searching the list.
struct Scheduler::UpdateEntry {
    void* target = nullptr;
    Callback callback;
    int priority = 0;
    bool removed = false;
};

struct Scheduler::TargetEntry {
    void* target = nullptr;
    bool paused = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<UpdateEntry> update;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::TargetEntry* Scheduler::findTarget(void* target) const
{
    auto it = m_targetIndex.find(target);
    return it == m_targetIndex.end() ? nullptr : it->second;
}

// A known target takes over the given pause flag, and that covers its older callbacks too:
// scheduling with paused false resumes them all.
Scheduler::TargetEntry* Scheduler::findOrAddTarget(void* target, bool paused)
{
    if (TargetEntry* e = findTarget(target)) {
        e->paused = paused;
        return e;
    }
    auto entry = std::make_unique<TargetEntry>();
    entry->target = target;
    entry->paused = paused;
    TargetEntry* raw = entry.get();
    m_targets.push_back(std::move(entry));
    // The index holds plain pointers; they survive the growth of m_targets because each entry is a
    // separate heap object.
    m_targetIndex[target] = raw;
    return raw;
}

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key)
{
    TargetEntry* entry = findOrAddTarget(target, paused);
    for (auto& t : entry->timers) {
        if (!t->removed && t->key == key) {
            // The time already collected stays: with 0.8 s elapsed, a change from 1 s to 0.5 s
            // makes the timer due at the next update. The new callback, repeat and delay are
            // dropped.
            t->interval = std::max(0.0f, interval);
            return;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0.0f;
    timer->repeat = repeat;
    entry->timers.push_back(std::move(timer));
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused, const std::string& key)
{
    schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(Callback callback, void* target, float delay, bool paused,
                             const std::string& key)
{
    // A one-shot is a timer whose first (and only) firing waits for the delay.
    TargetEntry* entry = findOrAddTarget(target, paused);
    // Unlike schedule(), a repeated key starts over: the old timer is retired and a new one waits
    // the full delay.
    for (auto& t : entry->timers) {
        if (!t->removed && t->key == key) {
            t->removed = true;
            m_dirty = true;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, delay);
    timer->repeat = 0;
    entry->timers.push_back(std::move(timer));
}

void Scheduler::scheduleUpdate(Callback callback, void* target, int priority, bool paused)
{
    TargetEntry* entry = findOrAddTarget(target, paused);
    if (entry->update && !entry->update->removed) {
        return;
    }
    auto u = std::make_shared<UpdateEntry>();
    u->target = target;
    u->callback = std::move(callback);
    u->priority = priority;
    entry->update = u;
    // Keep the list ordered by priority, later registrations after earlier ones of equal priority.
    auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    m_updates.insert(pos, std::move(u));
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (TargetEntry* entry = findTarget(target)) {
        for (auto& t : entry->timers) {
            if (!t->removed && t->key == key) {
                t->removed = true;
                m_dirty = true;
            }
        }
    }
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (TargetEntry* entry = findTarget(target)) {
        if (entry->update) {
            // The flag stops the copy that update() may be walking; clearing the pointer lets the
            // target register a new update before compact() has run.
            entry->update->removed = true;
            entry->update.reset();
            m_dirty = true;
        }
    }
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (TargetEntry* entry = findTarget(target)) {
        for (auto& t : entry->timers) {
            t->removed = true;
        }
        unscheduleUpdate(target);
        m_dirty = true;
    }
}

// Timers go for every target; only updates registered with kPrioritySystem stay. Entries are just
// marked, so a callback may call this.
void Scheduler::unscheduleAll()
{
    for (auto& entry : m_targets) {
        for (auto& t : entry->timers) {
            t->removed = true;
        }
        if (entry->update && entry->update->priority != kPrioritySystem) {
            entry->update->removed = true;
            entry->update.reset();
        }
    }
    m_dirty = true;
}

bool Scheduler::isScheduled(const std::string& key, void* target) const
{
    if (TargetEntry* entry = findTarget(target)) {
        for (const auto& t : entry->timers) {
            if (!t->removed && t->key == key) {
                return true;
            }
        }
    }
    return false;
}

bool Scheduler::isUpdateScheduled(void* target) const
{
    TargetEntry* entry = findTarget(target);
    return entry && entry->update && !entry->update->removed;
}

void Scheduler::pauseTarget(void* target)
{
    if (TargetEntry* entry = findTarget(target)) {
        entry->paused = true;
    }
}

void Scheduler::resumeTarget(void* target)
{
    if (TargetEntry* entry = findTarget(target)) {
        entry->paused = false;
    }
}

bool Scheduler::isTargetPaused(void* target) const
{
    TargetEntry* entry = findTarget(target);
    return entry && entry->paused;
}

// Fires once for each interval contained in the collected time: with interval 0.037 and 0.1 s
// collected it fires twice and keeps 0.026 s. The due time is read afresh each round, so an
// interval changed by the callback counts from the next firing.
void Scheduler::runTimer(const std::shared_ptr<Timer>& timer, double dt)
{
    timer->elapsed += dt;
    while (!timer->removed) {
        double due = timer->useDelay ? timer->delay : timer->interval;
        if (timer->elapsed + kTimeEpsilon < due) {
            return;
        }
        // Interval 0: once per frame, with the frame's time.
        float passed = due > 0.0 ? static_cast<float>(due) : static_cast<float>(timer->elapsed);
        // The tolerance can let a timer fire slightly early; max() keeps the remainder from going
        // negative.
        timer->elapsed = due > 0.0 ? std::max(0.0, timer->elapsed - due) : 0.0;
        timer->useDelay = false;
        ++timer->timesExecuted;
        // repeat counts the firings after the first: with repeat 2 the third is the last, as 3 >
        // 2.
        bool last = timer->repeat != kRepeatForever && timer->timesExecuted > timer->repeat;
        if (last) {
            // Marked before the callback runs, so the callback can schedule the same key again and
            // get a new timer.
            timer->removed = true;
            m_dirty = true;
        }
        // Copy: the callback may unschedule (and so reset) its own timer while it runs.
        Callback cb = timer->callback;
        cb(passed);
        // With interval 0 nothing is left to catch up, and without this return the loop would not
        // end.
        if (last || due <= 0.0) {
            return;
        }
    }
}

void Scheduler::update(float frameDt)
{
    double dt = static_cast<double>(frameDt) * m_timeScale;
    // A counter, not a flag: if a callback calls update() itself, only the outermost call may
    // compact, since the outer loop still uses the entries.
    ++m_updating;

    // Snapshots: entries added during this frame start with the next one.
    std::vector<std::shared_ptr<UpdateEntry>> updates = m_updates;
    for (auto& u : updates) {
        if (u->removed) {
            continue;
        }
        TargetEntry* entry = findTarget(u->target);
        if (!entry || entry->paused) {
            continue;
        }
        Callback cb = u->callback;
        cb(static_cast<float>(dt));
    }

    // The count is fixed so that targets added by callbacks wait a frame. Indexing afresh each
    // round matters because an append may move the vector's storage.
    std::size_t targetCount = m_targets.size();
    for (std::size_t i = 0; i < targetCount; ++i) {
        TargetEntry* entry = m_targets[i].get();
        if (entry->paused || entry->timers.empty()) {
            continue;
        }
        std::vector<std::shared_ptr<Timer>> timers = entry->timers;
        for (auto& t : timers) {
            // A callback may pause the target: the rest of its timers wait.
            if (t->removed || entry->paused) {
                continue;
            }
            runTimer(t, dt);
        }
    }

    --m_updating;
    if (m_updating == 0 && m_dirty) {
        compact();
    }
}

// Sweeps out what was only marked. Timers go first, since a target is dropped when its list is
// empty; its index entry goes with it, or findTarget() would return a dangling pointer. Removals
// made between frames wait for the next update().
void Scheduler::compact()
{
    m_dirty = false;
    std::erase_if(m_updates, [](const std::shared_ptr<UpdateEntry>& u) { return u->removed; });
    for (auto& entry : m_targets) {
        std::erase_if(entry->timers, [](const std::shared_ptr<Timer>& t) { return t->removed; });
    }
    std::erase_if(m_targets, [this](const std::unique_ptr<TargetEntry>& e) {
        if (e->timers.empty() && !e->update) {
            m_targetIndex.erase(e->target);
            return true;
        }
        return false;
    });
}

} // namespace ke
