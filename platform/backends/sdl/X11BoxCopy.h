#pragma once

#include "platform/process/EndSessionSignal.h"

namespace Platform {

// SDL shows a message box from a copy of the process that the showing thread
// forks, and waits for it. One lives on the thread while it shows a box: a
// signal to end the session ends the copy, and so does the end of the
// program, however it ends (a box left up by a program that was killed would
// answer no one and keep what the copy inherited, the instance lock among it).
class X11BoxCopy {
public:
    // Call before the first fork.
    static void TieToProgram();

    X11BoxCopy();
    ~X11BoxCopy();
    X11BoxCopy(const X11BoxCopy&) = delete;
    X11BoxCopy& operator=(const X11BoxCopy&) = delete;

private:
    EndSessionWatch mWatch;
};

} // namespace Platform
