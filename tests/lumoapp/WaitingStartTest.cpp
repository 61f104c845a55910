#include "tests/lumoapp/AppFixture.h"
#include "tests/platform/instance/TakingHolder.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/HangBound.h"

#include "framework/core/UserDataFolder.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/instance/InstanceMutex.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/storage/Files.h"
#include "platform/windows/Messages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

namespace LumoTest {
namespace {

using namespace Platform;

// The fixture's time, and what other copies do once it has passed a moment:
// a start's wait is all sleeps of this clock.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(uint64_t nowMicros) : mNow(nowMicros) {}
    uint64_t NowMicros() override { return mNow; }
    void SleepMillis(uint32_t ms) override
    {
        mNow += uint64_t(ms) * 1000;
        if (mAction && mNow >= mAt)
            std::exchange(mAction, {})();
    }
    void At(uint64_t micros, std::function<void()> action)
    {
        mAt = micros;
        mAction = std::move(action);
    }

private:
    uint64_t mNow;
    uint64_t mAt = 0;
    std::function<void()> mAction;
};

class WaitingStartTest : public AppFixture {
protected:
    static std::string ProductName() { return "LumoAppTest" + std::to_string(GetCurrentProcessId()); }

    // A copy that holds the lock and takes no notice of starts, as one whose
    // quit has begun: the lock file locked, no one listening beside it.
    int HoldWithoutListening()
    {
        const std::string folder = mFolder / ("lumo-" + std::to_string(::geteuid()));
        ::mkdir(folder.c_str(), 0700);
        const int file = ::open((folder + "/" + ProductName() + "Mutex.lock").c_str(), O_RDWR | O_CREAT, 0600);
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

// A start whose notice the lock's holder does not take waits one bound, 20 s
// from its first notice, for that copy to end. Whatever happens meanwhile, the
// start ends as that moment asks: it runs where the copy ended, with the
// settings that copy saved at its end; it ends quietly where another start
// took the lock first and took its notice; only a holder that outlasts the
// bound gets the box.
TEST_F(WaitingStartTest, AStartWaitsOneBoundForTheCopyThatTakesNoNoticeAndEndsAsTheMomentAsks)
{
    enum class Meanwhile { HolderEnds, AnotherStartRuns, Nothing };
    const struct {
        Meanwhile meanwhile;
        const char* name;
    } cases[] = {{Meanwhile::HolderEnds, "the holder ends, saving its settings"},
                 {Meanwhile::AnotherStartRuns, "the holder ends and another start takes the lock"},
                 {Meanwhile::Nothing, "the holder outlasts the bound"}};
    const std::string settings = mFolder / "registry.txt";
    for (const auto& [meanwhile, name] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove(settings);
        RegistryStore fileStore(settings);
        SaveVolume(fileStore, 10);
        const ScopedRegistryStore storeScope(&fileStore);
        int held = HoldWithoutListening();
        HANDLE other = nullptr;
        std::optional<PlatformTest::TakingHolder> taking;
        const uint64_t begin = mScripted.NowMicros();
        if (meanwhile != Meanwhile::Nothing) {
            mScripted.At(begin + 5'000'000, [&] {
                RegistryStore quitting(settings);
                SaveVolume(quitting, 77);
                ::close(std::exchange(held, -1));
                if (meanwhile == Meanwhile::AnotherStartRuns) {
                    bool exists = true;
                    other = CreateMutexA((ProductName() + "Mutex").c_str(), &exists);
                    taking.emplace();
                }
            });
        }

        HeadlessSession second;
        testing::internal::CaptureStderr();
        TestApp* app = StartApp();
        testing::internal::GetCapturedStderr();
        const uint64_t waited = mScripted.NowMicros() - begin;
        const auto& boxes = second.Desktop().MessageBoxes();
        switch (meanwhile) {
        case Meanwhile::HolderEnds: {
            ASSERT_NE(app, nullptr);
            EXPECT_FLOAT_EQ(app->GetMusicVolume(), 0.77f);
            const std::string log = ReadFile(mFolder / "applog.txt");
            EXPECT_NE(log.find("took no notice of this start: waiting for it to end, up to 20 s from the first "
                               "notice"),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("The copy that held the instance lock has ended: this start runs"), std::string::npos)
                << log;
            mApp.reset();
            break;
        }
        case Meanwhile::AnotherStartRuns:
            EXPECT_EQ(app, nullptr);
            EXPECT_EQ(mExitCode, 0);
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(taking->Taken().size(), 1u);
            break;
        case Meanwhile::Nothing:
            EXPECT_EQ(app, nullptr);
            EXPECT_EQ(mExitCode, 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, ProductName() + " is running already but shows no window. Wait for it to end, "
                                                     "or end it, then start again.");
            EXPECT_GE(waited, 20'000'000u);
            EXPECT_LE(waited, 20'250'000u);
            break;
        }
        taking.reset();
        if (other)
            CloseHandle(other);
        if (held >= 0)
            ::close(held);
        mApp.reset();
        Lumo::SetUserDataFolder("");
    }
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
    const ChildEnd end = RunInChild(
        mFolder.Path(),
        [&] {
            WatchEndSessionSignals();
            if (!StartApp())
                return;
            // The signal comes while the copy deals with what came with the
            // notice: a key pressed meanwhile.
            class SignalledAtAKey final : public Lumo::Widget {
                void KeyDown(int) override { ::raise(SIGTERM); }
            } widget;
            mApp->mWidgetManager->AddChild(&widget);
            mApp->mWidgetManager->SetFocus(&widget);
            // Nothing else is queued behind the key.
            KillTimer(mApp->mHWnd, Lumo::LumoAppBase::kMainTimerId);
            mApp->mOnSecondInstance = [this] { mApp->HandleWindowMessage(mApp->mHWnd, WM_KEYDOWN, 'A', 0); };
            const WithinHangBound running;
            while (mApp->PumpAndStep(nullptr) && running()) {
            }
            ::_exit(running() ? 0 : 1);
        },
        [&](pid_t child) {
            const std::string product = "LumoAppTest" + std::to_string(child);
            const std::string socket =
                mFolder / ("lumo-" + std::to_string(::geteuid()) + "/" + product + "Mutex.sock");
            const WithinHangBound starting;
            while (!std::filesystem::exists(socket) && starting())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            bool exists = false;
            HANDLE start = CreateMutexA((product + "Mutex").c_str(), &exists);
            ASSERT_TRUE(exists);
            EXPECT_FALSE(HandOverToHolders("Notify" + product, 0, 0, 2 * kHangBoundMillis));
            CloseHandle(start);
        });
    EXPECT_EQ(end.exitCode, 0);
}

} // namespace
} // namespace LumoTest
