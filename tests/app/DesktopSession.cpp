/*
 * Test fixture support: it reads process state from /proc, finds the game's windows on the private
 * X server, starts the game in a forked child and checks how it ended. SetUp creates the server,
 * folders and program copy, picks the lock folder, calls the BeforeFirstStart hook and then Start,
 * which goes through Launch. Launch records each child in mStarted, and TearDown kills each of
 * their process groups. The end checks share mGame, which AwaitEnd sets to -1 once the child is
 * reaped. After that, GameRuns and SignalGame no longer touch the old pid.
 */
#include "tests/app/DesktopSession.h"

#include "tests/support/UnprivilegedChild.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

// The parent's environment, which Launch copies into the child's apart from the names it sets
// itself.
extern char** environ;

namespace AppTest {

namespace {

// The state letter and process group of a process, from its stat line.
bool ReadStat(const std::string& path, char* state, pid_t* group)
{
    const std::string stat = LumoTest::ReadFile(path);
    // The command name in parentheses may itself hold spaces or ')', so the fields are read after
    // the last ')'. For "123 (a b) S 1 123 ..." this gives state 'S', parent 1 and group 123. Text
    // with no ')', such as an empty read, gives false.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(name + 1));
    pid_t parent = 0;
    return bool(fields >> *state >> parent >> *group);
}

} // namespace

namespace {

// The window among these, or their children, that the process says is its own.
Window OwnWindowAmong(Display* x, const std::vector<Window>& windows, pid_t process, int depth)
{
    // Each window is checked before its children, and depth limits how far down the search goes.
    // ShownWindowOf passes 2, so it reaches a client two levels inside a frame.
    for (Window window : windows) {
        if (OwnerOf(x, window) == process)
            return window;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        // At depth 0, after a failed query or with no children, the search moves on to the next
        // sibling.
        if (depth == 0 || !XQueryTree(x, window, &root, &parent, &children, &count) || !children)
            continue;
        // The children are copied before XFree so that the recursion never reads freed memory.
        const std::vector<Window> inside(children, children + count);
        XFree(children);
        if (const Window own = OwnWindowAmong(x, inside, process, depth - 1); own != None)
            return own;
    }
    return None;
}

} // namespace

Window ShownWindowOf(Display* x, pid_t process)
{
    // A frame holds its client a level or two down.
    return OwnWindowAmong(x, PlatformTest::PrivateXServer::ShownWindows(x), process, 2);
}

Window ShownWindowTitled(Display* x, const std::string& title)
{
    const Atom name = XInternAtom(x, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    for (Window window : PlatformTest::PrivateXServer::ShownWindows(x)) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in 32-bit units, so at most 1024 bytes of the UTF8_STRING title
        // are read. A longer title arrives cut short and does not match.
        const bool titled = XGetWindowProperty(x, window, name, 0, 256, False, utf8, &type, &format, &count, &after,
                                               &data) == Success &&
                            data && format == 8 && std::string(reinterpret_cast<char*>(data), count) == title;
        // The property data is freed whether or not it matched, before the window is returned.
        if (data)
            XFree(data);
        if (titled)
            return window;
    }
    return None;
}

bool ShownAbove(Display* x, Window upper, Window lower)
{
    const std::vector<Window> shown = PlatformTest::PrivateXServer::ShownWindows(x);
    const auto up = std::find(shown.begin(), shown.end(), upper);
    const auto down = std::find(shown.begin(), shown.end(), lower);
    // A window later in ShownWindows' list counts as higher. Both windows must be in the list, or
    // the answer is false.
    return up != shown.end() && down != shown.end() && up > down;
}

bool ProcessEnded(pid_t pid)
{
    char state = 0;
    pid_t group = 0;
    // A process whose stat cannot be parsed counts as ended, as does a zombie ('Z') waiting to be
    // reaped.
    return !ReadStat("/proc/" + std::to_string(pid) + "/stat", &state, &group) || state == 'Z';
}

bool WaitUntil(std::chrono::seconds bound, const std::function<bool()>& holds)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The condition is checked before the deadline, so it is always tried at least once, even with
    // a zero bound. It is then polled every 20 ms.
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::optional<int> AwaitExit(pid_t child)
{
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. Any other result ends the wait, and
    // the status it filled in is returned.
    if (!WaitUntil(kEndBound, [&] { return ::waitpid(child, &status, WNOHANG) != 0; }))
        return std::nullopt;
    return status;
}

bool LooksInto(pid_t process, const std::string& folder)
{
    std::error_code error;
    // The folder is resolved through symlinks so it can be compared with the fd link targets.
    // Using the error_code overloads means a process that has gone yields no entries, and so
    // false.
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(folder, error);
    const std::string fds = "/proc/" + std::to_string(process) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == wanted)
            return true;
    }
    return false;
}

bool HungUp(int connection)
{
    char any = 0;
    // A read of 0 bytes is an orderly close. EAGAIN, EWOULDBLOCK or EINTR mean the peer is still
    // there; any other error, such as a reset, counts as hung up.
    const ssize_t got = ::recv(connection, &any, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void DesktopSession::SetUp()
{
    mServer.emplace(mWindowManager);
    // A server that could not start skips the test rather than failing it.
    if (!mServer->Failure().empty())
        GTEST_SKIP() << mServer->Failure();
    mFolder.Write("config/lumo/registry.txt", mStartSettings);
    std::filesystem::create_directories(mFolder / "data");
    std::filesystem::create_directories(mFolder / mRuntime);
    // Only when running as root in ordinary-user mode is the folder handed over, before the
    // program is placed in it.
    if (mAsOrdinaryUser && ::geteuid() == 0)
        LumoTest::GiveToOrdinaryUser(mFolder.Path());
    PlaceProgram();
    // A lock folder set by a derived test is kept. Otherwise it is named for the uid the game runs
    // as, so uid 1000 gives runtime/lumo-1000.
    if (mLockFolder.empty()) {
        const unsigned uid = mAsOrdinaryUser && ::geteuid() == 0 ? LumoTest::kOrdinaryId : ::geteuid();
        mLockFolder = mFolder / (mRuntime + "/lumo-" + std::to_string(uid));
    }
    // The hook runs once the folders and program exist, before the first start.
    BeforeFirstStart();
    Start();
    ASSERT_GT(mGame, 0);
}

void DesktopSession::TearDown()
{
    // A negative pid signals the whole group; each child made itself a group leader with
    // setpgid(0,0). The waits then reap the leaders.
    for (const pid_t group : mStarted)
        ::kill(-group, SIGKILL);
    for (const pid_t child : mStarted)
        ::waitpid(child, nullptr, 0);
}

void DesktopSession::PlaceProgram()
{
    const std::filesystem::path built = ZENTROVA_PROGRAM;
    const std::filesystem::path folder = mFolder / "program";
    std::filesystem::create_directories(folder);
    // The game writes its log where it runs.
    if (mAsOrdinaryUser && ::geteuid() == 0)
        ::lchown(folder.c_str(), LumoTest::kOrdinaryId, LumoTest::kOrdinaryId);
    // The empty name stands for the program itself; the two archives are taken from the program's
    // folder. A hard link is tried first, and the file is copied when linking fails, for example
    // across file systems.
    for (const char* name : {"main.pak", "res.pak", ""}) {
        const std::filesystem::path from = *name ? built.parent_path() / name : built;
        const std::filesystem::path to = folder / from.filename();
        std::error_code linked;
        std::filesystem::create_hard_link(from, to, linked);
        if (linked)
            std::filesystem::copy_file(from, to);
    }
    mProgram = (folder / built.filename()).string();
}

pid_t DesktopSession::Launch(const std::string& runtime, const std::string& output)
{
    // The overridden variables go first and the inherited copies of those names are dropped below,
    // so each name appears once. detect_leaks=0 is placed in front of any ASAN_OPTIONS the test
    // already has.
    std::vector<std::string> environment = {
        "XDG_DATA_HOME=" + (mFolder / "data"), "XDG_CONFIG_HOME=" + (mFolder / "config"),
        "XDG_CACHE_HOME=" + (mFolder / mCache), "LUMO_PLATFORM=sdl",
        // The desktop's libraries (its message bus among them) keep some
        // of what they allocate to the end, and nothing is taken down
        // on a server that is gone.
        std::string("ASAN_OPTIONS=detect_leaks=0:") + (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "")};
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        if (name != "XDG_DATA_HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_CACHE_HOME" &&
            name != "XDG_RUNTIME_DIR" && name != "LUMO_PLATFORM" && name != "ASAN_OPTIONS")
            environment.push_back(line);
    }
    // The inherited XDG_RUNTIME_DIR was dropped above, so an empty runtime name leaves it unset.
    if (!runtime.empty())
        environment.push_back("XDG_RUNTIME_DIR=" + (mFolder / runtime));
    // envp and argv point into strings that live in this frame, which the child's copy of memory
    // keeps until execve.
    std::vector<char*> envp;
    for (std::string& line : environment)
        envp.push_back(line.data());
    envp.push_back(nullptr);
    std::string program = mProgram;
    std::vector<std::string> arguments = mArguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The program finds its archive beside it.
    const std::string folder = std::filesystem::path(program).parent_path().string();
    const std::string log = mFolder / output;
    // Only the lowest-numbered allowed processor is chosen, because the loop stops once one is
    // set: allowed {2,3} gives {2}. It is worked out before fork so the child only has to apply
    // it.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (mOneProcessor) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        ::sched_getaffinity(0, sizeof allowed, &allowed);
        for (int processor = 0; processor < CPU_SETSIZE && CPU_COUNT(&processors) == 0; ++processor) {
            if (CPU_ISSET(processor, &allowed))
                CPU_SET(processor, &processors);
        }
    }
    // A game that dumps its core leaves none behind.
    const rlimit noCore{0, 0};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only what is safe in a copy of a process with threads, up to the program.
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // dup2 leaves its copies open across exec, while O_CLOEXEC closes the original descriptor.
        // Any failed step ends the child with code 127 before the program runs.
        if (::setpgid(0, 0) != 0 || out < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(out, STDERR_FILENO) < 0 ||
            ::chdir(folder.c_str()) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0 ||
            (mAsOrdinaryUser && !LumoTest::BecomeOrdinaryUser()) ||
            (mOneProcessor && ::sched_setaffinity(0, sizeof processors, &processors) != 0))
            ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // Only a successful fork is recorded for TearDown; -1 is passed back to the caller as it is.
    if (child > 0)
        mStarted.push_back(child);
    return child;
}

std::optional<int> DesktopSession::AwaitEnd()
{
    const std::optional<int> status = AwaitExit(mGame);
    // The pid is cleared only once the child is reaped, so a still-running game stays the test's
    // to signal.
    if (status)
        mGame = -1;
    return status;
}

void DesktopSession::ExpectCleanEnd()
{
    const std::optional<int> status = AwaitEnd();
    ASSERT_TRUE(status) << "the game still runs; its output:\n" << Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "; output:\n" << Output();
    // "InProgress"=dword:0 shows the settings were saved as a quit saves them.
    EXPECT_NE(Settings().find("\"InProgress\"=dword:0"), std::string::npos) << Settings();
    ExpectLockFree();
}

std::optional<int> DesktopSession::EndCodeAfterServerLoss()
{
    const std::optional<int> status = AwaitEnd();
    EXPECT_TRUE(status) << "the game still runs; its output:\n" << Output();
    if (!status)
        return std::nullopt;
    EXPECT_FALSE(CrashReported()) << Output();
    ExpectLockFree();
    // An end by signal is a failure here, and no code is returned.
    if (!WIFEXITED(*status)) {
        ADD_FAILURE() << "status " << *status << "; output:\n" << Output();
        return std::nullopt;
    }
    const int code = WEXITSTATUS(*status);
    EXPECT_TRUE(code == 0 || code == 1) << "code " << code << "; output:\n" << Output();
    if (code == 1) {
        // The quit's own ten seconds ran out on a busy machine: a path of the
        // program's, which it says it took.
        EXPECT_NE(Output().find("The quit after the X server went away had not finished 10 s later: the game ends "
                                "with exit code 1"),
                  std::string::npos)
            << "output:\n" << Output();
    }
    return code;
}

void DesktopSession::ExpectEndAfterServerLoss()
{
    // Settings are checked only after code 0: a quit cut short with code 1 may not have saved
    // them.
    if (EndCodeAfterServerLoss() == 0) {
        EXPECT_NE(Settings().find("\"InProgress\"=dword:0"), std::string::npos) << Settings();
    }
}

void DesktopSession::ExpectLockFree()
{
    // In the cache folder the lock is named for the runtime folder it stands in for.
    size_t locks = 0;
    // Every .lock file must take an exclusive lock without blocking, so no process may still hold
    // it. At least one must exist.
    for (const auto& entry : std::filesystem::directory_iterator(mLockFolder)) {
        if (entry.path().extension() != ".lock")
            continue;
        ++locks;
        const int lock = ::open(entry.path().c_str(), O_RDWR);
        ASSERT_GE(lock, 0) << entry.path();
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << entry.path();
        ::close(lock);
    }
    EXPECT_GT(locks, 0u) << mLockFolder;
}

bool DesktopSession::CrashReported() const
{
    return Output().find("crash report") != std::string::npos ||
           std::filesystem::exists(mFolder / "program/crash.txt");
}

bool DesktopSession::SeenWhileTheGameRuns(const std::function<bool()>& seen) const
{
    bool yes = false;
    // seen is checked before GameRuns, so something that appears just as the game ends still
    // counts.
    while (!(yes = seen()) && GameRuns())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return yes;
}

void DesktopSession::AwaitTitle()
{
    // The window looked for is the game's own, found by pid, and the wait goes on only while the
    // game runs.
    if (!PlatformTest::PrivateXServer::WaitForPicture([this](Display* x) { return ShownWindowOf(x, mGame); },
                                                      [this] { return GameRuns(); })) {
        // An ended game is reaped so its status can go into the message; a running one has none to
        // report.
        const std::optional<int> status = GameRuns() ? std::nullopt : AwaitEnd();
        FAIL() << "the game drew nothing in a window of its own" << (status ? ", and ended with status " : "")
               << (status ? std::to_string(*status) : "") << "; output:\n" << Output();
    }
    ASSERT_NE(Settings().find("\"InProgress\"=dword:1"), std::string::npos) << "output:\n" << Output();
}

void DesktopSession::ExpectTheWaitingStartToRun(pid_t start, const std::string& output)
{
    // The waiting start becomes the game and its group, so AwaitEnd, SignalGame and GroupLeft act
    // on it from here on.
    mGame = mGroup = start;
    mOutput = output;
    ASSERT_NO_FATAL_FAILURE(AwaitTitle()) << "the log:\n" << GameLog();
    const std::string log = GameLog();
    EXPECT_NE(log.find("The copy that holds the instance lock took no notice of this start: waiting for it to end, "
                       "up to 20 s while it does nothing and 60 s while it works"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("The copy that held the instance lock has ended: this start runs"), std::string::npos) << log;
}

std::vector<pid_t> DesktopSession::GroupLeft() const
{
    std::vector<pid_t> left;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        char state = 0;
        pid_t group = 0;
        // Only the numeric entries in /proc are processes. Zombies are left out, since they have
        // ended and only wait to be reaped.
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            ReadStat(entry.path() / "stat", &state, &group) && group == mGroup && state != 'Z')
            left.push_back(pid_t(std::stoi(name)));
    }
    return left;
}

int DesktopSession::ConnectToTheGame() const
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string path = mLockFolder + "/ZentrovaMutex.sock";
    // sun_path must also hold the terminating nul, hence the >= check.
    if (path.size() >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The socket is non-blocking, so a full backlog makes connect fail with EAGAIN instead of
    // blocking, and the loop tries again.
    const int connection = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A queue of connections that is full takes more once the game has taken some.
    int made = -1;
    WaitUntil(kEndBound, [&] {
        made = ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        // Success, or any error other than EAGAIN, ends the retries.
        return made == 0 || errno != EAGAIN;
    });
    if (made == 0)
        return connection;
    // errno is saved before close, which may change it, so the caller sees the connect error.
    const int error = errno;
    ::close(connection);
    errno = error;
    return -1;
}

} // namespace AppTest
