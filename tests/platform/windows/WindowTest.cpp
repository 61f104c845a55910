/*
 * Exercises the headless Windows layer through a fixture that creates windows of a registered
 * class, records the messages their procedure receives, and stands in for the desktop. A test
 * calls the Win32-style functions, then drains the recorded messages with TakeCalls or Pump and
 * filters them with Only to the kinds it checks, so each expectation sees messages in delivery
 * order. mDesktop both injects what a desktop would do (moves, minimising, keys, close requests)
 * and reports the native state the layer handed it, so each test checks the translation in both
 * directions.
 */
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/VirtualKeys.h"
#include "platform/windows/Window.h"
#include "tests/platform/windows/WindowFixture.h"
#include "tests/support/LoggedLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {

using Windows = WindowFixture;

TEST_F(Windows, CreationSendsCreateAndKnowsItsClass)
{
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    // Creation alone delivers exactly one message to the procedure, WM_CREATE, addressed to the
    // handle that creation returns.
    std::vector<MSG> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, WM_CREATE);
    EXPECT_EQ(calls[0].hwnd, window);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(mDesktop.WindowState(window), std::nullopt); // not shown yet

    std::vector<std::string> logged;
    {
        // The logger captures only while it lives, so its lines are copied out before the scope
        // closes.
        const LumoTest::LoggedLines log;
        EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 10, 10), nullptr);
        logged = log.Lines();
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("NoSuchClass"), std::string::npos);

    // A procedure that answers WM_CREATE with -1 refuses creation: no handle comes back, yet the
    // window still gets WM_DESTROY after WM_CREATE.
    AnswerWith(WM_CREATE, -1);
    EXPECT_EQ(MakeWindow(), nullptr);
    EXPECT_EQ(Only(TakeCalls(), {WM_CREATE, WM_DESTROY}).size(), 2u);

    // A class named "testwindow" is already registered for these tests, so a second registration
    // under that name fails.
    WNDCLASSA again;
    again.lpfnWndProc = DefWindowProcA;
    again.lpszClassName = "testwindow";
    EXPECT_FALSE(RegisterClassA(&again));
}

TEST_F(Windows, OuterAndClientGeometry)
{
    RECT outer{0, 0, 800, 600};
    // The framed style adds 6 pixels of width and 29 of height; the client origin found below at
    // (67, 90) for a window at (64, 64) puts 3 on each side, 26 above and so 3 below.
    ASSERT_TRUE(AdjustWindowRect(&outer, kFramed));
    EXPECT_EQ(outer.right - outer.left, 806);
    EXPECT_EQ(outer.bottom - outer.top, 629);
    RECT popup{0, 0, 800, 600};
    // A popup has no frame, so its rectangle comes back unchanged.
    AdjustWindowRect(&popup, WS_POPUP);
    EXPECT_EQ(popup.right, 800);
    EXPECT_EQ(popup.left, 0);

    HWND window = MakeWindow(64, 64, 806, 629);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    EXPECT_EQ(origin.x, 67);
    EXPECT_EQ(origin.y, 90);

    ASSERT_TRUE(MoveWindow(window, 100, 64, 806, 629, true));
    // Moving without resizing reports only WM_MOVE, whose x is the new client origin, 100 + 3 =
    // 103.
    std::vector<MSG> calls = Only(Pump(), {WM_MOVE, WM_SIZE});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, WM_MOVE);
    EXPECT_EQ(GET_X_LPARAM(calls[0].lParam), 103);
    // Keeping the position but shrinking the outer size reports only WM_SIZE, carrying the client
    // size 406 - 6 by 329 - 29.
    MoveWindow(window, 100, 64, 406, 329, false);
    calls = Only(Pump(), {WM_MOVE, WM_SIZE});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, WM_SIZE);
    EXPECT_EQ(calls[0].lParam, MAKELPARAM(400, 300));
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.bottom, 64 + 329);

    // The desktop moving the window: client origin (200, 150).
    mDesktop.InjectWindowEvent(window, NativeEvent::Kind::Moved, 200, 150);
    // The repeated move to the same place is reported once, and the normal outer position is
    // derived back from the client origin: 200 - 3 = 197 and 150 - 26 = 124.
    mDesktop.InjectWindowEvent(window, NativeEvent::Kind::Moved, 200, 150);
    calls = Only(Pump(), {WM_MOVE});
    ASSERT_EQ(calls.size(), 1u);
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, uint32_t(SW_SHOWNORMAL));
    EXPECT_EQ(placement.rcNormalPosition.left, 197);
    EXPECT_EQ(placement.rcNormalPosition.top, 124);
}

TEST_F(Windows, ShowingActivatesAndTheDesktopTakesTheFocusAway)
{
    HWND main = MakeWindow();
    HWND hidden = CreateWindowExA(0, kClass, "Hidden", 0, 0, 0, 0, 0);
    TakeCalls();
    // ShowWindow returns the earlier visibility: false while still hidden, true once shown.
    EXPECT_FALSE(ShowWindow(main, SW_SHOW));
    EXPECT_TRUE(ShowWindow(main, SW_SHOW));
    // Activation sends WM_ACTIVATEAPP to every window of the process, the hidden one included,
    // before WM_ACTIVATE and the first WM_PAINT.
    std::vector<MSG> calls = Only(Pump(), {WM_ACTIVATEAPP, WM_ACTIVATE, WM_PAINT});
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(calls[0].hwnd, main);
    EXPECT_EQ(calls[0].wParam, 1u);
    EXPECT_EQ(calls[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(calls[1].hwnd, hidden);
    EXPECT_EQ(calls[2].message, WM_ACTIVATE);
    EXPECT_EQ(calls[2].wParam, WA_ACTIVE);
    EXPECT_EQ(calls[3].message, WM_PAINT);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);
    EXPECT_TRUE(mDesktop.WindowState(main)->visible);

    // Losing the activation from outside tells each of the two windows that the application went
    // inactive, and clears the active window.
    mDesktop.InjectWindowEvent(main, NativeEvent::Kind::Deactivated);
    calls = Only(Pump(), {WM_ACTIVATEAPP});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].wParam, 0u);
    EXPECT_EQ(GetActiveWindow(), nullptr);

    // Showing the window as it already shows, however late, leaves the focus
    // where the person put it since.
    for (int command : {SW_SHOW, SW_SHOWNORMAL, SW_RESTORE}) {
        mDesktop.InjectWindowEvent(main, NativeEvent::Kind::Deactivated);
        Pump();
        // The window is already visible, so the command reports true and must not reactivate it.
        EXPECT_TRUE(ShowWindow(main, command));
        EXPECT_TRUE(Only(Pump(), {WM_ACTIVATEAPP}).empty()) << command;
        EXPECT_EQ(GetActiveWindow(), nullptr) << command;
    }

    // An explicit foreground request reactivates, again reaching both windows; the hidden window
    // cannot take the foreground.
    EXPECT_TRUE(SetForegroundWindow(main));
    EXPECT_EQ(Only(Pump(), {WM_ACTIVATEAPP}).size(), 2u);
    EXPECT_FALSE(SetForegroundWindow(hidden));
}

TEST_F(Windows, MinimiseAndRestore)
{
    HWND main = MakeWindow();
    ShowWindow(main, SW_SHOW);
    Pump();
    // Minimising keeps the normal placement and takes the activation away, which is reported after
    // the WM_SIZE.
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(main));
    WINDOWPLACEMENT placement;
    GetWindowPlacement(main, &placement);
    EXPECT_EQ(placement.showCmd, uint32_t(SW_SHOWMINIMIZED));
    EXPECT_EQ(placement.rcNormalPosition.left, 100);
    std::vector<MSG> calls = Only(Pump(), {WM_SIZE, WM_ACTIVATEAPP});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, WM_SIZE);
    EXPECT_EQ(calls[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(calls[1].wParam, 0u);

    // Restoring reports the client size again, 800 by 600, and reactivates.
    ShowWindow(main, SW_RESTORE);
    EXPECT_FALSE(IsIconic(main));
    calls = Only(Pump(), {WM_SIZE, WM_ACTIVATEAPP, WM_PAINT});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(calls[0].lParam, MAKELPARAM(800, 600));
    EXPECT_EQ(calls[1].wParam, 1u);

    // The same by the desktop's hand, reported once each.
    mDesktop.InjectWindowEvent(main, NativeEvent::Kind::Minimized);
    // The repeated minimise yields no second WM_SIZE, and maximising from minimised leaves the
    // window no longer iconic.
    mDesktop.InjectWindowEvent(main, NativeEvent::Kind::Minimized);
    mDesktop.InjectWindowEvent(main, NativeEvent::Kind::Maximized);
    calls = Only(Pump(), {WM_SIZE});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(calls[1].wParam, SIZE_MAXIMIZED);
    EXPECT_FALSE(IsIconic(main));
}

// One way of asking a window to close, and whether the window is expected to close.
struct CloseCase {
    const char* name;
    bool closeButton;
    bool altHeld;
    bool closes;
};

TEST_F(Windows, CloseButtonAndAltF4CloseThroughTheDefaults)
{
    const CloseCase cases[] = {
        {"close button", true, false, true},
        {"alt+f4", false, true, true},
        {"f4 alone", false, false, false},
    };
    for (const CloseCase& c : cases) {
        HWND window = MakeWindow();
        ShowWindow(window, SW_SHOW);
        Pump();
        // Both the close button and Alt+F4 are expected to reach the window as WM_SYSCOMMAND with
        // SC_CLOSE, which the default handling turns into WM_CLOSE and then destruction.
        if (c.closeButton) {
            mDesktop.InjectWindowEvent(window, NativeEvent::Kind::CloseRequested);
        } else {
            if (c.altHeld)
                mDesktop.InjectKey(VK_MENU, true);
            // Without Alt held, F4 is an ordinary key and no close command arises.
            mDesktop.InjectKey(VK_F4, true);
        }
        std::vector<MSG> calls = Only(Pump(), {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
        if (c.closes) {
            ASSERT_EQ(calls.size(), 3u) << c.name;
            EXPECT_EQ(calls[0].wParam, SC_CLOSE) << c.name;
            EXPECT_EQ(calls[1].message, WM_CLOSE) << c.name;
            EXPECT_EQ(calls[2].message, WM_DESTROY) << c.name;
            EXPECT_FALSE(IsWindow(window)) << c.name;
        } else {
            EXPECT_TRUE(calls.empty()) << c.name;
            // Its window survived, so it is destroyed here to give the next case a fresh start.
            DestroyWindow(window);
        }
        // Alt is released after every case, so a held Alt cannot leak into the next one.
        mDesktop.InjectKey(VK_MENU, false);
        Pump();
    }

    // A procedure that answers WM_CLOSE itself keeps its window.
    AnswerWith(WM_CLOSE, 0);
    HWND window = MakeWindow();
    mDesktop.InjectWindowEvent(window, NativeEvent::Kind::CloseRequested);
    EXPECT_EQ(Only(Pump(), {WM_CLOSE}).size(), 1u);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(Windows, DestroyingLetsGoOfUserDataCaptureAndFocus)
{
    HWND window = MakeWindow();
    // SetWindowLongPtrA returns the value it replaces, 0 for a fresh window.
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(SetWindowLongPtrA(window, GWLP_USERDATA, 5678), 1234);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 5678);
    ShowWindow(window, SW_SHOW);
    Pump();
    SetCapture(window);
    // Destruction must drop the user data, the capture both in the layer and on the desktop, the
    // focus, the activation and the native window state.
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(mDesktop.MouseCaptured());
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(mDesktop.WindowState(window), std::nullopt);
}

TEST_F(Windows, ATopmostPopupCoversTheScreen)
{
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kClass, "Zentrova", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600);
    std::optional<NativeWindowState> state = mDesktop.WindowState(window);
    ASSERT_TRUE(state.has_value());
    // A topmost popup is what the desktop is asked to show full screen; the framed window checked
    // below is not.
    EXPECT_TRUE(state->fullScreen);
    EXPECT_TRUE(state->visible);
    EXPECT_EQ(state->client.right, 800);
    EXPECT_EQ(state->title, "Zentrova");
    EXPECT_FALSE(mDesktop.WindowState(MakeWindow(0, 0, 100, 100, kFramed | WS_VISIBLE))->fullScreen);
}

TEST_F(Windows, ScreenWorkAreaAndQuietScreensaver)
{
    // The second rectangle is the work area, here leaving 30 pixels free at the top of the screen.
    mDesktop.SetScreen(RECT{0, 0, 1280, 1024}, RECT{0, 30, 1280, 1024});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_TABLETPC), 0);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work));
    EXPECT_EQ(work.top, 30);
    for (uint32_t query : {SPI_GETSCREENSAVETIMEOUT, SPI_GETSCREENSAVEACTIVE, SPI_GETSCREENSAVERRUNNING}) {
        // Starting from 99 shows that each screensaver query writes its 0 rather than leaving the
        // output alone.
        int answer = 99;
        EXPECT_TRUE(SystemParametersInfoA(query, 0, &answer));
        EXPECT_EQ(answer, 0);
    }
    // A null output is refused.
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr));
}

TEST_F(Windows, FramesReachTheScreenWithoutTheirPadding)
{
    HWND window = MakeWindow();
    // Two rows of three pixels, each row padded to four.
    const uint32_t pixels[] = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xDEAD};
    // The last argument is the row stride in bytes: 16 bytes hold four 4-byte pixels, so the
    // fourth value of each row is padding and is dropped.
    ASSERT_TRUE(ShowWindowFrame(window, pixels, 3, 2, 16));
    int32_t width = 0, height = 0;
    EXPECT_EQ(mDesktop.Frame(window, &width, &height), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // A stride of 8 is shorter than a row's 3 x 4 = 12 bytes and is refused, as are null pixels
    // and a null window.
    EXPECT_FALSE(ShowWindowFrame(window, pixels, 3, 2, 8));
    EXPECT_FALSE(ShowWindowFrame(window, nullptr, 3, 2, 16));
    EXPECT_FALSE(ShowWindowFrame(nullptr, pixels, 3, 2, 16));
    EXPECT_STREQ(GetPlatformName(), "headless");
}

} // namespace
