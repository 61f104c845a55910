#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace LumoTest {

// How a forked child ended.
struct ChildEnd {
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    bool timedOut = false;
};

// Runs the body in a forked child whose current folder is the given one, with
// no core dumps and the headless desktop; waits for it at most four times
// the hang bound (HangBound.h), and says where one that outlived that waits.
// A body that returns or throws ends the child with exit code 91.
ChildEnd RunInChild(const std::string& folder, const std::function<void()>& body);
// The same, with meanwhile a watch of the running child in the parent; the
// bound counts from the watch's end. A watch that the fork must not find
// half done (another thread's allocation, say) runs only here.
ChildEnd RunInChild(const std::string& folder, const std::function<void()>& body,
                    const std::function<void(pid_t child)>& watch);

// In a child: what it says on standard error goes to the file of that name
// in its current folder, where its parent reads it.
void SendStandardErrorTo(const char* file);

// Whether a child of this process runs yet; one that ended is left for its
// waiter to reap.
bool ChildRuns(pid_t child);

// A copy of this process that fork() makes, idle until it is let end. Once
// the constructor returns, its fork handlers have run in it, and what it does
// first is done.
class IdleCopy {
public:
    // What the copy does first.
    explicit IdleCopy(const std::function<void()>& first = {});
    ~IdleCopy();
    IdleCopy(const IdleCopy&) = delete;
    IdleCopy& operator=(const IdleCopy&) = delete;

    // Lets the copy end and waits for it: its wait status, 0 for a clean end.
    int End();

private:
    pid_t mCopy = -1;
    int mRunning = -1;
};

} // namespace LumoTest
