#pragma once

#include "tests/platform/backends/sdl/PrivateXServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace AppTest {

// Only a hang outlasts this: many times what a start, an end or a hand-over of
// the sanitized program takes on a quiet machine, and past the program's own
// bounds (the ten seconds a quit has after the X server's loss, the wait of a
// start for a copy that ends).
constexpr auto kEndBound = std::chrono::seconds(120);
// What a start finds: the game in a window.
constexpr char kSettings[] = "[SOFTWARE\\DravikGames\\Zentrova]\n\"ScreenMode\"=dword:0\n";

// A signal the game is sent, as a case of a test.
struct Signal {
    const char* name;
    int number;
    // A closed terminal hangs up the game, and its shell passes the hang-up on.
    int times = 1;
};

inline void PrintTo(const Signal& signal, std::ostream* out) { *out << signal.name; }

using PlatformTest::AskToClose;
using PlatformTest::OwnerOf;
// The process's own window on the screen: a top-level one, or the client in
// a window manager's frame; None while it shows none.
PlatformTest::XWindow ShownWindowOf(PlatformTest::XDisplay* x, pid_t process);
// A window shown with the title (as desktops read it); None when there is none.
PlatformTest::XWindow ShownWindowTitled(PlatformTest::XDisplay* x, const std::string& title);
// Whether the first window is shown above the second.
bool ShownAbove(PlatformTest::XDisplay* x, PlatformTest::XWindow upper, PlatformTest::XWindow lower);
// Gone, or only left for its parent to reap.
bool ProcessEnded(pid_t pid);
// Until the condition holds or the time is up; whether it held.
bool WaitUntil(std::chrono::seconds bound, const std::function<bool()>& holds);
// How the child ended, or nothing when it still runs after kEndBound.
std::optional<int> AwaitExit(pid_t child);
// Whether the process holds the folder open: a start does from finding the
// lock in it held until it ends or runs.
bool LooksInto(pid_t process, const std::string& folder);
// Whether the other end closed the connection (with or without taking it first).
bool HungUp(int connection);

// The program itself, in a window on an X server of its own, with data,
// settings and runtime folders of its own, in a process group of its own:
// started as the test begins.
class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // What a test does to the folders, once they are made and given to the
    // ordinary user, before the game's first start.
    virtual void BeforeFirstStart() {}

    // Starts the game anew.
    void Start() { mGroup = mGame = Launch(mRuntime, mOutput); }
    // Starts a copy of the program with mArguments in its own folder, where it
    // finds its archive, with the runtime folder and the file for its output of those names in the test's
    // folder (no runtime folder set where its name is empty), in a process group of its own, which the
    // test's end takes down; -1 when it cannot.
    pid_t Launch(const std::string& runtime, const std::string& output);

    // How the game ended, or nothing when it still runs after the bound.
    std::optional<int> AwaitEnd();
    // The game ends as on a quit: code 0, its settings saved, and its
    // instance lock free for the next start.
    void ExpectCleanEnd();
    // The game's X server went (or another program destroyed its window): it
    // ends as on a quit, or, where that quit outlasted the ten seconds the
    // program gives it, is cut short with code 1; either way by no fault, its
    // lock free. The code it exited with; nothing when it did not exit.
    std::optional<int> EndCodeAfterServerLoss();
    // As above, its settings saved as a quit saves them where the quit ended.
    void ExpectEndAfterServerLoss();

    // Whether the game has not ended: while it runs, what it is to show may
    // still come, however slow the machine.
    bool GameRuns() const { return !ProcessEnded(mGame); }
    // Sends the game a signal while it is the test's child to signal: never
    // to what kill() takes a pid of -1 for, every process the test may reach.
    bool SignalGame(int signal) const { return mGame > 0 && ::kill(mGame, signal) == 0; }
    // Until what is looked for is seen or the game ended; whether it was seen.
    bool SeenWhileTheGameRuns(const std::function<bool()>& seen) const;
    // The game at its title, drawn in its own window (not what an earlier
    // copy left on the screen), its settings marked as in use.
    void AwaitTitle();
    // A start that waited for the game to end is the game now: at its title,
    // its log saying that it waited and then ran.
    void ExpectTheWaitingStartToRun(pid_t start, const std::string& output);
    // The processes of the game's group that have not ended (its children
    // that it left behind among them).
    std::vector<pid_t> GroupLeft() const;
    // A connection of the test's to the socket on which the game listens for
    // later starts, beside its instance lock; -1, errno set, where none is
    // made (nothing listens there, say).
    int ConnectToTheGame() const;

    std::string Settings() const { return LumoTest::ReadFile(mFolder / "config/lumo/registry.txt"); }
    std::string Output() const { return LumoTest::ReadFile(mFolder / mOutput); }
    std::string GameLog() const { return LumoTest::ReadFile(mFolder / "program/applog.txt"); }

    LumoTest::TempFolder mFolder;
    std::optional<PlatformTest::PrivateXServer> mServer;
    // The program the test starts: the built one and its archives, linked or
    // copied into the folder "program" of the test's, where the game keeps its
    // log and its crash report apart from the other tests' copies, and where
    // the ordinary user can run it, the build tree being out of its reach (as
    // it is where the clone is kept under a folder of mode 0700).
    std::string mProgram;
    pid_t mGame = -1;
    // The file in the test's folder that takes the game's output.
    std::string mOutput = "output.txt";
    // The game's process group, which outlives the game's own wait.
    pid_t mGroup = -1;
    // Every process the test started, each the leader of its group.
    std::vector<pid_t> mStarted;
    // Set before SetUp: the game's runtime folder, whether the game runs as
    // an ordinary user (the test's folder then is that user's), whether a
    // window manager runs, and the settings the first start finds.
    std::string mRuntime = "runtime";
    // The game's cache folder in the test's folder, never the X server's own.
    std::string mCache = "cache";
    // Where the game keeps its instance lock; by default its own folder in
    // the runtime folder.
    std::string mLockFolder;
    bool mAsOrdinaryUser = false;
    bool mWindowManager = false;
    // Every start runs on one processor, as a busy machine may run two
    // starts close together.
    bool mOneProcessor = false;
    std::string mStartSettings = kSettings;
    std::vector<std::string> mArguments;

private:
    void PlaceProgram();
    void ExpectLockFree();
    // Said in the output, or left in the program's folder.
    bool CrashReported() const;
};

} // namespace AppTest
