// Before the X headers, whose macros would rename its names.
#include "tests/app/DesktopSession.h"
#include "tests/support/TempFolder.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace AppTest {
namespace {

// Whether a signal sent to the process waits for one of its threads to take
// it: until then, the process has not begun to act on it.
bool SignalWaits(pid_t process, int signal)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("ShdPnd:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// The title of the box a start shows when it can neither run nor hand over.
constexpr char kBox[] = "FATAL ERROR";

// The lines of the settings in the first text that the second lacks, but for
// the mark of a run in progress, which each run sets for itself.
std::string LinesLacking(const std::string& settings, const std::string& in)
{
    std::set<std::string> kept;
    std::istringstream lines(in);
    for (std::string line; std::getline(lines, line);)
        kept.insert(line);
    std::string lacking;
    std::istringstream wanted(settings);
    for (std::string line; std::getline(wanted, line);) {
        if (line.find("\"InProgress\"") == std::string::npos && !kept.count(line))
            lacking += line + "\n";
    }
    return lacking;
}

// Where the window is on the screen.
std::pair<int, int> PlaceOf(Display* x, Window window)
{
    int left = 0, top = 0;
    Window child = None;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    return {left, top};
}

class QuitAndStart : public DesktopSession {
protected:
    QuitAndStart() { mAsOrdinaryUser = true; }

    bool LockHeld() const
    {
        const int lock = ::open((mLockFolder + "/ZentrovaMutex.lock").c_str(), O_RDWR | O_CLOEXEC);
        const bool held = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0;
        if (lock >= 0)
            ::close(lock);
        return held;
    }

    // Tells the game to end and holds it as it quits, its lock still held:
    // stopped once it has taken the signal. Whether it was held so: a quit
    // quicker than the test's look is let end.
    bool HoldTheQuit()
    {
        int status = 0;
        if (!SignalGame(SIGSTOP) || ::waitpid(mGame, &status, WUNTRACED) != mGame || !SignalGame(SIGTERM) ||
            !SignalGame(SIGCONT))
            return false;
        while (SignalWaits(mGame, SIGTERM) && GameRuns()) {
        }
        const bool held = SignalGame(SIGSTOP) && ::waitpid(mGame, &status, WUNTRACED) == mGame && LockHeld();
        if (!held) {
            SignalGame(SIGCONT);
            AwaitEnd();
        }
        return held;
    }

    // Tells the game to end and holds it once its quit refuses what later
    // starts hand over (its socket takes no more connections), its lock still
    // held. Whether it was held so: a quit quicker than the test's look is
    // let end.
    bool HoldTheQuitOnceItRefuses()
    {
        const auto refuses = [this] {
            const int probe = ConnectToTheGame();
            if (probe >= 0)
                ::close(probe);
            return probe < 0;
        };
        int status = 0;
        const bool held = SignalGame(SIGTERM) && WaitUntil(kEndBound, [&] { return refuses() || !GameRuns(); }) &&
                          SignalGame(SIGSTOP) && ::waitpid(mGame, &status, WUNTRACED) == mGame && LockHeld();
        if (!held) {
            SignalGame(SIGCONT);
            AwaitEnd();
        }
        return held;
    }

    // The game at its title, where the test does with it what it is to do
    // (again with each game it starts), then held in its quit, refusing.
    void HoldAQuit(const std::function<void()>& atTitle = [] {})
    {
        bool held = false;
        for (int tries = 0; tries < 5 && !held; ++tries) {
            if (tries > 0)
                Start();
            ASSERT_NO_FATAL_FAILURE(AwaitTitle());
            ASSERT_NO_FATAL_FAILURE(atTitle());
            held = HoldTheQuitOnceItRefuses();
        }
        ASSERT_TRUE(held) << "the game's quit was never caught before its end";
    }

    // How the start ended, a box it showed meanwhile failing the test (and
    // closed, so that it ends); nothing when it still runs after the bound.
    std::optional<int> AwaitEndWithoutABox(Display* x, pid_t start, const std::string& output)
    {
        Window box = None;
        WaitUntil(kEndBound, [&] {
            box = ShownWindowTitled(x, kBox);
            return box != None || ProcessEnded(start);
        });
        EXPECT_EQ(box, None) << "a box; the start's output:\n" << LumoTest::ReadFile(mFolder / output);
        if (box != None)
            AskToClose(x, box);
        const std::optional<int> status = AwaitExit(start);
        EXPECT_TRUE(status) << "the start still runs; its output:\n" << LumoTest::ReadFile(mFolder / output);
        return status;
    }

    // A start made while the game is held, its output in the file of that
    // name: once it waits for the game, having found its lock held; -1 when
    // it did not.
    pid_t StartWhileHeld(const std::string& output)
    {
        const pid_t start = Launch(mRuntime, output);
        const bool waits = start > 0 &&
                           WaitUntil(kEndBound, [&] { return LooksInto(start, mLockFolder) || ProcessEnded(start); }) &&
                           !ProcessEnded(start);
        EXPECT_TRUE(waits) << "the start did not wait for the game; its output:\n"
                           << LumoTest::ReadFile(mFolder / output);
        return waits ? start : -1;
    }
};

// A start made as the game quits: the game has taken the signal to end, and
// still holds its lock, when the start finds it. The ending game takes no
// notice, the start waits for it to end and then runs in its place, rather
// than ending as if the game had taken it.
TEST_F(QuitAndStart, AStartMadeWhileTheGameQuitsRunsOnceItHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(AwaitTitle());
    bool held = HoldTheQuit();
    for (int again = 0; again < 4 && !held; ++again) {
        Start();
        ASSERT_NO_FATAL_FAILURE(AwaitTitle());
        held = HoldTheQuit();
    }
    ASSERT_TRUE(held) << "the game's quit was never caught before its end";
    const pid_t start = Launch(mRuntime, "start.txt");
    ASSERT_GT(start, 0);
    const bool found = WaitUntil(kEndBound, [&] { return LooksInto(start, mLockFolder) || ProcessEnded(start); });
    const bool endedEarly = ProcessEnded(start);
    ASSERT_TRUE(SignalGame(SIGCONT));
    ASSERT_TRUE(found && !endedEarly) << "the start ended while the game was still to quit; its output:\n"
                                      << LumoTest::ReadFile(mFolder / "start.txt");

    const std::optional<int> ended = AwaitEnd();
    ASSERT_TRUE(ended) << "the game still runs; its output:\n" << Output();
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << "status " << *ended << "; output:\n" << Output();

    ExpectTheWaitingStartToRun(start, "start.txt");
    ::kill(start, SIGTERM);
    ExpectCleanEnd();
}

// Two starts made as the game quits, both waiting for it: once it has ended,
// one runs in its place and the other hands over to that one, as a start
// beside a running game does: with code 0 and no box. The one that runs goes
// by the settings as the game saved them at its quit (the place the player
// moved its window to among them), not as they were when it was started, and
// keeps them in its own saves.
TEST_F(QuitAndStart, OfTwoStartsMadeWhileTheGameQuitsOneRunsWithWhatTheQuitSavedAndTheOtherHandsOverToIt)
{
    const PlatformTest::XConnection connection;
    Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    // The quit may have saved already when it is held (signals cannot stop
    // it before that point for sure); where it has not, the starts read the
    // settings before it did, as a person's quick restart does.
    ASSERT_NO_FATAL_FAILURE(HoldAQuit(
        [&] {
            const Window game = ShownWindowOf(x, mGame);
            ASSERT_NE(game, None);
            XMoveWindow(x, game, 37, 53);
            XSync(x, False);
            // The game answers a start only once it has dealt with all that
            // came before: the move is its own by then.
            const pid_t start = Launch(mRuntime, "before.txt");
            const std::optional<int> status = AwaitExit(start);
            ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << LumoTest::ReadFile(mFolder / "before.txt");
        }));
    const std::string outputs[] = {"first.txt", "second.txt"};
    const pid_t starts[] = {StartWhileHeld(outputs[0]), StartWhileHeld(outputs[1])};
    // Held too, while the game ends, so that what it saved is read before
    // either may save over it.
    int status = 0;
    for (const pid_t start : starts) {
        ASSERT_GT(start, 0);
        ASSERT_TRUE(::kill(start, SIGSTOP) == 0 && ::waitpid(start, &status, WUNTRACED) == start);
    }
    ASSERT_TRUE(SignalGame(SIGCONT));
    const std::optional<int> ended = AwaitEnd();
    ASSERT_TRUE(ended && WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << "the game's output:\n" << Output();
    const std::string saved = Settings();
    ASSERT_NE(saved.find("\"PreferredX\""), std::string::npos) << saved;
    for (const pid_t start : starts)
        ASSERT_EQ(::kill(start, SIGCONT), 0);

    int runs = -1;
    ASSERT_TRUE(WaitUntil(kEndBound, [&] {
        for (int start = 0; start < 2; ++start) {
            if (ShownWindowOf(x, starts[start]) != None)
                runs = start;
        }
        return runs >= 0 || (ProcessEnded(starts[0]) && ProcessEnded(starts[1]));
    }) && runs >= 0) << "neither start runs; their output:\n"
                     << LumoTest::ReadFile(mFolder / outputs[0]) << LumoTest::ReadFile(mFolder / outputs[1]);
    // The other found that one running.
    const std::optional<int> handedOver = AwaitEndWithoutABox(x, starts[1 - runs], outputs[1 - runs]);
    EXPECT_TRUE(handedOver && WIFEXITED(*handedOver) && WEXITSTATUS(*handedOver) == 0)
        << "status " << handedOver.value_or(-1) << "; output:\n" << LumoTest::ReadFile(mFolder / outputs[1 - runs]);

    mGame = mGroup = starts[runs];
    mOutput = outputs[runs];
    ASSERT_NO_FATAL_FAILURE(AwaitTitle());
    EXPECT_EQ(PlaceOf(x, ShownWindowOf(x, mGame)), std::make_pair(37, 53));
    EXPECT_EQ(LinesLacking(saved, Settings()), "") << "lost from what the game saved at its quit; the settings now:\n"
                                                   << Settings();
    const std::string kHandedOver = "Another start handed over";
    EXPECT_TRUE(WaitUntil(kEndBound, [&] { return GameLog().find(kHandedOver) != std::string::npos; }) &&
                GameLog().find(kHandedOver) == GameLog().rfind(kHandedOver))
        << GameLog();
    ::kill(mGame, SIGTERM);
    ExpectCleanEnd();
    EXPECT_EQ(LinesLacking(saved, Settings()), "") << "lost from what the game saved at its quit; the settings now:\n"
                                                   << Settings();
}

// A start asked to end while it waits for the quitting game (by a person who
// gave up on it, or Ctrl+C in its terminal) ends then, as asked: with code 0,
// without a box, and without running once the game has gone.
TEST_F(QuitAndStart, AStartAskedToEndWhileItWaitsEndsWithoutRunning)
{
    const PlatformTest::XConnection connection;
    Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    ASSERT_NO_FATAL_FAILURE(HoldAQuit());
    for (const Signal signal : {Signal{"SIGTERM", SIGTERM}, Signal{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(signal.name);
        const std::string output = std::string(signal.name) + ".txt";
        const pid_t start = StartWhileHeld(output);
        ASSERT_GT(start, 0);
        ASSERT_EQ(::kill(start, signal.number), 0);
        // The game is still held: only the signal ends the start now.
        const std::optional<int> status = AwaitEndWithoutABox(x, start, output);
        const std::string said = LumoTest::ReadFile(mFolder / output);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "; output:\n" << said;
        // The log is the held game's: the start's lines are on its standard error.
        EXPECT_NE((said + GameLog())
                      .find("This start was asked to end while it waited for the copy that holds the instance lock: "
                            "it ends without running"),
                  std::string::npos)
            << said << "the log:\n" << GameLog();
    }
    ASSERT_TRUE(SignalGame(SIGCONT));
    // No start took the lock the game let go.
    ExpectCleanEnd();
}

} // namespace
} // namespace AppTest
