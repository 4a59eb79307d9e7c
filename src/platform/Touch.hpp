#pragma once
// One finger on the screen, in design coordinates (800 x 480, origin bottom-left, y up).

#include "platform/Geometry.hpp"

namespace nv {

class Touch {
public:
    Touch() = default;
    Touch(int id, Vec2 location) : m_id(id), m_location(location), m_previous(location), m_start(location) {}

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }

    // The dispatcher moves the touch.
    void moveTo(Vec2 p) { m_previous = m_location; m_location = p; }

private:
    int m_id = 0;
    Vec2 m_location, m_previous, m_start;
};

} // namespace nv
