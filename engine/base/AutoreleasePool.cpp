// Deferred releases, drained once per frame.
#include "engine/base/AutoreleasePool.h"

#include "engine/base/Ref.h"

#include <algorithm>

namespace ke {

AutoreleasePool& AutoreleasePool::current()
{
    // Never destroyed: objects still waiting at exit stay reachable instead of turning into leaks
    // (and no destructor runs during static teardown).
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::add(Ref* object)
{
    m_objects.push_back(object);
}

void AutoreleasePool::drain()
{
    // Releasing may delete objects whose destructors autorelease more; those are released too.
    while (!m_objects.empty()) {
        std::vector<Ref*> objects;
        objects.swap(m_objects);
        for (Ref* o : objects) {
            o->release();
        }
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace ke
