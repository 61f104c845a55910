#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Platform {

// While it lives, the program takes what later starts hand over and answers
// them, as a message box's own message loop keeps a program at work: a start
// made while the person reads a box ends as it does beside a running game,
// and the game deals with its notice once the box is gone. It takes the
// names it knows alone. Not once the session ends: a program on its way out
// takes nothing.
//
// The box is shown by a copy of the process that is forked as it comes up,
// and a copy forked while this thread held a lock of the allocator would
// wait on it for good: the thread is idle until that copy is made.
class HandOverWatch {
public:
    explicit HandOverWatch(std::function<bool(const std::string&)> knows);
    ~HandOverWatch();
    HandOverWatch(const HandOverWatch&) = delete;
    HandOverWatch& operator=(const HandOverWatch&) = delete;

private:
    void Watch();

    const std::function<bool(const std::string&)> mKnows;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mWaiting = false;
    bool mStop = false;
    unsigned mForksBefore;
    std::thread mThread;
};

} // namespace Platform
