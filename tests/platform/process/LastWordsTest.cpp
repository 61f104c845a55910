/*
 * Each way of ending runs in a forked child that first sends its last words to a file in its own
 * current folder. The parent then checks which signal ended the child, and that the file holds
 * exactly the expected reason, written once and followed by a line feed.
 */
#include "platform/process/CrashSignals.h"
#include "platform/process/EndSessionSignal.h"
#include "tests/platform/process/LastWordsHeard.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace Platform;

namespace {

// An end that runs none of the program's own code still lets it say why,
// once, before the process goes the way that end takes it.
TEST(LastWords, AnEndThatRunsNoneOfTheProgramsCodeSaysWhyOnce)
{
    const struct {
        const char* name;
        void (*end)();
        int signal;
        const char* why;
    } cases[] = {
        {"a fault",
         [] {
             SetUnhandledExceptionFilter([](const ExceptionRecord&) {}, nullptr);
             ::raise(SIGSEGV);
         },
         SIGSEGV, "A fault ended the program"},
        {"a second SIGTERM",
         [] {
             WatchEndSessionSignals();
             ::raise(SIGTERM);
             ::raise(SIGTERM);
         },
         SIGTERM, "A second SIGTERM or SIGINT ended the program"},
    };
    // Each case gets a fresh folder, so one case's file can never add to another's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LumoTest::TempFolder folder;
        const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [&] {
            PlatformTest::HearLastWords();
            c.end();
        });
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.signal, c.signal);
        // Comparing the whole file, rather than searching it, is what proves "once": a second
        // write would append a second line.
        EXPECT_EQ(LumoTest::ReadFile(folder / PlatformTest::kLastWordsFile), std::string(c.why) + "\n");
    }
}

} // namespace
