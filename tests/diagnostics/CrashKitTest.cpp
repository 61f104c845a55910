#include "framework/core/AppLog.h"
#include "framework/diagnostics/CrashKit.h"
#include "platform/process/CrashReporterProcess.h"
#include "tests/diagnostics/FakeDiagnosticsHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TextCount.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kOverLine[] = "more than the 32768 a crash reporter takes";

using LumoTest::CountOf;

// A kit larger than the reporter takes loses its upload's fields: the log
// says so once as it grows past that, not at every refresh, and again only
// after it fitted once more.
TEST(CrashKit, OneLargerThanTheReporterTakesIsSaidInTheLog)
{
    const LumoTest::TempFolder folder;
    Lumo::AppLog::GetInstance()->Open(folder.Path() + "/");
    {
        LumoTest::FakeDiagnosticsHost host;
        host.mFields = {{"notes", std::string(Platform::kCrashReporterKitCapacity, 'n')}};
        Lumo::RefreshCrashKit();
        Lumo::RefreshCrashKit();
        host.mFields = {{"notes", "short"}};
        Lumo::RefreshCrashKit();
        host.mFields = {{"notes", std::string(Platform::kCrashReporterKitCapacity, 'n')}};
        Lumo::RefreshCrashKit();
        host.mFields.clear();
        Lumo::RefreshCrashKit();
    }
    Lumo::AppLog::GetInstance()->Close();
    EXPECT_EQ(CountOf(LumoTest::ReadFile(folder / "applog.txt"), kOverLine), 2u);
}

} // namespace
