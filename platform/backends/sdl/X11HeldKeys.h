#pragma once

#include <bitset>

struct SDL_SysWMmsg;

namespace Platform {

class X11Desktop;

// Tells the server's repeats of a key held since before a window of ours took
// the keyboard from fresh presses. SDL forgets the keys held when its window
// goes (one goes on every switch to or from full screen) and reports the next
// repeat of a key still held as a fresh press: a hand still on Alt+Enter, or
// a tool that pressed it and never let go, would switch the mode again in
// each new window. The keys the server holds as a window takes the keyboard
// count as held until let go.
class X11HeldKeys {
public:
    // An X event as SDL passes it on; focus coming asks the desktop.
    void Note(const SDL_SysWMmsg& message, X11Desktop& desktop);
    // Whether the key press SDL reports next repeats a key held from before;
    // asked once for each.
    bool TakeHeldPress();

private:
    std::bitset<256> mHeld;
    bool mHeldPress = false;
};

} // namespace Platform
