#include "platform/backends/sdl/X11PointerKept.h"

#include "platform/backends/sdl/X11Desktop.h"
#include "platform/backends/sdl/X11ServerLoss.h"

namespace Platform {

PointerKept::PointerKept(X11Desktop* x11, bool fullScreen)
    : mX11(fullScreen && x11 && x11->Pointer(&mAt) ? x11 : nullptr)
{
}

PointerKept::~PointerKept()
{
    if (mX11 && !X11ServerLost())
        mX11->PointerBackTo(mAt);
}

} // namespace Platform
