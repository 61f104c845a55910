/*
 * Checks that SIGKILL on a test program holding a PrivateXServer with a window manager leaves no
 * server or window manager running. A forked child starts the desktop, creates a ready file and
 * then pauses. The parent waits for that file, records the children the child forked, and kills
 * it. Each recorded process is then polled through its /proc stat until it is gone or a zombie.
 */
#include "tests/platform/backends/sdl/PrivateXServer.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/HangBound.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exit status by which the child reports that no desktop started, so the test skips.
constexpr int kNoDesktop = 10;
constexpr char kReadyFile[] = "desktop-ready";

// Gone, or ended and waiting only to be reaped by whoever took it over.
bool Ended(pid_t pid)
{
    const std::string stat = LumoTest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The state letter sits two past the last ')', which closes the command name; for "123 (Xvfb)
    // S", ')' is at 9 and 'S' at 11.
    const size_t named = stat.rfind(')');
    return named == std::string::npos || named + 2 >= stat.size() || stat[named + 2] == 'Z' || stat[named + 2] == 'X';
}

// A test program killed while its X server and window manager run (at a
// test runner's bound, say) takes them along: none is left running.
TEST(PrivateXServer, EndsWithATestProgramThatIsKilled)
{
    const LumoTest::TempFolder folder;
    std::vector<pid_t> desktop;
    const LumoTest::ChildEnd end = LumoTest::RunInChild(
        folder.Path(),
        [] {
            const PlatformTest::PrivateXServer server(true);
            if (!server.Failure().empty()) {
                std::fprintf(stderr, "%s\n", server.Failure().c_str());
                ::_exit(kNoDesktop);
            }
            std::ofstream{kReadyFile};
            // Only the parent's kill ends it, so the desktop is still up when the kill lands.
            for (;;)
                ::pause();
        },
        [&](pid_t child) {
            for (const LumoTest::WithinHangBound waiting;
                 waiting() && LumoTest::ChildRuns(child) && !std::filesystem::exists(folder / kReadyFile);)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The main thread's list, because Spawn forked the server and the window manager from
            // that thread.
            std::istringstream listed(LumoTest::ReadFile("/proc/" + std::to_string(child) + "/task/" +
                                                         std::to_string(child) + "/children"));
            for (pid_t pid = 0; listed >> pid;)
                desktop.push_back(pid);
            ::kill(child, SIGKILL);
        });
    ASSERT_FALSE(end.timedOut);
    if (end.exitCode == kNoDesktop)
        GTEST_SKIP() << "no desktop of the test's own";
    // The child must have ended by the kill rather than by an exit of its own.
    ASSERT_EQ(end.signal, SIGKILL);
    EXPECT_EQ(desktop.size(), 2u) << "the server and the window manager";
    for (const pid_t pid : desktop) {
        bool ended = false;
        for (const LumoTest::WithinHangBound waiting; waiting() && !(ended = Ended(pid));)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended) << "process " << pid << " outlived the test program";
        // Where it did, the test takes it down.
        if (!ended)
            ::kill(pid, SIGKILL);
    }
}

} // namespace
