#pragma once

#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib's display, named without its header, whose macros clash with the test
// framework's.
struct _XDisplay;

namespace PlatformTest {

using XDisplay = ::_XDisplay;
// Xlib's Window.
using XWindow = unsigned long;

// A connection of the test's own to the display. An error on it (a window
// that went between a listing and a look at it) fails the call that met it
// rather than ending the test process as Xlib's default would, which would
// leave its server and the program under test running.
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Null when the display cannot be reached.
    XDisplay* get() const { return mDisplay; }

private:
    XDisplay* mDisplay;
};

// The process a window says it belongs to (its _NET_WM_PID); 0 where it says
// nothing or is gone.
pid_t OwnerOf(XDisplay* display, XWindow window);
// What the window's close button sends.
void AskToClose(XDisplay* x, XWindow window);

// Every top-level window that clients show on a display without a window
// manager from the watch's making on, each once, in the order shown, with its
// title and owner as they were when the watch read them: empty and 0 for one
// that was gone by then. One shown however briefly is among them once the
// watch has read after its client showed it (after the client's end, say).
class ShownWindowWatch {
public:
    struct Shown {
        XWindow window;
        std::string title;
        pid_t owner;
    };

    ShownWindowWatch();
    ShownWindowWatch(const ShownWindowWatch&) = delete;
    ShownWindowWatch& operator=(const ShownWindowWatch&) = delete;

    // Those shown up to now.
    const std::vector<Shown>& Read();

private:
    XConnection mConnection;
    std::vector<Shown> mShown;
};

inline void PrintTo(const ShownWindowWatch::Shown& shown, std::ostream* out)
{
    *out << "window 0x" << std::hex << shown.window << std::dec << " \"" << shown.title << "\" of process "
         << shown.owner;
}

// An X server of the test's own (Xvfb, a screen of 1024 x 768 at 24 bits a
// pixel unless told otherwise as "WIDTHxHEIGHTxDEPTH"), optionally with a
// window manager, made the process's display while it lives, the only one
// the desktop library may choose, with settings and caches of its own for the
// desktop's programs and libraries (the window manager's, the GL's); the
// environment before is put back after. Both end with the test, also with a
// test program that aborts or is killed. A server or window manager that
// does not start fails the running test with the cause; with
// LUMO_SKIP_DESKTOP_TESTS=1 none is started, and the test is to skip itself.
class PrivateXServer {
public:
    explicit PrivateXServer(bool windowManager, const std::string& screen = "1024x768x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when the server (and the window manager asked for) runs; else why
    // not, the test then being failed or skipped by choice.
    const std::string& Failure() const { return mFailure; }
    // Ends the server under its clients, as a log-out or a crash of the server would.
    void EndServer();
    // The windows of clients shown on the screen (with no window manager, the
    // top-level ones are the root's children).
    static std::vector<XWindow> ShownWindows(XDisplay* display);
    // Whether a window of that title is among them.
    static bool WindowShown(XDisplay* display, const std::string& title);
    // Waits until a window of some client shows on the server: while the
    // condition holds (the program to show it still runs, however slow the
    // machine) or, without one, until only a hang could keep it away; false
    // when none showed.
    static bool WaitForShownWindow(const std::function<bool()>& coming = {});
    // Destroys every window shown on the screen from a connection of its
    // own, as another program may; how many there were.
    static int DestroyShownWindows();
    // Waits, while the condition holds, until something is drawn (a pixel
    // that is not black) in the window that the finder names (None while
    // there is none); false when nothing was.
    static bool WaitForPicture(const std::function<XWindow(XDisplay*)>& window, const std::function<bool()>& coming);

private:
    void StartServer(const std::string& screen);
    void StartWindowManager();

    // What a developer's desktop sets would take the desktop library
    // elsewhere, and the desktop's programs to the developer's own files.
    LumoTest::TempFolder mDesktopFolder;
    LumoTest::ScopedVariable mConfig{"XDG_CONFIG_HOME", (mDesktopFolder / "config").c_str()};
    LumoTest::ScopedVariable mCache{"XDG_CACHE_HOME", (mDesktopFolder / "cache").c_str()};
    LumoTest::ScopedVariable mWayland{"WAYLAND_DISPLAY", nullptr};
    LumoTest::ScopedVariable mDriver{"SDL_VIDEODRIVER", nullptr};
    std::optional<LumoTest::ScopedVariable> mDisplay;
    std::string mFailure;
    pid_t mServer = -1;
    pid_t mWindowManager = -1;
};

} // namespace PlatformTest
