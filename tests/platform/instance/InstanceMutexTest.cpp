#include "platform/instance/InstanceMutex.h"
#include "platform/process/Clock.h"
#include "platform/process/CrashSignals.h"
#include "platform/process/EndSessionSignal.h"
#include "tests/platform/instance/StartByHand.h"
#include "tests/platform/instance/TakingHolder.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/HangBound.h"
#include "tests/support/LoggedLines.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedChild.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

using LumoTest::ScopedVariable;

// The program's own folder in a runtime folder, for this process's user.
std::string LockFolderIn(const std::string& runtime) { return runtime + "/lumo-" + std::to_string(::geteuid()); }

// A start made now finds the lock held and hands over to the holder in this
// process, which takes the notice once.
void ExpectAStartHandsOver()
{
    bool exists = false;
    HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
    EXPECT_TRUE(exists);
    {
        PlatformTest::TakingHolder holder;
        EXPECT_TRUE(HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis));
        EXPECT_EQ(holder.Taken().size(), 1u);
    }
    CloseHandle(start);
}

TEST(InstanceMutex, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    bool exists = true;
    HANDLE first = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(std::filesystem::exists(LockFolderIn(folder.Path()) + "/Zentrova_Mutex.lock"));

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
    // A copy that closes the handle as well leaves the program its socket.
    LumoTest::IdleCopy copy([first] { CloseHandle(first); });
    ExpectAStartHandsOver();
    EXPECT_TRUE(CloseHandle(first));
    HANDLE next = CreateMutexA("Zentrova/Mutex", &exists);
    EXPECT_FALSE(exists);
    CloseHandle(next);
    EXPECT_EQ(copy.End(), 0);
}

// A link planted by the lock's name makes no file where it leads; the
// program runs on without the lock.
TEST(InstanceMutex, NoLockIsMadeThroughALink)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    std::filesystem::create_directories(folder / "elsewhere");
    ASSERT_EQ(::mkdir(LockFolderIn(folder.Path()).c_str(), 0700), 0);
    std::filesystem::create_symlink(folder / "elsewhere/made", LockFolderIn(folder.Path()) + "/Zentrova_Mutex.lock");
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

// The names of the sockets in the folder.
std::vector<std::string> SocketsIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (IsSocket(entry.path()))
            names.push_back(entry.path().filename().string());
    }
    return names;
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
    const std::string own = "/lumo-" + std::to_string(root ? LumoTest::kOrdinaryId : ::geteuid());
    for (const auto& holder : holders) {
        const std::string path = top / (std::string(holder.runtime) + own + "/Zentrova_Mutex");
        ASSERT_EQ(::mkdir((top / holder.runtime).c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((top / (holder.runtime + own)).c_str(), 0700), 0);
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
            ASSERT_EQ(::mkdir((working / "b").c_str(), 0700), 0);
            ScopedVariable runtime("XDG_RUNTIME_DIR", (working / "b").c_str());
            running = CreateMutexA("Zentrova/Mutex", &exists);
            ASSERT_FALSE(exists);
            EXPECT_TRUE(IsSocket(LockFolderIn(working / "b") + "/Zentrova_Mutex.sock"));
        }
        for (const auto& holder : holders) {
            SCOPED_TRACE(holder.what);
            ScopedVariable runtime("XDG_RUNTIME_DIR", (top / holder.runtime).c_str());
            HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
            EXPECT_TRUE(exists);
            EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis));
            CloseHandle(start);
        }
        EXPECT_TRUE(TakeHandedOver([](const std::string&) { return true; }).empty());

        ScopedVariable runtime("XDG_RUNTIME_DIR", (working / "b").c_str());
        HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
        EXPECT_TRUE(exists);
        std::vector<MessageChannel::Arrival> arrivals;
        {
            PlatformTest::TakingHolder holder;
            EXPECT_TRUE(HandOverToHolders("notifyzentrova", 2, -3, LumoTest::kHangBoundMillis));
            arrivals = holder.Taken();
        }
        ASSERT_EQ(arrivals.size(), 1u);
        EXPECT_EQ(arrivals[0].name, "notifyzentrova");
        EXPECT_EQ(arrivals[0].wParam, 2u);
        EXPECT_EQ(arrivals[0].lParam, -3);
        // The socket ends with the lock: a start after that reaches nobody.
        CloseHandle(running);
        EXPECT_FALSE(std::filesystem::exists(LockFolderIn(working / "b") + "/Zentrova_Mutex.sock"));
        EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis));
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

// The lock and its socket go in a folder of the program's own that is the
// user's alone (another user who could enter it could hold the lock or take
// the socket in the program's place): "lumo-UID" in the runtime folder, which
// is used as it is, else one in the user's cache folder, whose path is too
// long for a socket's address. A later start finds the lock and hands over
// there; the folders the program did not make are as they were. Where no
// such folder can be had, the program runs without a lock and logs why.
TEST(InstanceMutex, TheLockIsKeptInAFolderOfTheUsersAloneAndNoOtherFolderIsChanged)
{
    const bool root = ::geteuid() == 0;
    LumoTest::TempFolder folder;
    // Another user's folders (root's, where the test runs as root), which
    // the ordinary user may pass through.
    LumoTest::TempFolder others;
    ::chmod(others.Path().c_str(), 0755);
    // The name of the ordinary user's own folder in a runtime folder.
    const std::string own = "/lumo-" + std::to_string(root ? LumoTest::kOrdinaryId : ::geteuid());
    const std::pair<const char*, mode_t> othersFolders[] = {
        {"shared", 01777}, {"tmp", 01777}, {"planted", 01777}, {"early", 01777}, {"closed", 0755}};
    for (const auto& [name, mode] : othersFolders) {
        ASSERT_EQ(::mkdir((others / name).c_str(), 0700), 0);
        ::chmod((others / name).c_str(), mode);
    }
    ASSERT_EQ(::mkdir((others.Path() + "/tmp" + own).c_str(), 0700), 0);
    // Another user's link by the user's name, to a folder of the user's that
    // no one else may enter (as ~/.ssh is).
    std::filesystem::create_directory_symlink(folder / "private", others.Path() + "/planted" + own);
    const std::string cache = folder / ("cache/" + std::string(100, 'c'));
    char host[256] = {};
    ::gethostname(host, sizeof(host) - 1);
    const std::string cached = cache + "/lumo-runtime-" + host;
    const struct Case {
        const char* what;
        std::string runtime; // empty: none set
        std::string temporary;
        std::string cacheHome;
        std::string lockFolder; // empty: none
        bool anotherUser;       // the case needs one
        bool byRoot;            // root starts, where the ordinary user does not
    } cases[] = {
        {"none set", "", folder / "tmp", cache, folder.Path() + "/tmp" + own, false, false},
        {"the user's own, open to others", folder / "open", "", cache, folder.Path() + "/open" + own, false, false},
        {"a shared folder of mode 1777", others / "shared", "", cache, others.Path() + "/shared" + own, true, false},
        {"another user's", others / "closed", "", cache, cached, true, false},
        {"none set, and lumo-UID in the temporary folder another user's", "", others / "tmp", cache, cached, true,
         false},
        {"lumo-UID a link to a folder of the user's", folder / "linked", "", cache, cached, false, false},
        {"lumo-UID in a shared folder a link to a folder of the user's alone", others / "planted", "", cache, cached,
         false, false},
        {"lumo-UID the user's, but open to others", folder / "loose", "", cache, cached, false, false},
        // Another user could rename lumo-UID away and make one of their own.
        {"the user's own, open to all without the sticky bit", folder / "everyone", "", cache, cached, false, false},
        {"no folder of the user's alone to be had", others / "closed", "", others / "closed/cache", "", true, false},
        // Root may enter any folder: only the owner tells it the folder is not its own.
        {"lumo-0 an ordinary user's, made before root starts", others / "early", "", others / "cache",
         others / ("cache/lumo-runtime-" + std::string(host)), true, true},
    };
    const auto expectLock = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime.empty() ? nullptr : c.runtime.c_str());
        const ScopedVariable temporary("TMPDIR", c.temporary.empty() ? nullptr : c.temporary.c_str());
        const ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome.c_str());
        const std::string around = c.runtime.empty() ? c.temporary : c.runtime;
        struct stat before, after;
        ASSERT_EQ(::stat(around.c_str(), &before), 0);
        const LumoTest::LoggedLines logged;
        bool exists = true;
        HANDLE first = CreateMutexA("Zentrova/Mutex", &exists);
        EXPECT_FALSE(exists);
        if (c.lockFolder.empty()) {
            EXPECT_EQ(first, nullptr);
            ASSERT_FALSE(logged.Lines().empty());
            EXPECT_EQ(logged.Lines().back(), "No private folder for the instance lock: a second start runs a second copy");
        } else {
            ASSERT_NE(first, nullptr);
            struct stat lockFolder;
            ASSERT_EQ(::lstat(c.lockFolder.c_str(), &lockFolder), 0);
            EXPECT_TRUE(S_ISDIR(lockFolder.st_mode));
            EXPECT_EQ(lockFolder.st_mode & 07777, 0700u);
            // In the cache folder, named for the runtime folder it stands in for.
            const std::vector<std::string> sockets = SocketsIn(c.lockFolder);
            const bool inCache = c.lockFolder == c.cacheHome + "/lumo-runtime-" + host;
            ASSERT_EQ(sockets.size(), 1u) << c.lockFolder;
            EXPECT_TRUE(std::regex_match(sockets[0], std::regex(inCache ? "Zentrova_Mutex-[0-9a-f]{16}\\.sock"
                                                                       : "Zentrova_Mutex\\.sock")))
                << sockets[0];
            EXPECT_EQ(logged.Lines().empty(), !inCache) << logged.Text();
            ExpectAStartHandsOver();
        }
        CloseHandle(first);
        ASSERT_EQ(::stat(around.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
    };
    const LumoTest::ChildEnd end = LumoTest::RunAsOrdinaryUser(folder.Path(), [&] {
        for (const char* made : {"tmp", "open", "linked", "elsewhere", "loose", "loose/lumo-x"}) {
            ASSERT_EQ(::mkdir((folder / made).c_str(), 0755), 0);
            ASSERT_EQ(::chmod((folder / made).c_str(), 0755), 0);
        }
        ASSERT_EQ(::mkdir((folder / "private").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((folder / "everyone").c_str(), 0700), 0);
        ASSERT_EQ(::chmod((folder / "everyone").c_str(), 0777), 0);
        std::filesystem::rename(folder / "loose/lumo-x", folder.Path() + "/loose" + own);
        std::filesystem::create_directory_symlink(folder / "elsewhere", folder.Path() + "/linked" + own);
        const ScopedVariable home("HOME", folder.Path().c_str());
        for (const Case& c : cases) {
            if (!c.byRoot && (root || !c.anotherUser))
                expectLock(c);
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
        EXPECT_TRUE(std::filesystem::is_empty(folder / "private"));
        struct stat loose, kept;
        ASSERT_EQ(::stat((folder.Path() + "/loose" + own).c_str(), &loose), 0);
        EXPECT_EQ(loose.st_mode & 07777, 0755u);
        ASSERT_EQ(::stat((folder / "private").c_str(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0700u);
        EXPECT_EQ(kept.st_uid, ::geteuid());
    });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_empty(others / "closed"));
    EXPECT_TRUE(std::filesystem::is_empty(others.Path() + "/tmp" + own));
    if (!root)
        GTEST_SKIP() << "the cases of another user's folders are set up by root";
    const std::string early = others / "early/lumo-0";
    ASSERT_EQ(::mkdir(early.c_str(), 0700), 0);
    ASSERT_EQ(::lchown(early.c_str(), LumoTest::kOrdinaryId, LumoTest::kOrdinaryId), 0);
    for (const Case& c : cases) {
        if (c.byRoot)
            expectLock(c);
    }
    struct stat about;
    ASSERT_EQ(::stat(early.c_str(), &about), 0);
    EXPECT_EQ(about.st_uid, LumoTest::kOrdinaryId);
    EXPECT_EQ(about.st_mode & 07777, 0700u);
    EXPECT_TRUE(std::filesystem::is_empty(early));
}

// The runtime folder is made only after the game started (a session whose
// runtime folder comes late), and the game keeps its lock in the cache folder:
// a start then takes the lock in the runtime folder, yet finds the game and
// hands over to it, once, also while something else holds the lock there for
// a moment (a start beside it). A copy of another runtime folder that has yet
// to come keeps a lock of its own in the cache folder, and never meets it.
TEST(InstanceMutex, AStartFindsTheHolderWhereverItsLockWent)
{
    LumoTest::TempFolder folder;
    const LumoTest::ChildEnd end = LumoTest::RunAsOrdinaryUser(folder.Path(), [&] {
        const ScopedVariable cache("XDG_CACHE_HOME", (folder / "cache").c_str());
        bool exists = true;
        HANDLE game = nullptr;
        {
            const ScopedVariable late("XDG_RUNTIME_DIR", (folder / "late").c_str());
            game = CreateMutexA("Zentrova/Mutex", &exists);
            ASSERT_NE(game, nullptr);
            ASSERT_FALSE(exists);
        }
        {
            const ScopedVariable other("XDG_RUNTIME_DIR", (folder / "other").c_str());
            HANDLE elsewhere = CreateMutexA("Zentrova/Mutex", &exists);
            EXPECT_NE(elsewhere, nullptr);
            EXPECT_FALSE(exists);
            CloseHandle(elsewhere);
        }
        const ScopedVariable runtime("XDG_RUNTIME_DIR", (folder / "late").c_str());
        ASSERT_EQ(::mkdir((folder / "late").c_str(), 0700), 0);
        for (const bool another : {false, true}) {
            SCOPED_TRACE(another ? "another holds the lock in the runtime folder" : "the lock there is free");
            int held = -1;
            if (another) {
                held = ::open((LockFolderIn(folder / "late") + "/Zentrova_Mutex.lock").c_str(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                ASSERT_EQ(::flock(held, LOCK_EX), 0);
            }
            ExpectAStartHandsOver();
            if (held >= 0)
                ::close(held);
        }
        CloseHandle(game);
    });
    EXPECT_EQ(end.exitCode, 0);
}

// A holder that cannot listen still runs, and says why later starts will
// not reach it.
TEST(InstanceMutex, AFailureToListenIsLogged)
{
    LumoTest::TempFolder folder;
    const LumoTest::ChildEnd end = LumoTest::RunAsOrdinaryUser(folder.Path(), [&] {
        const std::string socket = LockFolderIn(folder / "a") + "/Zentrova_Mutex.sock";
        std::filesystem::create_directories(socket + "/kept");
        ::chmod(LockFolderIn(folder / "a").c_str(), 0700);
        ScopedVariable runtime("XDG_RUNTIME_DIR", (folder / "a").c_str());
        bool exists = true;
        HANDLE mutex = nullptr;
        std::vector<std::string> logged;
        {
            const LumoTest::LoggedLines log;
            mutex = CreateMutexA("Zentrova/Mutex", &exists);
            logged = log.Lines();
        }
        ASSERT_NE(mutex, nullptr);
        EXPECT_FALSE(exists);
        EXPECT_EQ(logged, std::vector<std::string>{"Cannot listen for other starts at \"" + socket +
                                                   "\": Address already in use"});
        HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
        EXPECT_TRUE(exists);
        EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis));
        CloseHandle(start);
        CloseHandle(mutex);
    });
    EXPECT_EQ(end.exitCode, 0);
}

std::string SocketIn(const std::string& runtime) { return LockFolderIn(runtime) + "/Zentrova_Mutex.sock"; }

// A socket connected to the holder's in the runtime folder, that sends nothing.
int ConnectSilently(const std::string& runtime) { return PlatformTest::ConnectTo(SocketIn(runtime)); }

bool Knows(const std::string&) { return true; }

// A holder whose end has begun takes no more: a start it received but did
// not answer learns so, as does a start after it, rather than waiting out its
// bound; the start then takes the lock once the holder has ended, and is the
// holder later starts hand over to.
TEST(InstanceMutex, AHolderWhoseEndHasBegunTakesNoMoreAndTheStartRunsOnceItHasEnded)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    bool exists = true;
    HANDLE game = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_FALSE(exists);
    HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_TRUE(exists);
    const PlatformTest::StartByHand received(SocketIn(folder.Path()), "notifyzentrova", 0);
    EXPECT_TRUE(TakeHandedOver(Knows).empty());
    RefuseHandOvers();
    EXPECT_EQ(received.Answer(), PlatformTest::StartByHand::Heard::Refused);
    EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis));
    EXPECT_EQ(WaitForSingleObject(start, 0), WAIT_TIMEOUT);

    CloseHandle(game);
    // The bound only tells a hang: the lock is free.
    ASSERT_EQ(WaitForSingleObject(start, 60000), WAIT_OBJECT_0);
    ExpectAStartHandsOver();
    CloseHandle(start);
}

// A start finds the game in a runtime folder it would not take the lock in
// itself, and in the cache folder's stand-in for that runtime folder however
// the start names it: one copy runs.
TEST(InstanceMutex, AStartFindsTheGameInARefusedRuntimeFolderHoweverItIsNamed)
{
    LumoTest::TempFolder folder;
    const LumoTest::ChildEnd end = LumoTest::RunAsOrdinaryUser(folder.Path(), [&] {
        const ScopedVariable cache("XDG_CACHE_HOME", (folder / "cache").c_str());
        std::filesystem::create_directory_symlink(folder / "open", folder / "link");
        const struct {
            const char* what;
            mode_t before; // the runtime folder's mode as the game starts
            const char* gameNames;
            const char* startNames;
        } cases[] = {
            {"opened to all while the game runs", 0700, "open", "open"},
            {"open to all, named through a link", 0777, "open", "link"},
            {"open to all, named with a slash more", 0777, "link", "open/"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_EQ(::mkdir((folder / "open").c_str(), 0700), 0);
            ASSERT_EQ(::chmod((folder / "open").c_str(), c.before), 0);
            bool exists = true;
            HANDLE game = nullptr;
            {
                const ScopedVariable runtime("XDG_RUNTIME_DIR", (folder / c.gameNames).c_str());
                game = CreateMutexA("Zentrova/Mutex", &exists);
                ASSERT_NE(game, nullptr);
                ASSERT_FALSE(exists);
            }
            ASSERT_EQ(::chmod((folder / "open").c_str(), 0777), 0);
            const ScopedVariable runtime("XDG_RUNTIME_DIR", (folder.Path() + "/" + c.startNames).c_str());
            ExpectAStartHandsOver();
            CloseHandle(game);
            std::filesystem::remove_all(folder / "open");
        }
    });
    EXPECT_EQ(end.exitCode, 0);
}

// Silent connections (a program that connects and sends nothing, or one
// too slow to) fill every place a start could wait in. Each is closed once
// a second has passed without a whole notice, which the log says once, and
// a start then hands over as ever. In a child: the log says it once for the
// process.
TEST(InstanceMutex, ConnectionsThatSendNothingHoldNoPlaceAStartNeeds)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [&] {
        FakeClock clock;
        const ScopedClock installed(&clock);
        const LumoTest::LoggedLines logged;
        bool exists = true;
        HANDLE game = CreateMutexA("Zentrova/Mutex", &exists);
        EXPECT_FALSE(exists);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::vector<int> silent;
            for (int i = 0; i < 64; ++i) {
                silent.push_back(ConnectSilently(folder.Path()));
                EXPECT_TRUE(TakeHandedOver(Knows).empty());
            }
            clock.AdvanceMillis(1000);
            HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
            EXPECT_TRUE(exists);
            {
                PlatformTest::TakingHolder holder;
                EXPECT_TRUE(HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis));
                EXPECT_EQ(holder.Taken().size(), 1u);
            }
            const auto stillOpen = [](int fd) {
                char any = 0;
                return ::recv(fd, &any, 1, MSG_DONTWAIT) != 0;
            };
            EXPECT_EQ(std::count_if(silent.begin(), silent.end(), stillOpen), 0);
            for (int fd : silent)
                ::close(fd);
            CloseHandle(start);
        }
        const std::vector<std::string> lines = logged.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "Closed connections to the instance lock's socket that sent no whole notice within 1 s"),
                  1)
            << logged.Text();
        CloseHandle(game);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitCode, 0);
}

// A start whose notice the holder receives and never answers gives up at its
// bound, or at once when the session ends, while the holder still keeps the
// notice. In a child: the signal marks the process as ending for good.
TEST(InstanceMutex, AStartThatIsNeverAnsweredGivesUpAtItsBoundOrAtTheSessionsEnd)
{
    const struct {
        const char* what;
        uint32_t boundMillis;
        bool sessionEnds;
    } cases[] = {
        {"the bound passes", 200, false},
        // A bound the test never waits for.
        {"the session ends", 2 * LumoTest::kHangBoundMillis, true},
    };
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [&] {
            WatchEndSessionSignals();
            bool exists = true;
            HANDLE game = CreateMutexA("Zentrova/Mutex", &exists);
            HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
            EXPECT_TRUE(exists);
            std::future<bool> told = std::async(std::launch::async, [&] {
                return HandOverToHolders("notifyzentrova", 0, 0, c.boundMillis);
            });
            // Before the start waits for its answer, or while it does: either
            // way it gives up at once.
            if (c.sessionEnds)
                std::raise(SIGTERM);
            const LumoTest::WithinHangBound waiting;
            while (told.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready && waiting())
                EXPECT_TRUE(TakeHandedOver(Knows).empty());
            EXPECT_EQ(told.wait_for(std::chrono::seconds(0)), std::future_status::ready);
            // Lets a start that waits on go.
            RefuseHandOvers();
            EXPECT_FALSE(told.get());
            CloseHandle(start);
            CloseHandle(game);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        });
        EXPECT_FALSE(end.timedOut);
        EXPECT_EQ(end.exitCode, 0);
    }
}

// A start that gave up before the holder answered (its bound ran out and it
// let go of its handle, or it was signalled and ended) has handed nothing
// over, though its notice is still there to read: a holder at work again, as a stopped copy that goes
// on is, logs and takes only the start still waiting for its answer, whether
// its pump answers or its watch while a box is up does.
TEST(InstanceMutex, OnlyAStartStillThereIsLoggedAndTaken)
{
    const struct {
        const char* what;
        bool meanwhile;
    } cases[] = {{"answered by the pump", false}, {"answered while a box is up", true}};
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    bool exists = true;
    HANDLE game = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_FALSE(exists);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LumoTest::LoggedLines logged;
        // The holder takes nothing meanwhile: a start's short bound runs out,
        // and another start ends once its notice is sent.
        HANDLE gaveUp = CreateMutexA("Zentrova/Mutex", &exists);
        ASSERT_TRUE(exists);
        EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 1, 100));
        CloseHandle(gaveUp);
        {
            const PlatformTest::StartByHand ended(SocketIn(folder.Path()), "notifyzentrova", 2);
        }
        HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
        ASSERT_TRUE(exists);
        std::future<bool> told = std::async(std::launch::async, [] {
            return HandOverToHolders("notifyzentrova", 0, 3, LumoTest::kHangBoundMillis);
        });
        std::vector<MessageChannel::Arrival> taken;
        const auto take = [&] {
            const std::vector<MessageChannel::Arrival> more = TakeHandedOver(Knows);
            taken.insert(taken.end(), more.begin(), more.end());
        };
        const LumoTest::WithinHangBound waiting;
        while (told.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready && waiting()) {
            if (c.meanwhile) {
                AnswerHandedOverMeanwhile(Knows);
            } else {
                take();
                AnswerHandedOver();
            }
        }
        EXPECT_TRUE(told.get());
        take();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].lParam, 3);
        const std::vector<std::string> lines = logged.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Another start handed over \"notifyzentrova\""), 1)
            << logged.Text();
        CloseHandle(start);
    }
    CloseHandle(game);
}

// A holder that has not answered keeps the notice: a start that hands the
// same one over again waits on for that answer rather than telling it again
// (the holder would answer each), and hears it however late. A start that
// closed its handle has given up: a late answer hands nothing over.
TEST(InstanceMutex, AHolderIsToldOnceAndALateAnswerReachesOnlyAStartStillThere)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    bool exists = true;
    HANDLE game = CreateMutexA("Zentrova/Mutex", &exists);
    ASSERT_FALSE(exists);
    int received = 0;
    const auto counting = [&](const std::string&) {
        ++received;
        return true;
    };
    for (const bool givesUp : {false, true}) {
        SCOPED_TRACE(givesUp ? "the start gave up" : "the start waits on");
        received = 0;
        HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
        ASSERT_TRUE(exists);
        const LumoTest::LoggedLines logged;
        for (int look = 0; look < 3; ++look) {
            EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0, 20));
            EXPECT_TRUE(TakeHandedOver(counting).empty());
        }
        if (givesUp)
            CloseHandle(start);
        AnswerHandedOver();
        EXPECT_EQ(TakeHandedOver(counting).size(), givesUp ? 0u : 1u);
        EXPECT_EQ(received, 1);
        if (!givesUp) {
            EXPECT_TRUE(HandOverToHolders("notifyzentrova", 0, 0, 0));
            CloseHandle(start);
        }
        const std::vector<std::string> lines = logged.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Another start handed over \"notifyzentrova\""),
                  givesUp ? 0 : 1)
            << logged.Text();
    }
    CloseHandle(game);
}

// A signal sent to end the holder, which no thread has taken yet, keeps it
// from answering: its quit came first, and a start it received learns that
// its notice was not taken once the quit refuses it. In a child, which keeps
// the signal waiting: signals are the process's.
TEST(InstanceMutex, NoStartIsAnsweredWhileASignalToEndWaitsForAThread)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [&] {
        WatchEndSessionSignals();
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &ending, nullptr);
        bool exists = true;
        HANDLE game = CreateMutexA("Zentrova/Mutex", &exists);
        EXPECT_FALSE(exists);
        const PlatformTest::StartByHand before(SocketIn(folder.Path()), "notifyzentrova", 1);
        EXPECT_TRUE(TakeHandedOver(Knows).empty());
        AnswerHandedOver();
        EXPECT_EQ(before.Answer(), PlatformTest::StartByHand::Heard::Taken);

        const PlatformTest::StartByHand after(SocketIn(folder.Path()), "notifyzentrova", 2);
        // The notice answered before comes now.
        EXPECT_EQ(TakeHandedOver(Knows).size(), 1u);
        ::kill(::getpid(), SIGTERM);
        AnswerHandedOver();
        EXPECT_EQ(after.Answer(), PlatformTest::StartByHand::Heard::Nothing);
        RefuseHandOvers();
        EXPECT_EQ(after.Answer(), PlatformTest::StartByHand::Heard::Refused);
        EXPECT_FALSE(EndSessionSignalled());
        CloseHandle(game);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    EXPECT_FALSE(end.timedOut);
    EXPECT_EQ(end.exitCode, 0);
}

// The pipes between the test and its faulting holder.
int gToTest = -1;
int gFromTest = -1;

// The faulted holder's crash window: up until the test lets it end, asking
// for time as the window does.
void CrashWindowUntilTold(const ExceptionRecord&)
{
    const char up = 'u';
    [[maybe_unused]] const ssize_t said = ::write(gToTest, &up, 1);
    pollfd told = {gFromTest, POLLIN, 0};
    while (::poll(&told, 1, 1000) == 0)
        ExtendCrashDeadline(15);
}

// A holder that faults refuses every start at once, also one whose notice
// it received and those still queued for it: a start made while its crash
// window is up finds no socket, and waits for the holder to end as for any
// quit.
TEST(InstanceMutex, AHolderThatFaultsRefusesStartsAtOnceWhileItsCrashWindowIsUp)
{
    LumoTest::TempFolder folder;
    ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    int toTest[2];
    int fromTest[2];
    ASSERT_EQ(::pipe2(toTest, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromTest, O_CLOEXEC), 0);
    gToTest = toTest[1];
    gFromTest = fromTest[0];
    const auto heard = [&](char word) {
        pollfd from = {toTest[0], POLLIN, 0};
        char got = 0;
        return ::poll(&from, 1, int(LumoTest::kHangBoundMillis)) == 1 && ::read(toTest[0], &got, 1) == 1 &&
               got == word;
    };
    const std::string socket = LockFolderIn(folder.Path()) + "/Zentrova_Mutex.sock";
    const LumoTest::ChildEnd end = LumoTest::RunInChild(
        folder.Path(),
        [&] {
            SetUnhandledExceptionFilter(CrashWindowUntilTold, nullptr);
            bool exists = true;
            // Held until the fault ends the child.
            [[maybe_unused]] HANDLE game = CreateMutexA("Zentrova/Mutex", &exists);
            // The child's own failures go unseen: what it does shows in the test's.
            const char holding = exists ? 'x' : 'h';
            [[maybe_unused]] const ssize_t said = ::write(gToTest, &holding, 1);
            pollfd fromTest = {gFromTest, POLLIN, 0};
            char word = 0;
            // Receives the start made by then, and nothing more: what comes
            // after stays queued.
            if (::poll(&fromTest, 1, int(LumoTest::kHangBoundMillis)) == 1 && ::read(gFromTest, &word, 1) == 1)
                TakeHandedOver(Knows);
            const char received = 'r';
            [[maybe_unused]] const ssize_t told = ::write(gToTest, &received, 1);
            if (::poll(&fromTest, 1, int(LumoTest::kHangBoundMillis)) == 1 && ::read(gFromTest, &word, 1) == 1)
                std::raise(SIGSEGV);
        },
        [&](pid_t) {
            ASSERT_TRUE(heard('h'));
            bool exists = false;
            HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
            EXPECT_TRUE(exists);
            const PlatformTest::StartByHand received(SocketIn(folder.Path()), "notifyzentrova", 0);
            const char receive = 's';
            EXPECT_EQ(::write(fromTest[1], &receive, 1), 1);
            ASSERT_TRUE(heard('r'));
            const int queued = ConnectSilently(folder.Path());
            std::future<bool> told = std::async(std::launch::async, [] {
                return HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis);
            });
            const char fault = 'f';
            EXPECT_EQ(::write(fromTest[1], &fault, 1), 1);
            EXPECT_TRUE(heard('u'));
            EXPECT_EQ(told.wait_for(LumoTest::kHangBound), std::future_status::ready);
            EXPECT_EQ(received.Answer(), PlatformTest::StartByHand::Heard::Refused)
                << "a start the holder received was left waiting";
            pollfd hungUp = {queued, POLLIN, 0};
            char any = 0;
            EXPECT_TRUE(::poll(&hungUp, 1, 0) == 1 && ::recv(queued, &any, 1, MSG_DONTWAIT) == 0)
                << "a start queued for the holder was left waiting";
            ::close(queued);
            EXPECT_EQ(WaitForSingleObject(start, 0), WAIT_TIMEOUT) << "the holder ended first";
            EXPECT_FALSE(IsSocket(socket));
            EXPECT_FALSE(HandOverToHolders("notifyzentrova", 0, 0, LumoTest::kHangBoundMillis));
            EXPECT_EQ(WaitForSingleObject(start, 0), WAIT_TIMEOUT) << "the holder ended first";
            const char over = 'o';
            EXPECT_EQ(::write(fromTest[1], &over, 1), 1);
            EXPECT_FALSE(told.get());
            EXPECT_EQ(WaitForSingleObject(start, LumoTest::kHangBoundMillis), WAIT_OBJECT_0);
            CloseHandle(start);
        });
    for (int fd : {toTest[0], toTest[1], fromTest[0], fromTest[1]})
        ::close(fd);
    EXPECT_FALSE(end.timedOut);
    EXPECT_EQ(end.signal, SIGSEGV);
}

} // namespace
