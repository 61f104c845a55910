#include "platform/backends/sdl/X11BoxCopy.h"

#include "platform/process/Process.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Platform {

namespace {

// The program's id while this thread shows a box.
thread_local uint32_t tBoxOwner = 0;

void EndBoxCopyWithProgram()
{
    if (tBoxOwner != 0)
        EndWithParent(tBoxOwner);
}

// The copies are told from other children (a browser being started) by their program.
void EndProcessCopiesOf(pid_t thread)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::ifstream children("/proc/self/task/" + std::to_string(thread) + "/children");
    pid_t child = 0;
    while (children >> child) {
        if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error) == self && !error)
            ::kill(child, SIGKILL);
    }
}

} // namespace

void X11BoxCopy::TieToProgram()
{
    [[maybe_unused]] static const int tied = ::pthread_atfork(nullptr, nullptr, EndBoxCopyWithProgram);
}

X11BoxCopy::X11BoxCopy() : mWatch([thread = ::gettid()] { EndProcessCopiesOf(thread); })
{
    tBoxOwner = GetCurrentProcessId();
}

X11BoxCopy::~X11BoxCopy() { tBoxOwner = 0; }

} // namespace Platform
