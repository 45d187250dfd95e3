// An HTTP request and the reference it holds on its reply's target.
#include "engine/net/HttpRequest.h"

#include "engine/base/Ref.h"

namespace ke {

HttpRequest::~HttpRequest() { releaseTarget(); }

void HttpRequest::setResponseCallback(Ref* target, Callback callback)
{
    if (target != nullptr) {
        target->retain();
    }
    releaseTarget();
    m_target = target;
    m_callback = std::move(callback);
}

void HttpRequest::releaseTarget()
{
    Ref* target = m_target;
    m_target = nullptr;
    if (target != nullptr) {
        target->release();
    }
}

} // namespace ke
