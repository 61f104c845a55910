/*
 * Checks the process calls of the platform layer. Exit logs its code and then passes through a
 * replaceable hook. The program's path and command line are checked, and thread priority belongs
 * to the calling thread. The data, config and runtime folders follow the XDG variables and HOME.
 * Each change to the environment is held in a ScopedVariable inside its own block, so each block
 * sees only its own values.
 */
#include "platform/storage/Folders.h"
#include "platform/process/Process.h"
#include "tests/support/LoggedLines.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

// The exit hook throws this, so ExitProcess leaves through the catch with its code instead of
// ending the test process.
struct ProcessExited {
    uint32_t code;
};

using LumoTest::ScopedVariable;

TEST(Process, ExitGoesThroughTheHookAndIsLogged)
{
    const LumoTest::LoggedLines logged;
    const LumoTest::ScopedHook<ExitHook> exit(SetExitHook, [](uint32_t code) { throw ProcessExited{code}; });
    try {
        ExitProcess(1);
        FAIL() << "ExitProcess returned";
    } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.code, 1u);
    }
    // Exactly one line was logged, and since the hook never returns, it was logged before the hook
    // ran.
    EXPECT_EQ(logged.Lines(), std::vector<std::string>{"Exit with code 1"});
}

TEST(Process, ProgramPathAndCommandLine)
{
    std::string path = GetModuleFileNameA();
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(std::filesystem::path(path).filename(), "test_platform");
    std::string line = GetCommandLineA();
    EXPECT_NE(line.find("test_platform"), std::string::npos) << line;
}

TEST(Process, PrioritiesBelongToEachThread)
{
    EXPECT_EQ(GetThreadPriority(), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL));
    int seenByOther = -1;
    // A new thread starts at normal, so the raised priority is this thread's alone.
    std::thread([&] { seenByOther = GetThreadPriority(); }).join();
    EXPECT_EQ(seenByOther, THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(GetThreadPriority(), THREAD_PRIORITY_ABOVE_NORMAL);
    // Set back, since this thread starts the next priority check expecting normal.
    SetThreadPriority(THREAD_PRIORITY_NORMAL);
}

TEST(Process, DataFolderIsTheXdgDataHome)
{
    std::string path;
    {
        ScopedVariable data("XDG_DATA_HOME", "/srv/data/");
        ASSERT_EQ(SHGetFolderPathA(CSIDL_COMMON_APPDATA, &path), S_OK);
        // The trailing slash is dropped.
        EXPECT_EQ(path, "/srv/data");
    }
    {
        // A relative value is not a folder XDG allows.
        ScopedVariable data("XDG_DATA_HOME", "relative");
        // With XDG_CONFIG_HOME unset, the config folder also falls back to HOME.
        ScopedVariable config("XDG_CONFIG_HOME", nullptr);
        ScopedVariable home("HOME", "/home/ann");
        ASSERT_EQ(SHGetFolderPathA(CSIDL_COMMON_APPDATA, &path), S_OK);
        EXPECT_EQ(path, "/home/ann/.local/share");
        EXPECT_EQ(ConfigHomeFolder(), "/home/ann/.config");
    }
    {
        // No length of the Windows kind cuts it.
        const std::string longFolder = "/" + std::string(300, 'x');
        ScopedVariable data("XDG_DATA_HOME", longFolder.c_str());
        ASSERT_EQ(SHGetFolderPathA(CSIDL_COMMON_APPDATA, &path), S_OK);
        EXPECT_EQ(path, longFolder);
    }
    EXPECT_EQ(SHGetFolderPathA(0x1A, &path), E_INVALIDARG);
    {
        // A temporary folder that is not there is no matter where it is not used.
        ScopedVariable temporary("TMPDIR", "/nonexistent/tmp");
        ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/ann");
        EXPECT_EQ(RuntimeFolder(), "/run/user/ann");
    }
}

} // namespace
