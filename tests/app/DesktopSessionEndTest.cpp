// Before the X headers, whose macros would rename its names.
#include "tests/app/DesktopSession.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace AppTest {
namespace {

// Whether a signal sent to the process has not yet reached it.
bool SignalPending(pid_t pid, int number)
{
    const std::string status = LumoTest::ReadFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("ShdPnd:");
    return at != std::string::npos && (std::stoull(status.substr(at + 7), nullptr, 16) >> (number - 1) & 1) != 0;
}

// The state letter of each thread of the process; none once it is gone.
std::vector<char> ThreadStates(pid_t pid)
{
    std::vector<char> states;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const std::string stat = LumoTest::ReadFile(task.path() / "stat");
        const size_t state = stat.rfind(')');
        if (state != std::string::npos && state + 2 < stat.size())
            states.push_back(stat[state + 2]);
    }
    return states;
}

// Stops the process: true once it has stopped, false when it had begun to end
// of itself (which no signal changes any more and no wait sees yet), nothing
// when neither came within the bound.
std::optional<bool> StopUnlessEnding(pid_t pid, std::chrono::seconds bound)
{
    ::kill(pid, SIGSTOP);
    bool stopped = false;
    const bool settled = WaitUntil(bound, [&] {
        const std::vector<char> states = ThreadStates(pid);
        // An ending process ignores the stop; its main thread goes first.
        if (states.empty() || ProcessEnded(pid))
            return true;
        // Once every thread has stopped, none can begin the process's end.
        stopped = std::all_of(states.begin(), states.end(), [](char state) {
            return state == 'T' || state == 'Z' || state == 'X';
        });
        return stopped;
    });
    return settled ? std::optional<bool>(stopped) : std::nullopt;
}

// Moments of the start at which the server may go.
enum class Moment { Probe, Window, Title };

struct Loss {
    const char* name;
    Moment moment;
};

void PrintTo(const Loss& loss, std::ostream* out) { *out << loss.name; }

class ServerLoss : public DesktopSession, public ::testing::WithParamInterface<Loss> {
protected:
    // True once the game's main thread has a child: the probe of the
    // desktop's GL, which starts after the game's first connection.
    bool ProbeRuns() const
    {
        const std::string pid = std::to_string(mGame);
        return !LumoTest::ReadFile("/proc/" + pid + "/task/" + pid + "/children").empty();
    }

    void AwaitMoment(Moment moment)
    {
        switch (moment) {
        case Moment::Probe:
            while (!ProbeRuns() && GameRuns())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(ProbeRuns()) << "no probe seen; output:\n" << Output();
            break;
        case Moment::Window:
            ASSERT_TRUE(PlatformTest::PrivateXServer::WaitForShownWindow([this] { return GameRuns(); }))
                << "no window; output:\n" << Output();
            break;
        case Moment::Title:
            AwaitTitle();
            break;
        }
    }
};

// The server goes under the game, early in its start or at its title: the
// game ends as on a quit, whichever connection of its own meets the loss.
TEST_P(ServerLoss, TheGameEndsAsOnAQuit)
{
    AwaitMoment(GetParam().moment);
    mServer->EndServer();
    ExpectEndAfterServerLoss();
}

INSTANTIATE_TEST_SUITE_P(Moments, ServerLoss,
                         ::testing::Values(Loss{"WhileTheGlProbeRuns", Moment::Probe},
                                           Loss{"AsTheWindowShows", Moment::Window},
                                           Loss{"AtTheTitle", Moment::Title}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program destroys the game's window (a window tool, a window manager
// gone wrong): the game ends as on a quit, and the next start shows its window.
TEST_F(DesktopSession, AWindowDestroyedByAnotherProgramEndsTheGame)
{
    AwaitTitle();
    ASSERT_EQ(PlatformTest::PrivateXServer::DestroyShownWindows(), 1);
    ExpectEndAfterServerLoss();
    Start();
    ASSERT_GT(mGame, 0);
    AwaitTitle();
}

class EndSignal : public DesktopSession, public ::testing::WithParamInterface<Signal> {};

// Each signal that means the session ends (a log-out's kill, the terminal
// closed, Ctrl+C in it) ends the game as on a quit.
TEST_P(EndSignal, EndsTheGameAsOnAQuit)
{
    AwaitTitle();
    for (int time = 0; time < GetParam().times; ++time) {
        // Apart, so that the two are not taken as one.
        if (time > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SignalGame(GetParam().number);
    }
    ExpectCleanEnd();
}

// Two SIGTERMs (a log-out's and a person's kill, say) anywhere in the start,
// from its first save to its window: the second ends the game at once. Each
// try sends the first a little later, by less than the two are apart, so that
// the tries leave no moment of the start out however long it takes.
TEST_F(DesktopSession, ASecondSigtermEndsTheStartAtOnce)
{
    constexpr auto kApart = std::chrono::milliseconds(200);
    constexpr auto kStep = std::chrono::milliseconds(100);
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    bool shown = false;
    for (auto after = std::chrono::milliseconds(0); !shown; after += kStep) {
        SCOPED_TRACE(std::to_string(after.count()) + " ms after the start save");
        if (mGame < 0) {
            mFolder.Write("config/lumo/registry.txt", kSettings);
            Start();
            ASSERT_GT(mGame, 0);
        }
        ASSERT_TRUE(SeenWhileTheGameRuns([this] {
            return Settings().find("\"InProgress\"=dword:1") != std::string::npos;
        })) << "no start save; output:\n" << Output();
        std::this_thread::sleep_for(after);
        shown = !PlatformTest::PrivateXServer::ShownWindows(connection.get()).empty();
        SignalGame(SIGTERM);
        // Two that are pending at once are one: a busy machine may not have
        // run the game between the two.
        SeenWhileTheGameRuns([this] { return !SignalPending(mGame, SIGTERM); });
        std::this_thread::sleep_for(kApart);
        // Held still, so that a game already on its way out (which no wait
        // sees yet) is not taken for one that ignored the second.
        const std::optional<bool> stopped = StopUnlessEnding(mGame, kEndBound);
        ASSERT_TRUE(stopped) << "the game neither stopped nor ended; its output:\n" << Output();
        SignalGame(SIGTERM);
        SignalGame(SIGCONT);
        const std::optional<int> status = AwaitEnd();
        ASSERT_TRUE(status) << "the game still runs; its output:\n" << Output();
        if (*stopped) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM)
                << "status " << *status << "; output:\n" << Output();
        } else {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "not ended as on a quit: status " << *status << "; output:\n" << Output();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         ::testing::Values(Signal{"SIGTERM", SIGTERM, 1}, Signal{"SIGHUPTwice", SIGHUP, 2},
                                           Signal{"SIGINT", SIGINT, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class KilledUnderABox : public DesktopSession, public ::testing::WithParamInterface<Signal> {};

// The game ended at once (killed, or its core dumped) while a message box of
// its own is up: the box's process goes with it and leaves the instance lock
// free, so the next start shows its window within seconds.
TEST_P(KilledUnderABox, TakesTheBoxAlongAndTheNextStartShows)
{
    AwaitTitle();
    const PlatformTest::XConnection connection;
    Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    const std::vector<Window> title = PlatformTest::PrivateXServer::ShownWindows(x);
    ASSERT_EQ(title.size(), 1u);
    // Settings that can no longer be saved: the box comes as the closed game ends.
    const std::string settings = mFolder / "config/lumo/registry.txt";
    std::filesystem::remove(settings);
    std::filesystem::create_directory(settings);
    AskToClose(x, title[0]);
    const std::string children = "/proc/" + std::to_string(mGame) + "/task/" + std::to_string(mGame) + "/children";
    pid_t box = 0;
    ASSERT_TRUE(SeenWhileTheGameRuns([&] {
        const std::string listed = LumoTest::ReadFile(children);
        box = listed.empty() ? 0 : std::stoi(listed);
        // The game's own window is hidden as it ends.
        const std::vector<Window> shown = PlatformTest::PrivateXServer::ShownWindows(x);
        return box > 0 && std::any_of(shown.begin(), shown.end(), [&](Window w) { return OwnerOf(x, w) != mGame; });
    })) << "no box; output:\n" << Output();

    SignalGame(GetParam().number);
    const std::optional<int> status = AwaitEnd();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam().number) << *status;
    EXPECT_TRUE(WaitUntil(kEndBound, [&] { return ProcessEnded(box); })) << "the box stays";

    std::filesystem::remove(settings);
    mFolder.Write("config/lumo/registry.txt", kSettings);
    Start();
    ASSERT_GT(mGame, 0);
    const bool shown = SeenWhileTheGameRuns([&] { return ShownWindowOf(x, mGame) != None; });
    EXPECT_TRUE(shown) << "the next start showed nothing; output:\n" << Output();
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledUnderABox,
                         ::testing::Values(Signal{"SIGKILL", SIGKILL, 1}, Signal{"SIGQUIT", SIGQUIT, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The server goes while SDL itself may be talking to it: the game ends as a
// lost server ends it, never by a fault that leaves a crash report.
class LossInTheStart : public DesktopSession {};

// Settings that cannot be saved: the game says so in a box before its window
// shows. The server goes while the box waits for an answer.
TEST_F(LossInTheStart, UnderTheBoxBeforeTheWindow)
{
    SignalGame(SIGKILL);
    ::waitpid(mGame, nullptr, 0);
    const std::string settings = mFolder / "config/lumo/registry.txt";
    std::filesystem::remove(settings);
    std::filesystem::create_directory(settings);
    Start();
    ASSERT_GT(mGame, 0);
    {
        // Closed before its server goes.
        const PlatformTest::XConnection connection;
        Display* x = connection.get();
        ASSERT_NE(x, nullptr);
        ASSERT_TRUE(WaitUntil(kEndBound, [&] {
            return !PlatformTest::PrivateXServer::ShownWindows(x).empty() && ShownWindowOf(x, mGame) == None;
        })) << "no box; output:\n" << Output();
    }
    mServer->EndServer();
    // Nothing to save: the settings cannot be.
    EndCodeAfterServerLoss();
}

// Moments spread over the first second after the game reached its server
// (the probe of its GL starts then), where SDL starts its video, makes the
// window and sets up its input.
constexpr int kStartMoments = 32;

class LossAtAMomentOfTheStart : public LossInTheStart, public ::testing::WithParamInterface<int> {};

TEST_P(LossAtAMomentOfTheStart, EndsAsOnAQuit)
{
    const std::string children = "/proc/" + std::to_string(mGame) + "/task/" + std::to_string(mGame) + "/children";
    ASSERT_TRUE(WaitUntil(kEndBound, [&] { return !LumoTest::ReadFile(children).empty(); }))
        << "the game did not reach its server; output:\n" << Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam() * 1000 / kStartMoments));
    mServer->EndServer();
    ExpectEndAfterServerLoss();
}

INSTANTIATE_TEST_SUITE_P(Moments, LossAtAMomentOfTheStart, ::testing::Range(0, kStartMoments),
                         [](const auto& info) { return "At" + std::to_string(info.param * 1000 / kStartMoments) + "ms"; });

} // namespace
} // namespace AppTest
