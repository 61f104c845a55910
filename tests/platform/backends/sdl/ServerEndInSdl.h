#pragma once

#include <functional>

namespace PlatformTest {

// Ends the X server from inside SDL's own start: the next time this process's
// SDL asks the server for its input devices (once its video is up to its
// input), the end is called, and the call goes on once the server has closed
// SDL's connection. The process's own calls never ask that, so the loss is
// met inside SDL's call, whatever the machine's speed.
void EndServerInsideSdlsStart(std::function<void()> end);

// Whether the end was called since.
bool ServerEndedInsideSdl();

} // namespace PlatformTest
