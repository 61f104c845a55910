#include "framework/display/DDInterface.h"
#include "game/screens/windows/CGUIController.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/display/DisplayDesktop.h"
#include "platform/storage/Registry.h"
#include "platform/storage/RegistryStore.h"
#include "platform/windows/Messages.h"
#include "platform/windows/VirtualKeys.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowConstants.h"
#include "platform/windows/WindowSystem.h"
#include "tests/app/ShippedGameTest.h"
#include "tests/app/WindowCommands.h"
#include "tests/platform/backends/sdl/DesktopLibraryLeaksAllowed.h"
#include "tests/platform/backends/sdl/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace AppTest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kFrameWidth = 800;
constexpr int32_t kFrameHeight = 600;

// A stretch of the first start's welcome window where its panel shows plain,
// in bands of rows, and the place the mouse stays at all along, left of it on
// the panel in both modes (the pointer stays where it is on the screen, which
// full screen scales the frame over).
constexpr int32_t kPanelLeft = 300, kPanelTop = 300, kPanelWidth = 270, kBandHeight = 25, kBands = 11;
constexpr int32_t kMouseX = 200, kMouseY = 500;

// The mean of each channel.
struct Colour {
    double red = 0, green = 0, blue = 0;
};

std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    return out << c.red << " " << c.green << " " << c.blue;
}

// Tells a hang of a script: a step that has not moved on within the bound,
// many times what the slowest step (the sanitized game's load) takes on a
// quiet machine.
class StepBound {
public:
    // Whether the script has been at this step past the bound.
    bool Stuck(int64_t step)
    {
        if (step != mStep) {
            mStep = step;
            mBegan = Clock::now();
        }
        return Clock::now() - mBegan > std::chrono::seconds(150);
    }

private:
    int64_t mStep = -1;
    Clock::time_point mBegan = Clock::now();
};

// Where the frame stands on the screen and how much larger it shows there.
struct Placement {
    double left = 0, top = 0, scale = 1;

    int32_t X(double frameX) const { return int32_t(std::lround(left + frameX * scale)); }
    int32_t Y(double frameY) const { return int32_t(std::lround(top + frameY * scale)); }
};

// The real game and the real desktop: an X server of the test's own, its
// screen as the test names it, with a window manager to grant full screen.
class DesktopFullScreen : public ShippedGameTest, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        mServer.emplace(true, GetParam());
        if (!mServer->Failure().empty())
            GTEST_SKIP() << mServer->Failure();
        mX = XOpenDisplay(nullptr);
        ASSERT_NE(mX, nullptr);
        std::unique_ptr<Platform::Backend> sdl = Platform::SdlBackend::Create();
        ASSERT_NE(sdl, nullptr);
        mHeadless = Platform::WindowSystem::Replace(std::make_unique<Platform::WindowSystem>(std::move(sdl)));
        Platform::DisplayDesktop::Reset();
    }

    void TearDown() override
    {
        // The game and the desktop go before the server does.
        mGame.reset();
        if (mHeadless)
            Platform::WindowSystem::Replace(std::move(mHeadless));
        Platform::DisplayDesktop::Reset();
        if (mX)
            XCloseDisplay(mX);
        mServer.reset();
    }

    // Where the game's frame shows: in the window's client area as it is, or
    // full screen scaled to the screen between bars.
    Placement Placed(const ScriptedGame& game) const
    {
        Platform::POINT origin{0, 0};
        if (game.mIsWindowed) {
            Platform::ClientToScreen(game.mHWnd, &origin);
            return Placement{double(origin.x), double(origin.y), 1};
        }
        const double width = DisplayWidth(mX, DefaultScreen(mX)), height = DisplayHeight(mX, DefaultScreen(mX));
        const double scale = std::min(width / kFrameWidth, height / kFrameHeight);
        return Placement{(width - kFrameWidth * scale) / 2, (height - kFrameHeight * scale) / 2, scale};
    }

    // Calls each pixel of the screen's rectangle with its 8-bit channels.
    void ForEachPixel(int32_t left, int32_t top, int32_t width, int32_t height,
                      const std::function<void(int32_t, int32_t, int32_t)>& pixel) const
    {
        XImage* image = XGetImage(mX, DefaultRootWindow(mX), left, top, uint32_t(width), uint32_t(height), AllPlanes,
                                  ZPixmap);
        ASSERT_NE(image, nullptr);
        auto channel = [](unsigned long value, unsigned long mask) {
            int shift = 0;
            while (!((mask >> shift) & 1))
                ++shift;
            return int32_t(((value & mask) >> shift) * 255 / (mask >> shift));
        };
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                pixel(channel(value, image->red_mask), channel(value, image->green_mask),
                      channel(value, image->blue_mask));
            }
        XDestroyImage(image);
    }

    // The panel's mean colour in each band.
    std::vector<Colour> PanelBands(const Placement& at) const
    {
        std::vector<Colour> bands;
        for (int32_t band = 0; band < kBands; ++band) {
            Colour sum;
            int64_t count = 0;
            const int32_t left = at.X(kPanelLeft), top = at.Y(kPanelTop + band * kBandHeight);
            ForEachPixel(left, top, at.X(kPanelLeft + kPanelWidth) - left,
                         at.Y(kPanelTop + (band + 1) * kBandHeight) - top, [&](int32_t r, int32_t g, int32_t b) {
                             sum.red += r, sum.green += g, sum.blue += b;
                             ++count;
                         });
            bands.push_back(Colour{sum.red / double(count), sum.green / double(count), sum.blue / double(count)});
        }
        return bands;
    }

    // The light pixels just below and right of a screen point, where the own
    // pointer's arrow shows when its tip stands there; the panel has none.
    int32_t PointerPixelsAt(int32_t x, int32_t y, double scale) const
    {
        int32_t light = 0;
        ForEachPixel(x, y, int32_t(16 * scale), int32_t(22 * scale), [&](int32_t r, int32_t g, int32_t b) {
            if (std::min({r, g, b}) > 150)
                ++light;
        });
        return light;
    }

    Platform::POINT PointerOnScreen() const
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, inX = 0, inY = 0;
        unsigned int buttons = 0;
        XQueryPointer(mX, DefaultRootWindow(mX), &root, &child, &x, &y, &inX, &inY, &buttons);
        return Platform::POINT{x, y};
    }

    // A key as a keyboard sends it, through the server.
    void Key(KeySym key, bool down) const
    {
        XTestFakeKeyEvent(mX, XKeysymToKeycode(mX, key), down, CurrentTime);
        XSync(mX, False);
    }

    // A click on a button of the window shown, given by its command, as a mouse makes it.
    void ClickButton(const ScriptedGame& game, int32_t command) const
    {
        CGUIController& gui = *game.GuiController();
        const Lumo::Rect& button = gui.Button(command)->mRect;
        // Windows stand in the middle of the frame's width.
        const int32_t left = (kFrameWidth - gui.Window(gui.CurrentWindow())->mWidth) / 2;
        const Placement at = Placed(game);
        XTestFakeMotionEvent(mX, -1, at.X(left + button.mX + button.mWidth / 2.0),
                             at.Y(button.mY + button.mHeight / 2.0), CurrentTime);
        XTestFakeButtonEvent(mX, 1, True, CurrentTime);
        XTestFakeButtonEvent(mX, 1, False, CurrentTime);
        XSync(mX, False);
    }

    // The game's window shown and taking the pointer, or -1.
    static int32_t Shown(const ScriptedGame& game)
    {
        const CGUIController* gui = game.LoadingStateNow() == CGameApp::kLoadHandled ? game.GuiController() : nullptr;
        return gui && gui->State() == CGUIController::kShown ? gui->CurrentWindow() : -1;
    }

    PlatformTest::DesktopLibraryLeaksAllowed mAllowed;
    std::optional<PlatformTest::PrivateXServer> mServer;
    std::unique_ptr<Platform::WindowSystem> mHeadless;
    Display* mX = nullptr;
};

// The first start's welcome window in a window, then full screen after
// Alt+Enter, then in a window again, the mouse not moved all along. Full
// screen shows the panel in the window's colours (before, it drew at 16 bits
// on any desktop: darker by 6 levels of red and blue and 3 of green, and a
// seam across the panel at depth 16), and the own pointer stands where the
// mouse is at once after each switch.
TEST_P(DesktopFullScreen, ShowsTheWindowsColoursAndThePointerAtOnce)
{
    auto made = std::make_unique<ScriptedGame>();
    made->RegistryWriteInteger("ScreenMode", 0);
    made->RegistryWriteInteger("CustomCursors", 1);
    ScriptedGame& game = Start(std::move(made));

    enum class Step { Loading, Pointing, InWindow, ToFullScreen, FullScreen, BackToWindow, InWindowAgain, Done };
    Step step = Step::Loading;
    StepBound bound;
    auto since = Clock::now();
    int32_t drawsBefore = 0;
    Platform::POINT mouse{0, 0};
    std::vector<Colour> window, fullScreen;
    std::vector<std::string> pointers;
    // Each step waits until enough frames are shown and the desktop had time
    // to answer.
    auto settled = [&](int32_t draws, int64_t milliseconds) {
        return game.mDrawCount - drawsBefore >= draws &&
               Clock::now() - since >= std::chrono::milliseconds(milliseconds);
    };
    auto next = [&](Step to) {
        step = to;
        since = Clock::now();
        drawsBefore = game.mDrawCount;
    };
    auto lookForPointer = [&](const char* when) {
        const Placement at = Placed(game);
        const int32_t light = PointerPixelsAt(mouse.x, mouse.y, at.scale);
        if (light < 20)
            pointers.push_back(std::string(when) + ": " + std::to_string(light) + " light pixels at the mouse");
    };
    // The panel's bands once two looks a few frames apart agree: the desktop
    // has shown the mode. Agree within a level and a half, well inside the
    // comparison below: the panel shimmers, a band's mean moving by more than
    // a level from one frame of it to another.
    constexpr double kSteady = 1.5;
    std::vector<Colour> lastLook;
    int32_t looks = 0;
    std::string apart;
    auto steady = [&](std::vector<Colour>* bands) {
        ++looks;
        std::vector<Colour> look = PanelBands(Placed(game));
        bool same = lastLook.size() == look.size();
        for (size_t i = 0; same && i < look.size(); ++i) {
            same = std::abs(look[i].red - lastLook[i].red) < kSteady &&
                   std::abs(look[i].green - lastLook[i].green) < kSteady &&
                   std::abs(look[i].blue - lastLook[i].blue) < kSteady;
            if (!same)
                apart = "band " + testing::PrintToString(i) + ": " + testing::PrintToString(lastLook[i]) + ", then " +
                        testing::PrintToString(look[i]);
        }
        lastLook = same ? std::vector<Colour>() : look;
        since = Clock::now();
        drawsBefore = game.mDrawCount;
        if (same)
            *bands = look;
        return same;
    };
    // The title stands still for seconds before the welcome window rolls in:
    // a step's looks begin with the frames drawn once the window is in.
    auto welcomeIn = [&](Step at) {
        if (Shown(game) == GUIWindowId::kCreatePlayer1)
            return true;
        next(at);
        return false;
    };
    auto altEnter = [&] { Platform::PostMessageA(game.mHWnd, Platform::WM_SYSKEYDOWN, Platform::VK_RETURN, 1 | 1 << 29); };
    game.mScript = [&](int) {
        if (bound.Stuck(int64_t(step))) {
            ADD_FAILURE() << "gave up at step " << int(step) << " with window " << Shown(game) << " after " << looks
                          << " looks at the panel, " << game.mDrawCount - drawsBefore
                          << " frames drawn since the last; the last two apart in " << apart;
            game.RequestShutdown();
            return;
        }
        switch (step) {
        case Step::Loading:
            if (game.LoadingStateNow() == CGameApp::kLoadHandled)
                next(Step::Pointing);
            return;
        case Step::Pointing: {
            if (!settled(10, 500))
                return;
            const Placement at = Placed(game);
            mouse = Platform::POINT{at.X(kMouseX), at.Y(kMouseY)};
            XWarpPointer(mX, None, DefaultRootWindow(mX), 0, 0, 0, 0, int(mouse.x), int(mouse.y));
            XSync(mX, False);
            next(Step::InWindow);
            return;
        }
        case Step::InWindow:
            if (!welcomeIn(step) || !settled(10, 1000) || !steady(&window))
                return;
            lookForPointer("in the window");
            altEnter();
            next(Step::ToFullScreen);
            return;
        case Step::ToFullScreen:
            if (!game.mIsWindowed)
                next(Step::FullScreen);
            return;
        case Step::FullScreen:
            if (!welcomeIn(step) || !settled(10, 2000) || !steady(&fullScreen))
                return;
            lookForPointer("full screen");
            altEnter();
            next(Step::BackToWindow);
            return;
        case Step::BackToWindow:
            if (game.mIsWindowed)
                next(Step::InWindowAgain);
            return;
        case Step::InWindowAgain:
            if (!settled(10, 2000))
                return;
            lookForPointer("in the window again");
            next(Step::Done);
            game.RequestShutdown();
            return;
        case Step::Done:
            return;
        }
    };
    game.Run();
    ASSERT_EQ(step, Step::Done);
    ASSERT_EQ(window.size(), size_t(kBands));
    ASSERT_EQ(fullScreen.size(), size_t(kBands));
    // On average within 2 levels; and no band off by more than 3, where
    // before a seam crossed the panel at depth 16, red falling by 5 below it.
    Colour shift;
    for (int32_t band = 0; band < kBands; ++band) {
        const Colour& w = window[size_t(band)];
        const Colour& f = fullScreen[size_t(band)];
        std::ostringstream colours;
        colours << "band " << band << ": window " << w << ", full screen " << f;
        EXPECT_NEAR(f.red, w.red, 3) << colours.str();
        EXPECT_NEAR(f.green, w.green, 3) << colours.str();
        EXPECT_NEAR(f.blue, w.blue, 3) << colours.str();
        shift = Colour{shift.red + (f.red - w.red) / kBands, shift.green + (f.green - w.green) / kBands,
                       shift.blue + (f.blue - w.blue) / kBands};
    }
    EXPECT_LT(std::abs(shift.red), 2) << shift;
    EXPECT_LT(std::abs(shift.green), 2) << shift;
    EXPECT_LT(std::abs(shift.blue), 2) << shift;
    EXPECT_TRUE(pointers.empty()) << testing::PrintToString(pointers);
    EXPECT_TRUE(game.mFatalErrors.empty());
}

// Both depths, on a screen of the frame's shape and on one that leaves bars
// above and below it.
INSTANTIATE_TEST_SUITE_P(Screens, DesktopFullScreen,
                         testing::Values("1024x768x24", "1024x768x16", "1280x1024x24", "1280x1024x16"),
                         [](const testing::TestParamInfo<std::string>& info) { return "Screen" + info.param; });

class DesktopPointer : public DesktopFullScreen {};

// Alt+Enter either way leaves the mouse pointer where the person parked it,
// over the window to be or beside it (before, leaving full screen moved it
// down by the window manager's title bar each time), and the own pointer
// stands where the mouse is.
TEST_P(DesktopPointer, AltEnterLeavesThePointerWhereItIs)
{
    auto made = std::make_unique<ScriptedGame>();
    made->RegistryWriteInteger("ScreenMode", 1);
    made->RegistryWriteInteger("CustomCursors", 1);
    ScriptedGame& game = Start(std::move(made));

    // Places on a 1920 x 1080 screen, two over the window to be and one below
    // it, and the same shares of any other screen.
    const int32_t width = DisplayWidth(mX, DefaultScreen(mX)), height = DisplayHeight(mX, DefaultScreen(mX));
    std::vector<Platform::POINT> parked;
    for (const Platform::POINT& at : {Platform::POINT{1000, 700}, Platform::POINT{700, 300}, Platform::POINT{1300, 900}})
        parked.push_back(Platform::POINT{at.x * width / 1920, at.y * height / 1080});

    // For each place: parked full screen, then Alt+Enter to a window, then
    // Alt+Enter to full screen again, each looked at once the desktop settled.
    enum class Step { Park, ToWindow, ToFullScreen };
    size_t stop = 0;
    bool switching = false;
    StepBound bound;
    auto since = Clock::now();
    int32_t drawsBefore = 0;
    std::vector<std::string> wrong;
    auto look = [&](const Platform::POINT& at, const char* mode) {
        const std::string where = std::string(mode) + ", parked at (" + std::to_string(at.x) + ", " +
                                  std::to_string(at.y) + "): ";
        const Platform::POINT now = PointerOnScreen();
        if (now.x != at.x || now.y != at.y)
            wrong.push_back(where + "the pointer is at (" + std::to_string(now.x) + ", " + std::to_string(now.y) + ")");
        // The frame's pixel under the mouse, where the own pointer's tip belongs.
        const Placement place = Placed(game);
        const double x = std::floor((now.x - place.left) / place.scale), y = std::floor((now.y - place.top) / place.scale);
        const int32_t slack = game.mIsWindowed ? 0 : 1;
        const int32_t ownX = game.mDDInterface->mCursorX, ownY = game.mDDInterface->mCursorY;
        if (std::abs(ownX - x) > slack || std::abs(ownY - y) > slack)
            wrong.push_back(where + "the own pointer is at (" + std::to_string(ownX) + ", " + std::to_string(ownY) +
                            ") of the frame, not (" + std::to_string(int32_t(x)) + ", " + std::to_string(int32_t(y)) + ")");
    };
    game.mScript = [&](int) {
        if (bound.Stuck(int64_t(stop))) {
            ADD_FAILURE() << "gave up at stop " << stop;
            game.RequestShutdown();
            return;
        }
        if (game.LoadingStateNow() != CGameApp::kLoadHandled)
            return;
        const Step step = Step(stop % 3);
        const Platform::POINT at = parked[stop / 3];
        const bool windowed = step == Step::ToWindow;
        if (switching) {
            if (game.mIsWindowed != windowed)
                return;
            switching = false;
            since = Clock::now();
            drawsBefore = game.mDrawCount;
        }
        // Enough frames shown, and time for the window manager to place the window.
        if (game.mDrawCount - drawsBefore < 10 || Clock::now() - since < std::chrono::milliseconds(1500))
            return;
        if (step == Step::Park) {
            XWarpPointer(mX, None, DefaultRootWindow(mX), 0, 0, 0, 0, int(at.x), int(at.y));
            XSync(mX, False);
        } else {
            look(at, windowed ? "in a window" : "full screen");
        }
        if (++stop == parked.size() * 3) {
            game.RequestShutdown();
            return;
        }
        if (Step(stop % 3) != Step::Park) {
            Platform::PostMessageA(game.mHWnd, Platform::WM_SYSKEYDOWN, Platform::VK_RETURN, 1 | 1 << 29);
            switching = true;
        }
        since = Clock::now();
        drawsBefore = game.mDrawCount;
    };
    game.Run();
    EXPECT_EQ(stop, parked.size() * 3);
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
    EXPECT_TRUE(game.mFatalErrors.empty());
    // The game ends full screen, and its window goes with it.
    mGame.reset();
    const Platform::POINT end = PointerOnScreen();
    EXPECT_TRUE(end.x == parked.back().x && end.y == parked.back().y) << "at the end: " << end.x << ", " << end.y;
}

// The screen the fault was seen on, and one of another shape at both depths.
INSTANTIATE_TEST_SUITE_P(Screens, DesktopPointer, testing::Values("1920x1080x24", "1280x1024x24", "1280x1024x16"),
                         [](const testing::TestParamInfo<std::string>& info) { return "Screen" + info.param; });

class DesktopOptions : public DesktopFullScreen {};

// Options open, Alt+Enter, then OK with the full-screen box left alone, from
// a window and from full screen: the box shows the mode Alt+Enter chose, OK
// keeps the game in it, and the settings keep it for the next start (before,
// OK went back to the mode the box had shown when it opened, and kept that).
TEST_P(DesktopOptions, OkKeepsTheModeAltEnterChose)
{
    for (const bool startWindowed : {true, false}) {
        SCOPED_TRACE(startWindowed ? "from a window" : "from full screen");
        const std::string settings = mFolder / (startWindowed ? "window.txt" : "fullscreen.txt");
        Platform::RegistryStore store(settings);
        const Platform::ScopedRegistryStore settingsInUse(&store);
        auto made = std::make_unique<ScriptedGame>();
        made->RegistryWriteInteger("ScreenMode", startWindowed ? 0 : 1);
        ScriptedGame& game = Start(std::move(made));

        enum class Step { Welcome, Named, Menu, Options, Switching, Switched, Closing, Done };
        Step step = Step::Welcome;
        StepBound bound;
        auto since = Clock::now();
        int32_t drawsBefore = 0;
        int32_t boxAfterSwitch = -1;
        bool windowedAfterOk = startWindowed;
        // Enough frames shown in the step, and time for the desktop to answer.
        auto settled = [&](int64_t milliseconds) {
            return game.mDrawCount - drawsBefore >= 10 && Clock::now() - since >= std::chrono::milliseconds(milliseconds);
        };
        auto next = [&](Step to) {
            step = to;
            since = Clock::now();
            drawsBefore = game.mDrawCount;
        };
        game.mScript = [&](int) {
            if (bound.Stuck(int64_t(step))) {
                ADD_FAILURE() << "gave up at step " << int(step) << " with window " << Shown(game);
                game.RequestShutdown();
                return;
            }
            switch (step) {
            case Step::Welcome:
                // The player named in the first start comes to the menu.
                if (Shown(game) == GUIWindowId::kMenu)
                    next(Step::Menu);
                if (Shown(game) != GUIWindowId::kCreatePlayer1 || !settled(1000))
                    return;
                Key(XK_a, true);
                Key(XK_a, false);
                next(Step::Named);
                return;
            case Step::Named:
                if (!settled(300))
                    return;
                ClickButton(game, Command::kCreatePlayerOk);
                next(Step::Menu);
                return;
            case Step::Menu:
                if (Shown(game) != GUIWindowId::kMenu || !settled(1000))
                    return;
                ClickButton(game, Command::kMenuOptions);
                next(Step::Options);
                return;
            case Step::Options:
                if (Shown(game) != GUIWindowId::kOptions || !settled(1000))
                    return;
                Key(XK_Alt_L, true);
                Key(XK_Return, true);
                Key(XK_Return, false);
                Key(XK_Alt_L, false);
                next(Step::Switching);
                return;
            case Step::Switching:
                if (game.mIsWindowed != startWindowed)
                    next(Step::Switched);
                return;
            case Step::Switched:
                if (!settled(2000))
                    return;
                boxAfterSwitch = game.GuiController()->Checkbox(0)->mValue;
                ClickButton(game, Command::kOptionsOk);
                next(Step::Closing);
                return;
            case Step::Closing:
                if (Shown(game) != GUIWindowId::kMenu || !settled(1000))
                    return;
                windowedAfterOk = game.mIsWindowed;
                next(Step::Done);
                game.RequestShutdown();
                return;
            case Step::Done:
                return;
            }
        };
        game.Run();
        ASSERT_EQ(step, Step::Done);
        EXPECT_EQ(boxAfterSwitch, startWindowed ? 1 : 0) << "the full-screen box after Alt+Enter";
        EXPECT_EQ(windowedAfterOk, !startWindowed) << "the game after OK";
        const std::string kept = std::string("\"ScreenMode\"=dword:") + (startWindowed ? "1" : "0");
        EXPECT_NE(LumoTest::ReadFile(settings).find(kept), std::string::npos) << LumoTest::ReadFile(settings);
        EXPECT_TRUE(game.mFatalErrors.empty());
        mGame.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopOptions, testing::Values("1024x768x24"),
                         [](const testing::TestParamInfo<std::string>& info) { return "Screen" + info.param; });

// The game counting its switches between full screen and a window.
class SwitchCountingGame : public ScriptedGame {
public:
    void ChangeWindowedMode(bool windowed) override
    {
        ++mSwitches;
        ScriptedGame::ChangeWindowedMode(windowed);
    }

    int32_t mSwitches = 0;
};

class DesktopAltEnter : public DesktopFullScreen {
protected:
    // The game's window once it has the focus, else 0.
    XID FocusedGameWindow() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mX, &focus, &revert);
        char* name = nullptr;
        const bool game = focus > PointerRoot && XFetchName(mX, focus, &name) && name &&
                          std::string(name).rfind("Zentrova", 0) == 0;
        if (name)
            XFree(name);
        return game ? focus : 0;
    }

    // A key event as a tool sends it to a window (xdotool key --window):
    // through the server as from the keyboard while the window has the
    // focus, else straight to the window, from a connection of the tool's own.
    static void ToolKey(Display* tool, XID window, KeySym key, bool down)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(tool, &focus, &revert);
        const KeyCode code = XKeysymToKeycode(tool, key);
        if (focus == window) {
            XTestFakeKeyEvent(tool, code, down, CurrentTime);
        } else {
            XEvent event{};
            event.xkey.type = down ? KeyPress : KeyRelease;
            event.xkey.display = tool;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow(tool);
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = code;
            event.xkey.state = key == XK_Return ? Mod1Mask : 0;
            XSendEvent(tool, window, True, KeyPressMask, &event);
        }
        XSync(tool, False);
    }
};

struct Hand {
    const char* name;
    // A tool that sends the releases to the window it pressed the keys in,
    // which the switch has replaced by then: the server never sees them and
    // holds Alt and Enter down. Else a person holding both for the watch.
    bool tool;
};

// Alt+Enter once, held on after the switch: by a tool whose releases went to
// the window the switch replaced (xdotool does so when the switch comes
// before its releases), or by a person's hand. Exactly one switch follows
// over seconds of watching (before, the server's repeats of the held Enter
// reached each new window as a fresh press with Alt held, and the game
// switched on and on, about once a second).
TEST_P(DesktopAltEnter, SwitchesOncePerPress)
{
    for (const Hand& hand : {Hand{"a tool", true}, Hand{"a person", false}}) {
        SCOPED_TRACE(hand.name);
        const PlatformTest::XConnection tool;
        ASSERT_NE(tool.get(), nullptr);
        auto made = std::make_unique<SwitchCountingGame>();
        made->RegistryWriteInteger("ScreenMode", 0);
        SwitchCountingGame& game = static_cast<SwitchCountingGame&>(Start(std::move(made)));

        enum class Step { Loading, Pressing, Switching, Watching, Done };
        Step step = Step::Loading;
        StepBound bound;
        auto since = Clock::now();
        XID pressedIn = 0;
        game.mScript = [&](int) {
            if (bound.Stuck(int64_t(step))) {
                ADD_FAILURE() << "gave up at step " << int(step);
                game.RequestShutdown();
                return;
            }
            switch (step) {
            case Step::Loading:
                if (game.LoadingStateNow() == CGameApp::kLoadHandled) {
                    step = Step::Pressing;
                    since = Clock::now();
                }
                return;
            case Step::Pressing:
                if (Clock::now() - since < std::chrono::seconds(2) || !(pressedIn = FocusedGameWindow()))
                    return;
                ToolKey(tool.get(), pressedIn, XK_Alt_L, true);
                ToolKey(tool.get(), pressedIn, XK_Return, true);
                step = Step::Switching;
                return;
            case Step::Switching:
                if (game.mIsWindowed)
                    return;
                if (hand.tool) {
                    ToolKey(tool.get(), pressedIn, XK_Return, false);
                    ToolKey(tool.get(), pressedIn, XK_Alt_L, false);
                }
                step = Step::Watching;
                since = Clock::now();
                return;
            case Step::Watching:
                if (Clock::now() - since < std::chrono::seconds(4))
                    return;
                step = Step::Done;
                game.RequestShutdown();
                return;
            case Step::Done:
                return;
            }
        };
        game.Run();
        ASSERT_EQ(step, Step::Done);
        EXPECT_EQ(game.mSwitches, 1);
        EXPECT_FALSE(game.mIsWindowed);
        // Let go, for the next start on this server.
        Key(XK_Return, false);
        Key(XK_Alt_L, false);
        mGame.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopAltEnter, testing::Values("1024x768x24"),
                         [](const testing::TestParamInfo<std::string>& info) { return "Screen" + info.param; });

} // namespace
} // namespace AppTest
