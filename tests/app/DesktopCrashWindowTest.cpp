#include "tests/app/DesktopSession.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace AppTest {
namespace {

using Shown = PlatformTest::ShownWindowWatch::Shown;

constexpr char kCrashTitle[] = "Fatal Error!";
// What the game says when the reporter made ready at the start did not make
// the report.
constexpr char kReporterReplaced[] = "The crash reporter started with the game ";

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
    // window of the reporter made ready at the start, which the game did not
    // have to replace. The faulted game showed none, not even for a moment,
    // as it would were it to make the report itself too.
    void ExpectTheReportersWindowAlone(pid_t game)
    {
        EXPECT_EQ(Output().find(kReporterReplaced), std::string::npos) << Output();
        const std::vector<Shown>& shown = mWindows->Read();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown) << "; output:\n" << Output();
        EXPECT_EQ(shown[0].title, kCrashTitle);
        EXPECT_GT(shown[0].owner, 0);
        EXPECT_NE(shown[0].owner, game);
    }

    // The game ended as its crash ends it once the report has ended (the
    // window waits on its player for good otherwise), and nothing of it is
    // left running.
    void ExpectCrashEnd()
    {
        const std::optional<int> status = AwaitEnd();
        ASSERT_TRUE(status) << "the game still runs; its output:\n" << Output();
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGSEGV) << "status " << *status << "; output:\n"
                                                                          << Output();
        EXPECT_NE(Report().find("Exception: Access Violation"), std::string::npos) << Report();
        std::vector<pid_t> left;
        EXPECT_TRUE(WaitUntil(kEndBound, [&] { return (left = GroupLeft()).empty(); }))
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

// What holds the waiting reporter still, as a case of a test.
struct Hold {
    const char* name;
    // Held by a debugger, rather than stopped by a signal (as Ctrl+Z in the
    // game's terminal stops the game and its reporter), which a signal wakes.
    bool debugger;
};

void PrintTo(const Hold& hold, std::ostream* out) { *out << hold.name; }

char StateOf(pid_t process)
{
    const std::string stat = LumoTest::ReadFile("/proc/" + std::to_string(process) + "/stat");
    const size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? '?' : stat[name + 2];
}

// The first of the arguments a process was started with.
std::string FirstArgumentOf(pid_t process)
{
    return LumoTest::ReadFile("/proc/" + std::to_string(process) + "/cmdline").c_str();
}

// The game at its title, its reporter waiting; the fault comes later, as the
// signal a fault gives, to its main thread.
class CrashWindowHeldReporter : public CrashWindow, public ::testing::WithParamInterface<Hold> {
protected:
    CrashWindowHeldReporter() { mArguments.clear(); }

    void TearDown() override
    {
        CrashWindow::TearDown();
        // A process being debugged is the debugger's to reap.
        if (mTraced > 0)
            ::waitpid(mTraced, nullptr, __WALL);
    }

    // The game's child that waits to report its fault; -1 for none.
    pid_t WaitingReporter() const
    {
        for (const pid_t process : GroupLeft()) {
            const std::string arguments = LumoTest::ReadFile("/proc/" + std::to_string(process) + "/cmdline");
            if (process != mGame && arguments.find(std::string("\0--lumo-crash-reporter\0", 23)) != std::string::npos)
                return process;
        }
        return -1;
    }

    // Stops the process, or holds it as a debugger does; whether it holds.
    bool HoldStill(pid_t process)
    {
        if (!GetParam().debugger)
            return ::kill(process, SIGSTOP) == 0;
        if (::ptrace(PTRACE_SEIZE, process, nullptr, nullptr) != 0)
            return false;
        mTraced = process;
        return ::ptrace(PTRACE_INTERRUPT, process, nullptr, nullptr) == 0;
    }

    pid_t mTraced = -1;
};

// The waiting reporter held still costs the crash neither its window nor its
// whole report: a reporter started at the fault makes them, at once rather
// than after a wait for the first (the log and the terminal say it was held,
// not silent), and the game still ends by the fault's own signal once the
// window is closed. The waiting reporter carries the game's name.
TEST_P(CrashWindowHeldReporter, IsReplacedAtTheFault)
{
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    AwaitTitle();
    const pid_t reporter = WaitingReporter();
    ASSERT_GT(reporter, 0) << "no reporter waits; output:\n" << Output();
    EXPECT_EQ(LumoTest::ReadFile("/proc/" + std::to_string(reporter) + "/comm"),
              LumoTest::ReadFile("/proc/" + std::to_string(mGame) + "/comm"));
    EXPECT_EQ(FirstArgumentOf(reporter), FirstArgumentOf(mGame));

    ASSERT_TRUE(HoldStill(reporter)) << std::strerror(errno);
    ASSERT_TRUE(WaitUntil(kEndBound, [&] { return StateOf(reporter) == (GetParam().debugger ? 't' : 'T'); }));
    const size_t before = mWindows->Read().size();
    const pid_t game = mGame;
    ASSERT_EQ(::syscall(SYS_tgkill, game, game, SIGSEGV), 0);
    const std::optional<Shown> crash = AwaitCrashWindow();
    ASSERT_TRUE(crash) << "no crash window; output:\n" << Output();
    const std::string said = std::string(kReporterReplaced) + "was stopped";
    EXPECT_NE(Output().find(said), std::string::npos) << Output();
    EXPECT_NE(LumoTest::ReadFile(mFolder / "program/applog.txt").find(said), std::string::npos);

    AskToClose(connection.get(), crash->window);
    ExpectCrashEnd();
    const std::vector<Shown>& shown = mWindows->Read();
    ASSERT_EQ(shown.size(), before + 1) << testing::PrintToString(shown) << "; output:\n" << Output();
    EXPECT_EQ(shown.back().title, kCrashTitle);
    EXPECT_GT(shown.back().owner, 0);
    EXPECT_NE(shown.back().owner, game);
    EXPECT_NE(shown.back().owner, reporter);
}

INSTANTIATE_TEST_SUITE_P(Holds, CrashWindowHeldReporter,
                         ::testing::Values(Hold{"Stopped", false}, Hold{"Debugged", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The game at its title when the fault comes, its instance lock held.
class CrashWindowAtTitle : public CrashWindow {
protected:
    CrashWindowAtTitle() { mArguments.clear(); }
};

// A start made while the crash window is up: the faulted game, which can
// take no notice any more, refuses it at once rather than leave it
// unanswered, and the start waits for the game to end and then runs in its
// place.
TEST_F(CrashWindowAtTitle, AStartMadeWhileItIsUpRunsOnceTheGameHasEnded)
{
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    AwaitTitle();
    ASSERT_EQ(::syscall(SYS_tgkill, mGame, mGame, SIGSEGV), 0);
    const std::optional<Shown> crash = AwaitCrashWindow();
    ASSERT_TRUE(crash) << "no crash window; output:\n" << Output();

    // What a start's notice meets while the window stays up.
    const int notice = ConnectToTheGame();
    EXPECT_TRUE(notice < 0 || WaitUntil(kEndBound, [&] { return HungUp(notice); }))
        << "the faulted game left a start's connection unanswered";
    if (notice >= 0)
        ::close(notice);

    const pid_t start = Launch(mRuntime, "start.txt");
    ASSERT_GT(start, 0);
    ASSERT_TRUE(WaitUntil(kEndBound, [&] { return LooksInto(start, mLockFolder) || ProcessEnded(start); }) &&
                !ProcessEnded(start))
        << "the start did not wait for the game; its output:\n" << LumoTest::ReadFile(mFolder / "start.txt");
    AskToClose(connection.get(), crash->window);
    ExpectCrashEnd();

    ExpectTheWaitingStartToRun(start, "start.txt");
    ::kill(start, SIGTERM);
    ExpectCleanEnd();
}

} // namespace
} // namespace AppTest
