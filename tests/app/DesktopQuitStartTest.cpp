// Before the X headers, whose macros would rename its names.
#include "tests/app/DesktopSession.h"
#include "tests/support/TempFolder.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace AppTest {
namespace {

// Whether the process has a connection of the kind a start hands over on
// (a packet socket of its own), which it makes only once it found the lock
// held and is telling the holder.
bool TellsTheHolder(pid_t process)
{
    std::set<std::string> sockets;
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(process) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            sockets.insert(target.substr(8, target.size() - 9));
    }
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode;
        fields >> slot >> references >> protocol >> flags >> type >> state >> inode;
        if (type == "0005" && sockets.count(inode))
            return true;
    }
    return false;
}

class QuitAndStart : public DesktopSession {
protected:
    QuitAndStart() { mAsOrdinaryUser = true; }
};

// A start made as the game quits: the game has been told to end (here held
// just before it reads the signal, so that the start surely finds its lock
// still held) when the start tells it. The ending game takes no notice, the
// start waits for it to end and then runs in its place, rather than ending
// as if the game had taken it.
TEST_F(QuitAndStart, AStartMadeWhileTheGameQuitsRunsOnceItHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(AwaitTitle());
    ASSERT_TRUE(SignalGame(SIGSTOP));
    int status = 0;
    ASSERT_EQ(::waitpid(mGame, &status, WUNTRACED), mGame);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_TRUE(SignalGame(SIGTERM));
    const pid_t start = Launch(mRuntime, "start.txt");
    ASSERT_GT(start, 0);
    // From here the start is the test's to end, whatever becomes of it.
    const pid_t first = std::exchange(mGroup, start);
    const bool telling = WaitUntil(kEndBound, [&] { return TellsTheHolder(start) || ProcessEnded(start); });
    const bool endedEarly = ProcessEnded(start);
    ASSERT_EQ(::kill(first, SIGCONT), 0);
    ASSERT_TRUE(telling && !endedEarly) << "the start ended while the game was still to quit; its output:\n"
                                        << LumoTest::ReadFile(mFolder / "start.txt");

    const std::optional<int> ended = AwaitEnd();
    ASSERT_TRUE(ended) << "the game still runs; its output:\n" << Output();
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << "status " << *ended << "; output:\n" << Output();

    // The start is the game now.
    mGame = start;
    mOutput = "start.txt";
    ASSERT_NO_FATAL_FAILURE(AwaitTitle());
    const std::string log = GameLog();
    EXPECT_NE(log.find("The copy that holds the instance lock took no notice of this start: waiting up to"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The copy that held the instance lock has ended: this start runs"), std::string::npos)
        << log;
    ::kill(start, SIGTERM);
    ExpectCleanEnd();
}

} // namespace
} // namespace AppTest
