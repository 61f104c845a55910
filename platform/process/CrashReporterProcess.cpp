#include "platform/process/CrashReporterProcess.h"

#include "platform/process/ProcessState.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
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
// Where the reporter hears from the faulted process.
constexpr int kChannelFd = 0;
// Out of the way of the number the reporter's channel takes.
constexpr int kHighFd = 100;
// How often the wait for a reporter's word looks whether it was stopped,
// traced or gone meanwhile, or has worked.
constexpr int kAnswerSliceMillis = 20;
// A reporter that works all this time without a word is taken for one
// caught in a loop.
constexpr int64_t kWorkingReporterMillis = 4 * int64_t(kCrashReporterMillis);
// The word that says the report is made; any other asks for seconds.
constexpr uint32_t kReportMadeWord = UINT32_MAX;
// Beyond each wait for a reporter, for what the fault does between them.
constexpr uint32_t kHandOverSpareSeconds = 2;

// With the header come the faulted process's memory map, its current folder
// and, when it has one, its log, as descriptors.
struct FaultHeader {
    uint32_t magic;
    uint32_t note;
    uint32_t hasLog;
    uint32_t kitLength;
    pid_t faulted;
    PreparedReporter prepared;
    ExceptionRecord record;
};
constexpr int kMapsSlot = 0;
constexpr int kFolderSlot = 1;
constexpr int kLogSlot = 2;
constexpr int kHandedFds = 3;

CrashReporter gReporter = nullptr;

// Two kits: the fault reads the one not being written.
char gKits[2][kCrashReporterKitCapacity];
size_t gKitLengths[2] = {0, 0};
std::atomic<int> gKitShown{0};
std::atomic<bool> gKitFrozen{false};
std::mutex gKitWriters;

std::atomic<int> gLog{-1};
std::atomic<uint32_t> gNote{0};
std::atomic<PreparedReporter> gPreparedAtFault{PreparedReporter::kAnswered};
// The program's own name, for the reporter to carry rather than the link it
// is started by.
char gProgramName[4096] = "/proc/self/exe";
// The reporter made ready at the start, waiting for a fault of the process
// that started it, and that process's end of the channel to it.
struct Prepared {
    pid_t reporter;
    pid_t owner;
    int channel;
};
Prepared gPrepared = {-1, -1, -1};
// The faulted process's end of the channel to its reporter, once a fault
// has been handed over, or the reporter's end in the reporter.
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

// Waits at most the time given for the first byte (-1: for good).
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

int gStartChannel = -1;
alignas(16) char gStartStack[64 * 1024];

// Only what is safe between the clone and the exec; the descriptor dup2
// gives keeps across the exec.
__attribute__((no_sanitize("address"))) int ExecReporter(void*)
{
    char* const argv[] = {gProgramName, const_cast<char*>(kReporterArgument), nullptr};
    if (::dup2(gStartChannel, kChannelFd) < 0)
        ::_exit(127);
    ::execve("/proc/self/exe", argv, environ);
    ::_exit(127);
}

int HighCopy(int fd)
{
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, kHighFd);
    ::close(fd);
    return high;
}

// Starts the program again in reporter mode; safe in a signal handler.
Prepared StartReporter()
{
    Prepared started = {-1, ::getpid(), -1};
    int sockets[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return started;
    started.channel = HighCopy(sockets[0]);
    gStartChannel = HighCopy(sockets[1]);
    // Held until the exec, so that no handler of ours runs in the child,
    // and held in the reporter until it has set its own.
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    if (started.channel >= 0 && gStartChannel >= 0) {
        // Shares the memory until the exec, as vfork does, but on a stack
        // of its own: no fork handler runs, nothing is copied.
        started.reporter =
            ::clone(ExecReporter, gStartStack + sizeof gStartStack, CLONE_VM | CLONE_VFORK | SIGCHLD, nullptr);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (gStartChannel >= 0)
        ::close(gStartChannel);
    if (started.reporter < 0 && started.channel >= 0) {
        ::close(started.channel);
        started.channel = -1;
    }
    return started;
}

bool Alive(pid_t reporter)
{
    int status = 0;
    return reporter > 0 && ::waitpid(reporter, &status, WNOHANG) == 0;
}

int64_t MonotonicMillis()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SendHeader(int channel, const FaultHeader& header, const int (&fds)[kHandedFds])
{
    char control[CMSG_SPACE(sizeof fds)] = {};
    iovec bytes = {const_cast<FaultHeader*>(&header), sizeof header};
    msghdr message = {};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&message);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof fds);
    std::memcpy(CMSG_DATA(rights), fds, sizeof fds);
    ssize_t sent = -1;
    do
        sent = ::sendmsg(channel, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(sizeof header) ||
           (sent > 0 && WriteAll(channel, reinterpret_cast<const char*>(&header) + sent, sizeof header - size_t(sent)));
}

// Waits for good: the fault may come at any time, or never.
bool ReceiveHeader(FaultHeader* header, int (&fds)[kHandedFds])
{
    char control[CMSG_SPACE(sizeof fds)] = {};
    iovec bytes = {header, sizeof *header};
    msghdr message = {};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = -1;
    do
        got = ::recvmsg(kChannelFd, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    const cmsghdr* rights = CMSG_FIRSTHDR(&message);
    if (got <= 0 || !rights || rights->cmsg_type != SCM_RIGHTS || rights->cmsg_len != CMSG_LEN(sizeof fds))
        return false;
    std::memcpy(fds, CMSG_DATA(rights), sizeof fds);
    return size_t(got) == sizeof *header || ReadAll(kChannelFd, reinterpret_cast<char*>(header) + got,
                                                    sizeof *header - size_t(got), kCrashReporterMillis);
}

// Safe in a signal handler.
bool HandOver(int channel, const FaultHeader& header, const int (&fds)[kHandedFds], const char* kit)
{
    return fds[kMapsSlot] >= 0 && fds[kFolderSlot] >= 0 && fds[kLogSlot] >= 0 && SendHeader(channel, header, fds) &&
           WriteAll(channel, kit, header.kitLength);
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

// The end of a wait for the reporter's next word; the fault's own deadline
// is kept beyond it.
int64_t WaitEnd(int64_t millis)
{
    ExtendCrashDeadline(uint32_t(millis / 1000) + kHandOverSpareSeconds);
    return MonotonicMillis() + millis;
}

// Until the reporter says its report is made: each word it gives (the
// first, then its asks for time) gives it time again, and so does any work
// it does meanwhile, however slowly a busy machine lets it. One that neither
// speaks nor works for its time hangs. Safe in a signal handler.
PreparedReporter AwaitReport(pid_t reporter)
{
    int64_t end = WaitEnd(kCrashReporterMillis);
    int64_t lastWord = MonotonicMillis();
    uint64_t worked = 0;
    for (;;) {
        uint32_t word = 0;
        if (AwaitCrashReporterWord(kAnswerSliceMillis, &word)) {
            if (word == kReportMadeWord)
                return PreparedReporter::kAnswered;
            end = WaitEnd(std::max<int64_t>(kCrashReporterMillis, int64_t(word) * 1000));
            lastWord = MonotonicMillis();
            continue;
        }
        ProcessState state = {};
        if (!ReadProcessState(reporter, &state) || !Alive(reporter))
            return PreparedReporter::kGone;
        if (IsStopped(state))
            return PreparedReporter::kStopped;
        if (state.ticks != worked) {
            worked = state.ticks;
            if (MonotonicMillis() + kCrashReporterMillis > end)
                end = WaitEnd(kCrashReporterMillis);
        }
        const int64_t now = MonotonicMillis();
        if (now >= end || now - lastWord >= kWorkingReporterMillis)
            return PreparedReporter::kSilent;
    }
}

// Hands the fault to the reporter and watches it until its report is made;
// one that does not make it is ended. Safe in a signal handler.
PreparedReporter HandTo(const Prepared& reporter, const ExceptionRecord& record)
{
    if (reporter.reporter <= 0)
        return PreparedReporter::kGone;
    const int log = gLog.load();
    const int fds[kHandedFds] = {::open("/proc/self/maps", O_RDONLY | O_CLOEXEC),
                                 ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                                 log >= 0 ? log : ::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    const int kitShown = gKitShown.load();
    const FaultHeader header = {kMagic,     gNote.load(), log >= 0 ? 1u : 0u, uint32_t(gKitLengths[kitShown]),
                                ::getpid(), gPreparedAtFault.load(), record};
    gChannel = reporter.channel;
    const PreparedReporter answer = HandOver(reporter.channel, header, fds, gKits[kitShown])
                                        ? AwaitReport(reporter.reporter)
                                        : PreparedReporter::kGone;
    for (const int fd : {fds[kMapsSlot], fds[kFolderSlot], log >= 0 ? -1 : fds[kLogSlot]}) {
        if (fd >= 0)
            ::close(fd);
    }
    if (answer == PreparedReporter::kAnswered)
        return answer;
    gChannel = -1;
    ::close(reporter.channel);
    ::kill(reporter.reporter, SIGKILL);
    return answer;
}

constexpr int kSessionSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

bool RegisterCrashReporter(CrashReporter reporter)
{
    gReporter = reporter;
    return true;
}

void RunCrashReporterIfAsked(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kReporterArgument) != 0) {
        if (argc > 0 && std::strlen(argv[0]) < sizeof gProgramName)
            std::strcpy(gProgramName, argv[0]);
        return;
    }
    // Seen as the program in a list of processes, not as the link it was started by.
    const char* name = std::strrchr(argv[0], '/');
    ::prctl(PR_SET_NAME, name ? name + 1 : argv[0]);
    // Until a fault, the end of the session is the program's to handle; then
    // the report's windows watch for it.
    for (const int number : kSessionSignals)
        ::signal(number, SIG_IGN);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Nobody is left to wait for a report of a process that is gone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const pid_t program = ::getppid();
    FaultHeader header = {};
    int fds[kHandedFds] = {-1, -1, -1};
    // The program's end without a fault closes the channel.
    if (!ReceiveHeader(&header, fds) || header.magic != kMagic || header.kitLength > kCrashReporterKitCapacity ||
        header.faulted != program || ::getppid() != program)
        ::_exit(0);
    for (const int number : kSessionSignals)
        ::signal(number, SIG_DFL);
    std::string kit(header.kitLength, '\0');
    if (header.kitLength > 0 && !ReadAll(kChannelFd, kit.data(), kit.size(), kCrashReporterMillis))
        ::_exit(2);
    // The faulted process's walk never gives more than there is room for;
    // a record that says so is not to be trusted further than that.
    header.record.FrameCount = std::clamp(header.record.FrameCount, 0, kMaxStackFrames);
    gFaultedMaps = ReadWhole(fds[kMapsSlot]);
    ::close(fds[kMapsSlot]);
    // Its report goes where the faulted process would have put it.
    if (::fchdir(fds[kFolderSlot]) != 0)
        ::_exit(2);
    ::close(fds[kFolderSlot]);
    gIsReporter = true;
    gChannel = kChannelFd;
    gNote = header.note;
    gPreparedAtFault = header.prepared;
    gLog = header.hasLog ? fds[kLogSlot] : -1;
    if (!header.hasLog)
        ::close(fds[kLogSlot]);
    if (!gReporter || !AskFaultedProcessForTime(0))
        ::_exit(2);
    gReporter(header.record, kit);
    ::_exit(0);
}

bool PrepareCrashReporterProcess()
{
    if (gIsReporter || !gReporter)
        return false;
    if (gPrepared.owner == ::getpid() && Alive(gPrepared.reporter))
        return true;
    gPrepared = StartReporter();
    return gPrepared.reporter > 0;
}

void EndCrashReporterProcess()
{
    if (gPrepared.owner != ::getpid() || gPrepared.reporter <= 0)
        return;
    ::close(gPrepared.channel);
    ::kill(gPrepared.reporter, SIGKILL);
    ::waitpid(gPrepared.reporter, nullptr, 0);
    gPrepared = Prepared{-1, -1, -1};
}

void SetCrashReporterKit(const std::string& kit)
{
    std::lock_guard<std::mutex> hold(gKitWriters);
    if (gKitFrozen)
        return;
    const int slot = 1 - gKitShown.load();
    gKitLengths[slot] = std::min(kit.size(), kCrashReporterKitCapacity);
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

PreparedReporter PreparedReporterAtFault() { return gPreparedAtFault; }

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
    // The one made ready at the start, unless this is a copy of the process
    // that made it; another, started now, where that one does not make the
    // report.
    if (gPrepared.owner == ::getpid()) {
        gPreparedAtFault = Alive(gPrepared.reporter) ? HandTo(gPrepared, record) : PreparedReporter::kGone;
        if (gPreparedAtFault == PreparedReporter::kAnswered)
            return gPrepared.reporter;
    }
    const Prepared started = StartReporter();
    return HandTo(started, record) == PreparedReporter::kAnswered ? started.reporter : -1;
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

bool TellFaultedProcessReportMade() { return AskFaultedProcessForTime(kReportMadeWord); }

bool HandFaultToCrashReporter(int channel, int folder, pid_t faulted, bool marked, const std::string& kit,
                              int frameCount)
{
    const int fds[kHandedFds] = {::open("/proc/self/maps", O_RDONLY | O_CLOEXEC), folder,
                                 ::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    FaultHeader header = {marked ? kMagic : ~kMagic, 0, 0, uint32_t(kit.size()), faulted, PreparedReporter::kAnswered,
                          ExceptionRecord{}};
    header.record.FrameCount = frameCount;
    const bool handed = HandOver(channel, header, fds, kit.data());
    for (const int fd : {fds[kMapsSlot], fds[kLogSlot]}) {
        if (fd >= 0)
            ::close(fd);
    }
    return handed;
}

} // namespace Platform
