#include "framework/core/AppLog.h"
#include "framework/core/UserDataFolder.h"
#include "platform/process/Log.h"
#include "platform/process/Process.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

using Lumo::AppLog;
using LumoTest::ReadFile;
using LumoTest::TempFolder;

class AppLogTest : public ::testing::Test {
protected:
    void TearDown() override { mLog->Close(); }

    TempFolder mDir;
    AppLog* mLog = AppLog::GetInstance();
    std::string mFile = mDir / "applog.txt";
};

TEST_F(AppLogTest, OnlyFileFlaggedLinesReachTheFile)
{
    mLog->Printf(2, "lost: no file is open yet");
    EXPECT_TRUE(mLog->Open(mDir.Path() + "/"));
    mLog->Printf(2, "Objbase: loaded %d objects.", 12);
    mLog->Printf(4, "trace %d", 1);
    mLog->Printf(6, "both bits");
    mLog->Printf(2, "two\nlines");
    // Flushed at once: the file is complete before Close.
    EXPECT_EQ(ReadFile(mFile), "Objbase: loaded 12 objects.\r\nboth bits\r\ntwo\r\nlines\r\n");
    mLog->Close();
    mLog->Printf(2, "after close");
    EXPECT_EQ(ReadFile(mFile), "Objbase: loaded 12 objects.\r\nboth bits\r\ntwo\r\nlines\r\n");
}

TEST_F(AppLogTest, LongTextIsCutAt1023Characters)
{
    mLog->Open(mDir.Path() + "/");
    mLog->Printf(2, "%s", std::string(2000, 'z').c_str());
    EXPECT_EQ(ReadFile(mFile), std::string(1023, 'z') + "\r\n");
}

TEST_F(AppLogTest, OpenReplacesTheEarlierFileInTheUserDataFolder)
{
    Lumo::SetUserDataFolder(mDir.Path());
    mLog->Open("");
    Lumo::SetUserDataFolder("");
    mLog->Printf(2, "first run");
    mLog->Close();
    mLog->Open(mDir.Path() + "/");
    mLog->Printf(2, "second run");
    EXPECT_EQ(ReadFile(mFile), "second run\r\n");
}

TEST_F(AppLogTest, FileThatCannotBeOpenedDropsLines)
{
    EXPECT_TRUE(mLog->Open(mDir.Path() + "/missing/"));
    EXPECT_TRUE(mLog->OpenFailed());
    mLog->Printf(2, "dropped");
    mLog->Open(mDir.Path() + "/");
    mLog->Printf(2, "kept");
    EXPECT_EQ(ReadFile(mFile), "kept\r\n");
}

TEST_F(AppLogTest, ALogThatAnotherRunHoldsIsLeftAsItIs)
{
    Platform::LogFile running;
    ASSERT_EQ(running.Open(mFile), Platform::LogFile::OpenResult::Opened);
    running.Write("first run\r\n");

    EXPECT_TRUE(mLog->Open(mDir.Path() + "/"));
    EXPECT_FALSE(mLog->IsOpen());
    EXPECT_FALSE(mLog->OpenFailed());
    mLog->Printf(2, "second run");
    EXPECT_EQ(ReadFile(mFile), "first run\r\n");

    // Once the first run is over, the next one replaces its log.
    running.Close();
    mLog->Open(mDir.Path() + "/");
    mLog->Printf(2, "third run");
    EXPECT_EQ(ReadFile(mFile), "third run\r\n");
}

// Held, the log names its file where the start stood and keeps its lines:
// the file (another run's) stays as it was, open to that run, until the log
// is settled, which writes the kept lines first; a log closed while held
// drops them and never touches the file.
TEST_F(AppLogTest, AHeldLogTouchesNoFileUntilSettled)
{
    const std::filesystem::path started = std::filesystem::current_path();
    for (const bool settled : {true, false}) {
        SCOPED_TRACE(settled ? "settled" : "closed");
        mDir.Write("applog.txt", "another run\r\n");
        std::filesystem::current_path(mDir.Path());
        mLog->Hold();
        mLog->Open("");
        std::filesystem::current_path(started);
        mLog->Printf(2, "before: %d", 1);
        EXPECT_EQ(ReadFile(mFile), "another run\r\n");
        Platform::LogFile other;
        ASSERT_EQ(other.Open(mFile), Platform::LogFile::OpenResult::Opened);
        other.Close();
        mDir.Write("applog.txt", "another run\r\n");
        if (settled)
            mLog->Settle();
        else
            mLog->Close();
        mLog->Printf(2, "after");
        EXPECT_FALSE(mLog->IsHeld());
        EXPECT_EQ(ReadFile(mFile), settled ? "before: 1\r\nafter\r\n" : "another run\r\n");
        mLog->Close();
    }
}

// A copy of the process (a message box's, the GL probe's) keeps no hold on
// the log: once the program lets it go, the next run has it, though the copy
// lives on.
TEST_F(AppLogTest, ACopyOfTheProcessDoesNotHoldTheLog)
{
    mLog->Open(mDir.Path() + "/");
    LumoTest::IdleCopy copy;
    mLog->Close();
    Platform::LogFile next;
    EXPECT_EQ(next.Open(mFile), Platform::LogFile::OpenResult::Opened);
    EXPECT_EQ(copy.End(), 0);
}

// A name by which the log would reach another file: that file stays as it
// was, and the log is a file of its own in the link's place.
TEST_F(AppLogTest, TheLogIsNeverWrittenThroughALink)
{
    const std::string victim = mDir / "notes.txt";
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "second name");
        mDir.Write("notes.txt", "the user's notes");
        std::filesystem::remove(mFile);
        if (symbolic)
            std::filesystem::create_symlink(victim, mFile);
        else
            std::filesystem::create_hard_link(victim, mFile);
        mLog->Open(mDir.Path() + "/");
        mLog->Printf(2, "logged");
        mLog->Close();
        EXPECT_EQ(ReadFile(victim), "the user's notes");
        EXPECT_FALSE(std::filesystem::is_symlink(mFile));
        EXPECT_EQ(ReadFile(mFile), "logged\r\n");
    }
}

TEST_F(AppLogTest, LinesOfTwoThreadsNeverMix)
{
    mLog->Open(mDir.Path() + "/");
    const int count = 10000;
    auto writer = [&](const char* who) {
        for (int i = 0; i < count; ++i)
            mLog->Printf(2, "%s line %d of a loader's report", who, i);
    };
    std::thread loading(writer, "loading");
    writer("main");
    loading.join();

    std::istringstream lines(ReadFile(mFile));
    std::string line;
    int total = 0;
    while (std::getline(lines, line)) {
        ++total;
        ASSERT_EQ(line.back(), '\r');
        int number = -1;
        char who[16] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%15s line %d of a loader's report\r", who, &number), 2) << line;
        EXPECT_TRUE(std::string(who) == "main" || std::string(who) == "loading") << line;
    }
    EXPECT_EQ(total, 2 * count);
}

// A start that logs without end before it knows whether it runs keeps the
// first 64 KiB; where the rest went missing, a line says how many there were.
TEST_F(AppLogTest, KeptLinesPastTheLimitLeaveAMarkWhereTheyWereDropped)
{
    mLog->Hold();
    mLog->Open(mDir.Path() + "/");
    const std::string line(98, 'k');
    const size_t fit = AppLog::kKeptLimit / (line.size() + 2);
    const size_t dropped = 25;
    for (size_t i = 0; i < fit + 1; ++i)
        mLog->Printf(2, "%s", line.c_str());
    // Room enough for this one, but it would stand past the lines missing.
    mLog->Printf(2, "s");
    for (size_t i = 2; i < dropped; ++i)
        mLog->Printf(2, "%s", line.c_str());
    mLog->Settle();
    mLog->Printf(2, "settled");

    std::string expected;
    for (size_t i = 0; i < fit; ++i)
        expected += line + "\r\n";
    expected += "25 lines dropped here: a start keeps no more than 64 KiB of lines before it opens its log\r\n";
    expected += "settled\r\n";
    EXPECT_EQ(ReadFile(mFile), expected);
}

// A start that ends before it knows whether it runs (at a fault, say) leaves
// its kept lines and why it ended: in the file, replacing an earlier run's,
// with the lines logged after; where a copy that runs holds the file, on
// standard error, the file left to that copy. Settling where that copy holds
// it also puts the kept lines on standard error.
TEST_F(AppLogTest, AStartThatEndsEarlyLeavesItsLinesWhereTheyCanBeRead)
{
    struct Case {
        const char* name;
        bool anotherHolds;
        bool ends;
    };
    for (const Case& each : {Case{"ends, the file free", false, true}, Case{"ends, another holds it", true, true},
                             Case{"settles, another holds it", true, false}}) {
        SCOPED_TRACE(each.name);
        mDir.Write("applog.txt", "another run\r\n");
        Platform::LogFile running;
        if (each.anotherHolds) {
            ASSERT_EQ(running.Open(mFile), Platform::LogFile::OpenResult::Opened);
            running.Write("another run\r\n");
        }
        mLog->Hold();
        mLog->Open(mDir.Path() + "/");
        mLog->Printf(2, "kept %d", 1);
        testing::internal::CaptureStderr();
        if (each.ends)
            AppLog::EndHeld("A fault ended the program");
        else
            mLog->Settle();
        mLog->Printf(2, "after");
        const std::string terminal = testing::internal::GetCapturedStderr();
        const std::string told = each.ends ? "kept 1\r\nA fault ended the program, before this start knew whether it "
                                             "is the copy that runs\r\nafter\r\n"
                                           : "kept 1\r\n";
        if (each.anotherHolds) {
            EXPECT_NE(terminal.find("in use by another copy"), std::string::npos) << terminal;
            EXPECT_NE(terminal.find(told), std::string::npos) << terminal;
            EXPECT_EQ(ReadFile(mFile), "another run\r\n");
        } else {
            EXPECT_EQ(terminal, "");
            EXPECT_EQ(ReadFile(mFile), told);
        }
        mLog->Close();
    }
}

// Not held, the log has nothing to leave at an early end: the file it writes
// stays as it is, and a second word changes nothing.
TEST_F(AppLogTest, AnEarlyEndOfASettledLogWritesNothing)
{
    mLog->Open(mDir.Path() + "/");
    mLog->Printf(2, "running");
    AppLog::EndHeld("A fault ended the program");
    EXPECT_EQ(ReadFile(mFile), "running\r\n");
}

// A start that ends before it knows whether it runs says last in its log why
// it ended, after its kept lines: exit() from anywhere is named as such; an
// end the program chose for a reason of its own is told by that reason, on
// standard error too, and nothing blames exit().
TEST_F(AppLogTest, AStartThatEndsEarlySaysLastWhatEndedIt)
{
    const struct {
        const char* name;
        void (*end)();
        int code;
        const char* told;
        const char* terminal;
    } cases[] = {
        {"exit()", [] { std::exit(3); }, 3, "kept 1\r\nThe program was ended by exit()", ""},
        {"its own reason", [] { Platform::ExitProcessFor(1, "No window can be shown: the display went"); }, 1,
         "kept 1\r\nExit with code 1\r\nNo window can be shown: the display went",
         "No window can be shown: the display went\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mDir.Write("applog.txt", "another run\r\n");
        const LumoTest::ChildEnd end = LumoTest::RunInChild(mDir.Path(), [&] {
            LumoTest::SendStandardErrorTo("stderr");
            Platform::SetLogHook([](const std::string& line) { AppLog::GetInstance()->Printf(2, "%s", line.c_str()); });
            mLog->Hold();
            mLog->Open(mDir.Path() + "/");
            mLog->Printf(2, "kept %d", 1);
            c.end();
        });
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.exitCode, c.code);
        EXPECT_EQ(ReadFile(mFile),
                  std::string(c.told) + ", before this start knew whether it is the copy that runs\r\n");
        EXPECT_EQ(ReadFile(mDir / "stderr"), c.terminal);
    }
}
