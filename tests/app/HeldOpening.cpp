/*
 * Interposes fdopen. While a hold is set, a call whose descriptor's path ends with the held text
 * flags that it waits and sleeps until it is let go. Every call then goes on to the next fdopen in
 * lookup order.
 */
#include "tests/app/HeldOpening.h"

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace AppTest {

namespace {

std::mutex gMutex;
std::string gPathEnd;
std::atomic<bool> gHeld{false};
std::atomic<bool> gWaits{false};

// The path the descriptor was opened by.
std::string PathOf(int fd)
{
    char path[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof(path));
    // readlink writes no terminator, so the returned length bounds the string.
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

} // namespace

void HoldOpening(const std::string& pathEnd)
{
    std::lock_guard<std::mutex> hold(gMutex);
    gPathEnd = pathEnd;
    gWaits.store(false);
    gHeld.store(true);
}

bool OpeningWaits() { return gWaits.load(); }

void LetOpeningGo() { gHeld.store(false); }

} // namespace AppTest

// Every file the program reads or writes comes to a stream here.
extern "C" FILE* fdopen(int fd, const char* mode) noexcept
{
    using Open = FILE* (*)(int, const char*);
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fdopen"));
    if (AppTest::gHeld.load()) {
        std::string pathEnd;
        {
            std::lock_guard<std::mutex> hold(AppTest::gMutex);
            // The text is copied under the lock, so the wait below holds no lock.
            pathEnd = AppTest::gPathEnd;
        }
        if (AppTest::PathOf(fd).ends_with(pathEnd)) {
            AppTest::gWaits.store(true);
            // Polls every millisecond until LetOpeningGo clears the hold.
            while (AppTest::gHeld.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return real(fd, mode);
}
