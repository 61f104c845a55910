#pragma once

#include "platform/instance/InstanceMutex.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace PlatformTest {

// The holder of the instance locks in this process at work, as a running
// program's pump is: while it lives, a thread of its own takes what starts
// hand over, of any name, and answers that it was taken.
class TakingHolder {
public:
    TakingHolder()
        : mThread([this] {
              while (!mStop) {
                  Take();
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~TakingHolder()
    {
        mStop = true;
        mThread.join();
    }
    TakingHolder(const TakingHolder&) = delete;
    TakingHolder& operator=(const TakingHolder&) = delete;

    // What was taken so far.
    std::vector<Platform::MessageChannel::Arrival> Taken()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        return mTaken;
    }

private:
    // What was answered is taken in the same hold: a start told that its
    // notice was taken finds it in Taken().
    void Take()
    {
        std::lock_guard<std::mutex> hold(mMutex);
        Platform::AnswerHandedOver();
        const auto arrivals = Platform::TakeHandedOver([](const std::string&) { return true; });
        mTaken.insert(mTaken.end(), arrivals.begin(), arrivals.end());
    }

    std::atomic<bool> mStop{false};
    std::mutex mMutex;
    std::vector<Platform::MessageChannel::Arrival> mTaken;
    std::thread mThread;
};

} // namespace PlatformTest
