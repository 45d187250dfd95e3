// One finger on the screen.
#include "engine/input/Touch.h"

namespace ke {

Touch* Touch::create(int id, const Vec2& location)
{
    Touch* t = new Touch(id, location);
    t->autorelease();
    return t;
}

void Touch::moveTo(const Vec2& location)
{
    m_previousLocation = m_location;
    m_location = location;
}

} // namespace ke
