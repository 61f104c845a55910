/*
 * PointerKept counts the full-screen instances alive on each thread. The exported XIWarpPointer
 * and XWarpPointer reach the next definition through dlsym(RTLD_NEXT). While the calling thread's
 * count is above zero, they drop the warp and report success; otherwise they pass it on unchanged.
 */
#include "platform/backends/sdl/X11PointerKept.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <dlfcn.h>

namespace Platform {

namespace {

// A count rather than a flag, so nested instances keep the pointer until the last one goes; being
// per thread, warps from other threads pass.
thread_local int tKept = 0;

} // namespace

PointerKept::PointerKept(bool fullScreen) : mKept(fullScreen)
{
    if (mKept)
        ++tKept;
}

PointerKept::~PointerKept()
{
    if (mKept)
        --tKept;
}

} // namespace Platform

// SDL moves the pointer by the input extension's call where the server has
// it, else by Xlib's; both come here first.
extern "C" Bool XIWarpPointer(::Display* display, int device, ::Window from, ::Window to, double fromX, double fromY,
                              unsigned int fromWidth, unsigned int fromHeight, double toX, double toY)
{
    using Warp = Bool (*)(::Display*, int, ::Window, ::Window, double, double, unsigned int, unsigned int, double,
                          double);
    // Looked up once; when no next definition is found, every warp is dropped and reported as
    // done.
    static const auto warp = reinterpret_cast<Warp>(::dlsym(RTLD_NEXT, "XIWarpPointer"));
    if (Platform::tKept > 0 || !warp)
        return True;
    return warp(display, device, from, to, fromX, fromY, fromWidth, fromHeight, toX, toY);
}

extern "C" int XWarpPointer(::Display* display, ::Window from, ::Window to, int fromX, int fromY,
                            unsigned int fromWidth, unsigned int fromHeight, int toX, int toY)
{
    using Warp = int (*)(::Display*, ::Window, ::Window, int, int, unsigned int, unsigned int, int, int);
    // The same as for XIWarpPointer, with 1 as Xlib's success value.
    static const auto warp = reinterpret_cast<Warp>(::dlsym(RTLD_NEXT, "XWarpPointer"));
    if (Platform::tKept > 0 || !warp)
        return 1;
    return warp(display, from, to, fromX, fromY, fromWidth, fromHeight, toX, toY);
}
