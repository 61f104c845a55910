#include "platform/process/EndSessionSignal.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>

using namespace Platform;

namespace {

// The exit code of a child that outlived both signals.
constexpr int kOutlived = 7;

// A second SIGTERM or SIGINT ends the program at once, whichever came first
// and however often the watch was set up since (each window system's start
// sets it up again); a hang-up never does, nor does what follows one.
TEST(EndSessionSignal, ASecondTerminationOrInterruptEndsTheProgramAtOnce)
{
    const struct {
        const char* name;
        int first;
        int second;
        bool watchedAgain;
        // The signal that ended the child; 0 when it outlived both.
        int ended;
    } cases[] = {
        {"SIGTERM twice", SIGTERM, SIGTERM, false, SIGTERM},
        {"SIGTERM twice, watched again between", SIGTERM, SIGTERM, true, SIGTERM},
        {"SIGINT twice, watched again between", SIGINT, SIGINT, true, SIGINT},
        {"SIGINT then SIGTERM", SIGINT, SIGTERM, true, SIGTERM},
        {"SIGTERM then SIGINT", SIGTERM, SIGINT, false, SIGINT},
        {"SIGHUP twice", SIGHUP, SIGHUP, true, 0},
        {"SIGHUP then SIGTERM", SIGHUP, SIGTERM, true, 0},
    };
    LumoTest::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [&] {
            WatchEndSessionSignals();
            ::raise(c.first);
            if (c.watchedAgain)
                WatchEndSessionSignals();
            ::raise(c.second);
            ::_exit(EndSessionSignalled() ? kOutlived : 0);
        });
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.signal, c.ended);
        if (c.ended == 0) {
            EXPECT_EQ(end.exitCode, kOutlived);
        }
    }
}

// A copy of the program that watches for itself is a program of its own: a
// signal to it wakes none of the waits of the program it was copied from.
TEST(EndSessionSignal, ASignalToAWatchingCopyWakesOnlyThatCopy)
{
    WatchEndSessionSignals();
    LumoTest::TempFolder folder;
    const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [] {
        WatchEndSessionSignals();
        ::raise(SIGTERM);
        pollfd woken{EndSessionWakeDescriptor(), POLLIN, 0};
        ::_exit(::poll(&woken, 1, 0) == 1 ? 0 : 1);
    });
    EXPECT_EQ(end.exitCode, 0);
    pollfd woken{EndSessionWakeDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&woken, 1, 0), 0);
    EXPECT_FALSE(EndSessionSignalled());
}

// A signal sent to end the program counts from the moment it is sent, before
// any thread has taken it: here no thread may take it yet.
TEST(EndSessionSignal, ASignalCountsAsSentBeforeAThreadTakesIt)
{
    LumoTest::TempFolder folder;
    const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [] {
        WatchEndSessionSignals();
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &ending, nullptr);
        const bool before = EndSessionSignalSent();
        ::kill(::getpid(), SIGTERM);
        ::_exit(!before && EndSessionSignalSent() && !EndSessionSignalled() ? kOutlived : 0);
    });
    EXPECT_EQ(end.exitCode, kOutlived);
}

} // namespace
