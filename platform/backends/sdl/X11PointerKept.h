#pragma once

#include "platform/windows/WindowTypes.h"

namespace Platform {

class X11Desktop;

// SDL puts the pointer back at its place in a window that goes into or out
// of full screen (hides, closes or is minimized from there too), measured
// from where the window stands by then: one that the window manager frames
// anew on its way out takes the pointer along by its frame. The person left
// the pointer where it stands on the screen, and there it goes back.
class PointerKept {
public:
    PointerKept(X11Desktop* x11, bool fullScreen);
    ~PointerKept();
    PointerKept(const PointerKept&) = delete;
    PointerKept& operator=(const PointerKept&) = delete;

private:
    POINT mAt{0, 0};
    X11Desktop* mX11;
};

} // namespace Platform
