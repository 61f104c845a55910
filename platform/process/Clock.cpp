/*
 * Serves every time call through one installed clock, the system's steady clock by default, so a
 * clock swapped in changes what all of them see; the Win32-style calls turn its microseconds into
 * milliseconds or report a fixed frequency of one million per second.
 */
#include "platform/process/Clock.h"

#include <chrono>
#include <thread>

namespace Platform {

namespace {
SystemClock gSystemClock;
std::atomic<Clock*> gClock{&gSystemClock};
} // namespace

uint64_t SystemClock::NowMicros()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMillis(uint32_t ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Clock::Poll(pollfd* descriptors, size_t count, uint32_t ms)
{
    return ::poll(descriptors, nfds_t(count), int(ms));
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = gClock.exchange(clock ? clock : &gSystemClock);
    // Null stands for the system clock, so handing the result back to SetClock restores it.
    return previous == &gSystemClock ? nullptr : previous;
}

Clock& GetClock() { return *gClock.load(); }

// Truncated: 1999 µs gives 1 ms.
uint32_t timeGetTime() { return uint32_t(GetClock().NowMicros() / 1000); }

uint32_t GetTickCount() { return timeGetTime(); }

bool QueryPerformanceCounter(int64_t* count)
{
    *count = int64_t(GetClock().NowMicros());
    return true;
}

bool QueryPerformanceFrequency(int64_t* frequency)
{
    *frequency = 1000000;
    return true;
}

void Sleep(uint32_t ms) { GetClock().SleepMillis(ms); }

} // namespace Platform
