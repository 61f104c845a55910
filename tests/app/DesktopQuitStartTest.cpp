#include "tests/app/DesktopSession.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// Whether the process holds the folder open: a start does from finding the
// lock in it held until it ends or runs.
bool LooksInto(pid_t process, const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(folder, error);
    const std::string fds = "/proc/" + std::to_string(process) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == wanted)
            return true;
    }
    return false;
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

    // The start is the game now.
    mGame = start;
    mOutput = "start.txt";
    ASSERT_NO_FATAL_FAILURE(AwaitTitle()) << "the log:\n" << GameLog();
    const std::string log = GameLog();
    EXPECT_NE(log.find("The copy that holds the instance lock took no notice of this start: waiting for it to end, "
                       "up to 20 s from the first notice"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The copy that held the instance lock has ended: this start runs"), std::string::npos)
        << log;
    ::kill(start, SIGTERM);
    ExpectCleanEnd();
}

} // namespace
} // namespace AppTest
