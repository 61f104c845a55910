// Before the X headers, whose macros would rename its names.
#include "tests/app/DesktopSession.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace AppTest {
namespace {

// The faulted game's child processes are gone within this of its end.
constexpr auto kChildrenEnd = std::chrono::seconds(2);

// The game made to fault at once, run by an ordinary user from a folder of
// the test's, which takes its crash report.
class CrashWindowSignal : public DesktopSession, public ::testing::WithParamInterface<Signal> {
protected:
    CrashWindowSignal()
    {
        mArguments = {"-crash"};
        mAsOrdinaryUser = true;
    }

    std::string Report() const { return LumoTest::ReadFile(mFolder / "program/crash.txt"); }
};

// The crash window is up with its report on disk. One signal that ends the
// session (a log-out's kill, the terminal closed, Ctrl+C in it) closes it as
// Close Now does: the game ends promptly, as its crash ends it, and nothing
// of it is left running.
TEST_P(CrashWindowSignal, ClosesTheWindowAndTheGameEnds)
{
    const PlatformTest::XConnection connection;
    Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(SeenWhileTheGameRuns([x] { return PlatformTest::PrivateXServer::WindowShown(x, "Fatal Error!"); })) << "no crash window; output:\n" << Output();

    ::kill(mGame, GetParam().number);
    const auto sent = std::chrono::steady_clock::now();
    const std::optional<int> status = AwaitEnd();
    const auto took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(status) << "the game still runs; its output:\n" << Output();
    EXPECT_LT(took, kPromptEnd) << "output:\n" << Output();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "status " << *status << "; output:\n"
                                                                      << Output();
    EXPECT_NE(Report().find("Exception: Access Violation"), std::string::npos) << Report();
    std::vector<pid_t> left;
    EXPECT_TRUE(WaitUntil(kChildrenEnd, [&] { return (left = GroupLeft()).empty(); }))
        << left.size() << " processes of the game left, the first " << left.front();
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashWindowSignal,
                         ::testing::Values(Signal{"SIGTERM", SIGTERM}, Signal{"SIGINT", SIGINT},
                                           Signal{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace AppTest
