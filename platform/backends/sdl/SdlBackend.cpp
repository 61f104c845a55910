/*
 * Implements the backend over SDL's video subsystem, mostly on an X11 desktop: windows, frame
 * presentation, input translation, cursors, message boxes, the clipboard and opening URLs. Display
 * calls go through X11Call, whose result is checked before what the call produced is used, and
 * most public methods hold the shared mDisplay timed mutex, which dialogs also get. Each HWND maps
 * to a Native record holding the SDL window, its last synced state and presentation caches;
 * SyncWindow opens the window on first show, and Reshape applies only what changed. Once
 * X11ServerLost holds, methods stop calling SDL, and PollEvents reports SessionEnded once.
 */
#include "platform/backends/sdl/SdlBackend.h"

#include "platform/backends/FrameConverter.h"
#include "platform/backends/FrameNarrower.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Dialogs.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/process/Log.h"
#include "platform/backends/sdl/FullScreenBars.h"
#include "platform/backends/sdl/SdlActivation.h"
#include "platform/backends/sdl/SdlCoveredArea.h"
#include "platform/backends/sdl/SdlDialog.h"
#include "platform/backends/sdl/SdlKeyMap.h"
#include "platform/backends/sdl/TextWrap.h"
#include "platform/backends/sdl/X11BoxCopy.h"
#include "platform/backends/sdl/X11PointerKept.h"
#include "platform/backends/sdl/X11ServerLoss.h"
#include "platform/windows/TextCodec.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

// Passed to posix_spawnp so that xdg-open inherits the program's environment.
extern char** environ;

namespace Platform {

namespace {

// SDL's x, y, w, h turned into left, top, right, bottom.
RECT RectOf(const SDL_Rect& r) { return RECT{r.x, r.y, r.x + r.w, r.y + r.h}; }

// Never below 1, so an empty or inverted rect still gives SDL a window size and the presenters a
// divisor.
int32_t Width(const RECT& r) { return std::max(1, r.right - r.left); }
int32_t Height(const RECT& r) { return std::max(1, r.bottom - r.top); }

// Whether the X server went, asked of it where it can be: a connection that
// has not talked to it since does not know yet.
bool ServerWent(X11Desktop* x11) { return X11ServerLost() || (x11 && !x11->Reachable()); }

std::string WithoutCarriageReturns(std::string text)
{
    // Every \r goes, so Windows line ends become single \n.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The desktop library's box is as wide as its longest line, however wide the
// screen: a long text is broken into lines of this many characters, about 600
// pixels in the box's font.
constexpr int32_t kBoxLineCharacters = 72;

// Wraps the text to kBoxLineCharacters per line and joins the lines with \n, leaving no trailing
// one.
std::string BoxText(const std::string& text)
{
    // Counted in characters: the later bytes of one in UTF-8 take no room.
    const auto characters = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1; };
    // Continuation bytes (10xxxxxx) count 0, so a two-byte é counts as one character.
    const std::vector<std::string> lines = WrapText(WithoutCarriageReturns(text), kBoxLineCharacters, characters);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i)
        joined += (i == 0 ? "" : "\n") + lines[i];
    return joined;
}

// Maps a Windows cursor id to SDL's system cursor; any id not listed, IDC_ARROW among them, gives
// the arrow.
SDL_SystemCursor SystemCursorOf(uint32_t id)
{
    switch (id) {
    case IDC_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO:
        return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

uint32_t BoxFlagsOf(uint32_t type)
{
    // Only the icon bits (0xF0) of the type choose the box's look. A question shares the
    // information look, as SDL has no question box, and no icon gives 0.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONQUESTION:
    case MB_ICONINFORMATION:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<Backend> SdlBackend::Create(std::string* whyNot)
{
    // Signals are ours to turn into WM_ENDSESSION; the rest keeps Windows' habits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Click-through lets the first click on an unfocused window reach it too; with auto capture
    // off, capture happens only through CaptureMouse.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window's surface goes to the display as it is, never through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Called before either SDL or X11Desktop opens a connection.
    WatchX11Connections();
    X11BoxCopy::TieToProgram();
    // Opened first, so that a server that goes from now on is a lost one,
    // not a display that never was; one that goes while it opens never was.
    std::unique_ptr<X11Desktop> x11 = X11Desktop::Open();
    // Stores the reason when the caller asked for one, then yields a null backend.
    const auto none = [whyNot](const std::string& why) {
        if (whyNot)
            *whyNot = why;
        return nullptr;
    };
    // A failed open that X11ServerLost explains is a server lost during the start; without a loss,
    // the start goes on, and SDL may still find another driver.
    if (!x11 && X11ServerLost())
        return none("its X server went away while this start opened its connection");
    auto gl = std::make_unique<SdlGlProbe>();
    bool started = false;
    // started is set true only by a successful SDL_InitSubSystem inside the call.
    X11Call([&] { started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
    // SDL met the loss, or did not take the server that answered a moment ago.
    if (ServerWent(x11.get())) {
        // A backend is still returned here, without the X11 desktop, rather than an error.
        LogLine("SDL: the X server went away during the start");
        return std::unique_ptr<Backend>(new SdlBackend(std::move(gl), nullptr));
    }
    const std::string unreachable = "no X server could be reached there";
    // Without an X11 connection, the reason given is that no server was reachable; with one, SDL's
    // own error explains it.
    if (!started) {
        const std::string error = SDL_GetError();
        LogLine("SDL video: " + error);
        return none(x11 ? "SDL could not start its video there (" + error + ")" : unreachable);
    }
    // Read once; empty when SDL names no current driver.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Where no display opens, SDL falls back to drivers that show nothing: a
    // window there is no window, unless SDL_VIDEODRIVER asked for one.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An invisible driver is kept only when SDL_VIDEODRIVER names it, as a substring:
    // SDL_VIDEODRIVER=dummy keeps the dummy driver.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && std::strstr(asked, driver.c_str()))) {
        LogLine("SDL video: no display, only the invisible \"" + driver + "\" driver");
        // Video is shut down again before null is returned, so nothing stays initialised.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return none(x11 ? "SDL found only its invisible \"" + driver + "\" driver there" : unreachable);
    }
    // Text input is on from the start, so typed characters arrive as SDL_TEXTINPUT.
    X11Call([] { SDL_StartTextInput(); });
    // The X11 desktop is kept only for SDL's x11 driver; there raw window-manager events are
    // enabled for Translate to feed to mHeldKeys.
    if (driver != "x11")
        x11.reset();
    else
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::unique_ptr<Backend>(new SdlBackend(std::move(gl), std::move(x11)));
}

SdlBackend::SdlBackend(std::unique_ptr<SdlGlProbe> gl, std::unique_ptr<X11Desktop> x11)
    : mGl(std::move(gl)), mX11(std::move(x11))
{
}

SdlBackend::~SdlBackend()
{
    // A server that is gone has nothing left to take down.
    if (X11ServerLost())
        return;
    // Windows close first, each dropping its renderer; then the cached cursors are freed and video
    // is shut down.
    for (auto& entry : mWindows)
        Close(entry.second);
    X11Call([&] {
        for (auto& entry : mCursors)
            SDL_FreeCursor(entry.second);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    });
}

RECT SdlBackend::ScreenRect()
{
    SDL_Rect bounds{0, 0, 0, 0};
    // Display 0's bounds; if SDL fails they stay all zero, and RectOf gives an empty rect.
    X11Call([&] { SDL_GetDisplayBounds(0, &bounds); });
    return RectOf(bounds);
}

RECT SdlBackend::WorkArea()
{
    SDL_Rect bounds{0, 0, 0, 0};
    X11Call([&] {
        // Falls back to the whole display when the usable area is unknown.
        if (SDL_GetDisplayUsableBounds(0, &bounds) != 0)
            SDL_GetDisplayBounds(0, &bounds);
    });
    return RectOf(bounds);
}

// A guess at the window manager's frame, the same all along, so that a window
// made anew at its stored place puts its client area where it was.
RECT SdlBackend::FrameInsets(uint32_t) { return RECT{2, 24, 2, 2}; }

bool SdlBackend::Open(HWND window, Native& native)
{
    const NativeWindowState& state = native.state;
    // Created hidden, so that Reshape's show step maps it; full screen takes the desktop's size
    // rather than changing the display mode.
    const uint32_t flags = SDL_WINDOW_HIDDEN | (state.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // A failed X11Call counts as no window.
    if (!X11Call([&] {
            native.window = SDL_CreateWindow(state.title.c_str(), state.client.left, state.client.top,
                                             Width(state.client), Height(state.client), flags);
        }))
        return false;
    if (!native.window) {
        LogLine(std::string("SDL window: ") + SDL_GetError());
        return false;
    }
    // The HWND is stored under "lumo", the key HandleOf, CursorPosition and the message box owner
    // lookup rely on.
    SDL_SetWindowData(native.window, "lumo", window);
    return true;
}

void SdlBackend::Close(Native& native)
{
    // Renderer and texture go before the window they draw on.
    DropRenderer(native);
    if (native.window) {
        // Held across the destroy, given the window's full-screen flag.
        const PointerKept kept(native.state.fullScreen);
        X11Call([&] { SDL_DestroyWindow(native.window); });
    }
    // Reset to a default record, so a later SyncWindow finds no window and opens a fresh one.
    native = Native();
}

void SdlBackend::SyncWindow(HWND window, const NativeWindowState& state, bool activate)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    if (X11ServerLost())
        return;
    // operator[] makes a record for a window seen for the first time.
    Native& native = mWindows[window];
    const PointerKept kept(native.state.fullScreen || state.fullScreen);
    // The old state is copied before the new one is stored, for Reshape to compare against.
    NativeWindowState before = native.state;
    native.state = state;
    // A window is created only when first shown; a hidden window's state is still stored, and the
    // later show uses it.
    if (!native.window) {
        if (!state.visible || !Open(window, native))
            return;
        // For a new window, before holds what SDL_CreateWindow already applied (title, client
        // place and size, full screen), so Reshape does only the rest, such as showing it. With
        // before.visible false, no activation request follows the first show.
        before = NativeWindowState();
        before.title = state.title;
        before.client = state.client;
        before.fullScreen = state.fullScreen;
    }
    X11Call([&] { Reshape(native, before, activate); });
}

void SdlBackend::Reshape(Native& native, const NativeWindowState& before, bool activate)
{
    const NativeWindowState& state = native.state;
    SDL_Window* sdl = native.window;
    // Each step below runs only when that part of the state changed.
    if (state.title != before.title)
        SDL_SetWindowTitle(sdl, state.title.c_str());
    if (state.fullScreen != before.fullScreen) {
        // A switch to or from full screen changes the surface and the pointer mapping, so the next
        // present refills everything and the pointer is sent again.
        SDL_SetWindowFullscreen(sdl, state.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        native.refill = true;
        native.pointerStale = true;
    }
    // Place and size go to SDL only in a window; in full screen the client rect is kept for later
    // but not sent.
    if (!state.fullScreen) {
        if (state.client.left != before.client.left || state.client.top != before.client.top)
            SDL_SetWindowPosition(sdl, state.client.left, state.client.top);
        // Compared through Width and Height, so two empty rects both count as 1 x 1 and match.
        if (Width(state.client) != Width(before.client) || Height(state.client) != Height(before.client)) {
            SDL_SetWindowSize(sdl, Width(state.client), Height(state.client));
            native.refill = true;
        }
    }
    if (state.visible && !before.visible)
        SDL_ShowWindow(sdl);
    else if (!state.visible && before.visible)
        SDL_HideWindow(sdl);
    // Taken before the minimize branch: leaving the icon is handled by the activation step below,
    // not by a restore.
    const bool fromIcon = before.minimized && !state.minimized;
    // One state change at a time: minimizing comes before maximizing, and a restore happens only
    // when leaving maximized.
    if (state.minimized && !before.minimized)
        SDL_MinimizeWindow(sdl);
    else if (state.maximized && !before.maximized)
        SDL_MaximizeWindow(sdl);
    else if (!state.minimized && !state.maximized && before.maximized)
        SDL_RestoreWindow(sdl);
    // An icon comes back through the window manager, which raises it and gives
    // it the focus as it does so; SDL's own restore would wait for the manager
    // to map the window, for good should it decline. A window's first show asks
    // for nothing beyond its map, which the manager answers in turn with what
    // the person does meanwhile: a request sent once SDL is done showing the
    // window may come after the person turned to another, and take the focus
    // back.
    if (state.visible && !state.minimized && ((activate && before.visible) || fromIcon) && !AskToActivate(sdl)) {
        // Where the window manager takes no requests, SDL does it itself: restore from the icon,
        // then raise.
        if (fromIcon)
            SDL_RestoreWindow(sdl);
        SDL_RaiseWindow(sdl);
    }
}

std::string SdlBackend::FullScreenRefusal(HWND window)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    auto found = mWindows.find(window);
    // An empty string means no refusal: also for unknown, unopened or windowed windows, and once
    // the server is gone.
    if (X11ServerLost() || found == mWindows.end() || !found->second.window || !found->second.state.fullScreen)
        return std::string();
    SDL_Window* sdl = found->second.window;
    RECT screen{0, 0, 0, 0}, covered{0, 0, 0, 0};
    bool refused = true;
    X11Call([&] {
        SDL_Rect bounds{0, 0, 0, 0};
        // Bounds of the display the window is on, or display 0 when SDL cannot tell (-1 becomes
        // 0).
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(sdl)), &bounds);
        screen = RectOf(bounds);
        // A window manager grants the screen in its own time; without one the
        // window keeps its size for good.
        for (int wait = 0; wait < 50 && refused; ++wait) {
            // Refused while the covered area is known and falls short of the screen on any side,
            // polled up to 50 times 20 ms, about a second; a CoveredArea that fails counts as
            // granted.
            refused = CoveredArea(sdl, &covered) &&
                      !(covered.left <= screen.left && covered.top <= screen.top && covered.right >= screen.right &&
                        covered.bottom >= screen.bottom);
            if (refused)
                SDL_Delay(20);
        }
    });
    if (!refused || X11ServerLost())
        return std::string();
    // E.g. "the desktop left the window at 1024 x 768 at (0, 0) instead of covering the 1920 x
    // 1080 screen".
    return "the desktop left the window at " + std::to_string(Width(covered)) + " x " +
           std::to_string(Height(covered)) + " at (" + std::to_string(covered.left) + ", " +
           std::to_string(covered.top) + ") instead of covering the " + std::to_string(Width(screen)) + " x " +
           std::to_string(Height(screen)) + " screen";
}

void SdlBackend::DestroyWindow(HWND window)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    auto found = mWindows.find(window);
    if (found == mWindows.end())
        return;
    // With the server gone SDL is not called, yet the record still goes.
    if (!X11ServerLost())
        Close(found->second);
    mWindows.erase(found);
}

bool SdlBackend::SoftwareGl()
{
    // Asked once and cached in the optional; only the first call logs the renderer's name.
    if (!mSoftwareGl) {
        mSoftwareGl = mGl->Software();
        const std::string& name = mGl->RendererName();
        LogLine("SDL full screen: GL \"" + (name.empty() ? std::string("none") : name) + "\", " +
                (*mSoftwareGl ? "software renderer" : "GL renderer"));
    }
    return *mSoftwareGl;
}

void SdlBackend::DropRenderer(Native& native)
{
    X11Call([&] {
        if (native.texture)
            SDL_DestroyTexture(native.texture);
        if (native.renderer)
            SDL_DestroyRenderer(native.renderer);
    });
    native.texture = nullptr;
    native.renderer = nullptr;
    native.textureWidth = native.textureHeight = 0;
    // Whichever path draws next must fill the whole window, as the renderer's picture is gone.
    native.refill = true;
}

SDL_Surface* SdlBackend::WordSurface(Native& native, int32_t width, int32_t height, bool orRgb565)
{
    // SDL's software renderer draws on this same surface, so it may be asked first.
    SDL_Surface* surface = SDL_GetWindowSurface(native.window);
    // Usable only for 32-bit words (RGB888 or ARGB8888), or 16-bit RGB565 when the caller narrows,
    // and only when the surface holds at least width x height.
    if (!surface || surface->w < width || surface->h < height ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888 &&
         !(orRgb565 && surface->format->format == SDL_PIXELFORMAT_RGB565)))
        return nullptr;
    // With a renderer present, it is dropped first and the surface fetched again.
    if (native.renderer) {
        DropRenderer(native);
        surface = SDL_GetWindowSurface(native.window);
    }
    return surface;
}

bool SdlBackend::PresentOnSurface(Native& native, const ShownFrame& frame)
{
    // Negative offsets cannot be written into the surface; returning false leaves them to the
    // texture path.
    if (frame.left < 0 || frame.top < 0)
        return false;
    SDL_Surface* surface = WordSurface(native, frame.left + frame.width, frame.top + frame.height);
    if (!surface)
        return false;
    // Clearing scaledTo makes the scaled path rebuild its scaler should it be used again.
    native.scaledTo = RECT{0, 0, 0, 0};
    const RECT placed{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
    // A frame moved or resized within the surface makes a full refill, which clears its old place.
    if (std::memcmp(&placed, &native.placed, sizeof placed) != 0) {
        native.placed = placed;
        native.refill = true;
    }
    // A frame with no row set counts as fully changed.
    const bool all = native.refill || !frame.rows;
    if (all || frame.rows->Any()) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return false;
        // What the frame does not cover lies past the screen's edge.
        if (native.refill)
            std::memset(surface->pixels, 0, size_t(surface->pitch) * size_t(surface->h));
        // Points at the frame's top row and left column, 4 bytes per pixel.
        uint8_t* origin = static_cast<uint8_t*>(surface->pixels) + int64_t(frame.top) * surface->pitch + frame.left * 4;
        FrameConverter::For(frame.format).ConvertChanged(frame, origin, surface->pitch, 0, all);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    }
    // A refill or expose pushes the whole window; otherwise only the changed row spans go, each
    // the frame's full width: rows 10 to 20 of a frame at (5, 8) give the rect (5, 18, width, 10).
    if (all || native.repaint) {
        SDL_UpdateWindowSurface(native.window);
    } else if (frame.rows->Any()) {
        mUpdateRects.clear();
        frame.rows->ForEachSpan([&](int32_t top, int32_t bottom) {
            mUpdateRects.push_back(SDL_Rect{frame.left, frame.top + top, frame.width, bottom - top});
        });
        SDL_UpdateWindowSurfaceRects(native.window, mUpdateRects.data(), int(mUpdateRects.size()));
    }
    // Both flags are spent once a frame has been pushed.
    native.refill = native.repaint = false;
    return true;
}

bool SdlBackend::PresentScaledOnSurface(Native& native, const ShownFrame& frame)
{
    // Any surface size will do, as the frame is scaled to fit it, and RGB565 is allowed.
    SDL_Surface* surface = WordSurface(native, 1, 1, true);
    if (!surface || frame.width <= 0 || frame.height <= 0)
        return false;
    // Two bytes per pixel means RGB565, the only 16-bit format WordSurface accepts.
    const bool narrowed = surface->format->BytesPerPixel == 2;
    const RECT shown = BetweenBars(frame.width, frame.height, surface->w, surface->h);
    const int32_t width = Width(shown), height = Height(shown);
    // A change of the letterbox or of the frame size resizes the scaler, reallocates the unscaled
    // copy and refills.
    if (std::memcmp(&shown, &native.scaledTo, sizeof shown) != 0 || native.scaledWidth != frame.width ||
        native.scaledHeight != frame.height) {
        native.scaledTo = shown;
        native.scaledWidth = frame.width;
        native.scaledHeight = frame.height;
        // widened holds the whole frame in 32-bit words, as the scaler reads rows of the unscaled
        // frame.
        native.widened.assign(size_t(frame.width) * size_t(frame.height), 0);
        native.scaler.Resize(frame.width, frame.height, width, height);
        native.refill = true;
    }
    const bool all = native.refill || !frame.rows;
    // With nothing changed and nothing to repaint there is no work, and that still counts as
    // presented.
    if (!all && !frame.rows->Any() && !native.repaint)
        return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    const int32_t pitch = frame.width * 4;
    // Changed rows go into the full-size copy first, then are scaled from there.
    FrameConverter::For(frame.format)
        .ConvertChanged(frame, reinterpret_cast<uint8_t*>(native.widened.data()), pitch, 0, all);
    uint8_t* origin = static_cast<uint8_t*>(surface->pixels) + int64_t(shown.top) * surface->pitch +
                      shown.left * surface->format->BytesPerPixel;
    mUpdateRects.clear();
    // Scales the output rows that source rows top to bottom touch, and records them in
    // mUpdateRects.
    auto scale = [&](int32_t top, int32_t bottom) {
        // first and end are rows of the scaled picture, counted from shown.top.
        int32_t first = native.scaler.FirstRowReading(top);
        const int32_t end = native.scaler.EndRowReading(bottom);
        // Neighbouring changes read some of the same rows.
        SDL_Rect* last = mUpdateRects.empty() ? nullptr : &mUpdateRects.back();
        // Rows the previous span already scaled are skipped: when the last rect ends at output row
        // 40, a first of 37 moves to 40.
        if (last)
            first = std::max(first, last->y + last->h - shown.top);
        if (first >= end)
            return;
        if (narrowed) {
            // Scaled in words, then narrowed to the screen's 16 bits.
            native.scaledRows.resize(size_t(width) * size_t(end - first));
            native.scaler.ScaleRows(native.widened.data(), frame.width, first, end,
                                    reinterpret_cast<uint8_t*>(native.scaledRows.data()), width * 4);
            // Each scaled row is narrowed into the 16-bit surface row it belongs to.
            for (int32_t y = first; y < end; ++y)
                FrameNarrower::NarrowRow(native.scaledRows.data() + int64_t(y - first) * width,
                                         reinterpret_cast<uint16_t*>(origin + int64_t(y) * surface->pitch), width, y);
        } else {
            // A 32-bit surface takes the scaled rows directly.
            native.scaler.ScaleRows(native.widened.data(), frame.width, first, end,
                                    origin + int64_t(first) * surface->pitch, surface->pitch);
        }
        // A span that abuts the last rect extends it instead of adding one.
        if (last && last->y + last->h == shown.top + first)
            last->h += end - first;
        else
            mUpdateRects.push_back(SDL_Rect{shown.left, shown.top + first, width, end - first});
    };
    // A refill blacks the bars as well.
    if (native.refill)
        std::memset(surface->pixels, 0, size_t(surface->pitch) * size_t(surface->h));
    if (all)
        scale(0, frame.height);
    else
        frame.rows->ForEachSpan(scale);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    // A refill or expose pushes the whole window; otherwise only the merged rects go.
    if (all || native.repaint)
        SDL_UpdateWindowSurface(native.window);
    else if (!mUpdateRects.empty())
        SDL_UpdateWindowSurfaceRects(native.window, mUpdateRects.data(), int(mUpdateRects.size()));
    native.refill = native.repaint = false;
    return true;
}

void SdlBackend::PresentThroughTexture(Native& native, const ShownFrame& frame)
{
    // Clearing scaledTo makes the scaled path rebuild its scaler should it be used again.
    native.scaledTo = RECT{0, 0, 0, 0};
    if (!native.renderer) {
        // Made on first use: a software renderer when SoftwareGl says so, otherwise SDL picks.
        native.renderer = SDL_CreateRenderer(native.window, -1, SoftwareGl() ? SDL_RENDERER_SOFTWARE : 0);
        // Without a renderer the frame is dropped and logged; the next frame tries again.
        if (!native.renderer) {
            LogLine(std::string("SDL renderer: ") + SDL_GetError());
            return;
        }
    }
    // The texture always matches the frame's size; a change recreates it and refills.
    if (!native.texture || native.textureWidth != frame.width || native.textureHeight != frame.height) {
        if (native.texture)
            SDL_DestroyTexture(native.texture);
        native.texture = SDL_CreateTexture(native.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           frame.width, frame.height);
        if (!native.texture) {
            LogLine(std::string("SDL texture: ") + SDL_GetError());
            return;
        }
        // Full screen scales by odd factors (1.28 on 1024 x 768), where the
        // nearest pixel widens every fourth column; blending neighbours does not.
        SDL_SetTextureScaleMode(native.texture, SDL_ScaleModeLinear);
        native.textureWidth = frame.width;
        native.textureHeight = frame.height;
        native.refill = true;
    }
    const bool all = native.refill || !frame.rows;
    if (!all && !frame.rows->Any() && !native.repaint)
        return;
    // Only the band from the first to the end changed row is locked and converted, with top passed
    // along as the band's first row.
    if (all || frame.rows->Any()) {
        const int32_t top = all ? 0 : frame.rows->First();
        const SDL_Rect locked{0, top, frame.width, (all ? frame.height : frame.rows->End()) - top};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(native.texture, &locked, &pixels, &pitch) != 0) {
            LogLine(std::string("SDL texture: ") + SDL_GetError());
            return;
        }
        FrameConverter::For(frame.format).ConvertChanged(frame, static_cast<uint8_t*>(pixels), pitch, top, all);
        SDL_UnlockTexture(native.texture);
    }
    // In a window the texture is drawn at the frame's own place and size.
    SDL_Rect placed{frame.left, frame.top, frame.width, frame.height};
    // Full screen scales the frame between bars, where the mouse is mapped back from.
    if (native.state.fullScreen) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(native.renderer, &width, &height);
        const RECT shown = BetweenBars(frame.width, frame.height, width, height);
        placed = SDL_Rect{shown.left, shown.top, Width(shown), Height(shown)};
    }
    // Cleared to black each time, so bars and any area the frame leaves are black.
    SDL_SetRenderDrawColor(native.renderer, 0, 0, 0, 255);
    SDL_RenderClear(native.renderer);
    SDL_RenderCopy(native.renderer, native.texture, nullptr, &placed);
    SDL_RenderPresent(native.renderer);
    native.refill = native.repaint = false;
}

void SdlBackend::PresentFrame(HWND window, const ShownFrame& frame)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    auto found = mWindows.find(window);
    if (X11ServerLost() || found == mWindows.end() || !found->second.window)
        return;
    Native& native = found->second;
    X11Call([&] {
        // Full screen tries the scaled surface only with software GL, a window tries the plain
        // surface, and either failing falls back to the texture.
        if (!(native.state.fullScreen ? SoftwareGl() && PresentScaledOnSurface(native, frame)
                                      : PresentOnSurface(native, frame)))
            PresentThroughTexture(native, frame);
        // Done after presenting, whichever path drew.
        if (native.pointerStale)
            RenewPointer(native);
    });
}

void SdlBackend::RenewPointer(Native& native)
{
    // Cleared first, so a pointer outside the window is not tried again until the next change
    // marks it stale.
    native.pointerStale = false;
    int x = 0, y = 0, left = 0, top = 0, width = 0, height = 0;
    POINT pointer;
    // The X11 desktop's pointer comes first; otherwise SDL's global state is used.
    if (mX11 && mX11->Pointer(&pointer)) {
        x = pointer.x;
        y = pointer.y;
    } else {
        SDL_GetGlobalMouseState(&x, &y);
    }
    SDL_GetWindowPosition(native.window, &left, &top);
    SDL_GetWindowSize(native.window, &width, &height);
    // Made relative to the window; a pointer outside it sends nothing.
    x -= left;
    y -= top;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    // Taken in and mapped to the frame as the pointer's own moves are.
    SDL_Event moved{};
    moved.motion.type = SDL_MOUSEMOTION;
    moved.motion.windowID = SDL_GetWindowID(native.window);
    moved.motion.x = x;
    moved.motion.y = y;
    // Pushed into SDL's own queue, so the next PollEvents translates it as a real move,
    // full-screen mapping included.
    SDL_PushEvent(&moved);
}

bool SdlBackend::Reframe(Native& native, int32_t x, int32_t y)
{
    // Cleared in any case, so only one move is taken for framing.
    native.framing = false;
    // Without a frame the window was moved by someone else.
    int top = 0, left = 0, bottom = 0, right = 0;
    bool framed = false;
    X11Call([&] {
        // Framed only when SDL knows a top border and the reported place differs from the asked
        // client place; then the asked place is set again.
        framed = SDL_GetWindowBordersSize(native.window, &top, &left, &bottom, &right) == 0 && top > 0 &&
                 (x != native.state.client.left || y != native.state.client.top);
        // Now that SDL knows the frame, it places the window by its client area.
        if (framed)
            SDL_SetWindowPosition(native.window, native.state.client.left, native.state.client.top);
    });
    // True tells Translate to drop the Moved event.
    return framed;
}

HWND SdlBackend::HandleOf(uint32_t windowId) const
{
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    // nullptr for ids SDL no longer knows and for windows without "lumo" data.
    return sdl ? static_cast<HWND>(SDL_GetWindowData(sdl, "lumo")) : nullptr;
}

void SdlBackend::PollEvents(std::vector<NativeEvent>& events)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    SDL_Event event;
    bool polled = false;
    // Polls until SDL runs dry or an X11Call fails.
    while (X11Call([&] { polled = SDL_PollEvent(&event) != 0; }) && polled)
        Translate(event, events);
    // SessionEnded is reported once, after any events that were still polled.
    if (X11ServerLost() && !mSessionEndTold) {
        LogLine("SDL: " + X11LossCause() + "; the session ends");
        NativeEvent ended;
        ended.kind = NativeEvent::Kind::SessionEnded;
        events.push_back(ended);
        mSessionEndTold = true;
    }
}

void SdlBackend::Translate(const SDL_Event& event, std::vector<NativeEvent>& events)
{
    NativeEvent out;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A key with no virtual key is dropped.
        out.key = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
        if (!out.key)
            return;
        out.kind = event.type == SDL_KEYDOWN ? NativeEvent::Kind::KeyDown : NativeEvent::Kind::KeyUp;
        out.window = HandleOf(event.key.windowID);
        SDL_Scancode code = event.key.keysym.scancode;
        // Only Control, Alt and Shift get a right-side flag.
        out.rightSide = code == SDL_SCANCODE_RCTRL || code == SDL_SCANCODE_RALT || code == SDL_SCANCODE_RSHIFT;
        // A press also counts as a repeat when mHeldKeys.TakeHeldPress() says so, fed by the raw X
        // events noted under SDL_SYSWMEVENT.
        out.repeat = event.key.repeat != 0 || (event.type == SDL_KEYDOWN && mHeldKeys.TakeHeldPress());
        break;
    }
    case SDL_SYSWMEVENT:
        // Raw X events make no NativeEvent; they only feed mHeldKeys.
        if (mX11)
            mHeldKeys.Note(*event.syswm.msg, *mX11);
        return;
    case SDL_TEXTINPUT:
        out.kind = NativeEvent::Kind::Text;
        out.window = HandleOf(event.text.windowID);
        out.text = event.text.text;
        break;
    case SDL_MOUSEMOTION:
        out.kind = NativeEvent::Kind::MouseMove;
        out.window = HandleOf(event.motion.windowID);
        out.x = event.motion.x;
        out.y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Only left, right and middle buttons are reported; others are dropped.
        if (event.button.button == SDL_BUTTON_LEFT)
            out.button = MouseButton::Left;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            out.button = MouseButton::Right;
        else if (event.button.button == SDL_BUTTON_MIDDLE)
            out.button = MouseButton::Middle;
        else
            return;
        out.kind = event.type == SDL_MOUSEBUTTONDOWN ? NativeEvent::Kind::ButtonDown : NativeEvent::Kind::ButtonUp;
        out.window = HandleOf(event.button.windowID);
        out.x = event.button.x;
        out.y = event.button.y;
        break;
    case SDL_MOUSEWHEEL:
        out.kind = NativeEvent::Kind::Wheel;
        out.window = HandleOf(event.wheel.windowID);
        // A flipped wheel has its sign turned back; a horizontal-only scroll has y = 0 and is
        // dropped.
        out.wheelNotches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (out.wheelNotches == 0)
            return;
        break;
    case SDL_WINDOWEVENT:
        out.window = HandleOf(event.window.windowID);
        // A window of someone else's (a dialog that has gone) is not ours to report.
        if (!out.window)
            return;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = NativeEvent::Kind::Activated;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = NativeEvent::Kind::Deactivated;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out.kind = NativeEvent::Kind::Minimized;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.kind = NativeEvent::Kind::Maximized;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.kind = NativeEvent::Kind::Restored;
            break;
        case SDL_WINDOWEVENT_MOVED:
            out.kind = NativeEvent::Kind::Moved;
            out.x = event.window.data1;
            out.y = event.window.data2;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out.kind = NativeEvent::Kind::Exposed;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // A window surface made anew for the size holds nothing yet, and
            // the pointer stands elsewhere in it.
            auto native = mWindows.find(out.window);
            // Not forwarded: the next present refills, and the pointer is sent again.
            if (native != mWindows.end())
                native->second.refill = native->second.pointerStale = true;
            return;
        }
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = NativeEvent::Kind::CloseRequested;
            break;
        default:
            return;
        }
        break;
    default:
        return;
    }
    // Events for windows without a record pass unchanged.
    auto native = mWindows.find(out.window);
    if (native != mWindows.end()) {
        if (out.kind == NativeEvent::Kind::MouseMove || out.kind == NativeEvent::Kind::ButtonDown ||
            out.kind == NativeEvent::Kind::ButtonUp) {
            // Full screen shows the client area scaled between bars: the pointer
            // goes back to the client's pixel under it, also before a frame in
            // the mode now in force has been shown, and a bar lies outside the client.
            if (native->second.state.fullScreen) {
                const RECT& client = native->second.state.client;
                int width = 0, height = 0;
                SDL_GetWindowSize(native->second.window, &width, &height);
                // E.g. a 1024 x 768 client on a 1920 x 1080 screen: (960, 540) maps to (512, 384).
                const POINT under = ClientPointUnder(POINT{out.x, out.y}, Width(client), Height(client), width, height);
                out.x = under.x;
                out.y = under.y;
            }
            // The last pointer place, in client pixels, kept for wheel events.
            native->second.mouse = POINT{out.x, out.y};
        } else if (out.kind == NativeEvent::Kind::Wheel) {
            // Wheel events take the last pointer place recorded here.
            out.x = native->second.mouse.x;
            out.y = native->second.mouse.y;
        } else if (out.kind == NativeEvent::Kind::Exposed) {
            // The next present pushes the whole window.
            native->second.repaint = true;
        } else if (out.kind == NativeEvent::Kind::Minimized) {
            // What the desktop shows, which the window manager changes on its
            // own: the window's next change of state is made from it.
            native->second.state.minimized = true;
        } else if (out.kind == NativeEvent::Kind::Maximized) {
            native->second.state.minimized = false;
            native->second.state.maximized = true;
        } else if (out.kind == NativeEvent::Kind::Restored) {
            native->second.state.minimized = native->second.state.maximized = false;
        } else if (out.kind == NativeEvent::Kind::Moved) {
            // Moves in full screen are not reported.
            if (native->second.state.fullScreen)
                return;
            // A window that moves under a still pointer gets no move of the mouse.
            native->second.pointerStale = true;
            // While framing is set, a move that Reframe corrects is dropped.
            if (native->second.framing && Reframe(native->second, out.x, out.y))
                return;
        }
    }
    events.push_back(std::move(out));
}

bool SdlBackend::CursorPosition(POINT* screen)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    if (X11ServerLost())
        return false;
    SDL_Window* focus = SDL_GetMouseFocus();
    // False while the pointer is over one of the program's own windows; otherwise the X11
    // desktop's pointer, when there is one.
    return !(focus && SDL_GetWindowData(focus, "lumo")) && mX11 && mX11->Pointer(screen);
}

int SdlBackend::ScreenSaverSetting(uint32_t action)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    // 0 without an X11 desktop or after the server went.
    return mX11 && !X11ServerLost() ? mX11->ScreenSaverSetting(action) : 0;
}

bool SdlBackend::InputIdle(uint32_t* milliseconds)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    // False without an X11 desktop or after the server went.
    return mX11 && !X11ServerLost() && mX11->IdleMilliseconds(milliseconds);
}

void SdlBackend::CaptureMouse(bool on)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    X11Call([&] { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); });
}

SDL_Cursor* SdlBackend::CursorFor(HCURSOR handle, const CursorRecord& cursor)
{
    // Cursors are cached by handle and not rebuilt, even when a later record differs; a creation
    // that returns null is cached too.
    auto found = mCursors.find(handle);
    if (found != mCursors.end())
        return found->second;
    SDL_Cursor* made = nullptr;
    if (cursor.systemId) {
        if (!X11Call([&] { made = SDL_CreateSystemCursor(SystemCursorOf(cursor.systemId)); }))
            return nullptr;
    } else {
        // Rows are padded to whole bytes: a width of 13 becomes 16, 2 bytes a row.
        int32_t width = (cursor.width + 7) / 8 * 8;
        std::vector<uint8_t> data(size_t(width / 8) * size_t(cursor.height));
        std::vector<uint8_t> mask(data.size());
        for (int32_t y = 0; y < cursor.height; ++y) {
            for (int32_t x = 0; x < cursor.width; ++x) {
                CursorPixel pixel = cursor.PixelAt(x, y);
                // The most significant bit is the leftmost pixel.
                uint8_t bit = uint8_t(0x80 >> (x % 8));
                size_t index = size_t(y) * size_t(width / 8) + size_t(x / 8);
                // In SDL's bits, black is data 1 mask 1, white 0/1, inverted 1/0, and any other
                // pixel transparent 0/0.
                if (pixel == CursorPixel::Black || pixel == CursorPixel::Inverted)
                    data[index] |= bit;
                if (pixel == CursorPixel::Black || pixel == CursorPixel::White)
                    mask[index] |= bit;
            }
        }
        if (!X11Call([&] {
                made = SDL_CreateCursor(data.data(), mask.data(), width, cursor.height, cursor.hotX, cursor.hotY);
            }))
            return nullptr;
    }
    if (!made)
        LogLine(std::string("SDL cursor: ") + SDL_GetError());
    mCursors.emplace(handle, made);
    return made;
}

void SdlBackend::ShowCursorShape(HCURSOR handle, const CursorRecord* cursor)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    if (X11ServerLost())
        return;
    // A null record hides the pointer.
    SDL_Cursor* shown = cursor ? CursorFor(handle, *cursor) : nullptr;
    X11Call([&] {
        if (shown)
            SDL_SetCursor(shown);
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    });
}

int SdlBackend::MessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t type,
                           const std::vector<MessageBoxButton>& buttons, size_t defaultButton, size_t cancelButton)
{
    // Nobody is left to answer: the desktop is gone, or the program is on its way out.
    if (X11ServerLost() || EndSessionSignalled())
        return 0;
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Buttons keep their order and ids; Return picks defaultButton and Escape cancelButton.
        uint32_t flags = i == defaultButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (i == cancelButton)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label.c_str()});
    }
    std::string title = WithoutCarriageReturns(caption);
    std::string message = BoxText(text);
    auto found = mWindows.find(owner);
    SDL_MessageBoxData box = {};
    box.flags = BoxFlagsOf(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // Owned by the owner's SDL window when there is one, nullptr otherwise.
    box.window = found != mWindows.end() ? found->second.window : nullptr;
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int pressed = -1;
    int shown = 0;
    bool made = false;
    {
        // The box is shown inside this scope, which ends before the display lock is tried.
        const X11BoxCopy copy;
        made = X11Call([&] { shown = SDL_ShowMessageBox(&box, &pressed); });
    }
    // The box's copy ends with a server that went, which may be news to the
    // program's own connections. A crash report's box may come while the
    // faulted main thread holds the display.
    std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
    // 0 when the X11Call fails, or when the lock comes within a second and the server is found
    // gone; a lock not had in time does not stop the answer.
    if (!made || (hold.try_lock_for(std::chrono::seconds(1)) && ServerWent(mX11.get())))
        return 0;
    if (shown != 0) {
        // The box's copy that a signal ended reads to SDL as one that failed.
        LogLine("Message box \"" + Cp1252FromUtf8(title) + "\" " +
                (EndSessionSignalled() ? std::string("was taken away by the end of the session")
                                       : std::string("could not be shown: ") + SDL_GetError()));
        return 0;
    }
    // SDL gives a negative press when the box closed without a button; the cancel button's id is
    // then the answer.
    return pressed < 0 ? buttons[cancelButton].id : pressed;
}

std::unique_ptr<DialogWindow> SdlBackend::OpenDialog(const DialogLayout& layout)
{
    // The dialog gets the shared display lock.
    return SdlDialog::Open(layout, mDisplay);
}

bool SdlBackend::SetClipboardText(const std::string& text)
{
    // The crash report sets the clipboard from its own thread, maybe while the
    // faulted main thread holds the display.
    std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
    int set = -1;
    // False when the lock is not had within a second, when X11Call fails, or when SDL refuses.
    return hold.try_lock_for(std::chrono::seconds(1)) && X11Call([&] { set = SDL_SetClipboardText(text.c_str()); }) &&
           set == 0;
}

uint64_t SdlBackend::NativeWindowId(HWND window)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    const auto found = mWindows.find(window);
    // 0 for an unknown or unopened window, or when the display is not X11.
    return found == mWindows.end() || !found->second.window ? 0 : X11WindowOf(found->second.window);
}

void SdlBackend::HideNativeWindow(uint64_t id)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    // An id of 0, as NativeWindowId returns when it finds none, is ignored.
    if (mX11 && id != 0)
        mX11->Hide(id);
}

bool SdlBackend::GetClipboardText(std::string* text)
{
    std::lock_guard<std::timed_mutex> hold(*mDisplay);
    char* got = nullptr;
    // False when there is no text or SDL fails; SDL's copy is freed once copied.
    if (!X11Call([&] { got = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr; }) || !got)
        return false;
    *text = got;
    SDL_free(got);
    return true;
}

bool SdlBackend::OpenUrl(const std::string& url)
{
    // Writable copies, as argv takes char* rather than const char*.
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    // The program ignores broken pipes for its X connections; the opener need not.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Only SIGPIPE is reset to its default in the child.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // xdg-open is searched on PATH.
    int error = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        LogLine(std::string("Cannot start xdg-open: ") + std::strerror(error));
        return false;
    }
    // A detached thread reaps the child so it leaves no zombie; true means only that xdg-open
    // started, whatever it does with the URL.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace Platform
