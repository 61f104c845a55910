#include "platform/process/CrashReporterProcess.h"
#include "tests/support/RunFolders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test's program that faults starts this program again as its reporter.
    Platform::RunCrashReporterIfAsked(argc, argv);
    // Removed as the program ends, whether its tests passed or not.
    const LumoTest::RunFolders folders;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
