/*
 * Replaces the process's fork() with one that waits in 1 ms steps while forks are held, then calls
 * the next fork the dynamic linker finds and counts each fork that made a child. The replacement
 * shares three atomics with the test-facing functions: HoldForks sets the hold, ForkWaits reports
 * a fork stuck behind it, and WaitForForkAfter and AwaitShownCopy poll the count to learn when a
 * new child came.
 */
#include "tests/platform/backends/sdl/HeldForks.h"

#include "tests/platform/backends/sdl/PrivateXServer.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/HangBound.h"
#include "tests/support/TempFolder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace PlatformTest {

namespace {

std::atomic<bool> gHold{false};
std::atomic<bool> gWaits{false};
std::atomic<int> gMade{0};

} // namespace

void HoldForks(bool hold)
{
    // Cleared before the hold is set, so a wait seen afterwards belongs to this hold.
    gWaits.store(false);
    gHold.store(hold);
}

bool ForkWaits() { return gWaits.load(); }

int ForksMade() { return gMade.load(); }

bool WaitForForkAfter(int made, const std::function<bool()>& coming)
{
    const LumoTest::WithinHangBound bounded;
    // With made 3, it returns once the fourth fork is counted.
    while (gMade.load() <= made) {
        if (!(coming ? coming() : bounded()))
            return gMade.load() > made;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string ChildrenFile() { return "/proc/self/task/" + std::to_string(::gettid()) + "/children"; }

pid_t AwaitShownCopy(int made, const std::string& children, const std::function<bool()>& coming)
{
    if (!WaitForForkAfter(made, coming))
        return 0;
    // Listed oldest first, after the test's X server where the thread started that.
    pid_t copy = 0;
    std::istringstream listed(LumoTest::ReadFile(children));
    for (pid_t child = 0; listed >> child;)
        copy = child;
    if (copy > 0)
        PrivateXServer::WaitForShownWindow([copy] { return LumoTest::ChildRuns(copy); });
    return copy;
}

} // namespace PlatformTest

extern "C" pid_t fork() noexcept
{
    using Fork = pid_t (*)();
    // Looked up once, as the next definition after this one in the linker's search order.
    static const auto real = reinterpret_cast<Fork>(::dlsym(RTLD_NEXT, "fork"));
    while (PlatformTest::gHold.load()) {
        PlatformTest::gWaits.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const pid_t child = real();
    // Only the parent's positive pid is counted; a failed fork's -1 and the child's 0 are not.
    if (child > 0)
        PlatformTest::gMade.fetch_add(1);
    return child;
}
