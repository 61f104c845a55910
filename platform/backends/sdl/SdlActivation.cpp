/*
 * Asks the window manager to activate a window with an EWMH _NET_ACTIVE_WINDOW client message,
 * sent through the X connection SDL reports for the window. It first checks that the root's
 * _NET_SUPPORTED list names that atom. The request carries a fresh server time, which ServerTime
 * gets by making a throwaway input-only window, appending nothing to one of its properties, and
 * waiting for the PropertyNotify that carries the server's stamp. Both exported functions give up
 * when SDL's window-manager info is unavailable or not X11.
 */
#include "platform/backends/sdl/SdlActivation.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

namespace Platform {

namespace {

// Whether the window manager says it takes activation requests.
bool TakesActivation(::Display* display, ::Window root, Atom activeWindow)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool takes = false;
    // Reads up to 1024 atoms of the root's supported list; only a result in 32-bit format is read
    // as an array of atoms.
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 1024, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !takes; ++i)
            takes = atoms[i] == activeWindow;
    }
    // Freed whenever Xlib returned data, whether or not the list was usable.
    if (data)
        XFree(data);
    return takes;
}

Bool IsStamp(::Display*, XEvent* event, XPointer stamp)
{
    // Predicate for XIfEvent: matches only a property change on the window whose id the pointer
    // argument points to.
    return event->type == PropertyNotify && event->xproperty.window == *reinterpret_cast<::Window*>(stamp);
}

// The server's time of now: that of a change to a window's property, which
// the server reports with its time stamp.
Time ServerTime(::Display* display, ::Window root)
{
    XSetWindowAttributes attributes{};
    // Selecting property changes makes the server report the append below to this connection as an
    // event.
    attributes.event_mask = PropertyChangeMask;
    ::Window stamp = XCreateWindow(display, root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                   CWEventMask, &attributes);
    // An append of zero bytes leaves the property as it is, yet still yields a PropertyNotify with
    // the server's time.
    XChangeProperty(display, stamp, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent changed{};
    // Blocks until that event arrives, taking it from the queue and leaving all other events in
    // place.
    XIfEvent(display, &changed, IsStamp, reinterpret_cast<XPointer>(&stamp));
    XDestroyWindow(display, stamp);
    return changed.type == PropertyNotify ? changed.xproperty.time : CurrentTime;
}

} // namespace

uint64_t X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // 0 when SDL cannot give its window info or the window is not on X11.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return uint64_t(info.info.x11.window);
}

bool AskToActivate(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    ::Display* display = info.info.x11.display;
    const ::Window root = DefaultRootWindow(display);
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    // Without the atom listed, no request is sent and the caller does its own fallback.
    if (!TakesActivation(display, root, activeWindow))
        return false;
    XEvent request{};
    // A client message to the root, selected for substructure redirect and notify, is how EWMH
    // requests reach the window manager.
    request.xclient.type = ClientMessage;
    request.xclient.window = info.info.x11.window;
    request.xclient.message_type = activeWindow;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1; // asked by the application itself
    // The second word is the request's time stamp, here the server's own current time.
    request.xclient.data.l[1] = long(ServerTime(display, root));
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    // Flushed so the request leaves at once rather than with the next output.
    XFlush(display);
    return true;
}

} // namespace Platform
