#include "tests/lumoapp/AppFixture.h"
#include "tests/platform/instance/OtherHolder.h"
#include "tests/platform/instance/StartByHand.h"
#include "tests/platform/instance/TakingHolder.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/HangBound.h"
#include "tests/support/TextCount.h"

#include "framework/core/UserDataFolder.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/instance/InstanceMutex.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/storage/Files.h"
#include "platform/windows/Messages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>

namespace LumoTest {
namespace {

using namespace Platform;

// The fixture's time, and what other copies do once it has passed a moment:
// a start's wait is all sleeps of this clock, and its wait for an answer too
// while the world holds still (no one there answers before the time passes).
// Something may be at work meanwhile: it does some work as each second from
// then on ends. It passes no moment the test set as the latest a start can
// still wait: it fails the test there and ends the start as an exit would.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(uint64_t nowMicros) : mNow(nowMicros) {}
    uint64_t NowMicros() override { return mNow; }
    void SleepMillis(uint32_t ms) override { Pass(ms); }
    int Poll(pollfd* descriptors, size_t count, uint32_t ms) override
    {
        const int ready = ::poll(descriptors, nfds_t(count), 0);
        if (ready != 0 || !mStill)
            return ready != 0 ? ready : Clock::Poll(descriptors, count, ms);
        Pass(ms);
        return 0;
    }
    void At(uint64_t micros, std::function<void()> action)
    {
        mAt = micros;
        mAction = std::move(action);
    }
    void HoldStill(bool still) { mStill = still; }
    void EachSecond(std::function<void()> work)
    {
        mWork = std::move(work);
        mWorkFrom = mNow;
    }
    void EndBy(uint64_t micros) { mEnd = micros; }

private:
    void Pass(uint32_t ms)
    {
        const uint64_t before = mNow;
        mNow += uint64_t(ms) * 1000;
        if (mNow > mEnd) {
            ADD_FAILURE() << "the start still waits " << (mNow - mEnd) / 1000 << " ms after it should have ended";
            throw ExitCalled{kStillWaiting};
        }
        if (mWork && (mNow - mWorkFrom) / 1'000'000 != (before - mWorkFrom) / 1'000'000)
            mWork();
        if (mAction && mNow >= mAt)
            std::exchange(mAction, {})();
    }

    static constexpr uint32_t kStillWaiting = 99;

    uint64_t mNow;
    uint64_t mEnd = UINT64_MAX;
    uint64_t mAt = 0;
    std::function<void()> mAction;
    std::function<void()> mWork;
    uint64_t mWorkFrom = 0;
    bool mStill = false;
};

class WaitingStartTest : public AppFixture {
protected:
    static std::string ProductName() { return "LumoAppTest" + std::to_string(GetCurrentProcessId()); }

    std::string LockFile() const
    {
        const std::string folder = mFolder / ("lumo-" + std::to_string(::geteuid()));
        ::mkdir(folder.c_str(), 0700);
        return folder + "/" + ProductName() + "Mutex.lock";
    }

    // How another copy holds the lock: one that listens takes the notice into
    // its queue, one that does not is as a copy whose quit has begun, and one
    // the system does not show got the lock from a process that has ended.
    enum class Holds { kListening, kLockOnly, kUnseen };

    void HoldInAnother(std::optional<PlatformTest::OtherHolder>& holder, PlatformTest::OtherHolder::Doing doing,
                       Holds holds)
    {
        const std::string mutex = ProductName() + "Mutex";
        const std::string lock = LockFile();
        holder.emplace(doing, [&] {
            bool exists = true;
            if (holds == Holds::kListening)
                return CreateMutexA(mutex.c_str(), &exists) != nullptr && !exists;
            const int file = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
            if (holds == Holds::kLockOnly)
                return ::flock(file, LOCK_EX) == 0;
            // The lock is the open file's, which this process keeps.
            const pid_t taker = ::fork();
            if (taker == 0)
                ::_exit(::flock(file, LOCK_EX) == 0 ? 0 : 1);
            int status = 1;
            return ::waitpid(taker, &status, 0) == taker && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        });
        ASSERT_TRUE(holder->Holds());
    }

    // A copy that holds the lock and takes no notice of starts, as one whose
    // quit has begun: the lock file locked, no one listening beside it.
    int HoldWithoutListening()
    {
        const int file = ::open(LockFile().c_str(), O_RDWR | O_CREAT, 0600);
        EXPECT_EQ(::flock(file, LOCK_EX), 0);
        return file;
    }

    static void SaveVolume(RegistryStore& store, int hundredths)
    {
        const std::string key = "SOFTWARE\\TestCompany\\LumoAppTest";
        store.CreateKey(key);
        const char bytes[4] = {char(hundredths), 0, 0, 0};
        store.Set(key, "MusicVolume", RegistryStore::Value{REG_DWORD, std::string(bytes, 4)});
    }

    ScriptedClock mScripted{mClock.NowMicros()};
    ScopedClock mScriptedScope{&mScripted};
};

// The copy that runs works from the settings as they stand once it holds the
// lock: a copy that quit just before saved them after this start read them.
TEST_F(WaitingStartTest, AStartThatFindsTheLockFreeRunsWithTheSettingsSavedBeforeItTookIt)
{
    const std::string settings = mFolder / "registry.txt";
    RegistryStore fileStore(settings);
    SaveVolume(fileStore, 10);
    const ScopedRegistryStore storeScope(&fileStore);
    mApp = std::make_unique<TestApp>();
    mApp->LoadSettings();
    {
        RegistryStore quitting(settings);
        SaveVolume(quitting, 77);
    }
    mApp->Initialize();
    EXPECT_FLOAT_EQ(mApp->GetMusicVolume(), 0.77f);
}

// A start whose notice the lock's holder does not take waits for that copy to
// end: 20 s while it does nothing, 60 s while it works, counted from the first
// notice to that copy, whether that copy took the notice or not; a copy that
// takes the lock meanwhile has time of its own, also one that takes it as the
// time runs out. Whatever happens meanwhile, the start ends as that moment
// asks: it runs where the lock came free, also just as its time ran out, with
// the settings the ended copy saved; it ends quietly where another start took
// the lock and its notice; the box only comes for a holder that outlasts the
// wait.
TEST_F(WaitingStartTest, AStartWaitsForTheCopyThatTakesNoNoticeAsLongAsThatCopyCouldStillAnswer)
{
    using Doing = PlatformTest::OtherHolder::Doing;
    enum class Then { Ends, AnotherStartRuns, AnotherCopyTakesIt, Stops, Nothing };
    enum class End { Runs, HandsOver, Box };
    const struct {
        const char* name;
        Doing doing;
        Holds holds;
        uint32_t atMillis;
        Then then;
        Doing next; // the copy that takes the lock
        End end;
        uint32_t boxAtMillis;
    } cases[] = {
        {"the holder ends, saving its settings", Doing::kIdle, Holds::kLockOnly, 5000, Then::Ends, Doing::kIdle,
         End::Runs, 0},
        {"the holder ends and another start takes the lock", Doing::kIdle, Holds::kLockOnly, 5000,
         Then::AnotherStartRuns, Doing::kIdle, End::HandsOver, 0},
        {"the holder took the notice, stopped, and ends as the time runs out", Doing::kStopped, Holds::kListening,
         20000, Then::Ends, Doing::kIdle, End::Runs, 0},
        {"the holder took the notice, stopped, and another start takes the lock as the time runs out", Doing::kStopped,
         Holds::kListening, 20000, Then::AnotherStartRuns, Doing::kIdle, End::HandsOver, 0},
        {"the holder is stuck", Doing::kIdle, Holds::kLockOnly, 0, Then::Nothing, Doing::kIdle, End::Box, 20000},
        {"the holder took the notice and is stopped", Doing::kStopped, Holds::kListening, 0, Then::Nothing,
         Doing::kIdle, End::Box, 20000},
        {"the holder works and never answers", Doing::kWorking, Holds::kLockOnly, 0, Then::Nothing, Doing::kIdle,
         End::Box, 60000},
        {"the holder took the notice and works, never answering", Doing::kWorking, Holds::kListening, 0, Then::Nothing,
         Doing::kIdle, End::Box, 60000},
        {"the holder took the notice and worked, then is stopped", Doing::kWorking, Holds::kListening, 10100,
         Then::Stops, Doing::kIdle, End::Box, 30000},
        {"the system does not show the holder", Doing::kIdle, Holds::kUnseen, 0, Then::Nothing, Doing::kIdle, End::Box,
         60000},
        {"a copy at work takes the lock from a stopped one", Doing::kStopped, Holds::kLockOnly, 15000,
         Then::AnotherCopyTakesIt, Doing::kWorking, End::Box, 75000},
        {"an idle copy takes the lock late in a stopped one's time", Doing::kStopped, Holds::kLockOnly, 15000,
         Then::AnotherCopyTakesIt, Doing::kIdle, End::Box, 35000},
    };
    const std::string settings = mFolder / "registry.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(settings);
        RegistryStore fileStore(settings);
        SaveVolume(fileStore, 10);
        const ScopedRegistryStore storeScope(&fileStore);
        std::optional<PlatformTest::OtherHolder> holder;
        HoldInAnother(holder, c.doing, c.holds);
        HANDLE other = nullptr;
        std::optional<PlatformTest::TakingHolder> taking;
        mScripted.HoldStill(c.holds == Holds::kListening);
        const auto working = [&](Doing doing) {
            if (doing == Doing::kWorking)
                mScripted.EachSecond([&] { holder->Work(); });
        };
        working(c.doing);
        const uint64_t begin = mScripted.NowMicros();
        mScripted.EndBy(begin + (uint64_t(std::max(c.atMillis, c.boxAtMillis)) + 5000) * 1000);
        if (c.then != Then::Nothing) {
            mScripted.At(begin + uint64_t(c.atMillis) * 1000, [&] {
                if (c.then == Then::Stops) {
                    mScripted.EachSecond({});
                    int status = 0;
                    ASSERT_TRUE(::kill(holder->Process(), SIGSTOP) == 0 &&
                                ::waitpid(holder->Process(), &status, WUNTRACED) == holder->Process());
                    return;
                }
                RegistryStore quitting(settings);
                SaveVolume(quitting, 77);
                holder->End();
                if (c.then == Then::AnotherStartRuns) {
                    mScripted.HoldStill(false);
                    bool exists = true;
                    other = CreateMutexA((ProductName() + "Mutex").c_str(), &exists);
                    taking.emplace();
                } else if (c.then == Then::AnotherCopyTakesIt) {
                    HoldInAnother(holder, c.next, Holds::kLockOnly);
                    working(c.next);
                }
            });
        }

        HeadlessSession second;
        testing::internal::CaptureStderr();
        TestApp* app = StartApp();
        const std::string told = testing::internal::GetCapturedStderr();
        const uint64_t waited = mScripted.NowMicros() - begin;
        const auto& boxes = second.Desktop().MessageBoxes();
        switch (c.end) {
        case End::Runs: {
            ASSERT_NE(app, nullptr);
            EXPECT_FLOAT_EQ(app->GetMusicVolume(), 0.77f);
            const std::string log = ReadFile(mFolder / "applog.txt");
            EXPECT_NE(log.find("took no notice of this start: waiting for it to end, up to 20 s while it does "
                               "nothing and 60 s while it works"),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("The copy that held the instance lock has ended: this start runs"), std::string::npos)
                << log;
            break;
        }
        case End::HandsOver:
            EXPECT_EQ(app, nullptr);
            EXPECT_EQ(mExitCode, 0);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(taking->Taken().size(), 1u);
            break;
        case End::Box:
            EXPECT_EQ(app, nullptr);
            EXPECT_EQ(mExitCode, 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, ProductName() + " is running already but shows no window. Wait for it to end, "
                                                     "or end it, then start again.");
            EXPECT_EQ(CountOf(told, "The system does not show which process holds the instance lock: this start "
                                  "waits for it as for a copy at work"),
                      c.holds == Holds::kUnseen ? 1u : 0u)
                << told;
            EXPECT_GE(waited, uint64_t(c.boxAtMillis) * 1000);
            EXPECT_LE(waited, uint64_t(c.boxAtMillis) * 1000 + 500'000);
            break;
        }
        mScripted.At(0, {});
        mScripted.EachSecond({});
        mScripted.EndBy(UINT64_MAX);
        taking.reset();
        holder.reset();
        if (other)
            CloseHandle(other);
        mApp.reset();
        Lumo::SetUserDataFolder("");
    }
}

// A start that has shown its box has given up: the holder that answers its
// notice only then (a copy that was busy) hands nothing over and does not
// come forward for it. The start is a child that still runs after its box, as
// one whose box waits for the person does.
TEST_F(WaitingStartTest, AStartThatShowedItsBoxIsNotHandedOverByALateAnswer)
{
    int toChild[2];
    int toHolder[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toHolder), 0);
    const auto heard = [](int from, char word) {
        pollfd said = {from, POLLIN, 0};
        char got = 0;
        return ::poll(&said, 1, int(kHangBoundMillis)) == 1 && ::read(from, &got, 1) == 1 && got == word;
    };
    const auto knows = [](const std::string&) { return true; };
    const ChildEnd end = RunInChild(
        mFolder.Path(),
        [&] {
            SendStandardErrorTo("stderr.txt");
            mScripted.HoldStill(true);
            HeadlessSession second;
            const bool box = heard(toChild[0], 'h') && StartApp() == nullptr && mExitCode == 1 &&
                             second.Desktop().MessageBoxes().size() == 1;
            if (::write(toHolder[1], box ? "b" : "x", 1) != 1 || !heard(toChild[0], 'a'))
                ::_exit(1);
            mApp.reset();
            ::_exit(box ? 0 : 1);
        },
        [&](pid_t child) {
            bool exists = true;
            HANDLE holder = CreateMutexA(("LumoAppTest" + std::to_string(child) + "Mutex").c_str(), &exists);
            EXPECT_FALSE(exists);
            EXPECT_EQ(::write(toChild[1], "h", 1), 1);
            EXPECT_TRUE(heard(toHolder[0], 'b'));
            AnswerHandedOverMeanwhile(knows);
            EXPECT_TRUE(TakeHandedOver(knows).empty());
            EXPECT_EQ(::write(toChild[1], "a", 1), 1);
            CloseHandle(holder);
        });
    EXPECT_EQ(end.exitCode, 0);
    for (const int fd : {toChild[0], toChild[1], toHolder[0], toHolder[1]})
        ::close(fd);
}

// A start asked to end while it waits ends without running, also where the
// lock comes free in the same moment; what it kept goes to standard error,
// as the log may still be the holder's. In a child: the signal marks the
// process as ending for good.
TEST_F(WaitingStartTest, AStartAskedToEndWhileItWaitsEndsWithoutRunning)
{
    const ChildEnd end = RunInChild(mFolder.Path(), [&] {
        WatchEndSessionSignals();
        SendStandardErrorTo("stderr.txt");
        int held = HoldWithoutListening();
        mScripted.At(mScripted.NowMicros() + 5'000'000, [&] {
            ::raise(SIGTERM);
            ::close(std::exchange(held, -1));
        });
        HeadlessSession second;
        const bool ran = StartApp() != nullptr;
        const bool quiet = second.Desktop().MessageBoxes().empty();
        mApp.reset();
        ::_exit(!ran && mExitCode == 0 && quiet ? 0 : 1);
    });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_NE(ReadFile(mFolder / "stderr.txt")
                  .find("This start was asked to end while it waited for the copy that holds the instance lock: it "
                        "ends without running"),
              std::string::npos);
}

// However the quit of the copy that runs begins, a start from then on finds
// no one to hand over to: it waits for that copy to end and runs in its place.
TEST_F(WaitingStartTest, ACopyWhoseQuitHasBegunTakesNoMoreStarts)
{
    const struct {
        const char* name;
        std::function<void()> quit;
    } ways[] = {
        {"the close box", [this] { Send(WM_CLOSE, 0, 0); }},
        {"the session's end", [this] { Send(WM_ENDSESSION, 1, 0); }},
        {"a quit asked from another thread", [this] { std::thread([this] { mApp->RequestShutdown(); }).join(); }},
        {"a fatal error", [this] { mApp->ShowFatalErrorA("Broken"); }},
    };
    const std::string socket = mFolder / ("lumo-" + std::to_string(::geteuid()) + "/" + ProductName() + "Mutex.sock");
    for (const auto& [name, quit] : ways) {
        SCOPED_TRACE(name);
        ASSERT_NE(StartApp(), nullptr);
        ASSERT_TRUE(std::filesystem::exists(socket));
        testing::internal::CaptureStderr();
        quit();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(std::filesystem::exists(socket));
        mApp.reset();
        Lumo::SetUserDataFolder("");
    }
}

// A signal that comes once the copy has taken a start's notice, but before it
// answers, begins its quit: the start learns that its notice was not taken,
// and runs once this copy has ended.
TEST_F(WaitingStartTest, ANoticeTakenAsTheQuitBeginsIsRefused)
{
    int go[2];
    int ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const ChildEnd end = RunInChild(
        mFolder.Path(),
        [&] {
            WatchEndSessionSignals();
            if (!StartApp())
                return;
            // It listens once it has started.
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(1);
            // The signal comes while the copy deals with what came with the
            // notice: a key pressed meanwhile.
            class SignalledAtAKey final : public Lumo::Widget {
                void KeyDown(int) override { ::raise(SIGTERM); }
            } widget;
            mApp->mWidgetManager->AddChild(&widget);
            mApp->mWidgetManager->SetFocus(&widget);
            // Nothing else is queued behind the key.
            KillTimer(mApp->mHWnd, Lumo::LumoAppBase::kMainTimerId);
            pollfd sent = {go[0], POLLIN, 0};
            if (::poll(&sent, 1, int(kHangBoundMillis)) != 1)
                ::_exit(1);
            mApp->HandleWindowMessage(mApp->mHWnd, WM_KEYDOWN, 'A', 0);
            const WithinHangBound running;
            while (mApp->PumpAndStep(nullptr) && running()) {
            }
            ::_exit(running() ? 0 : 1);
        },
        [&](pid_t child) {
            const std::string product = "LumoAppTest" + std::to_string(child);
            const std::string socket =
                mFolder / ("lumo-" + std::to_string(::geteuid()) + "/" + product + "Mutex.sock");
            pollfd listening = {ready[0], POLLIN, 0};
            ASSERT_EQ(::poll(&listening, 1, int(kHangBoundMillis)), 1);
            // Made by hand: the notice waits before the copy's next pass.
            const PlatformTest::StartByHand start(socket, "Notify" + product);
            EXPECT_EQ(::write(go[1], "g", 1), 1);
            EXPECT_EQ(start.AwaitAnswer(), PlatformTest::StartByHand::Heard::Refused);
        });
    EXPECT_EQ(end.exitCode, 0);
    for (const int fd : {go[0], go[1], ready[0], ready[1]})
        ::close(fd);
}

} // namespace
} // namespace LumoTest
