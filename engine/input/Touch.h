// One finger (or the mouse) on the screen, in design points.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace ke {

class Touch final : public Ref {
public:
    /** A touch that begins at `location` (autoreleased). */
    static Touch* create(int id, const Vec2& location);

    int getId() const { return m_id; }
    /** Where the finger is now. */
    const Vec2& getLocation() const { return m_location; }
    /** Where the finger was at the previous event of this touch. */
    const Vec2& getPreviousLocation() const { return m_previousLocation; }
    /** Where the touch began. */
    const Vec2& getStartLocation() const { return m_startLocation; }
    Vec2 getDelta() const { return m_location - m_previousLocation; }
    /** Records a new location (the old one becomes the previous location). */
    void moveTo(const Vec2& location);

private:
    Touch(int id, const Vec2& location)
        : m_id(id), m_location(location), m_previousLocation(location), m_startLocation(location)
    {
    }
    int m_id;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
};

} // namespace ke
