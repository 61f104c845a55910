#include "platform/process/CrashReporterProcess.h"
#include "tests/support/ForkedChild.h"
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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// What befalls the reporter made ready with a faulting process, set by a
// test for that process and the reporters it starts.
constexpr char kMishapVariable[] = "LUMO_TEST_REPORTER_MISHAP";
// In the faulting process's folder: the number of the reporter made ready
// with it, and of the one that made the report with what became of the first.
constexpr char kFirstReporterFile[] = "first-reporter";
constexpr char kReportedByFile[] = "reported-by";
// Well past the two seconds a reporter was once given to answer.
constexpr auto kSlowStart = std::chrono::seconds(4);
// Past the time a reporter may be silent, idle or working all along.
constexpr auto kLongStart = std::chrono::milliseconds(Platform::kCrashReporterMillis) + std::chrono::seconds(2);

std::string MishapAsked()
{
    const char* mishap = std::getenv(kMishapVariable);
    return mishap ? mishap : "";
}

bool FirstReporter() { return LumoTest::ReadFile(kFirstReporterFile) == std::to_string(::getpid()); }

// The first reporter of a faulting process under a test's mishap takes the
// name, as it starts; one that is slow to start, as on a busy machine, is
// alive and neither stopped nor traced while it sleeps or works.
[[maybe_unused]] const bool gFirstReporterNamed = [] {
    const std::string arguments = LumoTest::ReadFile("/proc/self/cmdline");
    if (MishapAsked().empty() || arguments.find(std::string("\0--lumo-crash-reporter\0", 23)) == std::string::npos)
        return false;
    const int fd = ::open(kFirstReporterFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string self = std::to_string(::getpid());
    const bool named = ::write(fd, self.data(), self.size()) == ssize_t(self.size());
    ::close(fd);
    if (named && MishapAsked() == "slow")
        std::this_thread::sleep_for(kSlowStart);
    if (named && MishapAsked() == "idle")
        std::this_thread::sleep_for(kLongStart);
    if (named && MishapAsked() == "busy") {
        const auto end = std::chrono::steady_clock::now() + kLongStart;
        while (std::chrono::steady_clock::now() < end) {
        }
    }
    return named;
}();

// Stands in for the program's reporter: a report that names the kit it was
// given and walks the stack, as the program's does. Under a mishap, the
// first reporter stops or ends once it has answered, before its report.
void StandInReporter(const Platform::ExceptionRecord& record, const std::string& kit)
{
    if (MishapAsked() == "stop" && FirstReporter())
        ::raise(SIGSTOP);
    if (MishapAsked() == "end" && FirstReporter())
        ::_exit(0);
    {
        std::ofstream report("crash.txt");
        report << kit;
        for (int i = 0; i < record.FrameCount; ++i)
            report << ' ' << record.Frames[i];
    }
    std::ofstream(kReportedByFile) << ::getpid() << ' ' << uint32_t(Platform::PreparedReporterAtFault());
    Platform::TellFaultedProcessReportMade();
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

struct ReporterMishap {
    const char* name;
    const char* mishap;
    // Whether the first reporter makes the report, and what the one that
    // makes it knows of the first.
    bool byTheFirst;
    Platform::PreparedReporter first;
};

void PrintTo(const ReporterMishap& mishap, std::ostream* out) { *out << mishap.name; }

class CrashReporterMishapTest : public testing::TestWithParam<ReporterMishap> {};

// The reporter made ready with a process makes the report of its fault
// however slow it is to answer, while it is alive, neither stopped nor
// traced, and not idle past its time: another started at the fault would
// only come later. One idle past its time hangs, and is replaced. One that
// stops or ends after its answer, before the report is made, is replaced
// by one started at the fault, which knows what became of the first.
TEST_P(CrashReporterMishapTest, TheReportIsMadeByTheFirstReporterThatCan)
{
    const ReporterMishap& c = GetParam();
    const LumoTest::TempFolder folder;
    const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [&] {
        ::setenv(kMishapVariable, c.mishap, 1);
        Platform::SetUnhandledExceptionFilter([](const Platform::ExceptionRecord&) {}, nullptr, true);
        // The fault comes once the reporter made ready has started.
        while (LumoTest::ReadFile(kFirstReporterFile).empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::raise(SIGSEGV);
    });
    ASSERT_FALSE(end.timedOut);
    EXPECT_EQ(end.signal, SIGSEGV);
    const std::string first = LumoTest::ReadFile(folder / kFirstReporterFile);
    ASSERT_FALSE(first.empty()) << "no reporter was made ready";
    std::istringstream reportedBy(LumoTest::ReadFile(folder / kReportedByFile));
    std::string reporter;
    uint32_t knew = ~0u;
    ASSERT_TRUE(reportedBy >> reporter >> knew) << "no reporter made the report";
    EXPECT_EQ(reporter == first, c.byTheFirst) << "made by " << reporter << ", the first was " << first;
    EXPECT_EQ(knew, uint32_t(c.first));
}

INSTANTIATE_TEST_SUITE_P(
    Mishaps, CrashReporterMishapTest,
    testing::Values(ReporterMishap{"SlowToAnswer", "slow", true, Platform::PreparedReporter::kAnswered},
                    ReporterMishap{"WorkingPastItsTime", "busy", true, Platform::PreparedReporter::kAnswered},
                    ReporterMishap{"IdlePastItsTime", "idle", false, Platform::PreparedReporter::kSilent},
                    ReporterMishap{"StoppedBeforeItsReport", "stop", false, Platform::PreparedReporter::kStopped},
                    ReporterMishap{"EndedBeforeItsReport", "end", false, Platform::PreparedReporter::kGone}),
    [](const testing::TestParamInfo<ReporterMishap>& info) { return std::string(info.param.name); });

} // namespace
