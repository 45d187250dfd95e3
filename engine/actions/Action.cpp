// Base behaviour of actions.
#include "engine/actions/Action.h"

namespace ke {

void Action::startWithTarget(Node* target)
{
    m_originalTarget = target;
    m_target = target;
}

void Action::stop()
{
    m_target = nullptr;
}

bool Action::isDone() const
{
    return true;
}

void Action::update(float) {}

} // namespace ke
