/*
 * Gives the Win32 window calls over WindowSystem::Current(). Window records live in the Windows()
 * registry: calls read a copy through Get and change fields through Update callbacks. After a
 * change, a call posts WM_MOVE or WM_SIZE for what differs to Queue(), marks paint, and then calls
 * Sync to bring the desktop up to date. Geometry comes from the outer rectangle and the frame
 * insets the desktop gives for a captioned style.
 */
#include "platform/windows/Window.h"

#include "platform/windows/InputTranslator.h"
#include "platform/process/Log.h"
#include "platform/windows/Messages.h"
#include "platform/windows/WindowSystem.h"

#include <utility>

namespace Platform {

namespace {

WindowSystem& System() { return WindowSystem::Current(); }

RECT InsetsFor(uint32_t style)
{
    // A style without WS_CAPTION, such as a popup, has zero insets, so its client area equals its
    // outer rectangle.
    return (style & WS_CAPTION) ? System().Desktop().FrameInsets(style) : RECT{};
}

LPARAM ClientSize(const WindowRecord& w)
{
    // MAKELPARAM puts the width in the low word and the height in the high word: an 800 by 600
    // client area gives 0x02580320.
    RECT client = w.Client();
    return MAKELPARAM(client.right - client.left, client.bottom - client.top);
}

} // namespace

bool RegisterClassA(const WNDCLASSA* windowClass)
{
    // Only a missing class or name is refused here; AddClass decides the rest.
    if (!windowClass || !windowClass->lpszClassName)
        return false;
    return System().Windows().AddClass(windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->style);
}

HWND CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height)
{
    WindowRecord record;
    record.title = windowName ? windowName : "";
    // The window starts hidden. WS_VISIBLE is applied only after WM_CREATE, so the procedure sees
    // creation before any show, and ShowWindow judges activation from the hidden state.
    record.style = style & ~WS_VISIBLE;
    record.exStyle = exStyle;
    // width and height are the outer size, so for example x 10 and width 300 give left 10 and
    // right 310.
    record.rect = RECT{x, y, x + width, y + height};
    record.insets = InsetsFor(style);
    HWND window = System().Windows().Add(className ? className : "", record);
    if (!window) {
        LogLine(std::string("CreateWindowExA: no window class \"") + (className ? className : "") + "\"");
        return nullptr;
    }
    // Destroying here also sends WM_DESTROY, so the procedure sees it even after refusing
    // creation.
    if (SendMessageA(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

bool DestroyWindow(HWND window)
{
    WindowSystem& system = System();
    if (!system.Windows().Get(window))
        return false;
    // WM_DESTROY goes out while the record is still registered, so the procedure can still query
    // its window.
    SendMessageA(window, WM_DESTROY, 0, 0);
    // Capture is released while the registry can still name this window as its holder.
    if (system.Windows().Capture() == window)
        system.Desktop().CaptureMouse(false);
    // The registry entry goes first, then queued messages and timers, then the desktop's window.
    system.Windows().Remove(window);
    system.Queue().Forget(window);
    system.Desktop().DestroyWindow(window);
    return true;
}

bool IsWindow(HWND window) { return System().Windows().Get(window).has_value(); }

uint64_t NativeWindowId(HWND window) { return IsWindow(window) ? System().Desktop().NativeWindowId(window) : 0; }

void HideNativeWindow(uint64_t id) { System().Desktop().HideNativeWindow(id); }

bool ShowWindow(HWND window, int command)
{
    WindowSystem& system = System();
    std::optional<WindowRecord> before = system.Windows().Get(window);
    if (!before)
        return false;
    // after starts as a copy of before; only the three state flags are written back at the Update
    // below.
    WindowRecord after = *before;
    // A show that finds the window as it asks for leaves it so: asking the
    // desktop for the focus again would take it, however late the call comes,
    // from whatever the person turned to meanwhile.
    bool activate = false;
    switch (command) {
    case SW_HIDE:
        after.visible = false;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        after.visible = true;
        after.minimized = after.maximized = false;
        // Activation is asked for only when the state changes. SW_RESTORE on a visible, normal
        // window leaves activate false, which keeps the person's current focus.
        activate = !before->visible || before->minimized || before->maximized;
        break;
    case SW_SHOWNOACTIVATE:
        after.visible = true;
        after.minimized = after.maximized = false;
        break;
    case SW_SHOW:
        after.visible = true;
        // SW_SHOW keeps the minimised and maximised flags and activates only a window that was
        // hidden.
        activate = !before->visible;
        break;
    case SW_SHOWNA:
        after.visible = true;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        after.visible = true;
        after.minimized = true;
        after.maximized = false;
        break;
    case SW_MAXIMIZE:
        after.visible = true;
        after.minimized = false;
        after.maximized = true;
        activate = true;
        break;
    default:
        // Any other command changes nothing and only reports the earlier visibility.
        return before->visible;
    }
    // Only the three flags are written, so other fields that changed in the registry since Get are
    // kept rather than overwritten by the stale copy.
    system.Windows().Update(window, [&](WindowRecord& w) {
        w.visible = after.visible;
        w.minimized = after.minimized;
        w.maximized = after.maximized;
    });
    // At most one WM_SIZE is posted, chosen by the transition. Minimising carries lParam 0;
    // maximising and restoring carry the new client size.
    if (after.minimized && !before->minimized)
        system.Queue().Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
    else if (after.maximized && !before->maximized)
        system.Queue().Post(window, WM_SIZE, SIZE_MAXIMIZED, ClientSize(after));
    else if (!after.minimized && !after.maximized && (before->minimized || before->maximized))
        system.Queue().Post(window, WM_SIZE, SIZE_RESTORED, ClientSize(after));
    // Validating a hidden or minimised window keeps WM_PAINT from coming for it.
    if (after.visible && !after.minimized)
        system.Queue().Invalidate(window);
    else
        system.Queue().Validate(window);
    // A hidden, minimised window given SW_SHOW becomes visible with activate true but stays
    // minimised, so it is not activated.
    system.Sync(window, activate && !after.minimized);
    return before->visible;
}

bool SetForegroundWindow(HWND window)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    // A hidden window cannot be brought to the front.
    if (!record || !record->visible)
        return false;
    System().Sync(window, true);
    return true;
}

HWND GetActiveWindow() { return System().Windows().Active(); }

HWND SetFocus(HWND window)
{
    // A null window passes through to clear the focus; an unknown handle returns null and leaves
    // the focus unchanged.
    if (window && !IsWindow(window))
        return nullptr;
    return System().Windows().SetFocus(window);
}

HWND GetFocus() { return System().Windows().Focus(); }

bool IsIconic(HWND window)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    return record && record->minimized;
}

bool GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    if (!record || !placement)
        return false;
    *placement = WINDOWPLACEMENT();
    placement->showCmd = record->minimized ? SW_SHOWMINIMIZED : record->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // rcNormalPosition is the current outer rectangle, including while the window is maximised.
    placement->rcNormalPosition = record->rect;
    return true;
}

bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    WindowSystem& system = System();
    std::optional<WindowRecord> before = system.Windows().Get(window);
    if (!before)
        return false;
    WindowRecord after = *before;
    after.rect = RECT{x, y, x + width, y + height};
    system.Windows().Update(window, [&](WindowRecord& w) { w.rect = after.rect; });
    RECT client = after.Client();
    // WM_MOVE carries the client area's screen origin, not the outer corner.
    if (x != before->rect.left || y != before->rect.top)
        system.Queue().Post(window, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    // Sizes are compared on the outer rectangle; WM_SIZE itself carries the client size.
    if (width != before->rect.right - before->rect.left || height != before->rect.bottom - before->rect.top)
        system.Queue().Post(window, WM_SIZE, SIZE_RESTORED, ClientSize(after));
    if (repaint && after.visible)
        system.Queue().Invalidate(window);
    // Moving never asks the desktop for activation.
    system.Sync(window, false);
    return true;
}

bool GetWindowRect(HWND window, RECT* rect)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    if (!record || !rect)
        return false;
    *rect = record->rect;
    return true;
}

bool GetClientRect(HWND window, RECT* rect)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    if (!record || !rect)
        return false;
    RECT client = record->Client();
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return true;
}

bool AdjustWindowRect(RECT* rect, uint32_t style)
{
    if (!rect)
        return false;
    // With insets of, say, 1, 30, 1 and 1, the client rectangle {0,0,800,600} grows to
    // {-1,-30,801,601}.
    RECT insets = InsetsFor(style);
    *rect = RECT{rect->left - insets.left, rect->top - insets.top, rect->right + insets.right,
                 rect->bottom + insets.bottom};
    return true;
}

bool ClientToScreen(HWND window, POINT* point)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    if (!record || !point)
        return false;
    RECT client = record->Client();
    // Client() is in screen coordinates, so adding its origin converts a client point;
    // ScreenToClient subtracts the same origin.
    point->x += client.left;
    point->y += client.top;
    return true;
}

bool ScreenToClient(HWND window, POINT* point)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    if (!record || !point)
        return false;
    RECT client = record->Client();
    point->x -= client.left;
    point->y -= client.top;
    return true;
}

HWND WindowFromPoint(POINT screen) { return System().Windows().At(screen); }

LPARAM SetWindowLongPtrA(HWND window, int index, LPARAM value)
{
    LPARAM previous = 0;
    // Any other index stores nothing and returns 0. An unknown window also returns 0, because
    // Update then changes nothing.
    if (index == GWLP_USERDATA)
        System().Windows().Update(window, [&](WindowRecord& w) { previous = std::exchange(w.userData, value); });
    return previous;
}

LPARAM GetWindowLongPtrA(HWND window, int index)
{
    std::optional<WindowRecord> record = System().Windows().Get(window);
    return record && index == GWLP_USERDATA ? record->userData : 0;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: {
        RECT screen = System().Desktop().ScreenRect();
        return screen.right - screen.left;
    }
    case SM_CYSCREEN: {
        RECT screen = System().Desktop().ScreenRect();
        return screen.bottom - screen.top;
    }
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        // The double-click area is square, so both axes get the same size.
        return InputTranslator::kDoubleClickSize;
    default:
        return 0;
    }
}

bool SystemParametersInfoA(uint32_t action, uint32_t, void* data)
{
    switch (action) {
    case SPI_GETWORKAREA:
        if (!data)
            return false;
        *static_cast<RECT*>(data) = System().Desktop().WorkArea();
        return true;
    case SPI_GETSCREENSAVETIMEOUT:
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETSCREENSAVERRUNNING:
        if (!data)
            return false;
        *static_cast<int*>(data) = System().Desktop().ScreenSaverSetting(action);
        return true;
    case SPI_SETSCREENSAVERRUNNING:
        // Setting the screensaver's running state is accepted and has no effect.
        return true;
    default:
        return false;
    }
}

bool ShowWindowFrame(HWND window, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    ShownFrame frame;
    frame.pixels = reinterpret_cast<const uint8_t*>(pixels);
    frame.width = width;
    frame.height = height;
    frame.pitch = pitch;
    // The top byte of each 32-bit pixel is the alpha; the other format fields keep ShownFrame's
    // defaults.
    frame.format.alpha = 0xFF000000u;
    return ShowWindowFrame(window, frame);
}

bool ShowWindowFrame(HWND window, const ShownFrame& frame)
{
    // A row must hold width times bytes per pixel. For example, 100 pixels at 32 bits need a pitch
    // of at least 400. The product is taken in 64 bits so that a large width cannot overflow.
    if (!IsWindow(window) || !frame.pixels || frame.width <= 0 || frame.height <= 0 ||
        frame.pitch < int64_t(frame.width) * (frame.format.bits / 8))
        return false;
    System().Desktop().PresentFrame(window, frame);
    return true;
}

std::string FullScreenRefusal(HWND window)
{
    return IsWindow(window) ? System().Desktop().FullScreenRefusal(window) : std::string();
}

const char* GetPlatformName() { return System().Desktop().Name(); }

} // namespace Platform
