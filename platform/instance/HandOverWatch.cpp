/*
 * Runs a thread that, every 20 ms, answers hand-overs from later starts once the process has
 * forked since construction, unless an end-session signal came. The constructor returns only after
 * the thread waits idle, and the destructor sets mStop, wakes it and joins it.
 */
#include "platform/instance/HandOverWatch.h"

#include "platform/instance/InstanceMutex.h"
#include "platform/process/EndSessionSignal.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <utility>

namespace Platform {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(20);

std::atomic<unsigned> gForks{0};

void CountFork() { ++gForks; }

unsigned ForksMade()
{
    // Registered once, on the first call, as the parent-side handler, so each later fork counts in
    // this process.
    [[maybe_unused]] static const int counted = ::pthread_atfork(nullptr, CountFork, nullptr);
    return gForks.load();
}

} // namespace

HandOverWatch::HandOverWatch(std::function<bool(const std::string&)> knows)
    : mKnows(std::move(knows)), mForksBefore(ForksMade()), mThread([this] { Watch(); })
{
    // Idle before the box's copy is forked.
    std::unique_lock<std::mutex> hold(mMutex);
    mWake.wait(hold, [this] { return mWaiting; });
}

HandOverWatch::~HandOverWatch()
{
    {
        std::lock_guard<std::mutex> hold(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    mThread.join();
}

void HandOverWatch::Watch()
{
    std::unique_lock<std::mutex> hold(mMutex);
    mWaiting = true;
    mWake.notify_all();
    // Returns true only once mStop is set, and each timeout looks again.
    while (!mWake.wait_for(hold, kLookEvery, [this] { return mStop; })) {
        if (ForksMade() != mForksBefore && !EndSessionSignalled())
            AnswerHandedOverMeanwhile(mKnows);
    }
}

} // namespace Platform
