/*
 * Note takes each X event SDL passes on: taking focus snapshots the keys the server holds, a press
 * records whether its key is in that snapshot, and a release clears the key. TakeHeldPress reads
 * that record and resets it.
 */
#include "platform/backends/sdl/X11HeldKeys.h"

#include "platform/backends/sdl/X11Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <utility>

namespace Platform {

void X11HeldKeys::Note(const SDL_SysWMmsg& message, X11Desktop& desktop)
{
    if (message.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message.msg.x11.event;
    switch (event.type) {
    case FocusIn:
        mHeld = desktop.HeldKeys();
        break;
    case KeyPress:
        // A key stays in the snapshot until released, so each of its repeats counts as held.
        mHeldPress = mHeld[event.xkey.keycode];
        break;
    case KeyRelease:
        mHeld[event.xkey.keycode] = false;
        mHeldPress = false;
        break;
    default:
        break;
    }
}

bool X11HeldKeys::TakeHeldPress()
{
    return std::exchange(mHeldPress, false);
}

} // namespace Platform
