#pragma once

#include "platform/process/ProcessState.h"
#include "tests/support/HangBound.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <thread>

namespace PlatformTest {

// A process of its own that holds the instance lock, as another copy of the
// program would, and takes no notice of starts: idle (stuck), stopped
// (Ctrl+Z), held by a debugger, or at work on something else. It takes the
// lock as told (true where it holds it); it is killed and reaped however the
// test ends, and the lock goes with it.
class OtherHolder {
public:
    enum class Doing { kIdle, kStopped, kTraced, kWorking };

    OtherHolder(Doing doing, const std::function<bool()>& take)
    {
        int told[2];
        if (::pipe(told) != 0)
            return;
        mProcess = ::fork();
        if (mProcess == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const char held = take();
            if (::write(told[1], &held, 1) != 1)
                ::_exit(90);
            if (doing == Doing::kWorking) {
                std::atomic<uint64_t> turns{0};
                for (;;)
                    turns.fetch_add(1, std::memory_order_relaxed);
            }
            for (;;)
                ::pause();
        }
        ::close(told[1]);
        pollfd said = {told[0], POLLIN, 0};
        char held = 0;
        mHolds = ::poll(&said, 1, int(LumoTest::kHangBoundMillis)) == 1 && ::read(told[0], &held, 1) == 1 && held;
        ::close(told[0]);
        int status = 0;
        if (mHolds && doing == Doing::kStopped)
            mHolds = ::kill(mProcess, SIGSTOP) == 0 && ::waitpid(mProcess, &status, WUNTRACED) == mProcess &&
                     WIFSTOPPED(status);
        if (mHolds && doing == Doing::kTraced)
            mHolds = ::ptrace(PTRACE_SEIZE, mProcess, nullptr, nullptr) == 0 &&
                     ::ptrace(PTRACE_INTERRUPT, mProcess, nullptr, nullptr) == 0 &&
                     ::waitpid(mProcess, &status, 0) == mProcess && WIFSTOPPED(status);
    }
    ~OtherHolder() { End(); }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    // Whether it took the lock (and, told to, was stopped).
    bool Holds() const { return mHolds; }
    int Process() const { return mProcess; }
    void End()
    {
        if (mProcess > 0) {
            ::kill(mProcess, SIGKILL);
            ::waitpid(mProcess, nullptr, 0);
        }
        mProcess = -1;
    }
    // Waits, within the hang bound, until it has had more of the processor
    // than when asked: whoever looks after this sees work done since.
    void Work()
    {
        Platform::ProcessState before = {};
        Platform::ProcessState now = {};
        const LumoTest::WithinHangBound working;
        if (!Platform::ReadProcessState(mProcess, &before))
            return;
        while (Platform::ReadProcessState(mProcess, &now) && now.ticks == before.ticks && working())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    pid_t mProcess = -1;
    bool mHolds = false;
};

} // namespace PlatformTest
