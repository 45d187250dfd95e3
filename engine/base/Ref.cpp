// Reference counting of engine objects.
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <cassert>

namespace ke {

// Implements the shared count that decides when an object is deleted.
Ref::~Ref() = default;

void Ref::retain()
{
    unsigned int before = m_referenceCount.fetch_add(1, std::memory_order_relaxed);
    assert(before > 0 && "retain of a deleted object");
    (void)before;
}

void Ref::release()
{
    // Returns the count before the decrement, so 1 means this call dropped the last reference;
    // acq_rel makes other threads' earlier writes visible before deletion.
    unsigned int before = m_referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "release of a deleted object");
    if (before == 1) {
        delete this;
    }
}

Ref* Ref::autorelease()
{
    AutoreleasePool::current().add(this);
    return this;
}

} // namespace ke
