#include "tests/platform/backends/sdl/ServerEndInSdl.h"

#include "tests/support/HangBound.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace PlatformTest {

namespace {

std::function<void()> gEnd;
pid_t gArmedIn = 0;
bool gEnded = false;

} // namespace

void EndServerInsideSdlsStart(std::function<void()> end)
{
    gEnd = std::move(end);
    gArmedIn = ::getpid();
    gEnded = false;
}

bool ServerEndedInsideSdl() { return gEnded; }

} // namespace PlatformTest

// SDL asks through its link to the library; a copy of the process (SDL's GL
// probe) asks what it asks.
extern "C" XIDeviceInfo* XIQueryDevice(Display* display, int device, int* count)
{
    using Query = XIDeviceInfo* (*)(Display*, int, int*);
    static const auto real = reinterpret_cast<Query>(::dlsym(RTLD_NEXT, "XIQueryDevice"));
    if (PlatformTest::gEnd && PlatformTest::gArmedIn == ::getpid()) {
        const std::function<void()> end = std::move(PlatformTest::gEnd);
        PlatformTest::gEnd = nullptr;
        PlatformTest::gEnded = true;
        end();
        // The server has closed the connection once it hangs up.
        pollfd closed{ConnectionNumber(display), POLLRDHUP, 0};
        ::poll(&closed, 1, int(std::chrono::milliseconds(LumoTest::kHangBound).count()));
    }
    return real(display, device, count);
}
