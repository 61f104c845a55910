#include "tests/app/DesktopSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace AppTest {

namespace {

// The state letter and process group of a process, from its stat line.
bool ReadStat(const std::string& path, char* state, pid_t* group)
{
    const std::string stat = LumoTest::ReadFile(path);
    const size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(name + 1));
    pid_t parent = 0;
    return bool(fields >> *state >> parent >> *group);
}

} // namespace

bool ProcessEnded(pid_t pid)
{
    char state = 0;
    pid_t group = 0;
    return !ReadStat("/proc/" + std::to_string(pid) + "/stat", &state, &group) || state == 'Z';
}

bool WaitUntil(std::chrono::seconds bound, const std::function<bool()>& holds)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void DesktopSession::SetUp()
{
    mServer.emplace(false);
    if (!mServer->Failure().empty())
        GTEST_SKIP() << mServer->Failure();
    mFolder.Write("config/lumo/registry.txt", kSettings);
    std::filesystem::create_directories(mFolder / "data");
    std::filesystem::create_directories(mFolder / "runtime");
    // A game that dumps its core leaves none behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    Start();
    ASSERT_GT(mGame, 0);
}

void DesktopSession::TearDown()
{
    if (mGame > 0) {
        ::kill(-mGroup, SIGKILL);
        ::waitpid(mGame, nullptr, 0);
    }
}

void DesktopSession::Start()
{
    std::vector<std::string> environment = {
        "XDG_DATA_HOME=" + (mFolder / "data"), "XDG_CONFIG_HOME=" + (mFolder / "config"),
        "XDG_RUNTIME_DIR=" + (mFolder / "runtime"), "LUMO_PLATFORM=sdl",
        // The desktop's libraries (its message bus among them) keep some
        // of what they allocate to the end, and nothing is taken down
        // on a server that is gone.
        std::string("ASAN_OPTIONS=detect_leaks=0:") + (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "")};
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        if (name != "XDG_DATA_HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_RUNTIME_DIR" &&
            name != "LUMO_PLATFORM" && name != "ASAN_OPTIONS")
            environment.push_back(line);
    }
    std::vector<char*> envp;
    for (std::string& line : environment)
        envp.push_back(line.data());
    envp.push_back(nullptr);
    std::string program = ZENTROVA_PROGRAM;
    std::vector<std::string> arguments = mArguments;
    std::vector<char*> argv = {program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program finds its archive beside it.
    const std::string folder =
        mStartFolder.empty() ? std::filesystem::path(program).parent_path().string() : mStartFolder;
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const std::string log = mFolder / "output.txt";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&mGame, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
        mGame = -1;
    mGroup = mGame;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

std::optional<int> DesktopSession::AwaitEnd()
{
    const auto deadline = std::chrono::steady_clock::now() + kEndBound;
    int status = 0;
    while (::waitpid(mGame, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    mGame = -1;
    return status;
}

void DesktopSession::ExpectCleanEnd()
{
    const auto asked = std::chrono::steady_clock::now();
    const std::optional<int> status = AwaitEnd();
    const auto took = std::chrono::steady_clock::now() - asked;
    ASSERT_TRUE(status) << "the game still runs; its output:\n" << Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << "; output:\n" << Output();
    EXPECT_LT(took, kPromptEnd) << "output:\n" << Output();
    EXPECT_NE(Settings().find("\"InProgress\"=dword:0"), std::string::npos) << Settings();
    const int lock = ::open((mFolder / "runtime/ZentrovaMutex.lock").c_str(), O_RDWR);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
}

bool DesktopSession::SeenWhileTheGameRuns(const std::function<bool()>& seen) const
{
    bool yes = false;
    while (!(yes = seen()) && GameRuns())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return yes;
}

void DesktopSession::AwaitTitle()
{
    ASSERT_TRUE(PlatformTest::PrivateXServer::WaitForPicture([this] { return GameRuns(); }))
        << "the game drew nothing; output:\n" << Output();
    ASSERT_NE(Settings().find("\"InProgress\"=dword:1"), std::string::npos);
}

std::vector<pid_t> DesktopSession::GroupLeft() const
{
    std::vector<pid_t> left;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        char state = 0;
        pid_t group = 0;
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            ReadStat(entry.path() / "stat", &state, &group) && group == mGroup && state != 'Z')
            left.push_back(pid_t(std::stoi(name)));
    }
    return left;
}

} // namespace AppTest
