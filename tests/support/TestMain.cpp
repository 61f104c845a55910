#include "platform/process/CrashReporterProcess.h"
#include "tests/support/RunFolders.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // A test's program that faults starts this program again as its reporter.
    Platform::RunCrashReporterIfAsked(argc, argv);
    // Removed as the program ends, whether its tests passed or not.
    const LumoTest::RunFolders folders;
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The check runs each case by its name: a name this program no longer has
    // must not pass as a case that was tested.
    if (result == 0 && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test of this program matches \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return result;
}
