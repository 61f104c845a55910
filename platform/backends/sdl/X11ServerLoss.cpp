#include "platform/backends/sdl/X11ServerLoss.h"

#include "platform/process/Log.h"
#include "platform/process/Process.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <setjmp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace Platform {

namespace {

// Longer than a quit takes, loading thread and all.
constexpr auto kGrace = std::chrono::seconds(10);
constexpr int kLostExitCode = 1;
// How long a wait for an event looks at its connection before it asks again
// whether the server went.
constexpr int kEventLookMs = 10;

std::atomic<pid_t> gOwner{0};
std::atomic<bool> gLost{false};
// The first protocol error's codes; none for a broken connection.
std::atomic<int> gErrorCode{0};
std::atomic<int> gRequestCode{0};

// Copies inherit the handlers along with everything else; a process that
// watches nothing counts as one.
bool InCopy() { return ::getpid() != gOwner.load(); }

// Returning lets a call of ours that met the break go back to its caller,
// which takes what it got as a failure.
void GoOnAfterBreak(::Display*, void*) {}

// Where a call into the library that this thread makes ends should its
// connection break; null outside such a call.
thread_local sigjmp_buf* tCutShort = nullptr;

// Makes the call, left where a break of a connection meets it: false then.
bool CallCutShort(void (*call)(void* context), void* context)
{
    // One made from within another is cut short with it.
    if (tCutShort) {
        call(context);
        return true;
    }
    sigjmp_buf cutShort;
    if (sigsetjmp(cutShort, 0) != 0) {
        tCutShort = nullptr;
        return false;
    }
    tCutShort = &cutShort;
    call(context);
    tCutShort = nullptr;
    return true;
}

// The quit cut short says so: on standard error at once, and in the log
// where it can be written within a moment (the quit may be stuck in the
// log's own writing).
[[noreturn]] void CutTheQuitShort()
{
    static const char kWhy[] = "The quit after the X server went away had not finished 10 s later: the game ends "
                               "with exit code 1";
    ::write(STDERR_FILENO, kWhy, sizeof(kWhy) - 1);
    ::write(STDERR_FILENO, "\n", 1);
    // A start that has yet to take its log leaves its kept lines with it.
    SayLastWords(kWhy);
    static std::atomic<bool> logged{false};
    StartThread([] {
        LogLine(kWhy);
        logged = true;
    }).detach();
    for (int waited = 0; waited < 100 && !logged; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::_exit(kLostExitCode);
}

void Lose()
{
    if (!gLost.exchange(true)) {
        StartThread([] {
            std::this_thread::sleep_for(kGrace);
            CutTheQuitShort();
        }).detach();
    }
}

int OnBrokenConnection(::Display*)
{
    if (InCopy())
        ::_exit(kLostExitCode);
    Lose();
    if (tCutShort)
        ::siglongjmp(*tCutShort, 1);
    return 0;
}

// Errors SDL expects are caught by handlers it sets around the calls that
// may meet them; what reaches this one ended the program before it was set.
int OnProtocolError(::Display*, XErrorEvent* error)
{
    if (InCopy())
        ::_exit(kLostExitCode);
    int none = 0;
    if (gErrorCode.compare_exchange_strong(none, error->error_code))
        gRequestCode.store(error->request_code);
    Lose();
    return 0;
}

} // namespace

void WatchX11Connections()
{
    // A copy that starts a desktop of its own owns its connections.
    if (gOwner.exchange(::getpid()) == ::getpid())
        return;
    // A write on a connection whose server went would end the process on
    // the spot; ignored, it fails, and the connection counts as broken.
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(OnBrokenConnection);
    // SDL keeps the handler it finds and passes on what it does not expect.
    XSetErrorHandler(OnProtocolError);
}

bool X11ServerLost() { return gLost.load(); }

bool X11Call(void (*call)(void* context), void* context)
{
    return !X11ServerLost() && CallCutShort(call, context) && !X11ServerLost();
}

std::string X11LossCause()
{
    const int code = gErrorCode.load();
    if (code == 0)
        return "the X server went away";
    return "the X server refused request " + std::to_string(gRequestCode.load()) + " with error " +
           std::to_string(code) + " (a window of ours destroyed by another program?)";
}

} // namespace Platform

// Every connection of the process opens here, SDL's own among them, so that
// each is told before its first request what to do when it breaks: Xlib reads
// that before it calls the handler, too late to set it there. A server that
// goes while the connection opens (Xlib asks it for its settings before it
// returns) leaves the opening there and then, which fails: Xlib's own exit
// would end the process before the program could say why.
extern "C" ::Display* XOpenDisplay(const char* name)
{
    using Open = ::Display* (*)(const char*);
    static const auto open = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "XOpenDisplay"));
    if (!open)
        return nullptr;
    if (Platform::InCopy())
        return open(name);
    struct Opening {
        const char* name;
        ::Display* display;
    } opening{name, nullptr};
    Platform::CallCutShort(
        [](void* context) {
            auto* each = static_cast<Opening*>(context);
            each->display = open(each->name);
        },
        &opening);
    if (opening.display)
        XSetIOErrorExitHandler(opening.display, Platform::GoOnAfterBreak, nullptr);
    return opening.display;
}

// Xlib's own wait turns round a broken connection for good, its display
// locked: the wait (for a window to map, say) ends once the server is gone,
// with an event of no kind.
extern "C" int XIfEvent(::Display* display, XEvent* event, Bool (*predicate)(::Display*, XEvent*, XPointer),
                        XPointer argument)
{
    while (!XCheckIfEvent(display, event, predicate, argument)) {
        if (Platform::X11ServerLost()) {
            *event = XEvent{};
            return 0;
        }
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        ::poll(&readable, 1, Platform::kEventLookMs);
    }
    return 0;
}
