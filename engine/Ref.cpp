// Reference counting of engine objects.
#include "engine/Ref.h"

#include "engine/AutoreleasePool.h"

#include <cassert>

namespace ke {

// Counts the references to an object and deletes it when a release brings the count to zero;
// autorelease hands the object to the current pool.
Ref::~Ref() = default;

void Ref::retain()
{
    assert(m_referenceCount > 0 && "retain of a deleted object");
    ++m_referenceCount;
}

void Ref::release()
{
    assert(m_referenceCount > 0 && "release of a deleted object");
    if (--m_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::current().add(this);
    return this;
}

} // namespace ke
