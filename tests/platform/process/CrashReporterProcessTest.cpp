#include "platform/process/CrashReporterProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// Stands in for the program's reporter: a report that names the kit it was
// given and walks the stack, as the program's does.
void StandInReporter(const Platform::ExceptionRecord& record, const std::string& kit)
{
    std::ofstream report("crash.txt");
    report << kit;
    for (int i = 0; i < record.FrameCount; ++i)
        report << ' ' << record.Frames[i];
}

[[maybe_unused]] const bool gReporterRegistered = Platform::RegisterCrashReporter(StandInReporter);

// A start of this program on a busy machine, with its sanitizers.
constexpr auto kEndBound = std::chrono::seconds(30);

struct Record {
    const char* name;
    bool marked;
    // Naming the process that started the reporter, rather than another.
    bool fromStarter;
    size_t kitLength;
    int frameCount;
    bool reported;
    // The frames of the stack it reports, all of them zero.
    int framesReported;
};

void PrintTo(const Record& record, std::ostream* out) { *out << record.name; }

class CrashReporterRecordTest : public testing::TestWithParam<Record> {};

// This program started in reporter mode, as a faulting one starts it, and
// handed a record with the folder for its report: it reports the fault of
// the process that started it alone, with no more frames than a record
// holds, whatever its count says. Any other record (not marked as one,
// naming another process, a kit larger than any program hands over) ends it
// quietly, without a report.
TEST_P(CrashReporterRecordTest, OnlyTheFaultOfTheProcessThatStartedItIsReported)
{
    const Record& record = GetParam();
    const LumoTest::TempFolder folder;
    int channel[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    std::string program = "/proc/self/exe";
    std::string mode = "--lumo-crash-reporter";
    char* const argv[] = {program.data(), mode.data(), nullptr};
    pid_t reporter = -1;
    const int spawned = ::posix_spawn(&reporter, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    ASSERT_EQ(spawned, 0);

    const int reportFolder = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Platform::HandFaultToCrashReporter(channel[0], reportFolder, record.fromStarter ? ::getpid() : ::getppid(),
                                       record.marked, std::string(record.kitLength, 'k'), record.frameCount);
    ::close(reportFolder);
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + kEndBound;
    while ((ended = ::waitpid(reporter, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        ::kill(reporter, SIGKILL);
        ::waitpid(reporter, nullptr, 0);
    }
    ::close(channel[0]);
    ASSERT_EQ(ended, reporter) << "the reporter still ran";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::string report = folder / "crash.txt";
    ASSERT_EQ(std::filesystem::exists(report), record.reported);
    if (record.reported) {
        std::string frames;
        for (int i = 0; i < record.framesReported; ++i)
            frames += " 0";
        EXPECT_EQ(LumoTest::ReadFile(report), std::string(record.kitLength, 'k') + frames);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, CrashReporterRecordTest,
    testing::Values(Record{"OfTheStarter", true, true, 16, 3, true, 3}, Record{"Unmarked", false, true, 16, 3, false, 0},
                    Record{"OfAnotherProcess", true, false, 16, 3, false, 0},
                    Record{"KitOverCapacity", true, true, Platform::kCrashReporterKitCapacity + 1, 3, false, 0},
                    Record{"FramesOverCapacity", true, true, 16, INT32_MAX, true, Platform::kMaxStackFrames}),
    [](const testing::TestParamInfo<Record>& info) { return std::string(info.param.name); });

} // namespace
