#include "tests/app/DesktopSession.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/UnprivilegedChild.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace AppTest {
namespace {

// Only a hang outlasts this: a sanitized start, its fault and its report take
// seconds on a quiet machine, and may take a minute with the machine at load 80.
constexpr auto kHangBound = std::chrono::minutes(3);
constexpr char kEarlierSession[] = "A line of the session before\r\n";
constexpr char kBeforeItKnew[] = ", before this start knew whether it is the copy that runs\r\n";

// A start that ends before it knows whether it is the copy that runs, run by
// an ordinary user from a folder of the test's, where the log of an earlier
// session waits to be replaced.
class EarlyEnd : public DesktopSession {
protected:
    EarlyEnd() { mAsOrdinaryUser = true; }

    void BeforeFirstStart() override
    {
        mFolder.Write("program/applog.txt", kEarlierSession);
        if (::geteuid() == 0)
            LumoTest::GiveToOrdinaryUser(mFolder / "program");
    }

    std::string Log() const { return LumoTest::ReadFile(mFolder / "program/applog.txt"); }

    // This start's lines in that order, each whole, and nothing of the
    // session before.
    void ExpectLogOfThisStart(const std::vector<std::string>& lines) const
    {
        const std::string log = Log();
        EXPECT_EQ(log.find(kEarlierSession), std::string::npos) << log;
        size_t from = 0;
        for (const std::string& line : lines) {
            const size_t at = log.find(line, from);
            ASSERT_NE(at, std::string::npos) << "\"" << line << "\" not in the log after what came before:\n"
                                             << log << "\noutput:\n"
                                             << Output();
            from = at + line.size();
        }
    }
};

// A fault while the start reads its command line, before the instance lock:
// the line the start kept, then what ended it, then where the report went.
class EarlyEndByAFault : public EarlyEnd {
protected:
    EarlyEndByAFault() { mArguments = {"-crash"}; }

    void BeforeFirstStart() override
    {
        EarlyEnd::BeforeFirstStart();
        // Its data folder refused, the start has a line to keep.
        std::filesystem::remove_all(mFolder / "data");
        mFolder.Write("data", "not a folder");
    }
};

TEST_F(EarlyEndByAFault, LeavesItsLinesAndTheCrashReportsPlaceInTheLog)
{
    const std::string reported = "The crash report is in \"";
    const bool seen = WaitUntil(kHangBound, [&] { return Log().find(reported) != std::string::npos || !GameRuns(); });
    ASSERT_TRUE(seen) << "log:\n" << Log() << "\noutput:\n" << Output();
    ExpectLogOfThisStart({"cannot be written: player data, demos and screenshots will not be saved\r\n",
                          std::string("A fault ended the program") + kBeforeItKnew});
    // A report the game had to make itself on a busy machine may run out of
    // its time: the game then ends with code 3, its report not made.
    if (Log().find(reported) == std::string::npos) {
        const std::optional<int> status = AwaitEnd();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << "status " << *status << "; log:\n" << Log();
        return;
    }
    ExpectLogOfThisStart({std::string("A fault ended the program") + kBeforeItKnew,
                          reported + (mFolder / "program/crash.txt") + "\""});
}

// The X server gone before the start reaches it: the start ends with code 1,
// naming its display and why on standard error and last in the log.
class EarlyEndByALostServer : public EarlyEnd {
protected:
    void BeforeFirstStart() override
    {
        EarlyEnd::BeforeFirstStart();
        mServer->EndServer();
        // Its display's number is free for the servers of other tests once
        // it ended; the game names it in a way that none of them listens on.
        mGoneDisplay = std::string("127.0.0.1") + std::getenv("DISPLAY");
        mGone.emplace("DISPLAY", mGoneDisplay.c_str());
    }

    std::string mGoneDisplay;
    std::optional<LumoTest::ScopedVariable> mGone;
};

TEST_F(EarlyEndByALostServer, NamesItsDisplayAndWhyLastInTheLog)
{
    WaitUntil(kHangBound, [&] { return ProcessEnded(mGame); });
    const std::optional<int> status = AwaitEnd();
    ASSERT_TRUE(status) << "the game still runs; its output:\n" << Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status << "; output:\n"
                                                                 << Output();
    const std::string why = "No window can be shown on the display \"" + mGoneDisplay +
                            "\" (to run without one, set LUMO_PLATFORM=headless): no X server could be reached there";
    EXPECT_NE(Output().find(why + "\n"), std::string::npos) << Output();
    ExpectLogOfThisStart({"Exit with code 1\r\n", why + kBeforeItKnew});
    const std::string log = Log();
    EXPECT_EQ(log.rfind(why + kBeforeItKnew), log.size() - why.size() - std::strlen(kBeforeItKnew)) << log;
    EXPECT_EQ(log.find("exit()"), std::string::npos) << log;
}

} // namespace
} // namespace AppTest
