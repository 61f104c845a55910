#include "platform/process/CrashSignals.h"

#include "platform/process/CrashReporterProcess.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/process/Log.h"
#include "platform/process/ModuleSymbols.h"
#include "platform/process/Process.h"
#include "platform/storage/TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <execinfo.h>
#include <fcntl.h>
#include <semaphore.h>
#include <setjmp.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof(kFatalSignals) / sizeof(kFatalSignals[0]));
// Until the filter first shows progress.
constexpr uint32_t kFirstDeadlineSeconds = 15;
// A fault inside the report itself.
constexpr int kSecondFaultExitCode = 3;
// What the filter may still finish once the reporter process has ended.
constexpr int64_t kAfterReporterMillis = 2000;
// How often the wait for the reporter process looks up.
constexpr int kReporterSliceMillis = 10;
// Room for the handler on a thread whose own stack has run out.
constexpr size_t kAltStackSize = 256 * 1024;

struct sigaction gPrevious[kSignalCount];
bool gInstalled = false;
std::atomic<ExceptionFilter> gFilter{nullptr};
std::atomic<SignalSafeReport> gFirstReport{nullptr};
std::atomic<bool> gOwnProcess{false};
std::atomic<FaultAction> gFaultAction{nullptr};

ExceptionRecord gRecord;
std::atomic<bool> gHandling{false};
std::atomic<pid_t> gFaultingThread{0};
std::atomic<pid_t> gReporterThreadId{0};
std::atomic<int64_t> gDeadlineMillis{0};
std::atomic<bool> gRecordReady{false};
std::atomic<bool> gReportDone{false};
std::atomic<bool> gQuit{false};
sem_t gWake;
// Where a fault inside the stack walk goes back to.
sigjmp_buf gWalkEscape;
std::atomic<bool> gWalking{false};

pid_t ThreadIdNow() { return pid_t(::syscall(SYS_gettid)); }

int64_t MonotonicMillis()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

uint32_t ExceptionCodeOf(int signal, const siginfo_t* info, uint64_t stackPointer)
{
    switch (signal) {
    case SIGSEGV: {
        // A fault right at the stack pointer is a stack that ran out.
        const uint64_t address = reinterpret_cast<uint64_t>(info->si_addr);
        const uint64_t distance = address > stackPointer ? address - stackPointer : stackPointer - address;
        return distance < 65536 ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
    }
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
        }
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                                          : EXCEPTION_ILLEGAL_INSTRUCTION;
    default:
        // abort(): the program declared that it cannot go on.
        return EXCEPTION_NONCONTINUABLE_EXCEPTION;
    }
}

void ReadContext(const void* raw, ThreadContext* context)
{
    *context = ThreadContext{};
#if defined(__x86_64__)
    const greg_t* r = static_cast<const ucontext_t*>(raw)->uc_mcontext.gregs;
    *context = ThreadContext{uint64_t(r[REG_RAX]), uint64_t(r[REG_RBX]), uint64_t(r[REG_RCX]), uint64_t(r[REG_RDX]),
                             uint64_t(r[REG_RSI]), uint64_t(r[REG_RDI]), uint64_t(r[REG_R8]),  uint64_t(r[REG_R9]),
                             uint64_t(r[REG_R10]), uint64_t(r[REG_R11]), uint64_t(r[REG_R12]), uint64_t(r[REG_R13]),
                             uint64_t(r[REG_R14]), uint64_t(r[REG_R15]), uint64_t(r[REG_RIP]), uint64_t(r[REG_RSP]),
                             uint64_t(r[REG_RBP]), uint64_t(r[REG_EFL]), uint16_t(r[REG_CSGSFS] & 0xFFFF),
                             uint16_t((r[REG_CSGSFS] >> 16) & 0xFFFF), uint16_t((r[REG_CSGSFS] >> 32) & 0xFFFF)};
#else
    (void)raw;
#endif
}

// The walk passes through this handler and the signal frame first: the stack
// proper starts at the faulting instruction. A stack that the walk cannot
// read (the fault may have wrecked it) faults again inside it: the handler
// then comes back here and the stack is the faulting instruction alone.
void ReadStack(ExceptionRecord* record)
{
    void* frames[kMaxStackFrames + 8];
    volatile int count = 0;
    sigset_t before;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &before);
    if (::sigsetjmp(gWalkEscape, 1) == 0) {
        sigset_t fatal;
        ::sigemptyset(&fatal);
        for (int each : kFatalSignals)
            ::sigaddset(&fatal, each);
        ::pthread_sigmask(SIG_UNBLOCK, &fatal, nullptr);
        gWalking = true;
        count = ::backtrace(frames, kMaxStackFrames + 8);
    }
    gWalking = false;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    int start = 0;
    while (start < count && reinterpret_cast<uint64_t>(frames[start]) != record->ExceptionAddress)
        ++start;
    record->FrameCount = 0;
    if (start == count) {
        record->Frames[record->FrameCount++] = record->ExceptionAddress;
        return;
    }
    for (int i = start; i < count && record->FrameCount < kMaxStackFrames; ++i)
        record->Frames[record->FrameCount++] = reinterpret_cast<uint64_t>(frames[i]);
}

// Holds the calling thread until the report is over or its time has run out.
void WaitForReport()
{
    const timespec slice = {0, 10 * 1000 * 1000};
    while (!gReportDone.load() && MonotonicMillis() < gDeadlineMillis.load())
        ::nanosleep(&slice, nullptr);
}

// Until the reporter process ends; it must ask for time as the filter
// does, or it is cut off. A signal that ends the session closes its windows.
void AwaitReporterProcess(pid_t reporter)
{
    bool told = false;
    for (;;) {
        // Every word that came, lest the reporter's asking ever fill the channel.
        uint32_t seconds = 0;
        bool heard = false;
        while (AwaitCrashReporterWord(heard ? 0 : kReporterSliceMillis, &seconds)) {
            ExtendCrashDeadline(seconds);
            heard = true;
        }
        int status = 0;
        const pid_t ended = ::waitpid(reporter, &status, WNOHANG);
        if (ended == reporter || (ended < 0 && errno == ECHILD))
            return;
        if (!told && EndSessionSignalled()) {
            ::kill(reporter, SIGTERM);
            told = true;
        }
        if (MonotonicMillis() >= gDeadlineMillis.load()) {
            ::kill(reporter, SIGKILL);
            ::waitpid(reporter, &status, 0);
            return;
        }
        // A channel the reporter has closed no longer waits.
        const timespec slice = {0, kReporterSliceMillis * 1000 * 1000};
        if (!heard)
            ::nanosleep(&slice, nullptr);
    }
}

// Everything here is safe in a signal handler.
void OnFatalSignal(int signal, siginfo_t* info, void* raw)
{
    const pid_t self = ThreadIdNow();
    if (gHandling.exchange(true)) {
        if (self == gFaultingThread.load() && gWalking.load())
            ::siglongjmp(gWalkEscape, 1);
        // A fault inside the report ends the process at once; a fault of
        // another thread waits for the report that is running.
        if (self == gFaultingThread.load() || self == gReporterThreadId.load())
            ::_exit(kSecondFaultExitCode);
        WaitForReport();
        ::_exit(kSecondFaultExitCode);
    }
    // Before anything that could fault or hang: from here on the reporter
    // keeps the time, and threads that fault meanwhile wait for this report.
    gDeadlineMillis = MonotonicMillis() + int64_t(kFirstDeadlineSeconds) * 1000;
    gFaultingThread = self;
    const bool handOver = gFilter.load() && gReporterThreadId.load() != 0 && self != gReporterThreadId.load();
    if (handOver)
        ::sem_post(&gWake);
    if (FaultAction action = gFaultAction.load())
        action();
    ReadContext(raw, &gRecord.Context);
    gRecord.ExceptionAddress = gRecord.Context.Rip;
    gRecord.ExceptionCode = ExceptionCodeOf(signal, info, gRecord.Context.Rsp);
    gRecord.ThreadId = uint32_t(self);
    ReadStack(&gRecord);

    if (SignalSafeReport first = gFirstReport.load())
        first(gRecord);
    SayLastWords("A fault ended the program");
    // The hand-over keeps the deadline beyond each of its waits for a
    // reporter, which may be slow on a busy machine; the filter's own time
    // begins once the report is made or the filter must make it.
    pid_t reporter = -1;
    if (gOwnProcess) {
        reporter = StartCrashReporterProcess(gRecord);
        gDeadlineMillis = MonotonicMillis() + int64_t(kFirstDeadlineSeconds) * 1000;
    }
    gRecordReady = true;
    if (reporter > 0) {
        AwaitReporterProcess(reporter);
        const int64_t grace = MonotonicMillis() + kAfterReporterMillis;
        if (gDeadlineMillis.load() > grace)
            gDeadlineMillis = grace;
    }
    if (handOver)
        WaitForReport();

    // The system's own handling ends the process as the fault would have.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void ReporterLoop()
{
    // Made by this thread, which lives while the handler is installed, the
    // reporter process ends with it; and the program's own threads (its
    // main thread, whose children a watcher may look for) have no child of it.
    // One that cannot start now is tried again at the fault.
    if (gOwnProcess)
        PrepareCrashReporterProcess();
    gReporterThreadId = ThreadIdNow();
    while (::sem_wait(&gWake) != 0 && errno == EINTR) {
    }
    if (gQuit) {
        gReporterThreadId = 0;
        return;
    }
    // A faulting thread stuck on its way to the record (in the walk, say)
    // must not keep the process alive either.
    const timespec slice = {0, 10 * 1000 * 1000};
    while (!gRecordReady.load()) {
        if (MonotonicMillis() >= gDeadlineMillis.load())
            ::_exit(kSecondFaultExitCode);
        ::nanosleep(&slice, nullptr);
    }
    if (ExceptionFilter filter = gFilter.load())
        filter(gRecord);
    gReportDone = true;
    // The reporter process would end with this thread; the faulted one ends
    // the process once the reporter is done.
    while (CrashReporterRunning())
        ::pause();
}

void Install()
{
    ::sem_init(&gWake, 0, 0);
    // The first walk loads the unwinder; the handler must not be the one to do it.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    static thread_local const AlternateSignalStack installerStack;

    struct sigaction action = {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &action, &gPrevious[i]);

    gQuit = false;
    gReporterThreadId = 0;
    // Left to run until the process ends: nothing may wait for it at exit.
    StartThread(ReporterLoop).detach();
    // The handler hands over only once the reporter is listening.
    const timespec slice = {0, 1000 * 1000};
    while (gReporterThreadId.load() == 0)
        ::nanosleep(&slice, nullptr);
    gInstalled = true;
}

// Made again whenever the modules have changed since.
ModuleSymbols& FaultedModules()
{
    static std::mutex guard;
    static std::string maps;
    static std::unique_ptr<ModuleSymbols> modules;
    std::lock_guard<std::mutex> hold(guard);
    std::string now = FaultedProcessMaps();
    if (!modules || now != maps) {
        modules = std::make_unique<ModuleSymbols>(now);
        maps = std::move(now);
    }
    return *modules;
}

} // namespace

AlternateSignalStack::AlternateSignalStack() : mMemory(new char[kAltStackSize]), mPrevious{}
{
    stack_t own = {};
    own.ss_sp = mMemory.get();
    own.ss_size = kAltStackSize;
    ::sigaltstack(&own, &mPrevious);
}

AlternateSignalStack::~AlternateSignalStack() { ::sigaltstack(&mPrevious, nullptr); }

ExceptionFilter SetUnhandledExceptionFilter(ExceptionFilter filter, SignalSafeReport first, bool ownProcess)
{
    gFirstReport = first;
    gOwnProcess = ownProcess;
    const ExceptionFilter previous = gFilter.exchange(filter);
    if (!gInstalled)
        Install();
    return previous;
}

void SetFaultAction(FaultAction action) { gFaultAction = action; }

void RemoveUnhandledExceptionFilter()
{
    if (!gInstalled)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
    gQuit = true;
    ::sem_post(&gWake);
    // A later install starts a reporter of its own on a fresh semaphore.
    const timespec slice = {0, 1000 * 1000};
    for (int i = 0; i < 1000 && gReporterThreadId.load() != 0; ++i)
        ::nanosleep(&slice, nullptr);
    gFilter = nullptr;
    gFirstReport = nullptr;
    gOwnProcess = false;
    EndCrashReporterProcess();
    gInstalled = false;
}

void ExtendCrashDeadline(uint32_t seconds)
{
    if (AskFaultedProcessForTime(seconds))
        return;
    gDeadlineMillis = MonotonicMillis() + int64_t(seconds) * 1000;
}

bool WriteFileFromSignal(const char* path, const char* bytes, size_t length)
{
    // The bytes go to a file of their own first and then take the name, so
    // that the name shows a whole report at every moment and a link by that
    // name is replaced, not written through. The process's number is the
    // temporary's tag: no other process writes by that name now.
    char tag[kTemporaryTagLength];
    MakeTemporaryTag(uint64_t(::getpid()), tag);
    char temporary[4096];
    if (!MakeTemporaryName(path, tag, temporary, sizeof temporary))
        return false;

    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temporary, kFlags, 0644);
    // One left by an earlier process of the same number.
    if (fd < 0 && errno == EEXIST && ::unlink(temporary) == 0)
        fd = ::open(temporary, kFlags, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < length) {
        const ssize_t count = ::write(fd, bytes + written, length - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += size_t(count);
    }
    const bool whole = written == length && ::fsync(fd) == 0;
    if (::close(fd) == 0 && whole && ::rename(temporary, path) == 0)
        return true;
    ::unlink(temporary);
    return false;
}

bool GetLogicalAddress(uint64_t address, std::string* modulePath, uint32_t* section, uint32_t* offset)
{
    return FaultedModules().LogicalAddress(address, modulePath, section, offset);
}

bool GetSymbolFromAddress(uint64_t address, std::string* name, uint64_t* displacement)
{
    std::string symbol;
    if (!FaultedModules().Symbol(address, &symbol, displacement))
        return false;
    if (!UnDecorateSymbolName(symbol, name))
        *name = symbol;
    return true;
}

bool UnDecorateSymbolName(const std::string& decorated, std::string* readable)
{
    int status = 0;
    char* text = abi::__cxa_demangle(decorated.c_str(), nullptr, nullptr, &status);
    if (status == 0 && text)
        *readable = text;
    std::free(text);
    return status == 0;
}

std::string GetSystemVersionText()
{
    utsname system = {};
    if (::uname(&system) != 0)
        return std::string();
    return std::string(system.sysname) + " " + system.release + " " + system.version + " " + system.machine;
}

} // namespace Platform
