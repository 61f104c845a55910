#include "platform/process/CrashReporterProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

extern char** environ;

namespace Platform {

namespace {

constexpr const char* kReporterArgument = "--lumo-crash-reporter";
constexpr uint32_t kMagic = 0x4C43524Bu;
// Where the reporter finds what the faulted process hands it.
constexpr int kChannelFd = 0;
constexpr int kMapsFd = 3;
constexpr int kLogFd = 4;
// Out of the way of the numbers the reporter's descriptors take.
constexpr int kHighFd = 100;
constexpr size_t kKitCapacity = 32 * 1024;
// A reporter that has not read its record by then is taken for one that
// could not start.
constexpr int kStartMillis = 5000;

struct FaultHeader {
    uint32_t magic;
    uint32_t note;
    uint32_t hasLog;
    uint32_t kitLength;
    pid_t faulted;
    ExceptionRecord record;
};

CrashReporter gReporter = nullptr;

// Two kits: the fault reads the one not being written.
char gKits[2][kKitCapacity];
size_t gKitLengths[2] = {0, 0};
std::atomic<int> gKitShown{0};
std::atomic<bool> gKitFrozen{false};
std::mutex gKitWriters;

std::atomic<int> gLog{-1};
std::atomic<uint32_t> gNote{0};
// The faulted process's end of the channel to its reporter, or the
// reporter's end in the reporter.
std::atomic<int> gChannel{-1};
bool gIsReporter = false;
std::string gFaultedMaps;

bool WriteAll(int fd, const void* bytes, size_t length)
{
    const char* at = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t sent = ::send(fd, at, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        length -= size_t(sent);
    }
    return true;
}

// Waits at most the time given for the first byte.
bool ReadAll(int fd, void* bytes, size_t length, int timeoutMillis)
{
    char* at = static_cast<char*>(bytes);
    bool first = true;
    while (length > 0) {
        pollfd wait = {fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, first ? timeoutMillis : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = ::read(fd, at, length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        first = false;
        at += got;
        length -= size_t(got);
    }
    return true;
}

struct StartArguments {
    int channel;
    int maps;
    int log;
    char* const* argv;
};
StartArguments gStart;
alignas(16) char gStartStack[64 * 1024];

// Only what is safe between the clone and the exec; the descriptors dup2
// gives keep across the exec.
__attribute__((no_sanitize("address"))) int ExecReporter(void*)
{
    if (::dup2(gStart.channel, kChannelFd) < 0 || ::dup2(gStart.maps, kMapsFd) < 0 ||
        (gStart.log >= 0 && ::dup2(gStart.log, kLogFd) < 0))
        ::_exit(127);
    ::execve("/proc/self/exe", gStart.argv, environ);
    ::_exit(127);
}

int HighCopy(int fd)
{
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, kHighFd);
    ::close(fd);
    return high;
}

std::string ReadWhole(int fd)
{
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(chunk, size_t(got));
    }
}

} // namespace

bool RegisterCrashReporter(CrashReporter reporter)
{
    gReporter = reporter;
    return true;
}

void RunCrashReporterIfAsked(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kReporterArgument) != 0)
        return;
    // Started with every signal held, so that none reached the copy of the
    // faulted process that started it.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Nobody is left to wait for a report of a process that is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    FaultHeader header = {};
    if (!ReadAll(kChannelFd, &header, sizeof header, kStartMillis) || header.magic != kMagic ||
        header.kitLength > kKitCapacity || ::getppid() != header.faulted)
        ::_exit(2);
    std::string kit(header.kitLength, '\0');
    if (header.kitLength > 0 && !ReadAll(kChannelFd, kit.data(), kit.size(), kStartMillis))
        ::_exit(2);
    gFaultedMaps = ReadWhole(kMapsFd);
    ::close(kMapsFd);
    gIsReporter = true;
    gChannel = kChannelFd;
    gNote = header.note;
    gLog = header.hasLog ? kLogFd : -1;
    if (!gReporter || !AskFaultedProcessForTime(0))
        ::_exit(2);
    gReporter(header.record, kit);
    ::_exit(0);
}

void SetCrashReporterKit(const std::string& kit)
{
    std::lock_guard<std::mutex> hold(gKitWriters);
    if (gKitFrozen)
        return;
    const int slot = 1 - gKitShown.load();
    gKitLengths[slot] = std::min(kit.size(), kKitCapacity);
    std::memcpy(gKits[slot], kit.data(), gKitLengths[slot]);
    gKitShown = slot;
}

void SetCrashReporterLog(int fd) { gLog = fd; }

void SetCrashNote(uint32_t note) { gNote = note; }

bool SendToCrashReporter(const std::string& bytes)
{
    const int channel = gChannel.load();
    const uint32_t length = uint32_t(bytes.size());
    return channel >= 0 && !gIsReporter && WriteAll(channel, &length, sizeof length) &&
           WriteAll(channel, bytes.data(), bytes.size());
}

bool CrashReporterRunning() { return !gIsReporter && gChannel.load() >= 0; }

bool IsCrashReporterProcess() { return gIsReporter; }

uint32_t CrashNote() { return gNote; }

int CrashReporterLog() { return gIsReporter ? gLog.load() : -1; }

bool ReceiveFromFaultedProcess(std::string* bytes, uint32_t timeoutMillis)
{
    uint32_t length = 0;
    if (!gIsReporter || !ReadAll(kChannelFd, &length, sizeof length, int(timeoutMillis)))
        return false;
    bytes->assign(length, '\0');
    return length == 0 || ReadAll(kChannelFd, bytes->data(), length, int(timeoutMillis));
}

std::string FaultedProcessMaps()
{
    if (gIsReporter)
        return gFaultedMaps;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    std::string maps = ReadWhole(fd);
    ::close(fd);
    return maps;
}

pid_t StartCrashReporterProcess(const ExceptionRecord& record)
{
    if (!gReporter || gIsReporter)
        return -1;
    gKitFrozen = true;
    int sockets[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return -1;
    const int ours = HighCopy(sockets[0]);
    const int theirs = HighCopy(sockets[1]);
    const int maps = HighCopy(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
    const int log = gLog.load() >= 0 ? ::fcntl(gLog.load(), F_DUPFD_CLOEXEC, kHighFd) : -1;
    char* const argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(kReporterArgument), nullptr};

    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    pid_t child = -1;
    if (ours >= 0 && theirs >= 0 && maps >= 0) {
        gStart = StartArguments{theirs, maps, log, argv};
        // Shares the memory until the exec, as vfork does, but on a stack
        // of its own: no fork handler runs, nothing is copied.
        child = ::clone(ExecReporter, gStartStack + sizeof gStartStack, CLONE_VM | CLONE_VFORK | SIGCHLD, nullptr);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    for (const int fd : {theirs, maps, log}) {
        if (fd >= 0)
            ::close(fd);
    }
    const int kitShown = gKitShown.load();
    FaultHeader header = {kMagic, gNote.load(), log >= 0 ? 1u : 0u, uint32_t(gKitLengths[kitShown]), ::getpid(),
                          record};
    uint32_t started = 0;
    gChannel = ours;
    if (child > 0 && WriteAll(ours, &header, sizeof header) && WriteAll(ours, gKits[kitShown], header.kitLength) &&
        AwaitCrashReporterWord(kStartMillis, &started))
        return child;
    gChannel = -1;
    if (ours >= 0)
        ::close(ours);
    if (child > 0)
        ::kill(child, SIGKILL);
    return -1;
}

bool AwaitCrashReporterWord(int timeoutMillis, uint32_t* seconds)
{
    const int channel = gChannel.load();
    return channel >= 0 && ReadAll(channel, seconds, sizeof *seconds, timeoutMillis);
}

bool AskFaultedProcessForTime(uint32_t seconds)
{
    return gIsReporter && WriteAll(kChannelFd, &seconds, sizeof seconds);
}

} // namespace Platform
