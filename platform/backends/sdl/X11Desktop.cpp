/*
 * Asks the X server on its own Xlib connection to the default display, and each query waits for
 * the server's reply. The screen saver extension is looked up once, at construction. Queries that
 * need the extension report nothing known without it.
 */
#include "platform/backends/sdl/X11Desktop.h"

#include "platform/backends/sdl/X11ServerLoss.h"
#include "platform/windows/WindowConstants.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace Platform {

std::unique_ptr<X11Desktop> X11Desktop::Open()
{
    ::Display* display = XOpenDisplay(nullptr);
    return display ? std::unique_ptr<X11Desktop>(new X11Desktop(display)) : nullptr;
}

X11Desktop::X11Desktop(_XDisplay* display) : mDisplay(display)
{
    int event = 0, error = 0;
    mSaverExtension = XScreenSaverQueryExtension(mDisplay, &event, &error);
}

X11Desktop::~X11Desktop()
{
    // The connection is closed only while X11ServerLost says the server has not gone.
    if (!X11ServerLost())
        XCloseDisplay(mDisplay);
}

bool X11Desktop::Reachable()
{
    // XSync forces a round trip, so a server that went is noticed before X11ServerLost is asked.
    XSync(mDisplay, False);
    return !X11ServerLost();
}

bool X11Desktop::Pointer(POINT* screen)
{
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    // XQueryPointer fails when the pointer is on another screen than the default root.
    if (!XQueryPointer(mDisplay, DefaultRootWindow(mDisplay), &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return false;
    *screen = POINT{rootX, rootY};
    return true;
}

std::bitset<256> X11Desktop::HeldKeys()
{
    char keys[32] = {};
    XQueryKeymap(mDisplay, keys);
    std::bitset<256> held;
    for (size_t code = 0; code < held.size(); ++code)
        held[code] = (keys[code / 8] >> (code % 8)) & 1;
    return held;
}

int X11Desktop::ScreenSaverSetting(uint32_t action)
{
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(mDisplay, &timeout, &interval, &blanking, &exposures);
    XScreenSaverInfo info{};
    // Without the extension, or when its query fails, known is false: "active" then rests on the
    // timeout alone, and "running" is false.
    const bool known = mSaverExtension && XScreenSaverQueryInfo(mDisplay, DefaultRootWindow(mDisplay), &info);
    switch (action) {
    case SPI_GETSCREENSAVETIMEOUT:
        return timeout;
    case SPI_GETSCREENSAVEACTIVE:
        return timeout > 0 && !(known && info.state == ScreenSaverDisabled);
    case SPI_GETSCREENSAVERRUNNING:
        return known && info.state == ScreenSaverOn;
    default:
        // Any other action is answered with 0.
        return 0;
    }
}

bool X11Desktop::IdleMilliseconds(uint32_t* idle)
{
    XScreenSaverInfo info{};
    if (!mSaverExtension || !XScreenSaverQueryInfo(mDisplay, DefaultRootWindow(mDisplay), &info))
        return false;
    *idle = uint32_t(info.idle);
    return true;
}

void X11Desktop::Hide(uint64_t window)
{
    XUnmapWindow(mDisplay, ::Window(window));
    // Synced so that the unmap has reached the server before this returns.
    XSync(mDisplay, False);
}

} // namespace Platform
