#include "platform/process/EndSessionSignal.h"

#include "platform/process/Log.h"
#include "platform/process/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Platform {

namespace {

constexpr int kRepeatMs = 50;

std::atomic<bool> gPending{false};
std::atomic<bool> gSignalled{false};
// A SIGINT or SIGTERM came: the next is someone's wish to end at once. Kept
// here, not in a one-shot handler, which a second watch would set again.
std::atomic<bool> gEnding{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler needs lock-free atomics");
// Readable for good once a signal came, so that every watch wakes.
int gWake[2] = {-1, -1};
// The process that asked. Its copies (a message box that SDL forks) end on
// a signal as usual rather than wake the program's watches for nothing.
std::atomic<pid_t> gWatcher{0};

void OnSignal(int number)
{
    const int saved = errno;
    // A closed terminal hangs up the game and its shell, which passes the
    // hang-up on: the second is no one's wish to end at once.
    const bool copy = ::getpid() != gWatcher.load();
    if (copy || (number != SIGHUP && gEnding.exchange(true))) {
        if (!copy)
            SayLastWords("A second SIGTERM or SIGINT ended the program");
        ::signal(number, SIG_DFL);
        ::raise(number);
        errno = saved;
        return;
    }
    gPending.store(true);
    gSignalled.store(true);
    const char byte = 1;
    if (gWake[1] >= 0 && ::write(gWake[1], &byte, 1) < 0) {
        // A full pipe is readable already.
    }
    errno = saved;
}

} // namespace

void WatchEndSessionSignals()
{
    // A forked process that watches counts its own signals, and wakes its
    // own watches: not those of the process it was copied from.
    const pid_t self = ::getpid();
    if (gWatcher.load() != self) {
        for (int& end : gWake) {
            if (end >= 0)
                ::close(end);
        }
        if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0)
            gWake[0] = gWake[1] = -1;
        gEnding.store(false);
        gWatcher.store(self);
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
}

bool TakeEndSessionSignal() { return gPending.exchange(false); }

bool EndSessionSignalled() { return gSignalled.load(); }

bool EndSessionSignalSent()
{
    if (EndSessionSignalled())
        return true;
    std::ifstream status("/proc/self/status");
    const uint64_t ending = 1ULL << (SIGINT - 1) | 1ULL << (SIGTERM - 1) | 1ULL << (SIGHUP - 1);
    for (std::string line; std::getline(status, line);) {
        // The process's own, and this thread's.
        if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0) {
            if (std::strtoull(line.c_str() + 7, nullptr, 16) & ending)
                return true;
        }
    }
    return EndSessionSignalled();
}

int EndSessionWakeDescriptor() { return gWake[0]; }

EndSessionWatch::EndSessionWatch(std::function<void()> action)
{
    // Without a way to stop it, the watch would outlive its owner.
    if (::pipe2(mOver, O_CLOEXEC) != 0)
        return;
    mThread = StartThread([this, action = std::move(action)] {
        pollfd waits[2] = {{mOver[0], POLLIN, 0}, {gWake[0], POLLIN, 0}};
        mWaiting = true;
        mWaiting.notify_one();
        while (!EndSessionSignalled()) {
            if (::poll(waits, 2, -1) < 0 && errno != EINTR)
                return;
            if (waits[0].revents != 0)
                return;
        }
        // What the action ends may not have begun when the signal came.
        int over = 0;
        do {
            action();
            over = ::poll(waits, 1, kRepeatMs);
        } while (over == 0 || (over < 0 && errno == EINTR));
    });
    // A box's copy is forked next: forked while the thread was still being
    // set up (the allocator's locks taken), it would wait on them for good.
    mWaiting.wait(false);
}

EndSessionWatch::~EndSessionWatch()
{
    if (!mThread.joinable())
        return;
    ::close(mOver[1]);
    mThread.join();
    ::close(mOver[0]);
}

} // namespace Platform
