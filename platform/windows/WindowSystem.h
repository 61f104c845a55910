#pragma once

#include "platform/backends/Backend.h"
#include "platform/windows/CursorTable.h"
#include "platform/windows/InputTranslator.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/NativeEvent.h"
#include "platform/windows/WindowTable.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

// Everything behind the windowing calls: the tables, the queue, the input
// translation and the backend that shows them.
class WindowSystem {
public:
    explicit WindowSystem(std::unique_ptr<Backend> backend);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The installed system; the first use makes one with the backend that
    // LUMO_PLATFORM names ("sdl" or "headless"), or "sdl" when there is a display.
    static WindowSystem& Current();
    // Installs a system (null: the next Current() makes one); returns the previous one.
    static std::unique_ptr<WindowSystem> Replace(std::unique_ptr<WindowSystem> system);

    Backend& Desktop() { return *mBackend; }
    WindowTable& Windows() { return mWindows; }
    MessageQueue& Queue() { return mQueue; }
    CursorTable& Cursors() { return mCursors; }
    InputTranslator& Input() { return mInput; }

    // Collects what the desktop, the signals and other processes sent, as messages.
    void Pump();
    // Tells the backend the window's current state.
    void Sync(HWND window, bool activate);
    // Tells the backend which cursor to show, when that changed.
    void ShowCurrentCursor();

    // Posts to every window; false when there is none.
    bool Broadcast(uint32_t message, WPARAM wParam, LPARAM lParam);
    // Ids from 0xC000, the same for names that differ only in case.
    uint32_t RegisterMessage(const std::string& name);
    bool IsRegistered(const std::string& name) { return FindMessage(name, false) != 0; }
    // Hands a registered message over to the holders of the instance locks
    // this process found held, waiting up to waitMillis for their answers;
    // false when none took it.
    bool HandOverRegistered(uint32_t message, WPARAM wParam, LPARAM lParam, uint32_t waitMillis);

private:
    void ApplyWindowEvent(const NativeEvent& event);
    // The name's id; 0 for a name not registered yet, unless registering.
    uint32_t FindMessage(const std::string& name, bool registering);

    std::unique_ptr<Backend> mBackend;
    WindowTable mWindows;
    MessageQueue mQueue;
    CursorTable mCursors;
    InputTranslator mInput{mWindows, mQueue};
    std::mutex mNamesMutex;
    std::vector<std::string> mMessageNames; // lower case, by id - 0xC000
};

} // namespace Platform
