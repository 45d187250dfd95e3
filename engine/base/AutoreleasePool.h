// The pool of deferred releases that the director drains at the end of every frame.
#pragma once

#include <cstddef>
#include <vector>

namespace ke {

class Ref;

/**
 * Holds one reference of each object handed to it and releases them all on drain().
 * There is one pool, for the main thread (engine objects are not shared across threads).
 */
class AutoreleasePool final {
public:
    static AutoreleasePool& current();

    void add(Ref* object);
    /** Releases every object added so far (the director calls this once per frame). */
    void drain();
    std::size_t size() const { return m_objects.size(); }
    bool contains(const Ref* object) const;

private:
    AutoreleasePool() = default;
    std::vector<Ref*> m_objects;
};

} // namespace ke
