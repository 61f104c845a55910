#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace Platform {

// SIGINT, SIGTERM and SIGHUP end the session the way logging off would: the
// pump turns them into WM_ENDSESSION so the program shuts down cleanly. A
// second SIGINT or SIGTERM, after either, ends the process the usual way;
// more hang-ups change nothing. Called again, as each start of a window
// system does, it changes none of that.
void WatchEndSessionSignals();

// True once for each signal caught since the last call.
bool TakeEndSessionSignal();

// True for good once a signal came: the program is on its way out.
bool EndSessionSignalled();

// True also while such a signal, sent to the process, waits for one of its
// threads to take it: on a busy machine that may take a while, and what the
// program was about to do for others is then no longer its to do. Reads
// /proc: not for every frame.
bool EndSessionSignalSent();

// Readable for good once a signal came, for a wait that polls to end with
// the session; -1 before WatchEndSessionSignals, which poll passes over.
int EndSessionWakeDescriptor();

// While it lives, a signal (or one that came before) runs the action on a
// thread of its own, and runs it again every little while until the watch
// ends: what waits on the user, as a modal box does, cannot see the signal
// itself, and may not have begun to wait when it came.
class EndSessionWatch {
public:
    explicit EndSessionWatch(std::function<void()> action);
    ~EndSessionWatch();
    EndSessionWatch(const EndSessionWatch&) = delete;
    EndSessionWatch& operator=(const EndSessionWatch&) = delete;

private:
    int mOver[2] = {-1, -1};
    std::atomic<bool> mWaiting{false};
    std::thread mThread;
};

} // namespace Platform
