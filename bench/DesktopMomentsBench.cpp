// The moments a person waits for on the desktop, on the program itself: from
// the start to the first picture, from a second start to the first copy in
// front or, beside a copy that never answers (stopped, or at work), to its
// box, from SIGTERM or the X server's loss to the end, and from a fault to the
// whole crash report and its window. Each run starts an X server, folders and
// a game of its own through the desktop tests' session, and tells each moment
// by what the game did: its window and picture on the server, its log lines,
// its end.

// Before the X headers, whose macros would rename its names.
#include "tests/app/DesktopSession.h"
#include "tests/platform/instance/OtherHolder.h"
#include "tests/support/RunFolders.h"
#include "tests/support/ScopedVariable.h"

#include "MedianRuns.h"

#include "platform/instance/InstanceMutex.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using PlatformTest::PrivateXServer;

// Only a hang takes this long.
constexpr auto kHang = std::chrono::seconds(60);
// How often a log or a window is looked at: the figures' resolution.
constexpr auto kLook = std::chrono::milliseconds(2);
constexpr char kHandedOver[] = "Another start handed over \"notifyzentrova\"";
constexpr char kCrashTitle[] = "Fatal Error!";

double SecondsSince(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Looks until the condition holds; false when only a hang would keep it away.
bool Until(const std::function<bool()>& holds, Clock::duration hang = kHang)
{
    const auto deadline = Clock::now() + hang;
    while (!holds()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kLook);
    }
    return true;
}

// The release program on an X server of its own, with folders of its own
// (HOME among them) and its log and crash report in a folder of its own,
// started as the session is begun. Whatever went wrong is said by the test
// framework's messages and ends the run as an error.
class GameSession : public AppTest::DesktopSession {
public:
    // The connection goes while its server is there.
    ~GameSession() override
    {
        mConnection.reset();
        TearDown();
    }

    // Starts the server and the game and waits for the game's first picture;
    // false, the run ended as an error, when either failed.
    bool Begin(benchmark::State& state)
    {
        SetUp();
        if (mServer && !mServer->Failure().empty())
            return Failed(state, mServer->Failure());
        if (!Fine(state, "the game did not start"))
            return false;
        AwaitTitle();
        mTitle = Clock::now();
        return Fine(state, "the game showed no title");
    }

    // A connection to the session's X server; null, the run ended as an
    // error, where it cannot be made.
    Display* Connect(benchmark::State& state)
    {
        mConnection.emplace();
        if (!mConnection->get())
            Failed(state, "the X server could not be reached");
        return mConnection->get();
    }

    Clock::time_point Started() const { return mBegun; }
    Clock::time_point Title() const { return mTitle; }
    pid_t Game() const { return mGame; }
    PrivateXServer& Server() { return *mServer; }
    std::string Report() const { return LumoTest::ReadFile(mFolder / "program/crash.txt"); }
    // A second start, its output in "start.txt"; -1, the run ended as an
    // error, where there is none.
    pid_t StartAnother(benchmark::State& state)
    {
        const pid_t start = Launch(mRuntime, "start.txt");
        if (start <= 0)
            Failed(state, "no second start");
        return start;
    }
    using DesktopSession::GameLog;

    // The game killed, and a copy at work holding its lock in its place: it
    // listens as the game does, and never answers. False, the run ended as an
    // error, where it could not take the lock.
    bool HandToACopyAtWork(benchmark::State& state, std::optional<PlatformTest::OtherHolder>& copy)
    {
        SignalGame(SIGKILL);
        GameEnd();
        const std::string runtime = mFolder / mRuntime;
        copy.emplace(PlatformTest::OtherHolder::Doing::kWorking, [&] {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            bool exists = true;
            return Platform::CreateMutexA("ZentrovaMutex", &exists) != nullptr && !exists;
        });
        return copy->Holds() || Failed(state, "no copy took the game's lock");
    }

    // How the process ended, the moment it did; nothing after a hang.
    static std::optional<int> EndOf(pid_t process)
    {
        const int ending = int(::syscall(SYS_pidfd_open, process, 0));
        pollfd watch{ending, POLLIN, 0};
        const bool ended = ending >= 0 && ::poll(&watch, 1, int(std::chrono::milliseconds(kHang).count())) == 1;
        if (ending >= 0)
            ::close(ending);
        int status = 0;
        if (!ended || ::waitpid(process, &status, 0) != process)
            return std::nullopt;
        return status;
    }

    // The game's end, once it came; the game is then gone for the teardown.
    std::optional<int> GameEnd()
    {
        const std::optional<int> status = EndOf(mGame);
        if (status)
            mGame = -1;
        return status;
    }

    // Said here too: a run's error is not among the figures printed.
    bool Failed(benchmark::State& state, const std::string& what) const
    {
        const std::string output = Output();
        const std::string said = output.empty() ? what : what + "; the game's output:\n" + output;
        std::cerr << said << "\n";
        state.SkipWithError(said.c_str());
        return false;
    }

protected:
    void TestBody() override {}

    void BeforeFirstStart() override { mBegun = Clock::now(); }

private:
    // Whether nothing failed since the session began.
    bool Fine(benchmark::State& state, const std::string& what) const
    {
        return testing::UnitTest::GetInstance()->ad_hoc_test_result().total_part_count() == mParts ||
               Failed(state, what);
    }

    const int mParts = testing::UnitTest::GetInstance()->ad_hoc_test_result().total_part_count();
    const LumoTest::ScopedVariable mHome{"HOME", mFolder.Path().c_str()};
    Clock::time_point mBegun;
    Clock::time_point mTitle;
    std::optional<PlatformTest::XConnection> mConnection;
};

// The machine's load beside each figure.
void CountLoad(benchmark::State& state)
{
    double load = 0;
    ::getloadavg(&load, 1);
    state.counters["load"] = load;
}

void BM_StartToTitle(benchmark::State& state)
{
    for (auto _ : state) {
        GameSession session;
        if (!session.Begin(state))
            return;
        state.SetIterationTime(std::chrono::duration<double>(session.Title() - session.Started()).count());
    }
    CountLoad(state);
}

// The game under another program's window; a second start hands over, ends
// with code 0, and the game logs the notice and comes in front.
void BM_SecondStartToFront(benchmark::State& state)
{
    for (auto _ : state) {
        GameSession session;
        if (!session.Begin(state))
            return;
        Display* x = session.Connect(state);
        if (!x)
            return;
        const Window game = AppTest::ShownWindowOf(x, session.Game());
        const Window cover = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 300, 300, 0, 0, 0);
        XMapRaised(x, cover);
        XSync(x, False);
        const auto started = Clock::now();
        const pid_t start = session.StartAnother(state);
        if (start <= 0)
            return;
        const std::optional<int> status = GameSession::EndOf(start);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            ::kill(-start, SIGKILL);
            session.Failed(state, "the second start did not end with code 0");
            return;
        }
        if (!Until([&] { return session.GameLog().find(kHandedOver) != std::string::npos && AppTest::ShownAbove(x, game, cover); })) {
            session.Failed(state, "the game neither logged the notice nor came in front");
            return;
        }
        state.SetIterationTime(SecondsSince(started));
    }
    CountLoad(state);
}

// A start made now, until its box says that the copy holding the lock shows
// no window: the seconds; nothing, the run ended as an error, where it showed
// none.
std::optional<double> SecondsToTheBox(benchmark::State& state, GameSession& session, Display* x)
{
    const auto started = Clock::now();
    const pid_t start = session.StartAnother(state);
    if (start <= 0)
        return std::nullopt;
    // The start waits up to a minute beside a copy at work.
    const bool shown = Until([&] { return AppTest::ShownWindowTitled(x, "FATAL ERROR") != None; }, 2 * kHang);
    const double took = SecondsSince(started);
    ::kill(-start, SIGKILL);
    GameSession::EndOf(start);
    if (!shown) {
        session.Failed(state, "the start showed no box");
        return std::nullopt;
    }
    return took;
}

// The game stopped for good (it takes a start's notice and never answers): a
// start, until its box.
void BM_StartBesideAStoppedGameToItsBox(benchmark::State& state)
{
    for (auto _ : state) {
        GameSession session;
        if (!session.Begin(state))
            return;
        Display* x = session.Connect(state);
        if (!x)
            return;
        ::kill(session.Game(), SIGSTOP);
        const std::optional<double> took = SecondsToTheBox(state, session, x);
        ::kill(session.Game(), SIGCONT);
        if (!took)
            return;
        state.SetIterationTime(*took);
    }
    CountLoad(state);
}

// A copy at work that takes a start's notice and never answers: a start,
// until its box.
void BM_StartBesideACopyAtWorkToItsBox(benchmark::State& state)
{
    for (auto _ : state) {
        GameSession session;
        if (!session.Begin(state))
            return;
        Display* x = session.Connect(state);
        std::optional<PlatformTest::OtherHolder> copy;
        if (!x || !session.HandToACopyAtWork(state, copy))
            return;
        const std::optional<double> took = SecondsToTheBox(state, session, x);
        if (!took)
            return;
        state.SetIterationTime(*took);
    }
    CountLoad(state);
}

// Until the game, at its title, ends as on a quit after what ends it.
void MeasureEnd(benchmark::State& state, const std::function<void(GameSession&)>& end)
{
    for (auto _ : state) {
        GameSession session;
        if (!session.Begin(state))
            return;
        const auto started = Clock::now();
        end(session);
        const std::optional<int> status = session.GameEnd();
        const double took = SecondsSince(started);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
            session.Failed(state, "the game did not end as on a quit");
            return;
        }
        state.SetIterationTime(took);
    }
    CountLoad(state);
}

void BM_SigtermToEnd(benchmark::State& state)
{
    MeasureEnd(state, [](GameSession& session) { ::kill(session.Game(), SIGTERM); });
}

// From the server being told to end, which it does at once.
void BM_ServerLossToEnd(benchmark::State& state)
{
    MeasureEnd(state, [](GameSession& session) { session.Server().EndServer(); });
}

// The signal a fault gives, to the game's main thread at its title; until the
// whole report is on disk and the crash window is up.
void BM_FaultToCrashWindow(benchmark::State& state)
{
    for (auto _ : state) {
        GameSession session;
        if (!session.Begin(state))
            return;
        PlatformTest::ShownWindowWatch windows;
        windows.Read();
        const auto faulted = Clock::now();
        ::syscall(SYS_tgkill, session.Game(), session.Game(), SIGSEGV);
        const auto crashWindow = [&] {
            const std::vector<PlatformTest::ShownWindowWatch::Shown>& shown = windows.Read();
            return std::any_of(shown.begin(), shown.end(), [](const auto& window) { return window.title == kCrashTitle; });
        };
        if (!Until([&] { return session.Report().find("\r\nSystem Ver: ") != std::string::npos && crashWindow(); })) {
            session.Failed(state, "no whole report and crash window");
            return;
        }
        state.SetIterationTime(SecondsSince(faulted));
        // A window from a reporter started at the fault comes later than one
        // from the reporter made ready at the start.
        const std::string log = session.GameLog();
        const size_t replaced = log.find("The crash reporter started with the game");
        if (replaced != std::string::npos)
            std::cerr << log.substr(replaced, log.find('\r', replaced) - replaced) << "\n";
    }
    CountLoad(state);
}

double Least(const std::vector<double>& runs) { return runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end()); }
double Most(const std::vector<double>& runs) { return runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end()); }

// Each figure is one run's; the repetitions give its spread.
void Moment(benchmark::internal::Benchmark* moment)
{
    moment->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Least)
        ->ComputeStatistics("max", Most);
}

BENCHMARK(BM_StartToTitle)->Apply(Moment);
BENCHMARK(BM_SecondStartToFront)->Apply(Moment);
BENCHMARK(BM_StartBesideAStoppedGameToItsBox)->Apply(Moment);
BENCHMARK(BM_StartBesideACopyAtWorkToItsBox)->Apply(Moment);
BENCHMARK(BM_SigtermToEnd)->Apply(Moment);
BENCHMARK(BM_ServerLossToEnd)->Apply(Moment);
BENCHMARK(BM_FaultToCrashWindow)->Apply(Moment);

// Of each moment's figures, the spread over its runs alone.
class SpreadReporter : public benchmark::ConsoleReporter {
public:
    SpreadReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> spread;
        std::copy_if(runs.begin(), runs.end(), std::back_inserter(spread), [](const Run& run) {
            return run.aggregate_name == "min" || run.aggregate_name == "median" || run.aggregate_name == "max";
        });
        ConsoleReporter::ReportRuns(spread);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // HOME, the XDG folders and TMPDIR of the program's own, and no display
    // but each run's server.
    const LumoTest::RunFolders folders;
    MedianRuns::Initialize(argc, argv, 7);
    SpreadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
