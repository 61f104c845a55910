/*
 * Process identity, the command line and exit, under the program's Win32-style names. Both exits
 * go through End, which reads the installed hook under gExitMutex and then calls it outside the
 * lock. SetExitHook swaps the hook under the same lock. Thread priorities are only stored, one per
 * thread, in tPriority.
 */
#include "platform/process/Process.h"

#include "platform/process/CrashSignals.h"
#include "platform/process/Log.h"

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Platform {

namespace {

std::mutex gExitMutex;
thread_local int tPriority = THREAD_PRIORITY_NORMAL;

// Like Windows, the runtime's exit handlers still run and flush what they own.
[[noreturn]] void DefaultExit(uint32_t code) { std::exit(int(code)); }

ExitHook& Hook()
{
    // A function-local static, so the hook is set up on first use whatever the order of static
    // initialisation.
    static ExitHook hook = DefaultExit;
    return hook;
}

[[noreturn]] void End(uint32_t code)
{
    // The hook is copied under the lock and called after it is released, so a hook that calls
    // SetExitHook does not block on this mutex.
    ExitHook hook;
    {
        std::lock_guard<std::mutex> lock(gExitMutex);
        hook = Hook();
    }
    hook(code);
    // Reached only when the hook returns, so the process still ends and the [[noreturn]] promise
    // holds.
    DefaultExit(code);
}

} // namespace

uint32_t GetCurrentProcessId() { return uint32_t(::getpid()); }

uint32_t GetCurrentThreadId() { return uint32_t(::syscall(SYS_gettid)); }

std::thread StartThread(std::function<void()> body)
{
    return std::thread([body = std::move(body)] {
        // Built before body runs and destroyed after it returns, so it spans the whole of body.
        const AlternateSignalStack stack;
        body();
    });
}

void EndWithParent(uint32_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal will come, and getppid no
    // longer names it; _exit then ends the copy without running the exit handlers it inherited.
    if (uint32_t(::getppid()) != parent)
        ::_exit(1);
}

std::string GetModuleFileNameA()
{
    std::string path(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink writes no terminator; on failure (-1) the result is empty, and a path is cut at
    // 4096 bytes.
    path.resize(length > 0 ? size_t(length) : 0);
    return path;
}

std::string GetCommandLineA()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line;
    size_t start = 0;
    // Arguments are NUL-terminated, so the final NUL moves start to raw.size() and ends the loop.
    // For example, "a\0b c\0\0" gives a "b c" "".
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        std::string part = raw.substr(start, end - start);
        if (!line.empty())
            line += ' ';
        bool quote = part.empty() || part.find_first_of(" \t") != std::string::npos;
        line += quote ? "\"" + part + "\"" : part;
        start = end + 1;
    }
    return line;
}

void ExitProcess(uint32_t code)
{
    LogLine("Exit with code " + std::to_string(code));
    End(code);
}

void ExitProcessFor(uint32_t code, const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    LogLine("Exit with code " + std::to_string(code));
    // The reason is logged as a plain line only when SayLastWords reports false.
    if (!SayLastWords(why.c_str()))
        LogLine(why);
    End(code);
}

ExitHook SetExitHook(ExitHook hook)
{
    std::lock_guard<std::mutex> lock(gExitMutex);
    ExitHook previous = Hook();
    Hook() = hook ? std::move(hook) : ExitHook(DefaultExit);
    return previous;
}

bool SetThreadPriority(int priority)
{
    tPriority = priority;
    return true;
}

int GetThreadPriority() { return tPriority; }

} // namespace Platform
