// Intrusive reference counting, the single ownership rule of the engine.
#pragma once

#include <atomic>

namespace ke {

/**
 * Base of every shared engine object.
 *
 * Ownership rule: an object starts with one reference owned by its creator. `create()` functions
 * hand that reference to the current autorelease pool, so the pointer they return stays valid until
 * the end of the frame; whoever keeps the object longer (a parent node, a cache, an action, a
 * container) retains it and releases it when done. The last release deletes the object.
 */
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /** Adds one reference. */
    void retain();
    /** Drops one reference; deletes the object when none is left. */
    void release();
    /** Hands one reference to the current autorelease pool, released when the frame ends. */
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_referenceCount.load(std::memory_order_relaxed); }

protected:
    Ref() = default;

private:
    // Atomic because one path retains off the main thread: an HTTP request built on a worker
    // thread retains its reply's target (everything else stays on the main thread).
    std::atomic<unsigned int> m_referenceCount{1};
};

/** Retains on construction and releases on destruction (keeps an object alive across a call). */
template <typename T> class RefGuard {
public:
    explicit RefGuard(T* p) : m_p(p)
    {
        if (m_p) {
            m_p->retain();
        }
    }
    ~RefGuard()
    {
        if (m_p) {
            m_p->release();
        }
    }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;
    T* get() const { return m_p; }

private:
    T* m_p;
};

/** Retains a new value before releasing the old one (safe when both are the same object). */
template <typename T> void assignRetained(T*& slot, T* value)
{
    if (value) {
        value->retain();
    }
    if (slot) {
        slot->release();
    }
    slot = value;
}

} // namespace ke
