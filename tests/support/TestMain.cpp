#include "platform/process/CrashReporterProcess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test's program that faults starts this program again as its reporter.
    Platform::RunCrashReporterIfAsked(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
