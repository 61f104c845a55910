/*
 * Runs a background thread that wakes every 20 ms and, unless an end-session signal has come,
 * calls AnswerHandedOverMeanwhile with a test of whether a message name is registered in this
 * process. The destructor stops the thread and waits for it to end.
 */
#include "platform/windows/HandOverWatch.h"

#include "platform/process/EndSessionSignal.h"
#include "platform/process/InstanceMutex.h"
#include "platform/windows/WindowSystem.h"

#include <chrono>

namespace Platform {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(20);

} // namespace

HandOverWatch::HandOverWatch()
    : mThread([this] {
          std::unique_lock<std::mutex> hold(mMutex);
          // wait_for returns true only once mStop is set, which ends the loop. On a timeout it
          // returns false with mMutex held again, so each round runs under the lock.
          while (!mWake.wait_for(hold, kLookEvery, [this] { return mStop; })) {
              if (!EndSessionSignalled())
                  AnswerHandedOverMeanwhile(
                      [](const std::string& name) { return WindowSystem::Current().IsRegistered(name); });
          }
      })
{
}

HandOverWatch::~HandOverWatch()
{
    {
        std::lock_guard<std::mutex> hold(mMutex);
        // Setting mStop under the mutex means the thread cannot miss it between checking the flag
        // and going back to sleep.
        mStop = true;
    }
    mWake.notify_one();
    mThread.join();
}

} // namespace Platform
