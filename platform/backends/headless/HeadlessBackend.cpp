/*
 * Stands in for a desktop that shows nothing. It keeps window states, presented frames, the
 * cursor, the clipboard, opened URLs and message boxes in memory, so callers can read them back.
 * Every event, injected or generated, goes through Push into a mutex-guarded queue, which
 * PollEvents drains in arrival order. Focus lives in mFocus: SyncWindow and InjectWindowEvent move
 * it and queue the matching Activated and Deactivated events, and DestroyWindow clears it
 * silently. Message box answers come from a scripted queue first, then from the default button.
 * Dialogs share the mDialogs record, whose script ScriptDialogAction fills and whose shown list
 * Dialogs() copies out under the record's own lock.
 */
#include "platform/backends/headless/HeadlessBackend.h"

#include "platform/backends/FrameConverter.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Dialogs.h"
#include "platform/process/Log.h"
#include "platform/windows/TextCodec.h"
#include "platform/windows/WindowConstants.h"

#include <algorithm>
#include <cstdio>

namespace Platform {

// A fixed 1920 x 1080 screen whose work area stops 40 pixels short at the bottom; SetScreen
// replaces both.
HeadlessBackend::HeadlessBackend() : mScreen{0, 0, 1920, 1080}, mWorkArea{0, 0, 1920, 1040}
{
    // The cursor starts as the system arrow rather than empty, so it can be read before any
    // ShowCursorShape call.
    CursorRecord arrow;
    arrow.systemId = IDC_ARROW;
    mCursor = arrow;
}

RECT HeadlessBackend::ScreenRect() { return mScreen; }

RECT HeadlessBackend::WorkArea() { return mWorkArea; }

// The same insets for every style: 3 on the sides and bottom, 26 on top.
RECT HeadlessBackend::FrameInsets(uint32_t) { return RECT{3, 26, 3, 3}; }

void HeadlessBackend::SetScreen(RECT screen, RECT workArea)
{
    mScreen = screen;
    mWorkArea = workArea;
}

// Every event, injected or generated by focus changes, enters here; PollEvents takes the same
// lock.
void HeadlessBackend::Push(NativeEvent event)
{
    std::lock_guard<std::mutex> lock(mEventsMutex);
    mEvents.push_back(std::move(event));
}

void HeadlessBackend::SyncWindow(HWND window, const NativeWindowState& state, bool activate)
{
    // The state is stored whole, replacing any earlier one for that window.
    mWindows[window] = state;
    // A hidden or minimized window counts as not shown: it can neither take the focus nor keep it.
    bool shows = state.visible && !state.minimized;
    // Only a shown window that does not hold the focus yet is activated, so repeating SyncWindow
    // with activate set queues nothing twice; the old focus gets Deactivated first.
    if (activate && shows && mFocus != window) {
        if (mFocus)
            InjectWindowEvent(mFocus, NativeEvent::Kind::Deactivated);
        InjectWindowEvent(window, NativeEvent::Kind::Activated);
    } else if (!shows && mFocus == window) {
        InjectWindowEvent(window, NativeEvent::Kind::Deactivated);
    }
}

std::string HeadlessBackend::FullScreenRefusal(HWND window)
{
    auto found = mWindows.find(window);
    // Only a known window that asks for full screen gets the stored refusal text; any other window
    // gets an empty string.
    return found != mWindows.end() && found->second.fullScreen ? mFullScreenRefusal : std::string();
}

void HeadlessBackend::DestroyWindow(HWND window)
{
    // Drops the state and the frame; when the focused window goes, mFocus is cleared but no
    // Deactivated event is queued.
    mWindows.erase(window);
    mFrames.erase(window);
    if (mFocus == window)
        mFocus = nullptr;
}

void HeadlessBackend::PresentFrame(HWND window, const ShownFrame& frame)
{
    // A window's first frame creates its record here.
    StoredFrame& stored = mFrames[window];
    stored.place = POINT{frame.left, frame.top};
    // Only a change of size reallocates the buffer, one 32-bit word per pixel (640 x 480 gives
    // 307200 words), and it forces every row to be converted.
    const bool resized = stored.width != frame.width || stored.height != frame.height;
    if (resized) {
        stored.width = frame.width;
        stored.height = frame.height;
        stored.pixels.resize(size_t(frame.width) * size_t(frame.height));
    }
    // ConvertChanged writes into the stored copy with a pitch of 4 bytes per pixel and gets
    // resized as its all-rows flag; its result is kept for RenewedRows to report.
    stored.renewedRows = FrameConverter::For(frame.format)
                             .ConvertChanged(frame, reinterpret_cast<uint8_t*>(stored.pixels.data()),
                                             frame.width * 4, 0, resized);
}

void HeadlessBackend::PollEvents(std::vector<NativeEvent>& events)
{
    std::lock_guard<std::mutex> lock(mEventsMutex);
    // Appends, so events already in the caller's vector stay ahead, and empties the queue under
    // the same lock, so no event is handed out twice.
    events.insert(events.end(), mEvents.begin(), mEvents.end());
    mEvents.clear();
}

void HeadlessBackend::CaptureMouse(bool on) { mCaptured = on; }

void HeadlessBackend::ShowCursorShape(HCURSOR, const CursorRecord* cursor)
{
    // A null record leaves no cursor, kept as an empty optional; the handle plays no part.
    mCursor = cursor ? std::optional<CursorRecord>(*cursor) : std::nullopt;
}

int HeadlessBackend::MessageBox(HWND, const std::string& text, const std::string& caption, uint32_t type,
                                const std::vector<MessageBoxButton>& buttons, size_t defaultButton, size_t)
{
    int answer;
    // Answers pushed by ScriptMessageBoxAnswer are used first, in order; once they run out, the
    // default button's id is the answer.
    if (!mScript.empty()) {
        answer = mScript.front();
        mScript.pop_front();
    } else {
        answer = buttons[defaultButton].id;
    }
    // Every box is recorded with its answer, whether scripted or default.
    mBoxes.push_back(ShownMessageBox{text, caption, type, answer});
    // No one sees a box here: an error's text goes to the terminal, as it does
    // where no box can be shown (an answer of 0, which the caller prints).
    if (answer != 0 && (type & 0xF0) == MB_ICONERROR)
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // The log line has the caption and text passed through Cp1252FromUtf8, with the answer's
    // number at the end.
    LogLine("Message box \"" + Cp1252FromUtf8(caption) + "\": " + Cp1252FromUtf8(text) + " -> " +
            std::to_string(answer));
    return answer;
}

std::unique_ptr<DialogWindow> HeadlessBackend::OpenDialog(const DialogLayout& layout)
{
    // Each dialog shares the backend's mDialogs record, where scripted actions and shown dialogs
    // meet.
    return std::make_unique<HeadlessDialog>(mDialogs, layout);
}

void HeadlessBackend::ScriptDialogAction(DialogAction action)
{
    // Taken under mDialogs' own lock, which Dialogs() takes too.
    std::lock_guard<std::mutex> lock(mDialogs->lock);
    mDialogs->script.push_back(std::move(action));
}

std::vector<ShownDialog> HeadlessBackend::Dialogs()
{
    std::lock_guard<std::mutex> lock(mDialogs->lock);
    // Returns a copy taken under the lock, so the caller reads it after the lock is released.
    return mDialogs->shown;
}

bool HeadlessBackend::SetClipboardText(const std::string& text)
{
    // Setting always succeeds; an empty string is still text and GetClipboardText returns it.
    mClipboard = text;
    return true;
}

bool HeadlessBackend::GetClipboardText(std::string* text)
{
    // An empty optional means nothing was ever set.
    if (!mClipboard)
        return false;
    *text = *mClipboard;
    return true;
}

bool HeadlessBackend::OpenUrl(const std::string& url)
{
    // Every URL is recorded whether or not opening works; mUrlOpenWorks alone decides the result
    // and the log's "failed".
    mUrls.push_back(url);
    LogLine("Open \"" + Cp1252FromUtf8(url) + "\"" + (mUrlOpenWorks ? "" : " failed"));
    return mUrlOpenWorks;
}

int HeadlessBackend::ScreenSaverSetting(uint32_t action)
{
    const auto found = mScreenSaver.find(action);
    // A setting never stored answers 0.
    return found == mScreenSaver.end() ? 0 : found->second;
}

void HeadlessBackend::InjectKey(uint8_t key, bool down, bool rightSide, bool repeat)
{
    NativeEvent event;
    // Key and text events carry no window, unlike the mouse and window events below.
    event.kind = down ? NativeEvent::Kind::KeyDown : NativeEvent::Kind::KeyUp;
    event.key = key;
    event.rightSide = rightSide;
    event.repeat = repeat;
    Push(std::move(event));
}

void HeadlessBackend::InjectText(const std::string& text)
{
    NativeEvent event;
    event.kind = NativeEvent::Kind::Text;
    event.text = text;
    Push(std::move(event));
}

void HeadlessBackend::InjectMouseMove(HWND window, int32_t x, int32_t y)
{
    NativeEvent event;
    event.kind = NativeEvent::Kind::MouseMove;
    event.window = window;
    event.x = x;
    event.y = y;
    Push(std::move(event));
}

void HeadlessBackend::InjectButton(HWND window, MouseButton button, bool down, int32_t x, int32_t y)
{
    NativeEvent event;
    event.kind = down ? NativeEvent::Kind::ButtonDown : NativeEvent::Kind::ButtonUp;
    event.window = window;
    event.button = button;
    event.x = x;
    event.y = y;
    Push(std::move(event));
}

void HeadlessBackend::InjectWheel(HWND window, int32_t notches, int32_t x, int32_t y)
{
    NativeEvent event;
    event.kind = NativeEvent::Kind::Wheel;
    event.window = window;
    event.wheelNotches = notches;
    event.x = x;
    event.y = y;
    Push(std::move(event));
}

void HeadlessBackend::InjectWindowEvent(HWND window, NativeEvent::Kind kind, int32_t x, int32_t y)
{
    // Focus moves here too, so injected Activated and Deactivated keep mFocus in step with
    // SyncWindow. A Deactivated for a window without the focus leaves mFocus alone, but it is
    // still queued.
    if (kind == NativeEvent::Kind::Activated)
        mFocus = window;
    else if (kind == NativeEvent::Kind::Deactivated && mFocus == window)
        mFocus = nullptr;
    NativeEvent event;
    event.kind = kind;
    event.window = window;
    event.x = x;
    event.y = y;
    Push(std::move(event));
}

// Answers are used first in, first out by MessageBox.
void HeadlessBackend::ScriptMessageBoxAnswer(int answer) { mScript.push_back(answer); }

std::optional<NativeWindowState> HeadlessBackend::WindowState(HWND window) const
{
    auto found = mWindows.find(window);
    if (found == mWindows.end())
        return std::nullopt;
    return found->second;
}

int32_t HeadlessBackend::RenewedRows(HWND window) const
{
    auto found = mFrames.find(window);
    // 0 for a window that never presented a frame.
    return found == mFrames.end() ? 0 : found->second.renewedRows;
}

// For an unknown window, width and height are 0 and the pixels empty; otherwise a copy of the
// stored words, rows width words apart.
std::vector<uint32_t> HeadlessBackend::Frame(HWND window, int32_t* width, int32_t* height) const
{
    auto found = mFrames.find(window);
    if (found == mFrames.end()) {
        *width = *height = 0;
        return {};
    }
    *width = found->second.width;
    *height = found->second.height;
    return found->second.pixels;
}

POINT HeadlessBackend::FramePlace(HWND window) const
{
    auto found = mFrames.find(window);
    // (0, 0) for a window that never presented a frame.
    return found == mFrames.end() ? POINT{0, 0} : found->second.place;
}

} // namespace Platform
