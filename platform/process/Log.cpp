/*
 * Keeps one replaceable log hook behind a mutex, falling back to debugger output, and one atomic
 * last-words function that a signal handler can read without taking any lock.
 */
#include "platform/process/Log.h"

#include "platform/process/Debug.h"

#include <atomic>
#include <mutex>

namespace Platform {

namespace {

std::mutex gHookMutex;
std::atomic<LastWords> gLastWords{nullptr};

void DefaultHook(const std::string& line) { OutputDebugStringA((line + "\r\n").c_str()); }

LogHook& Hook()
{
    static LogHook hook = DefaultHook;
    return hook;
}

} // namespace

LogHook SetLogHook(LogHook hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    LogHook previous = Hook();
    Hook() = hook ? std::move(hook) : LogHook(DefaultHook);
    return previous;
}

void LogLine(const std::string& line)
{
    LogHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = Hook();
    }
    // The hook runs on a copy taken under the lock, so a hook that logs or swaps the hook does not
    // deadlock.
    hook(line);
}

void SetLastWords(LastWords words) { gLastWords = words; }

bool SayLastWords(const char* why)
{
    const LastWords words = gLastWords.load();
    return words && words(why);
}

} // namespace Platform
