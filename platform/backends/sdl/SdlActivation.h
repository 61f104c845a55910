#pragma once

#include <cstdint>

struct SDL_Window;

namespace Platform {

// Asks the window manager to bring the window before the person, as a taskbar
// does when clicked: back from its icon, above the others, with the focus.
// SDL asks only for a window that is not an icon, stamped with the time of the
// last input in it, which focus-stealing prevention may take as stale; this
// request carries the server's time of now, after whatever the person did to
// call the window (a second start of the program). False where the display is
// no X server or its window manager takes no such requests.
bool AskToActivate(SDL_Window* window);
// The window's X number; 0 where the display is no X server.
uint64_t X11WindowOf(SDL_Window* window);

} // namespace Platform
