/*
 * Unit tests for three core pieces. The first checks that Fraction reduces a pair by its greatest
 * common divisor, including zero and INT_MIN edges. The second checks that CriticalSectionHolder
 * lets its owning thread enter again while other threads are refused. The third checks that
 * DebugPrintf formats its text and hands it unchanged to the platform debug sink, which a scoped
 * hook captures.
 */
#include "framework/core/CriticalSectionHolder.h"
#include "framework/core/DebugPrintf.h"
#include "framework/core/Fraction.h"
#include "platform/process/Debug.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

using namespace Lumo;

TEST(Fraction, SetReducesByTheGreatestCommonDivisor)
{
    // A default Fraction is 1/1, not 0/0, so this check fixes the starting value that Set
    // overwrites.
    Fraction fresh;
    EXPECT_EQ(fresh.mNumerator, 1);
    EXPECT_EQ(fresh.mDenominator, 1);

    struct Case {
        int32_t numerator, denominator, reducedNumerator, reducedDenominator;
    };
    // A zero denominator reduces 5/0 to 1/0 and leaves 0/0 as 0/0. In the INT_MIN rows only the -1
    // changes sign, since negating INT_MIN would not fit in int32_t.
    const Case cases[] = {
        {800, 600, 4, 3},
        {1920, 1080, 16, 9},
        {0, 5, 0, 1},
        {5, 0, 1, 0},
        {7, 7, 1, 1},
        {4, -6, -2, 3}, // the divisor's sign follows the remainder loop
        {0, 0, 0, 0},
        {INT_MIN, -1, INT_MIN, 1},
        {-1, INT_MIN, 1, INT_MIN},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh Fraction, so no earlier Set can carry into the next check.
        Fraction fraction;
        fraction.Set(c.numerator, c.denominator);
        EXPECT_EQ(fraction.mNumerator, c.reducedNumerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(fraction.mDenominator, c.reducedDenominator) << c.numerator << "/" << c.denominator;
    }
}

TEST(CriticalSectionHolder, TheOwnerMayEnterAgainAndOthersWait)
{
    CriticalSectionHolder section;
    std::lock_guard<CriticalSectionHolder> outer(section);
    {
        // Locking again on the same thread must return rather than deadlock, which is what makes
        // the section reentrant.
        std::lock_guard<CriticalSectionHolder> inner(section);
        bool otherEntered = true;
        // The flag starts true, so it only passes if try_lock ran and failed. The join comes
        // before the check, so the thread's write is seen.
        std::thread([&] { otherEntered = section.try_lock(); }).join();
        EXPECT_FALSE(otherEntered);
    }
}

TEST(DebugPrintf, SendsTheTextUnchanged)
{
    std::string output;
    {
        // The hook collects every piece of sink text into output for this block only. The check
        // comes after the block, once the previous sink is back.
        const LumoTest::ScopedHook<Platform::DebugSink> sink(Platform::SetDebugSink,
                                                             [&](const char* text) { output += text; });
        DebugPrintf("Display %dx%d", 800, 600);
        DebugPrintf(" at %s\n", "60 Hz");
    }
    // The two calls join with nothing added between or after them, so each call's text reaches the
    // sink exactly as formatted.
    EXPECT_EQ(output, "Display 800x600 at 60 Hz\n");
}
