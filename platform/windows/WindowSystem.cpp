/*
 * Keeps one process-wide WindowSystem, made on the first Current() with a backend chosen from the
 * environment. Pump turns what the backend, the end-session signals and other instances deliver
 * into posted messages. It first has DirectDrawSurface present the marked primaries, then
 * broadcasts WM_ENDSESSION for a pending signal, then rebroadcasts handed-over arrivals under this
 * process's own ids. Last, it routes each polled native event either to the input translator or to
 * ApplyWindowEvent. ApplyWindowEvent updates the window table and posts WM_ACTIVATE, WM_SIZE,
 * WM_MOVE or WM_SYSCOMMAND. Registered message names become ids from 0xC000 by their position in a
 * lower-cased list, which has its own mutex.
 */
#include "platform/windows/WindowSystem.h"

#include "platform/backends/BackendChoice.h"
#include "platform/display/DirectDrawSurface.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/instance/InstanceMutex.h"
#include "platform/process/Log.h"
#include "platform/process/Process.h"
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/windows/WindowConstants.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

// Registered ids run from 0xC000 to 0xFFFF, which leaves room for 16384 names.
constexpr uint32_t kFirstRegisteredMessage = 0xC000;
constexpr uint32_t kLastRegisteredMessage = 0xFFFF;

// Current and Replace both lock this mutex, so installing a system and creating one on first use
// never interleave.
std::mutex gCurrentMutex;
std::unique_ptr<WindowSystem> gCurrent;

// The display a window would show on, as its variable names it; empty for none.
std::string DisplayName()
{
    // DISPLAY is checked before WAYLAND_DISPLAY, and the first one that is set wins. A variable
    // that is set but empty counts as unset.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* name = std::getenv(variable);
        if (name && *name)
            return name;
    }
    return std::string();
}

// Returns a backend only for a headless choice or a successful SDL start. Every other path calls
// ExitProcessFor with code 1 and a message naming the display.
std::unique_ptr<Backend> ChooseBackend()
{
    const BackendKind kind = ChosenBackend();
    if (kind == BackendKind::Headless)
        return std::make_unique<HeadlessBackend>();
    // SdlBackend::Create fills this with its failure reason. It stays empty when the chosen kind
    // was neither SDL nor headless.
    std::string why;
    if (kind == BackendKind::Sdl) {
        if (std::unique_ptr<Backend> sdl = SdlBackend::Create(&why))
            return sdl;
    }
    // An invisible run that nobody asked for would look like a hang.
    const std::string display = DisplayName();
    const std::string advice = " (to run without one, set LUMO_PLATFORM=headless): ";
    if (display.empty())
        ExitProcessFor(1, "No window can be shown" + advice + "no display is named (DISPLAY is not set)");
    ExitProcessFor(1, "No window can be shown on the display \"" + display + "\"" + advice + why);
}

// These kinds go to the InputTranslator. Every other kind, except SessionEnded, goes to
// ApplyWindowEvent.
bool IsInput(NativeEvent::Kind kind)
{
    switch (kind) {
    case NativeEvent::Kind::KeyDown:
    case NativeEvent::Kind::KeyUp:
    case NativeEvent::Kind::Text:
    case NativeEvent::Kind::MouseMove:
    case NativeEvent::Kind::ButtonDown:
    case NativeEvent::Kind::ButtonUp:
    case NativeEvent::Kind::Wheel:
        return true;
    default:
        return false;
    }
}

// Packs the client width into the low word and the height into the high word. For example, a
// client rectangle of 0,0,640,480 gives 0x01E00280.
LPARAM ClientSizeParam(const WindowRecord& w)
{
    RECT client = w.Client();
    return MAKELPARAM(client.right - client.left, client.bottom - client.top);
}

} // namespace

WindowSystem::WindowSystem(std::unique_ptr<Backend> backend) : mBackend(std::move(backend))
{
    // Watching starts here, so a signal that arrives before the first Pump is kept until Pump
    // takes it.
    WatchEndSessionSignals();
}

WindowSystem::~WindowSystem()
{
    // Destroys on the backend each window still in the table.
    for (HWND window : mWindows.All())
        mBackend->DestroyWindow(window);
}

WindowSystem& WindowSystem::Current()
{
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    // Creating under the lock means concurrent first calls still make only one system.
    if (!gCurrent) {
        gCurrent = std::make_unique<WindowSystem>(ChooseBackend());
        LogLine(std::string("Platform: ") + gCurrent->Desktop().Name());
    }
    return *gCurrent;
}

std::unique_ptr<WindowSystem> WindowSystem::Replace(std::unique_ptr<WindowSystem> system)
{
    std::lock_guard<std::mutex> lock(gCurrentMutex);
    // The caller gets the old system back. A reference from an earlier Current() stays valid only
    // while that returned pointer is kept.
    std::swap(gCurrent, system);
    return system;
}

void WindowSystem::Pump()
{
    DirectDrawSurface::PresentMarkedPrimaries();
    // A signal before the first window waits for one to tell.
    if (!mWindows.All().empty() && TakeEndSessionSignal())
        Broadcast(WM_ENDSESSION, 1, 0);
    // A name this program never registered means nothing to it. What comes
    // is what a start still there was answered for: one that gave up brings
    // no window forward.
    const auto registered = [this](const std::string& name) { return IsRegistered(name); };
    // Every arrival's name passed IsRegistered, so FindMessage here returns this process's
    // non-zero id for it.
    for (const MessageChannel::Arrival& arrival : TakeHandedOver(registered))
        Broadcast(FindMessage(arrival.name, false), arrival.wParam, arrival.lParam);

    std::vector<NativeEvent> events;
    mBackend->PollEvents(events);
    // Events are handled in the order the backend returned them.
    for (const NativeEvent& event : events) {
        if (event.kind == NativeEvent::Kind::SessionEnded)
            Broadcast(WM_ENDSESSION, 1, 0);
        else if (IsInput(event.kind))
            mInput.Translate(event);
        else
            ApplyWindowEvent(event);
    }
    // Newer than the events' positions, but only told outside our windows.
    POINT cursor;
    // The cursor position is read after the events so that it is the newest; it is applied only
    // when the backend reports one.
    if (mBackend->CursorPosition(&cursor))
        mInput.SetCursorPosition(cursor);
}

void WindowSystem::ApplyWindowEvent(const NativeEvent& event)
{
    HWND window = event.window;
    // Events for handles that are not in the table are dropped.
    std::optional<WindowRecord> record = mWindows.Get(window);
    if (!record)
        return;
    switch (event.kind) {
    case NativeEvent::Kind::Activated: {
        HWND previous = mWindows.Active();
        // Reactivating the active window does nothing. Switching between two of our windows posts
        // WA_INACTIVE to the old one, while coming from no active window broadcasts WM_ACTIVATEAPP
        // before the new window's WM_ACTIVATE.
        if (previous == window)
            return;
        mWindows.SetActive(window);
        mWindows.SetFocus(window);
        if (previous)
            mQueue.Post(previous, WM_ACTIVATE, WA_INACTIVE, 0);
        else
            Broadcast(WM_ACTIVATEAPP, 1, 0);
        mQueue.Post(window, WM_ACTIVATE, WA_ACTIVE, 0);
        return;
    }
    case NativeEvent::Kind::Deactivated:
        // Only the active window's deactivation counts. Its modifiers are released so that keys
        // held while focus leaves are not left down.
        if (mWindows.Active() != window)
            return;
        mWindows.SetActive(nullptr);
        mWindows.SetFocus(nullptr);
        mInput.ReleaseModifiers();
        mQueue.Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
        Broadcast(WM_ACTIVATEAPP, 0, 0);
        return;
    case NativeEvent::Kind::Minimized:
        // Each state change posts WM_SIZE once, and a repeat of the same event posts nothing. The
        // size comes from the record read before the update, and the update changes only the
        // flags.
        if (!record->minimized) {
            mWindows.Update(window, [](WindowRecord& w) { w.minimized = true; });
            mQueue.Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return;
    case NativeEvent::Kind::Maximized:
        if (!record->maximized) {
            mWindows.Update(window, [](WindowRecord& w) { w.minimized = false, w.maximized = true; });
            mQueue.Post(window, WM_SIZE, SIZE_MAXIMIZED, ClientSizeParam(*record));
        }
        return;
    case NativeEvent::Kind::Restored:
        // A restore counts only from minimized or maximized. The window is then invalidated so
        // that it repaints.
        if (record->minimized || record->maximized) {
            mWindows.Update(window, [](WindowRecord& w) { w.minimized = false, w.maximized = false; });
            mQueue.Post(window, WM_SIZE, SIZE_RESTORED, ClientSizeParam(*record));
            mQueue.Invalidate(window);
        }
        return;
    case NativeEvent::Kind::Moved: {
        RECT client = record->Client();
        // The event gives the new client origin, and the whole rectangle shifts by the difference.
        // For example, a client left of 100 and an event x of 130 move both left and right by 30.
        int32_t dx = event.x - client.left;
        int32_t dy = event.y - client.top;
        if (dx == 0 && dy == 0)
            return;
        mWindows.Update(window, [&](WindowRecord& w) {
            w.rect = RECT{w.rect.left + dx, w.rect.top + dy, w.rect.right + dx, w.rect.bottom + dy};
        });
        mQueue.Post(window, WM_MOVE, 0, MAKELPARAM(event.x, event.y));
        return;
    }
    case NativeEvent::Kind::Exposed:
        // Only a window that is shown and not minimized is repainted.
        if (record->visible && !record->minimized)
            mQueue.Invalidate(window);
        return;
    case NativeEvent::Kind::CloseRequested:
        // A close request becomes SC_CLOSE, so the window's own WM_SYSCOMMAND handling decides
        // whether it closes.
        mQueue.Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    default:
        return;
    }
}

void WindowSystem::Sync(HWND window, bool activate)
{
    std::optional<WindowRecord> record = mWindows.Get(window);
    // Unknown handles are ignored.
    if (record)
        mBackend->SyncWindow(window, record->Native(), activate);
}

void WindowSystem::ShowCurrentCursor()
{
    HCURSOR handle = nullptr;
    std::optional<CursorRecord> shown;
    // TakeChange reports only a change. An empty CursorRecord is passed to the backend as null.
    if (mCursors.TakeChange(&handle, &shown))
        mBackend->ShowCursorShape(handle, shown ? &*shown : nullptr);
}

bool WindowSystem::Broadcast(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Works on a copy of the window list, so the posts do not run over the live table.
    const std::vector<HWND> windows = mWindows.All();
    for (HWND window : windows)
        mQueue.Post(window, message, wParam, lParam);
    return !windows.empty();
}

uint32_t WindowSystem::RegisterMessage(const std::string& name)
{
    return FindMessage(name, true);
}

uint32_t WindowSystem::FindMessage(const std::string& name, bool registering)
{
    std::string key = name;
    // Converting through unsigned char keeps tolower defined for bytes above 0x7F. This also makes
    // "Foo" and "FOO" share one id.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::lock_guard<std::mutex> lock(mNamesMutex);
    auto found = std::find(mMessageNames.begin(), mMessageNames.end(), key);
    if (found != mMessageNames.end())
        return kFirstRegisteredMessage + uint32_t(found - mMessageNames.begin());
    // With 0x4000 names already stored, 0xC000 + 0x4000 exceeds 0xFFFF, so 0 is returned. Lookups
    // that are not registering also return 0 for an unknown name.
    if (!registering || kFirstRegisteredMessage + mMessageNames.size() > kLastRegisteredMessage)
        return 0;
    mMessageNames.push_back(key);
    return kFirstRegisteredMessage + uint32_t(mMessageNames.size() - 1);
}

bool WindowSystem::HandOverRegistered(uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t waitMillis)
{
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mNamesMutex);
        // For a message below 0xC000 this unsigned subtraction wraps around, and the explicit
        // check on the next line rejects it.
        const size_t index = message - kFirstRegisteredMessage;
        if (message < kFirstRegisteredMessage || index >= mMessageNames.size())
            return false;
        // The name is copied out so that the lock is released before the hand-over waits for
        // answers.
        name = mMessageNames[index];
    }
    return HandOverToHolders(name, wParam, lParam, waitMillis);
}

} // namespace Platform
