#pragma once

namespace Platform {

// SDL puts the pointer back at its place in a window that goes into or out
// of full screen (hides, closes or is minimized from there too), measured
// from where the window stands by then: one that the window manager frames
// anew on its way out would take the pointer along by its frame. The person
// left the pointer where it stands on the screen, and may move it on while
// the window changes: while one lives around such a change, the moves of the
// pointer that SDL makes on this thread do not reach the server.
class PointerKept {
public:
    explicit PointerKept(bool fullScreen);
    ~PointerKept();
    PointerKept(const PointerKept&) = delete;
    PointerKept& operator=(const PointerKept&) = delete;

private:
    bool mKept;
};

} // namespace Platform
