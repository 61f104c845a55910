#include "tests/platform/backends/sdl/HeldForks.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace PlatformTest {

namespace {

std::atomic<bool> gHold{false};
std::atomic<bool> gWaits{false};
std::atomic<int> gMade{0};

} // namespace

void HoldForks(bool hold)
{
    gWaits.store(false);
    gHold.store(hold);
}

bool ForkWaits() { return gWaits.load(); }

int ForksMade() { return gMade.load(); }

bool WaitForForkAfter(int made, const std::function<bool()>& coming)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gMade.load() <= made) {
        if (coming ? !coming() : std::chrono::steady_clock::now() > deadline)
            return gMade.load() > made;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace PlatformTest

extern "C" pid_t fork() noexcept
{
    using Fork = pid_t (*)();
    static const auto real = reinterpret_cast<Fork>(::dlsym(RTLD_NEXT, "fork"));
    while (PlatformTest::gHold.load()) {
        PlatformTest::gWaits.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const pid_t child = real();
    if (child > 0)
        PlatformTest::gMade.fetch_add(1);
    return child;
}
