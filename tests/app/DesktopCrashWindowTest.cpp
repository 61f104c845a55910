#include "tests/app/DesktopSession.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace AppTest {
namespace {

using Shown = PlatformTest::ShownWindowWatch::Shown;

// The faulted game's child processes are gone within this of its end.
constexpr auto kChildrenEnd = std::chrono::seconds(2);
constexpr char kCrashTitle[] = "Fatal Error!";

// The game made to fault at once, run by an ordinary user from a folder of
// the test's, which takes its crash report; the windows shown from before
// its start to its end are watched.
class CrashWindow : public DesktopSession {
protected:
    CrashWindow()
    {
        mArguments = {"-crash"};
        mAsOrdinaryUser = true;
    }

    void BeforeFirstStart() override { mWindows.emplace(); }

    // The crash window, once it is up with its report on disk.
    std::optional<Shown> AwaitCrashWindow()
    {
        std::optional<Shown> crash;
        SeenWhileTheGameRuns([&] {
            const std::vector<Shown>& shown = mWindows->Read();
            const auto found = std::find_if(shown.begin(), shown.end(),
                                            [](const Shown& window) { return window.title == kCrashTitle; });
            if (found != shown.end() && Report().find("\r\nSystem Ver: ") != std::string::npos)
                crash = *found;
            return crash.has_value();
        });
        return crash;
    }

    // After the game's end: the one window shown all along was the crash
    // window of its reporter. The faulted game showed none, not even for a
    // moment, as it would were it to make the report itself too.
    void ExpectTheReportersWindowAlone(pid_t game)
    {
        const std::vector<Shown>& shown = mWindows->Read();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown) << "; output:\n" << Output();
        EXPECT_EQ(shown[0].title, kCrashTitle);
        EXPECT_GT(shown[0].owner, 0);
        EXPECT_NE(shown[0].owner, game);
    }

    // The game ended as its crash ends it, promptly after what ended the
    // report, and nothing of it is left running.
    void ExpectCrashEnd()
    {
        const auto asked = std::chrono::steady_clock::now();
        const std::optional<int> status = AwaitEnd();
        const auto took = std::chrono::steady_clock::now() - asked;
        ASSERT_TRUE(status) << "the game still runs; its output:\n" << Output();
        EXPECT_LT(took, kPromptEnd) << "output:\n" << Output();
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "status " << *status << "; output:\n"
                                                                          << Output();
        EXPECT_NE(Report().find("Exception: Access Violation"), std::string::npos) << Report();
        std::vector<pid_t> left;
        EXPECT_TRUE(WaitUntil(kChildrenEnd, [&] { return (left = GroupLeft()).empty(); }))
            << left.size() << " processes of the game left, the first " << left.front();
    }

    std::string Report() const { return LumoTest::ReadFile(mFolder / "program/crash.txt"); }

    std::optional<PlatformTest::ShownWindowWatch> mWindows;
};

// Closing the crash window ends the report. Nothing ends the session here,
// so a window the faulted game would show of its own stays up to be seen.
TEST_F(CrashWindow, ClosingItEndsTheGameAndItWasTheOnlyWindow)
{
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    const std::optional<Shown> crash = AwaitCrashWindow();
    ASSERT_TRUE(crash) << "no crash window; output:\n" << Output();

    const pid_t game = mGame;
    AskToClose(connection.get(), crash->window);
    ExpectCrashEnd();
    ExpectTheReportersWindowAlone(game);
}

class CrashWindowSignal : public CrashWindow, public ::testing::WithParamInterface<Signal> {};

// One signal that ends the session (a log-out's kill, the terminal closed,
// Ctrl+C in it) closes the crash window as Close Now does.
TEST_P(CrashWindowSignal, ClosesTheWindowAndTheGameEnds)
{
    ASSERT_TRUE(AwaitCrashWindow()) << "no crash window; output:\n" << Output();

    const pid_t game = mGame;
    ::kill(game, GetParam().number);
    ExpectCrashEnd();
    ExpectTheReportersWindowAlone(game);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashWindowSignal,
                         ::testing::Values(Signal{"SIGTERM", SIGTERM}, Signal{"SIGINT", SIGINT},
                                           Signal{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace AppTest
