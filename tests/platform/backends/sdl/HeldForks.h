#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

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
// without one, until only a hang could keep it away; false when it made none.
// A thread that talks to the X server only after a box's copy is forked
// cannot leave that copy a lock of the X library held for good.
bool WaitForForkAfter(int made, const std::function<bool()>& coming = {});

// The file that lists the processes the calling thread forked.
std::string ChildrenFile();
// Waits, on another thread than the one whose children the file lists,
// until that thread has forked a copy (more than `made` forks, while
// `coming` holds) and a window shows on the display while the copy runs: the
// copy (the newest child listed), or 0 where none came. A box that the
// desktop library shows in a copy of the process is so awaited, however long
// a busy machine takes.
pid_t AwaitShownCopy(int made, const std::string& children, const std::function<bool()>& coming);

} // namespace PlatformTest
