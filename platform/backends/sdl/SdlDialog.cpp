/*
 * Draws simple dialogs (edit fields and push buttons) in software into an ARGB pixel buffer and
 * copies it to an SDL window's surface. A process-wide SDL event filter takes each event whose
 * window id belongs to a dialog out of SDL's queue and adds it to that dialog's own queue.
 * Everything else goes on to the filter that was set before. Wait pumps SDL and handles the queued
 * events as focus, typing, scrolling, presses and closing, then repaints only what is marked
 * dirty. Every display call is made under the timed mutex shared with the backend and through
 * X11Call; it is skipped when the lock is not had in time or the X server is gone.
 */
#include "platform/backends/sdl/SdlDialog.h"

#include "platform/backends/sdl/X11ServerLoss.h"
#include "platform/process/Log.h"
#include "platform/windows/EditTyping.h"
#include "platform/windows/TextCodec.h"
#include "platform/windows/WindowConstants.h"

#include <algorithm>

namespace Platform {

namespace {

// ARGB words written into mPixels, which Paint converts from ARGB8888 to whatever format the
// window surface has.
constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kWindow = 0xFFFFFFFF;
constexpr uint32_t kText = 0xFF000000;
constexpr uint32_t kGrayText = 0xFF8D8D8D;
constexpr uint32_t kBorder = 0xFF7A7A7A;
constexpr uint32_t kButton = 0xFFE1E1E1;
constexpr uint32_t kButtonBorder = 0xFFADADAD;
constexpr uint32_t kDefaultBorder = 0xFF0078D7;
constexpr uint32_t kPressedButton = 0xFFCCE4F7;
constexpr uint32_t kDisabledButton = 0xFFCCCCCC;
constexpr uint32_t kTrack = 0xFFE8E8E8;
constexpr uint32_t kThumb = 0xFFC2C2C2;
constexpr uint32_t kArrow = 0xFF606060;
// Width of a scroll bar, and also the height of each arrow end: ScrollByClick and PaintScrollBar
// both treat the top and bottom 17 pixels of the bar as the arrows.
constexpr int32_t kScrollBarWidth = 17;
// Lines per wheel notch; a wheel y of 1 scrolls by -3 lines.
constexpr int32_t kWheelLines = 3;
// How long one pump may wait for the program's thread to let go of the display.
constexpr auto kDisplayWait = std::chrono::milliseconds(10);

// The dialogs whose events are taken out of SDL's queue, by window id.
struct Routes {
    // Guards both the dialog map and the saved previous filter. Route takes it, and then each
    // dialog's mEventsLock inside it, so that is the lock order.
    std::mutex lock;
    std::map<uint32_t, SdlDialog*> dialogs;
    // The filter that was set before ours; events of other windows go on to it.
    SDL_EventFilter previous = nullptr;
    void* previousData = nullptr;
};

// Created on first use and never deleted, so Route and the destructors can still reach it while
// the program exits.
Routes& GetRoutes()
{
    static Routes* routes = new Routes();
    return *routes;
}

// The window an event belongs to; 0 for events of no window.
uint32_t WindowIdOf(const SDL_Event& event)
{
    // Types not listed yield 0, which Route looks up like any other id; finding no dialog, it
    // passes the event on.
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

// Half-open: {10,10,20,20} holds x and y from 10 through 19.
bool Inside(const RECT& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// An exact class-name match; every control that is not "EDIT" is painted and clicked as a button.
bool IsEdit(const DialogControl& control) { return control.className == "EDIT"; }
bool IsEditable(const DialogControl& control) { return IsEdit(control) && !(control.style & ES_READONLY); }
bool IsEnabled(const DialogControl& control) { return !(control.style & WS_DISABLED); }

} // namespace

// The constructor leaves mWindow null when the display stayed busy, the X server went or SDL
// failed. The half-made dialog is then destroyed, and its destructor returns at once.
std::unique_ptr<DialogWindow> SdlDialog::Open(const DialogLayout& layout, std::shared_ptr<std::timed_mutex> display)
{
    std::unique_ptr<SdlDialog> dialog(new SdlDialog(layout, std::move(display)));
    return dialog->mWindow ? std::move(dialog) : nullptr;
}

SdlDialog::SdlDialog(const DialogLayout& layout, std::shared_ptr<std::timed_mutex> display)
    : mDisplay(std::move(display)), mWidth(std::max(1, layout.clientWidth)),
      mHeight(std::max(1, layout.clientHeight)), mPixels(size_t(mWidth) * size_t(mHeight), kFace),
      mFocus(layout.focus)
{
    for (const DialogControl& spec : layout.controls) {
        const std::string key = spec.fontFace + "/" + std::to_string(spec.fontHeight) + "/" +
                                std::to_string(spec.fontWeight);
        std::unique_ptr<SdlDialogFace>& face = mFaces[key];
        if (!face)
            face = std::make_unique<SdlDialogFace>(spec.fontFace, spec.fontHeight, spec.fontWeight);
        mControls.push_back(Control{spec, face.get(), 0});
    }
    // Deferred so that Hold can wait a bounded time instead of blocking; a second here, where the
    // pumps wait only kDisplayWait.
    std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
    if (!Hold(hold, std::chrono::seconds(1))) {
        LogLine("Dialog \"" + layout.title + "\": the display stays busy");
        return;
    }
    // SDL takes UTF-8 titles, while the layout's text is CP1252.
    const std::string title = Utf8FromCp1252(layout.title);
    if (!X11Call([&] {
            // Made hidden; Show reveals it.
            mWindow = SDL_CreateWindow(title.c_str(), layout.origin.x, layout.origin.y, mWidth, mHeight,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
        }))
        return;
    if (!mWindow) {
        LogLine(std::string("Dialog window: ") + SDL_GetError());
        return;
    }
    // The key under which Route finds this dialog, and the id WindowIdOf reads from its events.
    mWindowId = SDL_GetWindowID(mWindow);
    Routes& routes = GetRoutes();
    // SDL forgets the filter when its video restarts. The filter is set
    // outside the routes' lock, which the filter takes under SDL's own.
    SDL_EventFilter current = nullptr;
    void* currentData = nullptr;
    // The filter is installed only when Route is not already the current one. A second dialog
    // would otherwise save Route as the previous filter, and Route would then call itself for
    // every event of another window.
    const bool filtered = SDL_GetEventFilter(&current, &currentData) == SDL_TRUE;
    if (!filtered || current != Route) {
        {
            std::lock_guard<std::mutex> lock(routes.lock);
            routes.previous = filtered ? current : nullptr;
            routes.previousData = currentData;
        }
        // No user data, since Route reads the global routes.
        SDL_SetEventFilter(Route, nullptr);
    }
    std::lock_guard<std::mutex> lock(routes.lock);
    routes.dialogs[mWindowId] = this;
}

SdlDialog::~SdlDialog()
{
    // Without a window the dialog was never registered, so there is nothing to undo.
    if (!mWindow)
        return;
    {
        std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
        // A display that stays busy keeps the window rather than the caller.
        if (Hold(hold, std::chrono::seconds(1)))
            X11Call([&] { SDL_DestroyWindow(mWindow); });
    }
    // Only now: what the window's end sends is still this dialog's.
    Routes& routes = GetRoutes();
    std::lock_guard<std::mutex> lock(routes.lock);
    routes.dialogs.erase(mWindowId);
}

// True only when the lock was got within wait and the X server is still there. A lock got while
// the server is gone is released when the caller's unique_lock ends.
bool SdlDialog::Hold(std::unique_lock<std::timed_mutex>& hold, std::chrono::milliseconds wait)
{
    return hold.try_lock_for(wait) && !X11ServerLost();
}

// Returning 0 drops the event from SDL's queue once a copy is in the dialog's queue; 1 keeps it
// there. The previous filter is called after the lock is released, so it may take its own locks.
int SDLCALL SdlDialog::Route(void*, SDL_Event* event)
{
    Routes& routes = GetRoutes();
    SDL_EventFilter previous = nullptr;
    void* previousData = nullptr;
    {
        std::lock_guard<std::mutex> lock(routes.lock);
        const auto found = routes.dialogs.find(WindowIdOf(*event));
        if (found != routes.dialogs.end()) {
            found->second->Queue(*event);
            return 0;
        }
        previous = routes.previous;
        previousData = routes.previousData;
    }
    return previous ? previous(previousData, event) : 1;
}

// May run on whichever thread pumps SDL, while Wait drains the same deque under this lock.
void SdlDialog::Queue(const SDL_Event& event)
{
    std::lock_guard<std::mutex> lock(mEventsLock);
    mEvents.push_back(event);
}

// mVisible and mDirty are set before the display is tried, so a busy display still leaves the next
// Paint drawing everything. Show itself does not paint.
void SdlDialog::Show(bool visible)
{
    mVisible = visible;
    mDirty = true;
    std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
    if (!Hold(hold, std::chrono::seconds(1)))
        return;
    X11Call([&] {
        if (visible) {
            SDL_ShowWindow(mWindow);
            SDL_RaiseWindow(mWindow);
        } else {
            SDL_HideWindow(mWindow);
        }
    });
}

// Indexes out of range are ignored; a visible dialog is repainted at once.
void SdlDialog::SetControlText(size_t control, const std::string& text)
{
    if (control >= mControls.size())
        return;
    mControls[control].spec.text = text;
    mDirty = true;
    Paint();
}

std::string SdlDialog::ControlText(size_t control)
{
    return control < mControls.size() ? mControls[control].spec.text : std::string();
}

// A timeout of 0 still makes one pass of pumping and handling. Each pass sleeps at most 10 ms,
// less near the deadline: a timeout of 25 sleeps 10, 10 and then 5. The first event whose kind is
// not None is returned.
DialogEvent SdlDialog::Wait(uint32_t timeoutMillis)
{
    const uint64_t deadline = SDL_GetTicks64() + timeoutMillis;
    for (;;) {
        {
            std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
            // When the display is busy, this pass handles only what Route queued while another
            // thread pumped.
            if (Hold(hold, kDisplayWait))
                X11Call([] { SDL_PumpEvents(); });
        }
        // Nobody is left to answer a window that went with its X server.
        if (X11ServerLost())
            return DialogEvent{DialogEvent::Kind::Close};
        // Swapped out so the events are handled without mEventsLock, leaving Route free to queue
        // more.
        std::deque<SDL_Event> events;
        {
            std::lock_guard<std::mutex> lock(mEventsLock);
            events.swap(mEvents);
        }
        for (const SDL_Event& event : events) {
            const DialogEvent result = Handle(event);
            if (result.kind != DialogEvent::Kind::None) {
                Paint();
                return result;
            }
        }
        Paint();
        const uint64_t now = SDL_GetTicks64();
        if (now >= deadline)
            return DialogEvent{};
        SDL_Delay(uint32_t(std::min<uint64_t>(10, deadline - now)));
    }
}

DialogEvent SdlDialog::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            return DialogEvent{DialogEvent::Kind::Close, 0};
        // Other window events, such as exposure, mark the whole dialog for repainting.
        mDirty = true;
        break;
    case SDL_MOUSEMOTION:
        mMouse = POINT{event.motion.x, event.motion.y};
        break;
    case SDL_MOUSEBUTTONDOWN: {
        if (event.button.button != SDL_BUTTON_LEFT)
            break;
        mMouse = POINT{event.button.x, event.button.y};
        const int hit = HitControl(mMouse.x, mMouse.y);
        if (hit < 0)
            break;
        Control& control = mControls[size_t(hit)];
        if (!IsEnabled(control.spec))
            break;
        // A button becomes pressed; a click on an edit's scroll bar scrolls it; an editable edit
        // takes the focus. A read-only edit only gets repainted.
        mDirty = true;
        if (!IsEdit(control.spec))
            mPressed = hit;
        else if ((control.spec.style & WS_VSCROLL) && mMouse.x >= TextArea(control).right)
            ScrollByClick(control, mMouse.y);
        else if (IsEditable(control.spec))
            mFocus = hit;
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        // Pressed is reported only when the button is released over the control it went down on.
        // Pressed on control 2 and released over control 3, nothing is reported and the press
        // ends.
        if (event.button.button != SDL_BUTTON_LEFT || mPressed < 0)
            break;
        const int pressed = mPressed;
        mPressed = -1;
        mDirty = true;
        if (HitControl(event.button.x, event.button.y) == pressed)
            return DialogEvent{DialogEvent::Kind::Pressed, size_t(pressed)};
        break;
    }
    case SDL_MOUSEWHEEL: {
        // Uses mMouse, the position last seen in a motion or press event, and scrolls only
        // controls with WS_VSCROLL.
        const int hit = HitControl(mMouse.x, mMouse.y);
        if (hit >= 0 && (mControls[size_t(hit)].spec.style & WS_VSCROLL))
            Scroll(mControls[size_t(hit)], -event.wheel.y * kWheelLines);
        break;
    }
    case SDL_TEXTINPUT:
        // Each CP1252 byte of the typed text goes to the focused edit.
        for (char key : Cp1252FromUtf8(event.text.text))
            Type(key);
        break;
    case SDL_KEYDOWN:
        // Enter and Backspace are passed as '\r' and '\b' for TypeIntoEdit. On Ctrl+V the
        // clipboard is typed with CR dropped and LF made '\r', so "a\r\nb" types a, '\r', b.
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
            Type('\r');
        } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
            Type('\b');
        } else if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL)) {
            std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
            char* pasted = nullptr;
            if (!Hold(hold, kDisplayWait) || !X11Call([&] { pasted = SDL_GetClipboardText(); }))
                break;
            if (pasted) {
                for (char key : Cp1252FromUtf8(pasted)) {
                    if (key != '\r')
                        Type(key == '\n' ? '\r' : key);
                }
                SDL_free(pasted);
            }
        }
        break;
    default:
        break;
    }
    return DialogEvent{};
}

void SdlDialog::Type(char key)
{
    // Keys reach only a focused control that is an editable edit.
    if (mFocus < 0 || !IsEditable(mControls[size_t(mFocus)].spec))
        return;
    Control& control = mControls[size_t(mFocus)];
    TypeIntoEdit(control.spec.text, key);
    // The caret stays in sight.
    Scroll(control, int32_t(LinesOf(control).size()));
    mDirty = true;
}

int SdlDialog::HitControl(int32_t x, int32_t y) const
{
    // Controls are tried in layout order, so where places overlap the earlier control wins.
    for (size_t i = 0; i < mControls.size(); ++i) {
        if (Inside(mControls[i].spec.place, x, y))
            return int(i);
    }
    return -1;
}

RECT SdlDialog::TextArea(const Control& control) const
{
    RECT area = control.spec.place;
    // A border takes 1 pixel from each side and a scroll bar 17 from the right: place {0,0,100,50}
    // with both gives {1,1,82,49}.
    if (control.spec.style & WS_BORDER)
        area = RECT{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    if (control.spec.style & WS_VSCROLL)
        area.right -= kScrollBarWidth;
    return area;
}

std::vector<std::string> SdlDialog::LinesOf(Control& control)
{
    const RECT area = TextArea(control);
    // A single-line edit is never wrapped. Multiline text wraps to the area width less 4, the
    // 2-pixel margin that PaintEdit leaves on each side.
    if (!(control.spec.style & ES_MULTILINE))
        return {control.spec.text};
    return control.face->Wrap(control.spec.text, area.right - area.left - 4);
}

void SdlDialog::Scroll(Control& control, int32_t lines)
{
    const RECT area = TextArea(control);
    const int32_t visible = std::max(1, (area.bottom - area.top - 2) / std::max(1, control.face->LineHeight()));
    const int32_t total = int32_t(LinesOf(control).size());
    control.firstLine = std::clamp(control.firstLine + lines, 0, std::max(0, total - visible));
    mDirty = true;
}

void SdlDialog::ScrollByClick(Control& control, int32_t y)
{
    const RECT area = TextArea(control);
    // A page is one line less than fits. A click in the top or bottom 17 pixels moves by one line;
    // elsewhere it moves a page toward the half of the bar that was clicked.
    const int32_t page = std::max(1, (area.bottom - area.top) / std::max(1, control.face->LineHeight()) - 1);
    if (y < area.top + kScrollBarWidth)
        Scroll(control, -1);
    else if (y >= area.bottom - kScrollBarWidth)
        Scroll(control, 1);
    else
        Scroll(control, y < (area.top + area.bottom) / 2 ? -page : page);
}

void SdlDialog::Fill(const RECT& rect, uint32_t color)
{
    // Clipped to the buffer; a rect wholly outside it fills nothing.
    for (int32_t y = std::max(0, rect.top); y < std::min(mHeight, rect.bottom); ++y) {
        for (int32_t x = std::max(0, rect.left); x < std::min(mWidth, rect.right); ++x)
            mPixels[size_t(y) * size_t(mWidth) + size_t(x)] = color;
    }
}

void SdlDialog::Frame(const RECT& rect, uint32_t color)
{
    // A 1-pixel outline drawn inside rect.
    Fill(RECT{rect.left, rect.top, rect.right, rect.top + 1}, color);
    Fill(RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    Fill(RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    Fill(RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void SdlDialog::PaintEdit(Control& control, bool focused)
{
    const DialogControl& spec = control.spec;
    const RECT area = TextArea(control);
    Fill(spec.place, IsEditable(spec) ? kWindow : kFace);
    if (spec.style & WS_BORDER)
        Frame(spec.place, kBorder);
    const std::vector<std::string> lines = LinesOf(control);
    const int32_t lineHeight = std::max(1, control.face->LineHeight());
    int32_t y = area.top + 1;
    for (size_t i = size_t(control.firstLine); i < lines.size() && y < area.bottom; ++i, y += lineHeight)
        control.face->Draw(lines[i], area.left + 2, y, area, kText, mPixels.data(), mWidth);
    if (focused && IsEditable(spec) && !lines.empty()) {
        // The caret stands after the end of the last line. It is drawn only when its whole height
        // fits in the text area, so it vanishes when the last line is scrolled out of view.
        const int32_t caretY = area.top + 1 + (int32_t(lines.size()) - 1 - control.firstLine) * lineHeight;
        const int32_t caretX = area.left + 2 + control.face->Width(lines.back());
        if (caretY >= area.top && caretY + lineHeight <= area.bottom)
            Fill(RECT{caretX, caretY, caretX + 1, caretY + lineHeight}, kText);
    }
    if (spec.style & WS_VSCROLL)
        PaintScrollBar(control);
}

void SdlDialog::PaintScrollBar(Control& control)
{
    const RECT area = TextArea(control);
    const RECT bar{area.right, area.top, area.right + kScrollBarWidth, area.bottom};
    Fill(bar, kTrack);
    // The arrows at both ends, as small triangles.
    const int32_t middle = (bar.left + bar.right) / 2;
    // Row r is 2r+1 pixels wide, growing from 1 to 7. The top triangle widens downward and the
    // bottom one upward.
    for (int32_t row = 0; row < 4; ++row) {
        Fill(RECT{middle - row, bar.top + 6 + row, middle + row + 1, bar.top + 7 + row}, kArrow);
        Fill(RECT{middle - row, bar.bottom - 7 - row, middle + row + 1, bar.bottom - 6 - row}, kArrow);
    }
    const int32_t track = bar.bottom - bar.top - 2 * kScrollBarWidth;
    const int32_t lineHeight = std::max(1, control.face->LineHeight());
    const int32_t visible = std::max(1, (area.bottom - area.top - 2) / lineHeight);
    const int32_t total = int32_t(LinesOf(control).size());
    if (total <= visible || track <= 0)
        return;
    // With the area 134 high, 16-pixel lines and 20 lines in all: the track is 100, 8 lines show
    // and the thumb is 40. At firstLine 6 the thumb starts 17 + 60*6/12 = 47 below the bar's top.
    const int32_t thumb = std::max(8, track * visible / total);
    const int32_t top = bar.top + kScrollBarWidth + (track - thumb) * control.firstLine / (total - visible);
    Fill(RECT{bar.left + 2, top, bar.right - 2, top + thumb}, kThumb);
}

void SdlDialog::PaintButton(Control& control, bool pressed)
{
    const DialogControl& spec = control.spec;
    const bool enabled = IsEnabled(spec);
    Fill(spec.place, !enabled ? kDisabledButton : pressed ? kPressedButton : kButton);
    // The default border is shown only on an enabled BS_DEFPUSHBUTTON.
    Frame(spec.place, enabled && (spec.style & BS_DEFPUSHBUTTON) ? kDefaultBorder : kButtonBorder);
    const int32_t width = control.face->Width(spec.text);
    // Text is centred in place and clipped to it.
    const int32_t x = (spec.place.left + spec.place.right - width) / 2;
    const int32_t y = (spec.place.top + spec.place.bottom - control.face->LineHeight()) / 2;
    control.face->Draw(spec.text, x, y, spec.place, enabled ? kText : kGrayText, mPixels.data(), mWidth);
}

void SdlDialog::Paint()
{
    // Each paint redraws everything from kFace. A button looks pressed only while the pointer is
    // still over the control that went down.
    if (!mDirty || !mVisible)
        return;
    std::fill(mPixels.begin(), mPixels.end(), kFace);
    for (size_t i = 0; i < mControls.size(); ++i) {
        Control& control = mControls[i];
        if (IsEdit(control.spec))
            PaintEdit(control, int(i) == mFocus);
        else
            PaintButton(control, int(i) == mPressed && HitControl(mMouse.x, mMouse.y) == mPressed);
    }
    std::unique_lock<std::timed_mutex> hold(*mDisplay, std::defer_lock);
    if (!Hold(hold, kDisplayWait))
        return;
    X11Call([&] {
        SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
        if (!surface)
            return;
        // The copy is clipped to the smaller of the buffer and the surface; the buffer's pitch is
        // mWidth*4 bytes.
        const int32_t width = std::min(mWidth, surface->w);
        const int32_t height = std::min(mHeight, surface->h);
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, mPixels.data(), mWidth * 4, surface->format->format,
                          surface->pixels, surface->pitch);
        SDL_UpdateWindowSurface(mWindow);
        // Cleared only once the pixels reached the surface, so a busy display or a missing surface
        // leaves the next Paint to try again.
        mDirty = false;
    });
}

} // namespace Platform
