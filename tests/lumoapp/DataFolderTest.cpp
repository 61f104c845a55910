/*
 * Checks where the log, crash report and other user files go when the usual place cannot take
 * them. Each test first blocks a path with a directory, a file or a long XDG_DATA_HOME, then calls
 * StartApp and checks the results on disk and in applog.txt. DataFolder gives the expected
 * per-user folder, which lies under the fixture's folder, so the tests must run after StartApp has
 * set it up.
 */
#include "tests/lumoapp/AppFixture.h"

#include "framework/core/AppLog.h"
#include "framework/core/UserDataFolder.h"
#include "framework/diagnostics/CrashHandler.h"
#include "platform/storage/Files.h"
#include "tests/support/TextCount.h"

#include <filesystem>

namespace LumoTest {
namespace {

class DataFolderTest : public AppFixture {
protected:
    std::string DataFolder() const
    {
        // The folder name ends in the current process id, so for pid 1234 it is
        // data/TestCompany/LumoAppTest1234.
        return mFolder / ("data/TestCompany/LumoAppTest" + std::to_string(Platform::GetCurrentProcessId()));
    }
};

TEST_F(DataFolderTest, TheLogGoesToTheDataFolderWhenTheWorkingFolderTakesNone)
{
    // A directory named applog.txt blocks the log file in the working folder, so the log must go
    // elsewhere.
    std::filesystem::create_directory(mFolder / "applog.txt");
    ASSERT_NE(StartApp(), nullptr);
    EXPECT_EQ(Platform::NativePath(Lumo::GetUserDataFolder()), DataFolder() + "/");
    Lumo::AppLog::GetInstance()->Printf(Lumo::AppLog::kToFile, "kept");
    EXPECT_EQ(ReadFile(DataFolder() + "/applog.txt"), "kept\r\n");
}

TEST_F(DataFolderTest, TheCrashReportGoesToTheDataFolderWhenTheWorkingFolderTakesNone)
{
    std::filesystem::create_directory(mFolder / "crash.txt");
    ASSERT_NE(StartApp(), nullptr);
    Lumo::WriteCrashFile("the report");
    EXPECT_EQ(ReadFile(DataFolder() + "/crash.txt"), "the report\r\n");
    // Nothing may be written into the blocking directory, and the log must say where the report
    // went.
    EXPECT_TRUE(std::filesystem::is_empty(mFolder / "crash.txt"));
    EXPECT_NE(ReadFile(mFolder / "applog.txt").find("The crash report is in \"" + DataFolder() + "/crash.txt\""),
              std::string::npos);
}

TEST_F(DataFolderTest, ADataHomeLongerThanAnyFixedPathIsTheDataFolder)
{
    // Three 120-character parts, over 360 characters in all, so the path outgrows any fixed-size
    // buffer.
    const std::string home =
        mFolder / (std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(120, 'c'));
    const ScopedVariable dataHome("XDG_DATA_HOME", home.c_str());
    ASSERT_NE(StartApp(), nullptr);
    const std::string folder = home + "/TestCompany/LumoAppTest" + std::to_string(Platform::GetCurrentProcessId());
    EXPECT_EQ(Platform::NativePath(Lumo::GetUserDataFolder()), folder + "/");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(DataFolderTest, AFolderThatCannotBeWrittenIsReportedOnceAndAgainForEachLostFile)
{
    // A file where the data folder should begin: nothing can be made below it.
    mFolder.Write("blocked", "");
    const ScopedVariable dataHome("XDG_DATA_HOME", (mFolder / "blocked/data").c_str());
    ASSERT_NE(StartApp(), nullptr);
    // Finishing a recording writes a demo, which is lost here; each of the two screenshots then
    // fails on its own.
    mApp->mRecording = true;
    mApp->DemoFinish();
    mApp->mRecording = false;
    mApp->WriteScreenshot();
    mApp->WriteScreenshot();

    const std::string log = ReadFile(mFolder / "applog.txt");
    EXPECT_EQ(CountOf(log, "The data folder \"" + mFolder.Path() + "/blocked/data/TestCompany/"), 1u) << log;
    EXPECT_EQ(CountOf(log, "cannot be written"), 1u) << log;
    EXPECT_EQ(CountOf(log, "The recorded demo is lost: Cannot write \"" + mFolder.Path() + "/blocked/data/"), 1u)
        << log;
    // The folder is reported only once, but each lost screenshot is reported again.
    EXPECT_EQ(CountOf(log, "Screenshot not written"), 2u) << log;
}

} // namespace
} // namespace LumoTest
