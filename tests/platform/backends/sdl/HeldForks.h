#pragma once

#include <functional>

namespace PlatformTest {

// While held, every fork() of the process waits before it forks: the
// process's own calls go through the test's stand-in, SDL's among them, so a
// test can act between a caller's decision to fork and the fork itself.
void HoldForks(bool hold);

// True once a fork has come to wait since the forks were held.
bool ForkWaits();

// How many forks the process has made.
int ForksMade();
// Waits until it has made more than that many, while the condition holds or,
// without one, a bounded time; false when it made none. A thread that talks
// to the X server only after a box's copy is forked cannot leave that copy a
// lock of the X library held for good.
bool WaitForForkAfter(int made, const std::function<bool()>& coming = {});

} // namespace PlatformTest
