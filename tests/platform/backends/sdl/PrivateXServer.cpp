#include "tests/platform/backends/sdl/PrivateXServer.h"

#include "tests/support/ForkedChild.h"
#include "tests/support/HangBound.h"

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace PlatformTest {

namespace {

constexpr int kLookMs = 20;

// The test's own connections, and the handler errors went to before.
std::mutex gOwnMutex;
std::set<Display*> gOwn;
XErrorHandler gPrevious = nullptr;

int OnError(Display* display, XErrorEvent* error)
{
    {
        std::lock_guard<std::mutex> lock(gOwnMutex);
        if (gOwn.count(display) > 0)
            return 0;
    }
    return gPrevious ? gPrevious(display, error) : 0;
}

// The child, or -1 with why it could not be started. It ends with the
// thread that started it, the test's, however that ends (an abort, a kill
// at a test runner's bound), so that no server is left running after its test.
pid_t Spawn(std::vector<std::string> arguments, std::string* failure)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Tells why the program could not be run; closed unwritten by a run that began.
    int told[2];
    if (pipe2(told, O_CLOEXEC) != 0) {
        *failure = arguments[0] + " could not be started (" + std::strerror(errno) + ")";
        return -1;
    }
    const pid_t starter = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(told[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != starter)
            _exit(1);
        execvp(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = write(told[1], &error, sizeof error);
        _exit(127);
    }
    close(told[1]);
    int error = 0;
    if (child < 0) {
        error = errno;
    } else {
        ssize_t got = 0;
        do
            got = read(told[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        if (got == sizeof error)
            waitpid(child, nullptr, 0);
        else
            error = 0;
    }
    close(told[0]);
    if (error == 0)
        return child;
    *failure = arguments[0] + " could not be started (" + std::strerror(error) + ")";
    return -1;
}

// How a child that ended did so, for the message that says it ended.
std::string HowItEnded(pid_t child)
{
    siginfo_t ended{};
    if (child <= 0 || waitid(P_PID, id_t(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == 0)
        return "";
    return ended.si_code == CLD_EXITED ? " with status " + std::to_string(ended.si_status)
                                       : " on signal " + std::to_string(ended.si_status);
}

// Asks the server on a connection of its own until the answer is yes or
// what would bring it no longer may.
bool WaitUntil(const std::function<bool()>& coming, const std::function<bool(Display*)>& seen)
{
    const XConnection connection;
    Display* display = connection.get();
    bool yes = false;
    while (display && !(yes = seen(display)) && coming())
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    return yes;
}

// The choice of a person with no X server at all, named in the testing notes.
bool DesktopTestsSkipped()
{
    const char* skip = std::getenv("LUMO_SKIP_DESKTOP_TESTS");
    return skip && std::string(skip) == "1";
}

void Stop(pid_t child)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

} // namespace

XConnection::XConnection() : mDisplay(XOpenDisplay(nullptr))
{
    if (mDisplay) {
        std::lock_guard<std::mutex> lock(gOwnMutex);
        gOwn.insert(mDisplay);
        // Put first again each time: a handler set since (the program's own,
        // in a test that runs it here) gets what is not ours.
        const XErrorHandler previous = XSetErrorHandler(OnError);
        if (previous != OnError)
            gPrevious = previous;
    }
}

XConnection::~XConnection()
{
    if (!mDisplay)
        return;
    // Errors of requests still in flight come in while it is known as ours.
    XSync(mDisplay, False);
    {
        std::lock_guard<std::mutex> lock(gOwnMutex);
        gOwn.erase(mDisplay);
    }
    XCloseDisplay(mDisplay);
}

pid_t OwnerOf(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t owner = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 1 && format == 32)
        owner = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return owner;
}

void AskToClose(Display* x, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &close);
    XFlush(x);
}

ShownWindowWatch::ShownWindowWatch()
{
    if (Display* display = mConnection.get()) {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
}

const std::vector<ShownWindowWatch::Shown>& ShownWindowWatch::Read()
{
    Display* display = mConnection.get();
    if (!display)
        return mShown;
    // The round trip brings every map the server made before it.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const Window window = event.xmap.window;
        if (event.type != MapNotify ||
            std::any_of(mShown.begin(), mShown.end(), [&](const Shown& seen) { return seen.window == window; }))
            continue;
        char* name = nullptr;
        const std::string title = XFetchName(display, window, &name) && name ? name : "";
        if (name)
            XFree(name);
        mShown.push_back(Shown{window, title, OwnerOf(display, window)});
    }
    return mShown;
}

std::vector<Window> PrivateXServer::ShownWindows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> shown;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                shown.push_back(children[i]);
        }
        XFree(children);
    }
    return shown;
}

bool PrivateXServer::WindowShown(Display* display, const std::string& title)
{
    const std::vector<Window> shown = ShownWindows(display);
    return std::any_of(shown.begin(), shown.end(), [&](Window window) {
        char* name = nullptr;
        const bool titled = XFetchName(display, window, &name) && name && title == name;
        if (name)
            XFree(name);
        return titled;
    });
}

PrivateXServer::PrivateXServer(bool windowManager, const std::string& screen)
{
    if (DesktopTestsSkipped()) {
        mFailure = "skipped by LUMO_SKIP_DESKTOP_TESTS=1";
        return;
    }
    StartServer(screen);
    if (mFailure.empty() && windowManager)
        StartWindowManager();
    // A desktop test that could not run has tested nothing: it fails, and
    // does not pass for one that ran.
    if (!mFailure.empty())
        [this] { FAIL() << mFailure << " (./check.sh installs what the desktop tests need; "
                                       "LUMO_SKIP_DESKTOP_TESTS=1 skips them on a machine without an X server)"; }();
}

PrivateXServer::~PrivateXServer()
{
    Stop(mWindowManager);
    Stop(mServer);
}

void PrivateXServer::EndServer()
{
    // A server's end takes its window manager along.
    Stop(mWindowManager);
    mWindowManager = -1;
    Stop(mServer);
    mServer = -1;
}

bool PrivateXServer::WaitForShownWindow(const std::function<bool()>& coming)
{
    // Without a process of its own to bring it (the box of the process that waits, say), only a hang keeps it away.
    return WaitUntil(coming ? coming : std::function<bool()>(LumoTest::WithinHangBound()), [](Display* display) { return !ShownWindows(display).empty(); });
}

int PrivateXServer::DestroyShownWindows()
{
    const XConnection connection;
    Display* display = connection.get();
    if (!display)
        return 0;
    const std::vector<Window> shown = ShownWindows(display);
    for (Window window : shown)
        XDestroyWindow(display, window);
    return int(shown.size());
}

bool PrivateXServer::WaitForPicture(const std::function<XWindow(XDisplay*)>& window,
                                    const std::function<bool()>& coming)
{
    return WaitUntil(coming, [&](Display* display) {
        const Window shown = window(display);
        XWindowAttributes attributes;
        if (shown == None || !XGetWindowAttributes(display, shown, &attributes) ||
            attributes.map_state != IsViewable)
            return false;
        // Fails, and is asked again, while the window stands partly off the screen.
        XImage* image = XGetImage(display, shown, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                  AllPlanes, ZPixmap);
        bool drawn = false;
        for (int y = 0; image && y < attributes.height && !drawn; ++y) {
            for (int x = 0; x < attributes.width && !drawn; ++x)
                drawn = XGetPixel(image, x, y) != 0;
        }
        if (image)
            XDestroyImage(image);
        return drawn;
    });
}

void PrivateXServer::StartServer(const std::string& screen)
{
    int ends[2];
    if (pipe(ends) != 0) {
        mFailure = std::string("no pipe for Xvfb's display (") + std::strerror(errno) + ")";
        return;
    }
    // The server picks a free display and writes its number to the pipe,
    // however long a busy machine makes it take, unless it ends. It lives on
    // as it is when its last client goes (a game killed while the test looks
    // away), as a desktop's does: one that resets meanwhile turns away the
    // next connection, the test's or the next game's.
    mServer = Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", screen, "-nolisten", "tcp",
                     "-noreset"},
                    &mFailure);
    close(ends[1]);
    std::string number;
    pollfd waiting{ends[0], POLLIN, 0};
    for (char c = 0; LumoTest::ChildRuns(mServer) && c != '\n';) {
        if (poll(&waiting, 1, kLookMs) > 0 && read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    close(ends[0]);
    if (mServer > 0 && number.empty())
        mFailure = "Xvfb ended before it named its display" + HowItEnded(mServer);
    if (!mFailure.empty())
        return;
    mDisplay.emplace("DISPLAY", (":" + number).c_str());
}

void PrivateXServer::StartWindowManager()
{
    mWindowManager = Spawn({"openbox"}, &mFailure);
    if (mWindowManager <= 0)
        return;
    // Ready once it answers a request through its event loop: owning the
    // screen's manager selection is not enough. Openbox has been seen to leave
    // what came while it started unread until something more came, a new
    // window's map among it, so that the window's owner waited for good.
    Window asking = None;
    const bool answered = WaitUntil([this] { return LumoTest::ChildRuns(mWindowManager); }, [&](Display* display) {
        const Window root = DefaultRootWindow(display);
        const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
        if (asking == None)
            asking = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool told = XGetWindowProperty(display, asking, extents, 0, 4, False, AnyPropertyType, &type, &format,
                                             &count, &after, &data) == Success &&
                          type != None;
        if (data)
            XFree(data);
        if (told)
            return true;
        // Asked again each time, so that each request wakes it anew.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = asking;
        request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
        request.xclient.format = 32;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush(display);
        return false;
    });
    if (!answered)
        mFailure = "the window manager, openbox, ended before it managed the screen" + HowItEnded(mWindowManager);
}

} // namespace PlatformTest
