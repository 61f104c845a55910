#include "tests/app/DesktopSession.h"

// After the test framework, whose names its macros would rename.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <sys/wait.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace AppTest {
namespace {

// The first start: full screen.
constexpr char kFirstStartSettings[] = "[SOFTWARE\\DravikGames\\Zentrova]\n";

// The windows the window manager looks after.
std::vector<Window> ClientWindows(Display* x)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> clients;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        clients.assign(windows, windows + count);
    }
    if (data)
        XFree(data);
    return clients;
}

// The window's WM_STATE as the window manager set it; -1 without one.
long WmState(Display* x, Window window)
{
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = -1;
    if (XGetWindowProperty(x, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
            Success &&
        data && count >= 1 && format == 32)
        state = long(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return state;
}

// The root's child that holds the window: the window manager's frame.
Window TopLevelOf(Display* x, Window window)
{
    for (;;) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, window, &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

// The frame of a client window that stands above every other one; the window
// manager keeps windows of its own above them, off the screen.
Window TopmostFrame(Display* x)
{
    std::set<Window> frames;
    for (Window client : ClientWindows(x))
        frames.insert(TopLevelOf(x, client));
    const std::vector<Window> shown = PlatformTest::PrivateXServer::ShownWindows(x);
    for (auto window = shown.rbegin(); window != shown.rend(); ++window) {
        if (frames.count(*window) > 0)
            return *window;
    }
    return None;
}

// What keeps the window from standing before the person: empty when it shows
// as a normal window, above every other one, with the keyboard's focus.
std::string NotInFront(Display* x, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes))
        return "the window is gone";
    std::string wrong;
    if (const long state = WmState(x, window); state != NormalState)
        wrong += "WM_STATE " + std::to_string(state) + "; ";
    if (attributes.map_state != IsViewable)
        wrong += "not viewable; ";
    if (TopmostFrame(x) != TopLevelOf(x, window))
        wrong += "not on top; ";
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    if (focus != window)
        wrong += "no focus; ";
    return wrong;
}

// Whether the window covers the whole screen.
bool CoversTheScreen(Display* x, Window window)
{
    XWindowAttributes attributes;
    Window child = None;
    int left = 0, top = 0;
    return XGetWindowAttributes(x, window, &attributes) &&
           XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child) && left <= 0 &&
           top <= 0 && left + attributes.width >= DisplayWidth(x, DefaultScreen(x)) &&
           top + attributes.height >= DisplayHeight(x, DefaultScreen(x));
}

// Minimises the window as its title bar's button does: by asking the window manager.
void Minimise(Display* x, Window window)
{
    XIconifyWindow(x, window, DefaultScreen(x));
    XFlush(x);
}

// Another program's window over the whole screen, which the person brought
// to the front and works in.
Window Cover(Display* x)
{
    const int width = DisplayWidth(x, DefaultScreen(x)), height = DisplayHeight(x, DefaultScreen(x));
    const Window cover =
        XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height), 0, 0, 0xFFFFFF);
    XStoreName(x, cover, "another program");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(x, cover, &hints);
    XSelectInput(x, cover, ButtonPressMask);
    XMapWindow(x, cover);
    XFlush(x);
    return cover;
}

// Brings the window to the front as a taskbar or Alt+Tab does: a pager's
// request, which the window manager takes whoever had the focus.
void BringToFront(Display* x, Window window)
{
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2;
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x);
}

// A click of the person's, which the window manager takes as the time of
// the latest user action: activation requests older than it may be refused.
void Click(Display* x, int left, int top)
{
    XTestFakeMotionEvent(x, DefaultScreen(x), left, top, CurrentTime);
    XTestFakeButtonEvent(x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(x, Button1, False, CurrentTime);
    XFlush(x);
}

enum class Away { Minimised, Covered };

struct Case {
    const char* name;
    const char* settings;
    bool fullScreen;
    Away away;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The game as a player runs it, with a window manager.
class ComeBack : public DesktopSession, public ::testing::WithParamInterface<Case> {
protected:
    ComeBack()
    {
        mAsOrdinaryUser = true;
        mWindowManager = true;
        mStartSettings = GetParam().settings;
    }
};

// The game was put out of sight (minimised, or under another program's
// window) and the person starts it again: the second copy hands over and
// ends, and the running game's window comes back, restored, in front and with the focus.
TEST_P(ComeBack, ASecondStartBringsTheGameToTheFront)
{
    AwaitTitle();
    const PlatformTest::XConnection connection;
    Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    Window game = None;
    std::string wrong;
    ASSERT_TRUE(WaitUntil(kEndBound, [&] {
        game = ShownWindowOf(x, mGame);
        wrong = game == None ? "no window listed" : NotInFront(x, game);
        return wrong.empty() && (!GetParam().fullScreen || CoversTheScreen(x, game));
    })) << "the started game is not in front: " << wrong << " output:\n" << Output();

    if (GetParam().away == Away::Minimised) {
        Minimise(x, game);
        ASSERT_TRUE(WaitUntil(kEndBound, [&] { return WmState(x, game) == IconicState; }))
            << "the window manager did not minimise the game";
    } else {
        const Window cover = Cover(x);
        // A new window need not take the focus from a full-screen one.
        ASSERT_TRUE(WaitUntil(kEndBound, [&] { return WmState(x, cover) == NormalState; }))
            << "the window manager did not take the other program's window";
        BringToFront(x, cover);
        ASSERT_TRUE(WaitUntil(kEndBound, [&] { return NotInFront(x, cover).empty(); }))
            << "the other program's window did not come to the front: " << NotInFront(x, cover);
        Click(x, DisplayWidth(x, DefaultScreen(x)) / 2, DisplayHeight(x, DefaultScreen(x)) / 2);
        XEvent clicked{};
        ASSERT_TRUE(WaitUntil(kEndBound, [&] { return XCheckTypedWindowEvent(x, cover, ButtonPress, &clicked); }))
            << "the click did not reach the other program's window";
    }

    const pid_t second = Launch(mRuntime, "second.txt");
    ASSERT_GT(second, 0);
    const std::optional<int> status = AwaitExit(second);
    ASSERT_TRUE(status) << "the second copy still runs; its output:\n" << LumoTest::ReadFile(mFolder / "second.txt");
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "status " << *status << "; output:\n" << LumoTest::ReadFile(mFolder / "second.txt");

    const bool back = WaitUntil(kEndBound, [&] {
        wrong = NotInFront(x, game);
        return wrong.empty();
    });
    EXPECT_TRUE(back) << "the game did not come back: " << wrong << " output:\n" << Output();
    if (back && GetParam().fullScreen) {
        EXPECT_TRUE(WaitUntil(kEndBound, [&] { return CoversTheScreen(x, game); })) << "not full screen again";
    }
    EXPECT_TRUE(GameRuns());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ComeBack,
    ::testing::Values(Case{"MinimisedWindow", kSettings, false, Away::Minimised},
                      Case{"CoveredWindow", kSettings, false, Away::Covered},
                      Case{"MinimisedFullScreen", kFirstStartSettings, true, Away::Minimised},
                      Case{"CoveredFullScreen", kFirstStartSettings, true, Away::Covered}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace AppTest
