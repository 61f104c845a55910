#include "platform/windows/Dialogs.h"
#include "tests/platform/backends/sdl/HeldForks.h"
#include "tests/platform/backends/sdl/SdlDesktopTest.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;
using PlatformTest::PrivateXServer;
using SdlMessageBox = PlatformTest::SdlDesktopTest;

// The library's box is as wide as its longest line: a long text must not
// make it wider than the screen, which would cut off both ends.
TEST_F(SdlMessageBox, ALongTextFitsTheScreen)
{
    const std::string text =
        "Zentrova cannot make sure that only one copy of it runs: a second start will run a second copy, and the "
        "two may save over each other's settings. The log says why.";
    // The box shows from the test's own thread, whose leaks in the desktop
    // library are allowed; another measures it and closes it.
    const int forks = PlatformTest::ForksMade();
    std::atomic<bool> returned{false};
    std::optional<XWindowAttributes> box;
    std::thread closer([&, children = PlatformTest::ChildrenFile()] {
        if (PlatformTest::AwaitShownCopy(forks, children, [&] { return !returned.load(); }) <= 0)
            return;
        PlatformTest::XConnection connection;
        Display* x = connection.get();
        const std::vector<PlatformTest::XWindow> shown =
            x ? PrivateXServer::ShownWindows(x) : std::vector<PlatformTest::XWindow>();
        if (shown.size() == 1) {
            box.emplace();
            if (!XGetWindowAttributes(x, shown[0], &*box))
                box.reset();
        }
        // Every one, so that a failed case ends rather than waiting on a box.
        for (const PlatformTest::XWindow window : shown)
            PlatformTest::AskToClose(x, window);
    });
    const int answer = mSdl->MessageBox(nullptr, text, "Zentrova", MB_OK | MB_ICONWARNING, {{IDOK, "OK"}}, 0, 0);
    returned = true;
    closer.join();

    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(box) << "no box showed, alone";
    EXPECT_GE(box->x, 0);
    EXPECT_LE(box->x + box->width, 1024) << "the box is " << box->width << " pixels wide";
    EXPECT_GT(box->height, box->width / 8) << "the text is not in several lines";
}
