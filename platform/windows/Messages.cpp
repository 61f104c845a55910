/*
 * Gives the Win32 message calls over WindowSystem::Current(). Peeking pumps the desktop first and
 * then takes from the system's queue. Dispatching and sending call the procedure from the window's
 * record directly, and a broadcast send goes to each window in turn. SendMessageTimeoutA can also
 * hand a registered message over to other instances, and DefWindowProcA turns Alt+F4 and system
 * commands into closing, showing and validating.
 */
#include "platform/windows/Messages.h"

#include "platform/windows/VirtualKeys.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

namespace Platform {

namespace {

WindowSystem& System() { return WindowSystem::Current(); }

// Only ids at or above this are handed to other instances; lower ids are system messages and stay
// in this process.
constexpr uint32_t kFirstRegisteredMessage = 0xC000;
// Bit 29 of a key message's lParam is set while Alt is held, so Alt+F4 arrives as WM_SYSKEYDOWN
// with VK_F4 and this bit.
constexpr LPARAM kAltContext = LPARAM(1) << 29;

} // namespace

bool PeekMessageA(MSG* msg, HWND window, uint32_t first, uint32_t last, uint32_t remove)
{
    if (!msg)
        return false;
    WindowSystem& system = System();
    // Pumping first puts the desktop's pending events into the queue before Take looks at it.
    system.Pump();
    // Only the PM_REMOVE bit is passed on; any other flag bits in remove are ignored.
    if (!system.Queue().Take(msg, window, first, last, remove & PM_REMOVE))
        return false;
    msg->pt = system.Input().CursorPosition();
    return true;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    // The procedure comes from a copy of the record, so the call does not depend on the window
    // staying registered while it runs.
    std::optional<WindowRecord> record = System().Windows().Get(msg->hwnd);
    return record ? record->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

bool PostMessageA(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& system = System();
    if (window == HWND_BROADCAST)
        return system.Broadcast(message, wParam, lParam);
    // A null window skips this check and is queued for the pump alone; any other unknown handle
    // fails.
    if (window && !system.Windows().Get(window))
        return false;
    system.Queue().Post(window, message, wParam, lParam);
    return true;
}

LRESULT SendMessageA(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST) {
        for (HWND each : System().Windows().All())
            SendMessageA(each, message, wParam, lParam);
        return 0;
    }
    std::optional<WindowRecord> record = System().Windows().Get(window);
    return record ? record->proc(window, message, wParam, lParam) : 0;
}

LRESULT SendMessageTimeoutA(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t,
                            uint32_t timeoutMillis, DWORD_PTR* result)
{
    WindowSystem& system = System();
    // Computed before sending, because a procedure may destroy windows. For example, a broadcast
    // WM_CLOSE that destroys the only window still counts as delivered.
    const bool here = window == HWND_BROADCAST ? !system.Windows().All().empty() : bool(system.Windows().Get(window));
    const LRESULT answer = SendMessageA(window, message, wParam, lParam);
    if (result)
        *result = DWORD_PTR(answer);
    // The hand-over is tried only for a broadcast of a registered id; the && stops it for anything
    // else.
    const bool handedOver = window == HWND_BROADCAST && message >= kFirstRegisteredMessage &&
                            system.HandOverRegistered(message, wParam, lParam, timeoutMillis);
    return (here || handedOver) ? 1 : 0;
}

LRESULT DefWindowProcA(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & kAltContext))
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off, so 0xF063 still matches SC_CLOSE
        // (0xF060).
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(window, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        // Validating stops the queue from producing WM_PAINT again for a window whose procedure
        // left the paint.
        System().Queue().Validate(window);
        return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
        // Answering 1 allows the restore or the end of the session.
        return 1;
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE)
            SetFocus(window);
        return 0;
    default:
        return 0;
    }
}

uint32_t RegisterWindowMessageA(const char* name)
{
    // A null or empty name gets 0, the same answer as when the ids run out.
    if (!name || !*name)
        return 0;
    return System().RegisterMessage(name);
}

bool IsWindowMessageRegistered(const std::string& name) { return System().IsRegistered(name); }

uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t periodMs)
{
    // An unknown window starts no timer and gets 0.
    if (!IsWindow(window))
        return 0;
    System().Queue().SetTimer(window, id, periodMs);
    return id;
}

bool KillTimer(HWND window, uintptr_t id) { return System().Queue().KillTimer(window, id); }

bool BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    // rcPaint is the whole client area at the origin; no smaller region is tracked.
    if (!paint || !GetClientRect(window, &paint->rcPaint))
        return false;
    System().Queue().Validate(window);
    return true;
}

} // namespace Platform
