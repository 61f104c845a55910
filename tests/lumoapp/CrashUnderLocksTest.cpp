#include "tests/lumoapp/AppFixture.h"

#include "framework/diagnostics/CrashHandler.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/backends/sdl/PrivateXServer.h"
#include "tests/support/ForkedChild.h"

#include <link.h>
#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// The C library's own allocator, which the address sanitizer leaves alone.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);

// Faults that come while the faulting thread holds a lock; outside any
// anonymous namespace so that the program's symbols name them.
namespace LockedFaults {

// The display's: the present reads pixels that cannot be read, inside the
// backend's lock.
__attribute__((noinline)) void FaultInPresent(Platform::HWND window)
{
    constexpr int32_t kSide = 64;
    void* unreadable = ::mmap(nullptr, kSide * kSide * 4, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Platform::ShownFrame frame;
    frame.pixels = static_cast<const uint8_t*>(unreadable);
    frame.width = frame.height = kSide;
    frame.pitch = kSide * 4;
    Platform::ShowWindowFrame(window, frame);
}

// The loader's: a walk of the loaded modules calls back with its lock held.
__attribute__((noinline, no_sanitize("address", "undefined"))) int FaultInWalk(dl_phdr_info*, size_t, void*)
{
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

__attribute__((noinline)) void FaultInLoaderWalk(Platform::HWND) { ::dl_iterate_phdr(FaultInWalk, nullptr); }

// The heap's: a block freed twice is found out inside free, which ends the
// program with the arena's lock held.
__attribute__((noinline)) void FaultInFree(Platform::HWND)
{
    // Past the per-thread caches, which free without the lock.
    void* block = __libc_malloc(4000);
    void* after = __libc_malloc(16);
    __libc_free(block);
    __libc_free(block);
    __libc_free(after);
}

} // namespace LockedFaults

namespace LumoTest {
namespace {

// A hang, not a slow machine: from the fault, the whole report on disk and
// the crash window up take about a second on a quiet one, and even the
// program's own bounds (a silent reporter replaced) run out well within it.
constexpr auto kReportHang = std::chrono::seconds(60);
constexpr int kFaultingUpdate = 5;
// A hang, not the application's start on a busy machine.
constexpr auto kStartBound = std::chrono::seconds(120);
constexpr char kCrashTitle[] = "Fatal Error!";

struct LockCase {
    const char* name;
    void (*fault)(Platform::HWND window);
    int signal;
    const char* function;
};

class CrashUnderLocksTest : public AppFixture, public testing::WithParamInterface<LockCase> {};

// Lines of the stack part: between the module's logical address and the registers.
std::vector<std::string> StackLines(const std::string& report)
{
    std::vector<std::string> lines;
    const size_t start = report.find("\r\n\r\n", report.find("Logical Address: "));
    const size_t end = report.find("\r\n\r\nRAX:", start);
    if (start == std::string::npos || end == std::string::npos)
        return lines;
    std::istringstream text(report.substr(start + 4, end - start - 4));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

// The game's children started in reporter mode.
std::vector<pid_t> ReportersOf(pid_t process)
{
    std::vector<pid_t> reporters;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
        std::istringstream children(ReadFile(task.path() / "children"));
        for (pid_t child = 0; children >> child;) {
            const std::string arguments = ReadFile("/proc/" + std::to_string(child) + "/cmdline");
            if (arguments.find(std::string("\0--lumo-crash-reporter\0", 23)) != std::string::npos)
                reporters.push_back(child);
        }
    }
    return reporters;
}

bool WaitUntil(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& holds)
{
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The report is made and shown by a process of its own, which waits on
// nothing the faulted one holds: whatever lock the fault comes under, the
// player has the whole report and the crash window at once, from the
// reporter made ready at the start rather than one started after a wait
// for it, and alone (the faulted process shows none, not even for a
// moment). A first signal that ends the session then closes the window, and
// the game ends with its fault's own signal.
TEST_P(CrashUnderLocksTest, TheWholeReportAndTheWindowComeAtOnce)
{
    const LockCase& c = GetParam();
    PlatformTest::PrivateXServer server(false);
    ASSERT_EQ(server.Failure(), "");
    // From before the application shows its window to its end.
    PlatformTest::ShownWindowWatch windows;
    const std::string marker = mFolder / "faulting";
    bool started = false;
    bool whole = false;
    bool shown = false;
    pid_t faulted = 0;
    std::vector<pid_t> prepared;
    // The child faults on its main thread, whose arena is the one that every
    // thread shares once there may be no more of them.
    const LumoTest::ChildEnd end = RunInChild(
        mFolder.Path(),
        [&] {
            ::mallopt(M_ARENA_MAX, 1);
            setenv("LUMO_PLATFORM", "sdl", 1);
            setenv("HOME", mFolder.Path().c_str(), 1);
            unsetenv("TMPDIR");
            Platform::WindowSystem::Replace(nullptr);
            Lumo::InstallCrashHandler();
            TestApp* app = StartApp();
            if (!app)
                return;
            // In play, its window shown and its kit made.
            app->mOnUpdate = [&] {
                if (app->mUpdateCount < kFaultingUpdate)
                    return;
                std::ofstream(marker) << "faulting";
                c.fault(app->mHWnd);
            };
            app->Run();
        },
        [&](pid_t child) {
            faulted = child;
            started = WaitUntil(std::chrono::steady_clock::now() + kStartBound,
                                [&] { return std::filesystem::exists(marker); });
            // The fault follows at once; only a reporter found wanting is
            // replaced, not before.
            if (started)
                prepared = ReportersOf(child);
            const auto fault = std::chrono::steady_clock::now();
            const PlatformTest::XConnection connection;
            PlatformTest::XDisplay* x = connection.get();
            whole = started && WaitUntil(fault + kReportHang, [&] {
                return ReadFile(mFolder / "crash.txt").find("\r\nSystem Ver: ") != std::string::npos;
            });
            shown = started && x && WaitUntil(fault + kReportHang, [&] {
                return PlatformTest::PrivateXServer::WindowShown(x, kCrashTitle);
            });
            // While the reporter's window is up to be read.
            windows.Read();
            ::kill(child, SIGTERM);
        });
    ASSERT_TRUE(started) << "the application did not start";
    ASSERT_EQ(prepared.size(), 1u) << "reporters waiting at the fault: " << testing::PrintToString(prepared);
    EXPECT_TRUE(whole) << ReadFile(mFolder / "crash.txt");
    EXPECT_TRUE(shown);
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.signal, c.signal);
    // Of the windows shown up to the application's end, all but its own.
    std::vector<PlatformTest::ShownWindowWatch::Shown> crashWindows;
    for (const auto& window : windows.Read()) {
        if (window.owner != faulted || window.title == kCrashTitle)
            crashWindows.push_back(window);
    }
    ASSERT_EQ(crashWindows.size(), 1u) << testing::PrintToString(crashWindows);
    EXPECT_EQ(crashWindows[0].title, kCrashTitle);
    EXPECT_GT(crashWindows[0].owner, 0);
    EXPECT_EQ(crashWindows[0].owner, prepared[0]) << "the window is not the reporter's made ready at the start";

    const std::string report = ReadFile(mFolder / "crash.txt");
    EXPECT_NE(report.find("\r\nModule: "), report.find("\r\nModule: \r\n")) << report;
    EXPECT_NE(report.find(c.function), std::string::npos) << report;
    EXPECT_NE(report.find("\r\n\r\nProduct: "), std::string::npos) << report;
    // Every frame is named by its function or, failing that, by its module.
    const std::vector<std::string> frames = StackLines(report);
    EXPECT_FALSE(frames.empty()) << report;
    for (const std::string& frame : frames)
        EXPECT_EQ(frame.find(" 0000:00000000 "), std::string::npos) << frame << "\n" << report;
}

INSTANTIATE_TEST_SUITE_P(
    Locks, CrashUnderLocksTest,
    testing::Values(LockCase{"Display", LockedFaults::FaultInPresent, SIGSEGV, "LockedFaults::FaultInPresent("},
                    LockCase{"Loader", LockedFaults::FaultInLoaderWalk, SIGSEGV, "LockedFaults::FaultInWalk("},
                    LockCase{"Heap", LockedFaults::FaultInFree, SIGABRT, "LockedFaults::FaultInFree("}),
    [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace LumoTest
