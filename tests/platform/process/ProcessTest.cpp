#include "platform/storage/Folders.h"
#include "platform/process/InstanceMutex.h"
#include "platform/process/Log.h"
#include "platform/process/Process.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedChild.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

struct ProcessExited {
    uint32_t code;
};

using LumoTest::ScopedVariable;

TEST(Process, ExitGoesThroughTheHookAndIsLogged)
{
    std::vector<std::string> logged;
    LogHook previousLog = SetLogHook([&](const std::string& line) { logged.push_back(line); });
    ExitHook previous = SetExitHook([](uint32_t code) { throw ProcessExited{code}; });
    try {
        ExitProcess(1);
        FAIL() << "ExitProcess returned";
    } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.code, 1u);
    }
    SetExitHook(previous);
    SetLogHook(previousLog);
    EXPECT_EQ(logged, std::vector<std::string>{"Exit with code 1"});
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
    std::thread([&] { seenByOther = GetThreadPriority(); }).join();
    EXPECT_EQ(seenByOther, THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(GetThreadPriority(), THREAD_PRIORITY_ABOVE_NORMAL);
    SetThreadPriority(THREAD_PRIORITY_NORMAL);
}

TEST(Process, DataFolderIsTheXdgDataHome)
{
    std::string path;
    {
        ScopedVariable data("XDG_DATA_HOME", "/srv/data/");
        ASSERT_EQ(SHGetFolderPathA(CSIDL_COMMON_APPDATA, &path), S_OK);
        EXPECT_EQ(path, "/srv/data");
    }
    {
        // A relative value is not a folder XDG allows.
        ScopedVariable data("XDG_DATA_HOME", "relative");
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

TEST(InstanceMutex, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    bool exists = true;
    HANDLE first = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(std::filesystem::exists(folder / "Zentrova_Mutex.lock"));

    HANDLE second = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(CloseHandle(second));

    bool otherExists = true;
    HANDLE other = CreateMutexA("OtherMutex", &otherExists);
    EXPECT_FALSE(otherExists);
    CloseHandle(other);

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_FALSE(CloseHandle(first));
    HANDLE third = CreateMutexA("Zentrova/Mutex", &exists);
    EXPECT_FALSE(exists);
    CloseHandle(third);
}

// A copy of the process (a message box's, which SDL forks) is not the
// instance: the lock ends with the program while the copy still runs, and
// what the copy lets go of leaves the program's hand-over where it was.
TEST(InstanceMutex, ACopyOfTheProcessDoesNotHoldTheLock)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    bool exists = true;
    HANDLE first = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_FALSE(exists);
    int running[2];
    int started[2];
    ASSERT_EQ(::pipe(running), 0);
    ASSERT_EQ(::pipe(started), 0);
    const pid_t copy = ::fork();
    if (copy == 0) {
        // The copy is under way once fork() returns in it: the lock is let go by then.
        char end = 0;
        CloseHandle(first);
        ::close(running[1]);
        ::close(started[0]);
        ::close(started[1]);
        ::_exit(::read(running[0], &end, 1) == 0 ? 0 : 1);
    }
    ::close(running[0]);
    ::close(started[1]);
    ASSERT_GT(copy, 0);
    char none = 0;
    EXPECT_EQ(::read(started[0], &none, 1), 0);
    ::close(started[0]);
    HANDLE second = CreateMutexA("Zentrova/Mutex", &exists);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(HandOverToHolders("notify", 0, 0));
    EXPECT_EQ(TakeHandedOver().size(), 1u);
    CloseHandle(second);
    EXPECT_TRUE(CloseHandle(first));
    HANDLE next = CreateMutexA("Zentrova/Mutex", &exists);
    EXPECT_FALSE(exists);
    CloseHandle(next);
    ::close(running[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A link planted by the lock's name makes no file where it leads; the
// program runs on without the lock.
TEST(InstanceMutex, NoLockIsMadeThroughALink)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    std::filesystem::create_directories(folder / "elsewhere");
    std::filesystem::create_symlink(folder / "elsewhere/made", folder / "Zentrova_Mutex.lock");
    bool exists = true;
    CloseHandle(CreateMutexA("Zentrova/Mutex", &exists));
    EXPECT_FALSE(exists);
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere/made"));
}

bool IsSocket(const std::string& path)
{
    struct stat about;
    return ::lstat(path.c_str(), &about) == 0 && S_ISSOCK(about.st_mode);
}

// A socket bound at the path; closed, it is left as a holder that ended leaves it.
int BindSocket(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    return fd;
}

// Two runtime folders of one user (two seats, or a copy started by another
// login): a start reaches the holder of the lock it found held, and only it.
// A holder that listens for nothing (a process keeping the lock file locked,
// beside no socket, one left from an earlier run, or another user's) takes no
// hand-over, nor does the copy that runs with the other folder hear of it.
TEST(InstanceMutex, AStartHandsOverToTheHolderOfItsOwnLockAlone)
{
    const bool root = ::geteuid() == 0;
    LumoTest::TempFolder top;
    const struct {
        const char* what;
        const char* runtime;
        bool leftSocket;
        bool anotherUsers;
    } holders[] = {
        {"no socket", "a", false, false},
        {"a socket left", "l", true, false},
        {"another user's socket, open to all", "o", false, true},
    };
    if (root)
        LumoTest::GiveToOrdinaryUser(top.Path());
    std::vector<int> held;
    int othersSocket = -1;
    for (const auto& holder : holders) {
        const std::string path = top / (std::string(holder.runtime) + "/Zentrova_Mutex");
        ASSERT_EQ(::mkdir((top / holder.runtime).c_str(), 0700), 0);
        held.push_back(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
        if (holder.leftSocket)
            ::close(BindSocket(path + ".sock"));
        if (root)
            LumoTest::GiveToOrdinaryUser(top / holder.runtime);
        if (holder.anotherUsers && root) {
            othersSocket = BindSocket(path + ".sock");
            ::chmod((path + ".sock").c_str(), 0777);
        }
    }

    LumoTest::TempFolder working;
    const LumoTest::ChildEnd end = LumoTest::RunAsOrdinaryUser(working.Path(), [&] {
        bool exists = true;
        HANDLE running = nullptr;
        {
            ScopedVariable runtime("XDG_RUNTIME_DIR", (working / "b").c_str());
            running = CreateMutexA("Zentrova/Mutex", &exists);
            ASSERT_FALSE(exists);
            EXPECT_TRUE(IsSocket(working / "b/Zentrova_Mutex.sock"));
        }
        for (const auto& holder : holders) {
            SCOPED_TRACE(holder.what);
            ScopedVariable runtime("XDG_RUNTIME_DIR", (top / holder.runtime).c_str());
            HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
            EXPECT_TRUE(exists);
            EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0));
            CloseHandle(start);
        }
        EXPECT_TRUE(TakeHandedOver().empty());

        ScopedVariable runtime("XDG_RUNTIME_DIR", (working / "b").c_str());
        HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
        EXPECT_TRUE(exists);
        EXPECT_TRUE(HandOverToHolders("notifyzentrova", 2, -3));
        const std::vector<MessageChannel::Arrival> arrivals = TakeHandedOver();
        ASSERT_EQ(arrivals.size(), 1u);
        EXPECT_EQ(arrivals[0].name, "notifyzentrova");
        EXPECT_EQ(arrivals[0].wParam, 2u);
        EXPECT_EQ(arrivals[0].lParam, -3);
        // The socket ends with the lock: a start after that reaches nobody.
        CloseHandle(running);
        EXPECT_FALSE(std::filesystem::exists(working / "b/Zentrova_Mutex.sock"));
        EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0));
        CloseHandle(start);
    });
    EXPECT_EQ(end.exitCode, 0);
    char any = 0;
    if (othersSocket >= 0) {
        EXPECT_LT(::recv(othersSocket, &any, 1, 0), 0);
        ::close(othersSocket);
    }
    for (int fd : held)
        ::close(fd);
}

// The lock and its socket are made only in a folder that is the user's alone
// (another user who could enter it could hold the lock or take the socket in
// the program's place): one made for the purpose is 0700, one of the user's
// that others could enter is made so, and one of another's is refused.
TEST(InstanceMutex, TheRuntimeFolderIsTheUsersAlone)
{
    LumoTest::TempFolder folder;
    // Another user's folder that anyone may write in, as /tmp is.
    LumoTest::TempFolder others;
    ::chmod(others.Path().c_str(), 0777);
    const bool anotherUser = ::geteuid() == 0;
    const LumoTest::ChildEnd end = LumoTest::RunAsOrdinaryUser(folder.Path(), [&] {
        std::vector<std::string> logged;
        const LogHook previous = SetLogHook([&](const std::string& line) { logged.push_back(line); });
        const std::string own = folder / ("tmp/lumo-" + std::to_string(::getuid()));
        ASSERT_EQ(::mkdir((folder / "tmp").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((folder / "open").c_str(), 0755), 0);
        const struct {
            const char* what;
            std::string runtime; // empty: none set, the temporary folder's
            std::string made;
        } cases[] = {
            {"no runtime folder set", "", own},
            {"one of the user's that others could enter", folder / "open", folder / "open"},
        };
        ScopedVariable temporary("TMPDIR", (folder / "tmp").c_str());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime.empty() ? nullptr : c.runtime.c_str());
            bool exists = true;
            HANDLE mutex = CreateMutexA("Zentrova/Mutex", &exists);
            ASSERT_NE(mutex, nullptr);
            EXPECT_FALSE(exists);
            struct stat about;
            ASSERT_EQ(::stat(c.made.c_str(), &about), 0);
            EXPECT_EQ(about.st_mode & 0777, 0700u);
            EXPECT_TRUE(IsSocket(c.made + "/Zentrova_Mutex.sock"));
            CloseHandle(mutex);
        }
        EXPECT_TRUE(logged.empty());
        if (anotherUser) {
            ScopedVariable runtime("XDG_RUNTIME_DIR", others.Path().c_str());
            bool exists = true;
            EXPECT_EQ(CreateMutexA("Zentrova/Mutex", &exists), nullptr);
            EXPECT_FALSE(exists);
            EXPECT_TRUE(std::filesystem::is_empty(others.Path()));
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].find(others.Path()), std::string::npos) << logged[0];
        }
        SetLogHook(previous);
    });
    EXPECT_EQ(end.exitCode, 0);
}

// A holder that cannot listen still runs, and says why later starts will
// not reach it.
TEST(InstanceMutex, AFailureToListenIsLogged)
{
    LumoTest::TempFolder folder;
    const LumoTest::ChildEnd end = LumoTest::RunAsOrdinaryUser(folder.Path(), [&] {
        const struct {
            const char* what;
            std::string runtime;
            const char* reason;
        } cases[] = {
            {"a folder where the socket goes", folder / "a", "Address already in use"},
            {"a path too long for a socket", folder / std::string(110, 'x'), "File name too long"},
        };
        std::filesystem::create_directories(folder / "a/Zentrova_Mutex.sock/kept");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<std::string> logged;
            const LogHook previous = SetLogHook([&](const std::string& line) { logged.push_back(line); });
            ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime.c_str());
            bool exists = true;
            HANDLE mutex = CreateMutexA("Zentrova/Mutex", &exists);
            SetLogHook(previous);
            ASSERT_NE(mutex, nullptr);
            EXPECT_FALSE(exists);
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_EQ(logged[0], "Cannot listen for other starts at \"" + c.runtime + "/Zentrova_Mutex.sock\": " +
                                     c.reason);
            HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
            EXPECT_TRUE(exists);
            EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0));
            CloseHandle(start);
            CloseHandle(mutex);
        }
    });
    EXPECT_EQ(end.exitCode, 0);
}

} // namespace
