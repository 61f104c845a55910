/*
 * Smoke tests of the SDL backend. One checks that a display that does not answer yields no
 * backend. Another installs the backend as the window system and takes a Win32-style window
 * through register, create, show, frame, paint and destroy. Record, the window procedure, logs
 * every message in gSeen, so the test can wait for WM_PAINT and check that WM_DESTROY came last.
 */
#include "platform/process/Clock.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/backends/sdl/SdlDesktopTest.h"
#include "tests/support/HangBound.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace Platform;
using PlatformTest::DesktopLibraryLeaksAllowed;
using SdlWindowSmoke = PlatformTest::SdlDesktopTest;

namespace {

// Global because the window procedure has no other place to keep state; nothing clears it.
std::vector<uint32_t> gSeen;

LRESULT Record(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// A display that does not answer is no display, even though SDL would fall
// back to a driver that shows nothing.
TEST(SdlSmoke, AnInvisibleFallbackIsNoDisplay)
{
    const LumoTest::ScopedVariable display("DISPLAY", ":4711");
    // With WAYLAND_DISPLAY and SDL_VIDEODRIVER unset, DISPLAY is the only route SDL is given to a
    // display.
    const LumoTest::ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    const LumoTest::ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
    // A console's own graphics device could still open a real display.
    if (!std::filesystem::exists("/dev/dri")) {
        DesktopLibraryLeaksAllowed allowed;
        EXPECT_EQ(SdlBackend::Create(), nullptr);
    }
}

// Opens a real 800 x 600 window where there is a display to show it on.
TEST_F(SdlWindowSmoke, OpensShowsAndClosesAWindow)
{
    struct Installed {
        std::unique_ptr<WindowSystem> previous;
        ~Installed() { WindowSystem::Replace(std::move(previous)); }
    } installed{WindowSystem::Replace(std::make_unique<WindowSystem>(std::move(mSdl)))};
    EXPECT_STREQ(GetPlatformName(), "sdl");

    WNDCLASSA windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = Record;
    windowClass.lpszClassName = "MainWindow";
    ASSERT_TRUE(RegisterClassA(&windowClass));
    RECT outer{0, 0, 800, 600};
    // Grows the rectangle by the frame for that style, so the window created from it should have
    // an 800 x 600 client area, as checked below.
    AdjustWindowRect(&outer, 0x82CA0000);
    HWND window = CreateWindowExA(0, "MainWindow", "Zentrova smoke test", 0x82CA0000, 64, 64,
                                  outer.right - outer.left, outer.bottom - outer.top);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    std::vector<uint32_t> frame(800 * 600);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xFF000000u | uint32_t(i % 800 * 255 / 800) << 16 | uint32_t(i / 800 * 255 / 600);
    EXPECT_TRUE(ShowWindowFrame(window, frame.data(), 800, 600, 800 * 4));

    MSG msg;
    const auto painted = [] { return std::find(gSeen.begin(), gSeen.end(), WM_PAINT) != gSeen.end(); };
    // Drains the queue, then sleeps 10 ms, until a WM_PAINT arrives or the hang bound runs out.
    for (const LumoTest::WithinHangBound waiting; waiting() && !painted(); Sleep(10)) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_TRUE(painted());

    EXPECT_TRUE(DestroyWindow(window));
    // Destruction must end with WM_DESTROY as the last message recorded.
    EXPECT_EQ(gSeen.back(), WM_DESTROY);
}

} // namespace
