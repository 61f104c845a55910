/*
 * Runs test code in forked children and watches them from the parent. RunInChild forks, prepares
 * the child and ends it with _exit, while the parent polls for its end and, past the deadline,
 * prints each thread's state from /proc before killing it. ChildRuns asks whether a child has
 * ended without reaping it. IdleCopy uses two pipes: one to learn when its copy has finished its
 * first work, the other to let the copy end once the write end is closed.
 */
#include "tests/support/ForkedChild.h"

#include "tests/support/HangBound.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace LumoTest {

namespace {

// Where a child that outlived its bound waits, for the message that says it
// waited for good: each thread's name, state and kernel wait, and the
// processes it forked.
void TellWhereItWaits(pid_t child)
{
    const std::string process = "/proc/" + std::to_string(child);
    std::string said = "The child " + std::to_string(child) + " still ran:";
    std::error_code error;
    const auto line = [](const std::string& path) {
        std::string text = ReadFile(path);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    };
    // An error opening the task folder, such as a child already gone, leaves the iterator at its
    // end, so the message simply lists no threads.
    for (const auto& thread : std::filesystem::directory_iterator(process + "/task", error)) {
        const std::string task = thread.path().string();
        const std::string stat = line(task + "/stat");
        // The state follows the last closing parenthesis, since the command name inside the
        // parentheses may itself hold one: in "42 (a)b) S ..." the state S sits two past it; a
        // stat too short gives "?".
        const size_t named = stat.rfind(')');
        said += "\n  thread " + thread.path().filename().string() + " " + line(task + "/comm") + " state " +
                (named != std::string::npos && named + 2 < stat.size() ? stat.substr(named + 2, 1) : "?") + " in " + line(task + "/wchan") +
                ", children: " + line(task + "/children");
    }
    std::fprintf(stderr, "%s\n", said.c_str());
}

} // namespace

ChildEnd RunInChild(const std::string& folder, const std::function<void()>& body)
{
    return RunInChild(folder, body, [](pid_t) {});
}

ChildEnd RunInChild(const std::string& folder, const std::function<void()>& body,
                    const std::function<void(pid_t child)>& watch)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setenv("LUMO_PLATFORM", "headless", 1);
        // Exit code 90 marks a child that could not enter its folder, apart from the 91 of a body
        // that ran.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(90);
        // A throw must not take the forked copy back into the test program,
        // which would run the rest of it there.
        try {
            body();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "The child threw: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "The child threw\n");
        }
        ::_exit(91);
    }
    watch(child);
    ChildEnd end;
    int status = 0;
    // Past the bounds of the body's own waits, so that such a wait ends first
    // and says what hung; within a test runner's time-out of five minutes.
    const auto deadline = std::chrono::steady_clock::now() + 4 * kHangBound;
    // Polling with WNOHANG every 10 ms lets the parent keep the deadline; status is filled only
    // once the child has been reaped.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The killed child is reaped so that no zombie remains, and its status is left
            // undecoded.
            TellWhereItWaits(child);
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            end.timedOut = true;
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    end.signalled = WIFSIGNALED(status);
    end.signal = end.signalled ? WTERMSIG(status) : 0;
    // A child killed by a signal has no exit code, so it stays -1.
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

void SendStandardErrorTo(const char* file)
{
    // O_CLOEXEC applies only to this descriptor; the copy that dup2 makes on standard error stays
    // open across exec.
    const int terminal = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (terminal < 0 || ::dup2(terminal, STDERR_FILENO) < 0)
        ::_exit(90);
    ::close(terminal);
}

bool ChildRuns(pid_t child)
{
    siginfo_t ended{};
    // The info is zeroed first because waitid with WNOHANG leaves si_pid 0 while the child has not
    // ended; WNOWAIT leaves an ended child unreaped. A pid of 0 or less would name a process group
    // or any child, so it counts as not running.
    return child > 0 && ::waitid(P_PID, id_t(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0;
}

IdleCopy::IdleCopy(const std::function<void()>& first)
{
    int running[2];
    int started[2];
    // The copy closes its end of started after its first work, so the parent's read sees end of
    // file; it stays idle reading running until the parent closes that pipe's write end.
    if (::pipe(running) != 0 || ::pipe(started) != 0)
        std::abort();
    mCopy = ::fork();
    if (mCopy == 0) {
        ::close(running[1]);
        ::close(started[0]);
        if (first)
            first();
        ::close(started[1]);
        // The copy exits 0 only on end of file; a byte or a read error gives 1.
        char end = 0;
        ::_exit(::read(running[0], &end, 1) == 0 ? 0 : 1);
    }
    ::close(running[0]);
    ::close(started[1]);
    mRunning = running[1];
    char none = 0;
    // A failed fork, or a byte instead of end of file, aborts.
    if (mCopy < 0 || ::read(started[0], &none, 1) != 0)
        std::abort();
    ::close(started[0]);
}

IdleCopy::~IdleCopy() { End(); }

int IdleCopy::End()
{
    // A copy never forked or already ended has nothing to wait for; resetting mCopy below makes
    // the destructor do nothing after an explicit End.
    if (mCopy <= 0)
        return -1;
    ::close(mRunning);
    int status = -1;
    ::waitpid(mCopy, &status, 0);
    mCopy = -1;
    return status;
}

} // namespace LumoTest
