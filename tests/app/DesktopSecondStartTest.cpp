// Before the X headers, whose macros would rename its names.
#include "tests/app/DesktopSession.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TextCount.h"
#include "tests/support/UnprivilegedChild.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace AppTest {
namespace {

using PlatformTest::PrivateXServer;

// What the game logs as a second start's notice reaches it.
constexpr char kHandedOver[] = "Another start handed over \"notifyzentrova\"";

using LumoTest::CountOf;

// Binds, as this process's user, the abstract socket that second starts
// once sent their notice to: one name for each user and message, whatever
// the runtime folder. -1 when another process (a test run beside this one)
// has it already: it is another's all the same.
int BindTheOldName(unsigned uid)
{
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : std::string("notifyzentrova")) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const int written = std::snprintf(address.sun_path + 1, sizeof(address.sun_path) - 1, "lumo-message-%u-%016llx",
                                      uid, static_cast<unsigned long long>(hash));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(written));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
        return fd;
    EXPECT_EQ(errno, EADDRINUSE) << std::strerror(errno);
    ::close(fd);
    return -1;
}

// The game run as a player runs it, with the runtime folder "b", and starts
// after it, each a process of its own, as the same player. Another user (the
// test, when it runs as root) holds the name on which a second start's
// notice once went to whatever copy of the user's had it first.
class SecondStart : public DesktopSession {
protected:
    SecondStart()
    {
        mRuntime = "b";
        mAsOrdinaryUser = true;
    }

    void SetUp() override
    {
        mOldName = BindTheOldName(::geteuid() == 0 ? LumoTest::kOrdinaryId : ::getuid());
        DesktopSession::SetUp();
    }

    void TearDown() override
    {
        DesktopSession::TearDown();
        if (mOldName >= 0)
            ::close(mOldName);
    }

    std::string StartOutput() const { return LumoTest::ReadFile(mFolder / "start.txt"); }

    Window GameWindow(Display* x) const { return ShownWindowOf(x, mGame); }

    // A start with the runtime folder of that name shows the box that says
    // the program runs but shows no window (within the bound), and fails once
    // it is closed.
    void ExpectTheBox(Display* x, const std::string& runtime, std::chrono::seconds bound = kEndBound)
    {
        const pid_t start = Launch(runtime, "start.txt");
        ASSERT_GT(start, 0);
        Window box = None;
        WaitUntil(bound, [&] {
            box = ShownWindowTitled(x, "FATAL ERROR");
            return box != None || ProcessEnded(start);
        });
        if (box != None)
            AskToClose(x, box);
        const std::optional<int> status = AwaitExit(start);
        ASSERT_TRUE(status) << "the start still runs; its output:\n" << StartOutput();
        EXPECT_NE(box, None) << "no box; the start's output:\n" << StartOutput();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1)
            << "status " << *status << "; the start's output:\n" << StartOutput();
    }

    // A start with the game's own runtime folder ends quietly, and the game
    // takes its notice, once, and comes to the front.
    void ExpectHandOverToTheGame(Display* x)
    {
        const Window game = GameWindow(x);
        ASSERT_NE(game, None);
        // Another program's window, over the game's.
        const Window cover = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 300, 300, 0, 0, 0);
        XMapRaised(x, cover);
        XSync(x, False);
        ASSERT_TRUE(ShownAbove(x, cover, game));
        const pid_t start = Launch(mRuntime, "start.txt");
        ASSERT_GT(start, 0);
        const std::optional<int> status = AwaitExit(start);
        if (!status) {
            // A second copy that runs is no one's to end but the test's.
            ::kill(-start, SIGKILL);
            ::waitpid(start, nullptr, 0);
        }
        ASSERT_TRUE(status) << "the start still runs; its output:\n" << StartOutput();
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "status " << *status << "; the start's output:\n" << StartOutput();
        EXPECT_TRUE(WaitUntil(kEndBound, [&] { return ShownAbove(x, game, cover) || !GameRuns(); }) && GameRuns())
            << "the game did not come to the front; its output:\n" << Output();
        EXPECT_EQ(CountOf(GameLog(), kHandedOver), 1u) << GameLog();
        XDestroyWindow(x, cover);
        XSync(x, False);
    }

    int mOldName = -1;
};

// A lock held by something with no window (a process that keeps the lock
// file of the runtime folder "a" locked) while the game runs with the folder
// "b" (on another seat, say): a start with "a" shows the box and fails, and
// the game hears nothing of it, only of a start with "b" after it.
TEST_F(SecondStart, ALockHeldWithoutAWindowShowsTheBoxAndTheGameElsewhereHearsNothing)
{
    AwaitTitle();
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    const std::string lockFolder = "a/" + std::filesystem::path(mLockFolder).filename().string();
    ASSERT_EQ(::mkdir((mFolder / "a").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((mFolder / lockFolder).c_str(), 0700), 0);
    // Something idle holds it: it does nothing for the start's 20 s.
    const std::string lock = mFolder / (lockFolder + "/ZentrovaMutex.lock");
    LumoTest::IdleCopy holder([&] { ::flock(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), LOCK_EX); });
    if (::geteuid() == 0)
        LumoTest::GiveToOrdinaryUser(mFolder / "a");
    ExpectTheBox(connection.get(), "a");
    EXPECT_EQ(holder.End(), 0);
    ExpectHandOverToTheGame(connection.get());
}

// Another user bound the name second starts once sent to: it receives
// nothing, and a start beside the game still reaches the game.
TEST_F(SecondStart, AnotherUsersSocketOnTheOldNameHearsNothing)
{
    AwaitTitle();
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    ExpectHandOverToTheGame(connection.get());
    char any = 0;
    if (mOldName >= 0) {
        EXPECT_LT(::recv(mOldName, &any, 1, MSG_DONTWAIT), 0);
    }
}

// A game that cannot listen for later starts (a folder stands where its
// socket goes) says so in its log, and runs on; a later start, which cannot
// reach it, shows the box.
TEST_F(SecondStart, AFailureToListenIsLoggedAndALaterStartShowsTheBox)
{
    SignalGame(SIGKILL);
    ::waitpid(mGame, nullptr, 0);
    const std::string socket = mLockFolder + "/ZentrovaMutex.sock";
    std::filesystem::remove(socket);
    std::filesystem::create_directories(socket + "/kept");
    // The game may not have made its folder yet.
    ::chmod(mLockFolder.c_str(), 0700);
    if (::geteuid() == 0)
        LumoTest::GiveToOrdinaryUser(mLockFolder);
    Start();
    AwaitTitle();
    EXPECT_NE(GameLog().find("Cannot listen for other starts at \"" + socket + "\": Address already in use"),
              std::string::npos)
        << GameLog();
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    ExpectTheBox(connection.get(), mRuntime);
    EXPECT_TRUE(GameRuns());
}

// The game stopped for good (Ctrl+Z in its terminal, or a debugger), its
// lock held and its socket taking connections that no one answers: a start
// gives up on it within the one bound it names from its first notice, and
// shows the box, while the game is still stopped.
TEST_F(SecondStart, AStartGivesUpOnAStoppedGameWithinItsBound)
{
    AwaitTitle();
    ASSERT_TRUE(SignalGame(SIGSTOP));
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    // Only a hang reaches ten times the start's own bound of 20 s. How soon
    // the box comes is measured in bench/; that a stopped copy gets 20 s from
    // the first notice, also one that took it, is held on the fake clock in
    // the framework's tests.
    ExpectTheBox(connection.get(), mRuntime, 10 * std::chrono::seconds(20));
    EXPECT_NE((StartOutput() + GameLog())
                  .find("The copy that holds the instance lock took no notice of this start: waiting for it to end, "
                        "up to 20 s while it does nothing and 60 s while it works"),
              std::string::npos)
        << StartOutput();
    EXPECT_TRUE(GameRuns());
}

// Connections to the game's socket that send nothing (a program gone astray,
// or a start stopped half-way), as many as the game keeps waiting at once,
// hold no place a start needs: the game closes them, says so once, and a
// start made meanwhile hands over.
TEST_F(SecondStart, ConnectionsThatSendNothingLeaveAStartItsHandOver)
{
    AwaitTitle();
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    std::vector<int> silent;
    for (int made = 0; made < 64; ++made) {
        const int fd = ConnectToTheGame();
        EXPECT_GE(fd, 0) << std::strerror(errno);
        if (fd >= 0)
            silent.push_back(fd);
    }
    ExpectHandOverToTheGame(connection.get());
    constexpr char kClosed[] = "Closed connections to the instance lock's socket that sent no whole notice within 1 s";
    EXPECT_TRUE(WaitUntil(kEndBound, [&] { return CountOf(GameLog(), kClosed) > 0; }) &&
                CountOf(GameLog(), kClosed) == 1)
        << GameLog();
    EXPECT_TRUE(WaitUntil(kEndBound, [&] { return std::all_of(silent.begin(), silent.end(), HungUp); }))
        << "the game left connections that sent nothing open";
    for (const int fd : silent)
        ::close(fd);
}

bool IsSocketFile(const std::string& path)
{
    struct stat about;
    return ::lstat(path.c_str(), &about) == 0 && S_ISSOCK(about.st_mode);
}

// A game killed outright leaves its socket behind: the next copy listens in
// its place, and a start after that reaches it.
TEST_F(SecondStart, ASocketLeftByAKilledGameIsTakenOverByTheNext)
{
    AwaitTitle();
    SignalGame(SIGKILL);
    ::waitpid(mGame, nullptr, 0);
    ASSERT_TRUE(IsSocketFile(mLockFolder + "/ZentrovaMutex.sock"));
    Start();
    AwaitTitle();
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    ExpectHandOverToTheGame(connection.get());
}

// Two starts close together, as a double click makes them, both on one busy
// processor.
class TwoStarts : public SecondStart {
protected:
    TwoStarts() { mOneProcessor = true; }
};

// Whichever takes the lock runs and keeps its log whole, from its first line;
// the other hands over, ends at once and says nothing of the log, which it
// leaves alone.
TEST_F(TwoStarts, TheCopyThatRunsKeepsItsLogAndTheOtherLeavesIt)
{
    pid_t other = Launch(mRuntime, "start.txt");
    ASSERT_GT(other, 0);
    ASSERT_TRUE(WaitUntil(kEndBound, [&] { return ProcessEnded(mGame) || ProcessEnded(other); }))
        << "neither start ended; the game's output:\n" << Output() << "the other's:\n" << StartOutput();
    std::string handsOver = "start.txt";
    if (ProcessEnded(mGame) && !ProcessEnded(other)) {
        std::swap(mGame, other);
        std::swap(mOutput, handsOver);
        mGroup = mGame;
    }
    const std::optional<int> status = AwaitExit(other);
    const std::string said = LumoTest::ReadFile(mFolder / handsOver);
    ASSERT_TRUE(status) << said;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "; output:\n" << said;
    EXPECT_EQ(said.find("The log"), std::string::npos) << said;

    AwaitTitle();
    EXPECT_TRUE(WaitUntil(kEndBound, [&] { return CountOf(GameLog(), kHandedOver) > 0; }) &&
                CountOf(GameLog(), kHandedOver) == 1)
        << GameLog() << "the running copy's output:\n" << Output();
    const std::string log = GameLog();
    EXPECT_EQ(log.rfind("Platform: sdl\r\n", 0), 0u) << log;
    EXPECT_EQ(log.find("Exit with code"), std::string::npos) << log;
    EXPECT_EQ(Output().find("The log"), std::string::npos) << Output();
}

// Every window on the server, shown or not.
std::set<Window> AllWindows(Display* x)
{
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::set<Window> all;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) && children)
        all.insert(children, children + count);
    if (children)
        XFree(children);
    return all;
}

// The settings cannot be saved (their folder is read-only to the player):
// the game says so once, and a start, while that box is up or after it was
// answered, hands over without a box or a window of its own.
class UnsavedSettings : public SecondStart {
protected:
    void BeforeFirstStart() override { ASSERT_EQ(::chmod((mFolder / "config/lumo").c_str(), 0555), 0); }

    // A start that ends with code 0, having shown no window
    // and no box. A window is told by the client that made it, whose part of
    // the ids it has (the bits above the lowest 21 on an X server of 256
    // clients, as Xvfb is by default): a client seen before the start is not
    // the start, nor is one with a window that says it is another process's
    // (the game's box's) or that outlives the start. (The hidden window in
    // which a start's child asks for the GL is not shown.)
    void ExpectQuietHandOver(Display* x)
    {
        const auto clientOf = [](Window window) { return window & ~0x1FFFFFUL; };
        std::set<unsigned long> others;
        for (Window window : AllWindows(x))
            others.insert(clientOf(window));
        const pid_t start = Launch(mRuntime, "start.txt");
        ASSERT_GT(start, 0);
        std::map<Window, pid_t> made;
        int status = 0;
        const bool ended = WaitUntil(kEndBound, [&] {
            for (Window window : PrivateXServer::ShownWindows(x)) {
                if (!others.count(clientOf(window)) && !made.count(window))
                    made[window] = OwnerOf(x, window);
            }
            return ::waitpid(start, &status, WNOHANG) != 0;
        });
        ASSERT_TRUE(ended) << "the start still runs; its output:\n" << StartOutput();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << "; the start's output:\n" << StartOutput();
        const std::set<Window> after = AllWindows(x);
        for (const auto& [window, owner] : made) {
            if ((owner != 0 && owner != start) || after.count(window))
                others.insert(clientOf(window));
        }
        for (const auto& [window, owner] : made) {
            EXPECT_TRUE(others.count(clientOf(window)))
                << "the start's window " << window << "; the start's output:\n" << StartOutput();
        }
        EXPECT_EQ(StartOutput().find("could not be saved"), std::string::npos) << StartOutput();
    }
};

TEST_F(UnsavedSettings, OnlyTheGameSaysSoAndAStartHandsOverQuietly)
{
    const PlatformTest::XConnection connection;
    Display* x = connection.get();
    ASSERT_NE(x, nullptr);
    // The game's box, before its window.
    ASSERT_TRUE(PrivateXServer::WaitForShownWindow([this] { return GameRuns(); })) << Output();
    const std::vector<Window> box = PrivateXServer::ShownWindows(x);
    ASSERT_EQ(box.size(), 1u);
    ExpectQuietHandOver(x);
    AskToClose(x, box[0]);
    ASSERT_TRUE(SeenWhileTheGameRuns([&] { return GameWindow(x) != None; })) << "output:\n" << Output();
    ExpectQuietHandOver(x);
    EXPECT_TRUE(WaitUntil(kEndBound, [&] { return CountOf(GameLog(), kHandedOver) == 2; })) << GameLog();
    EXPECT_EQ(CountOf(GameLog(), "Told the player: Your settings could not be saved."), 1u) << GameLog();
    EXPECT_TRUE(GameRuns());
}

// Where the runtime folder stands, and who made what in it, as a person
// meets it.
struct RuntimeCase {
    const char* name;
    // The game's user: the ordinary one, or (run as root) root.
    bool asOrdinaryUser;
    // Its name in the test's folder; empty: none set, the temporary folder "tmp" then.
    const char* runtime;
    mode_t mode;
    // Another user made the runtime folder (none set: "lumo-UID" in the
    // temporary folder) first: the lock goes to the player's cache folder.
    bool anotherUsers;
};

void PrintTo(const RuntimeCase& c, std::ostream* out) { *out << c.name; }

// The game started, and started again, with the runtime folder of the case:
// one copy runs, and the folders the game did not make are as they were.
class RuntimeFolderStart : public SecondStart, public ::testing::WithParamInterface<RuntimeCase> {
protected:
    RuntimeFolderStart()
    {
        mRuntime = GetParam().runtime;
        mCache = kCache;
        mAsOrdinaryUser = GetParam().asOrdinaryUser;
        if (GetParam().anotherUsers) {
            char host[256] = {};
            ::gethostname(host, sizeof(host) - 1);
            mLockFolder = mFolder / (kCache + "/lumo-runtime-" + host);
        }
    }

    void SetUp() override
    {
        if (GetParam().anotherUsers && ::geteuid() != 0)
            GTEST_SKIP() << "another user's folder is made by root";
        SecondStart::SetUp();
    }

    std::string Shared() const { return mFolder / (*GetParam().runtime ? GetParam().runtime : "tmp"); }

    void BeforeFirstStart() override
    {
        std::filesystem::create_directories(Shared());
        if (GetParam().anotherUsers && *GetParam().runtime) {
            ASSERT_EQ(::lchown(Shared().c_str(), 0, 0), 0);
        }
        ASSERT_EQ(::chmod(Shared().c_str(), GetParam().mode), 0);
        if (GetParam().anotherUsers && !*GetParam().runtime) {
            ASSERT_EQ(::mkdir((Shared() + "/lumo-" + std::to_string(LumoTest::kOrdinaryId)).c_str(), 0700), 0);
        }
        ASSERT_EQ(::stat(Shared().c_str(), &mBefore), 0);
    }

    // Past the length of a socket's path, as a deep home folder may be.
    const std::string kCache = "cache/" + std::string(100, 'c');
    const LumoTest::ScopedVariable mTemporary{"TMPDIR", (mFolder / "tmp").c_str()};
    const LumoTest::ScopedVariable mHome{"HOME", mFolder.Path().c_str()};
    struct stat mBefore = {};
};

TEST_P(RuntimeFolderStart, OneCopyRunsAndTheRuntimeFolderIsLeftAsItWas)
{
    AwaitTitle();
    struct stat lock;
    ASSERT_EQ(::lstat(mLockFolder.c_str(), &lock), 0) << mLockFolder;
    EXPECT_TRUE(S_ISDIR(lock.st_mode));
    EXPECT_EQ(lock.st_mode & 07777, 0700u);
    EXPECT_EQ(lock.st_uid, mAsOrdinaryUser && ::geteuid() == 0 ? LumoTest::kOrdinaryId : ::geteuid());
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    ExpectHandOverToTheGame(connection.get());
    const Window game = GameWindow(connection.get());
    ASSERT_NE(game, None);
    AskToClose(connection.get(), game);
    ExpectCleanEnd();

    struct stat after;
    ASSERT_EQ(::stat(Shared().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, mBefore.st_mode & 07777);
    EXPECT_EQ(after.st_uid, mBefore.st_uid);
    if (GetParam().anotherUsers) {
        // Nothing of the game's in what another user made.
        EXPECT_TRUE(std::filesystem::is_empty(*GetParam().runtime ? Shared()
                                                                  : Shared() + "/lumo-" +
                                                                        std::to_string(LumoTest::kOrdinaryId)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, RuntimeFolderStart,
    ::testing::Values(RuntimeCase{"ThePlayersOwnOpenToOthers", true, "home", 0755, false},
                      RuntimeCase{"ASharedFolderAsRoot", false, "shared", 01777, false},
                      RuntimeCase{"AnotherUsersLeftOverAfterSu", true, "others", 0700, true},
                      RuntimeCase{"NoneSetAndTheTemporaryNameTakenByAnotherUser", true, "", 01777, true}),
    [](const ::testing::TestParamInfo<RuntimeCase>& info) { return std::string(info.param.name); });

// What becomes of the runtime folder before and after the game's first
// start, so that a later start would take the lock elsewhere than the game
// did.
struct MovedCase {
    const char* name;
    // Its name in the test's folder; empty: none set, the temporary folder "tmp" then.
    const char* runtime;
    mode_t mode;
    // Whose the runtime folder is: the player's, else root's.
    bool players;
    // Made only after the game started, as a session's runtime folder may come late.
    bool late;
    // What another user does to the player's place in it, "lumo-UID", before
    // the first start and between the starts.
    void (*before)(const std::string& place);
    void (*between)(const std::string& place);
};

void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.name; }

// The game keeps its lock in the cache folder, where the runtime folder gave
// it no place; when that changes, a start still finds the game, hands over
// and ends, and one copy runs.
class MovedLock : public SecondStart, public ::testing::WithParamInterface<MovedCase> {
protected:
    MovedLock()
    {
        mRuntime = GetParam().runtime;
        char host[256] = {};
        ::gethostname(host, sizeof(host) - 1);
        mLockFolder = mFolder / (mCache + "/lumo-runtime-" + host);
    }

    void SetUp() override
    {
        if ((GetParam().before || GetParam().between) && ::geteuid() != 0)
            GTEST_SKIP() << "another user is played by root's child";
        SecondStart::SetUp();
    }

    std::string Runtime() const { return mFolder / (*GetParam().runtime ? GetParam().runtime : "tmp"); }
    std::string PlayersPlace() const { return Runtime() + "/lumo-" + std::to_string(LumoTest::kOrdinaryId); }

    void Act(void (*act)(const std::string&))
    {
        if (!act)
            return;
        const std::string place = PlayersPlace();
        const LumoTest::ChildEnd end = LumoTest::RunAsAnotherUser(mFolder.Path(), [&] { act(place); });
        ASSERT_EQ(end.exitCode, 0);
    }

    void BeforeFirstStart() override
    {
        std::filesystem::remove(Runtime());
        // Another user passes through the test's folder.
        ASSERT_EQ(::chmod(mFolder.Path().c_str(), 0711), 0);
        if (!GetParam().late)
            MakeRuntime();
        Act(GetParam().before);
    }

    void MakeRuntime()
    {
        ASSERT_EQ(::mkdir(Runtime().c_str(), 0700), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::lchown(Runtime().c_str(), GetParam().players ? LumoTest::kOrdinaryId : 0,
                               GetParam().players ? LumoTest::kOrdinaryId : 0),
                      0);
        }
        ASSERT_EQ(::chmod(Runtime().c_str(), GetParam().mode), 0);
    }

    const LumoTest::ScopedVariable mTemporary{"TMPDIR", (mFolder / "tmp").c_str()};
};

TEST_P(MovedLock, AStartFindsTheGameWhereverTheLockWent)
{
    AwaitTitle();
    // The game found no place in the runtime folder (where the start that
    // follows would otherwise look for it alone).
    EXPECT_TRUE(std::filesystem::exists(mLockFolder)) << mLockFolder;
    // The game's sound library may have made it already, as the player's.
    if (GetParam().late && !std::filesystem::exists(Runtime()))
        MakeRuntime();
    Act(GetParam().between);
    const PlatformTest::XConnection connection;
    ASSERT_NE(connection.get(), nullptr);
    ExpectHandOverToTheGame(connection.get());
    struct stat runtime;
    ASSERT_EQ(::stat(Runtime().c_str(), &runtime), 0);
    EXPECT_EQ(runtime.st_mode & 07777, GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, MovedLock,
    ::testing::Values(
        MovedCase{"TheTemporaryNameLetGoByAnotherUser", "", 01777, false, false,
                  [](const std::string& place) { ASSERT_EQ(::mkdir(place.c_str(), 0700), 0); },
                  [](const std::string& place) { ASSERT_EQ(::rmdir(place.c_str()), 0); }},
        MovedCase{"ARuntimeFolderThatCameLate", "late", 0700, true, true, nullptr, nullptr},
        // Another user may rename what is in it and put their own in its place.
        MovedCase{"ThePlayersOwnOpenToAllWithoutTheStickyBit", "open", 0777, true, false, nullptr,
                  [](const std::string& place) {
                      if (std::filesystem::exists(place))
                          std::filesystem::rename(place, place + "-moved");
                      ASSERT_EQ(::mkdir(place.c_str(), 0700), 0);
                  }}),
    [](const ::testing::TestParamInfo<MovedCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace AppTest
