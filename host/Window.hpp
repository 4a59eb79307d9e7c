#pragma once
// What the desktop window's events do to the game (Client::runWindow): the left mouse button is
// the finger (down, moves while held, up), Escape the phone's back key, typed text and the
// backspace and return keys go to the focused text box, and what a
// composing keyboard has not typed yet shows in it. Kept apart from the window itself so a
// test can feed it events without a display.

#include "platform/Geometry.hpp"

#include <SDL.h>

namespace host {

class WindowInput {
public:
    // False when the event closes the window.
    bool handle(const SDL_Event& event);
    // A position in the 800 x 480 picture (origin top-left) as a design point (origin bottom-left).
    static nv::Vec2 designPoint(int x, int y);

private:
    bool m_fingerDown = false;
};

} // namespace host
