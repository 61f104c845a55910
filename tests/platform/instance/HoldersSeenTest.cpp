#include "platform/instance/InstanceMutex.h"
#include "tests/support/HangBound.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

enum class Doing { kIdle, kStopped, kWorking };

// A process of its own that takes the lock and then idles, is stopped or
// spins; killed and reaped however the test ends.
class HolderProcess {
public:
    explicit HolderProcess(Doing doing)
    {
        int told[2];
        if (::pipe(told) != 0)
            return;
        mProcess = ::fork();
        if (mProcess == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            bool exists = true;
            const char held = CreateMutexA("Zentrova/Mutex", &exists) != nullptr && !exists;
            if (::write(told[1], &held, 1) != 1)
                ::_exit(90);
            if (doing == Doing::kWorking) {
                std::atomic<uint64_t> turns{0};
                for (;;)
                    turns.fetch_add(1, std::memory_order_relaxed);
            }
            for (;;)
                ::pause();
        }
        ::close(told[1]);
        pollfd said = {told[0], POLLIN, 0};
        char held = 0;
        mHolds = ::poll(&said, 1, int(LumoTest::kHangBoundMillis)) == 1 && ::read(told[0], &held, 1) == 1 && held;
        ::close(told[0]);
        int status = 0;
        if (mHolds && doing == Doing::kStopped)
            mHolds = ::kill(mProcess, SIGSTOP) == 0 && ::waitpid(mProcess, &status, WUNTRACED) == mProcess &&
                     WIFSTOPPED(status);
    }
    ~HolderProcess() { End(); }
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    // Whether it took the lock (and, told to, was stopped).
    bool Holds() const { return mHolds; }
    int Process() const { return mProcess; }
    void End()
    {
        if (mProcess > 0) {
            ::kill(mProcess, SIGKILL);
            ::waitpid(mProcess, nullptr, 0);
        }
        mProcess = -1;
    }

private:
    pid_t mProcess = -1;
    bool mHolds = false;
};

// A start sees the one process that holds the lock, whether it is stopped,
// and its work; once the lock changes hands, the new holder; once it holds
// the lock itself, nothing.
TEST(HoldersSeen, AStartSeesWhatItsHolderDoes)
{
    const struct {
        Doing doing;
        bool running;
    } cases[] = {{Doing::kIdle, true}, {Doing::kStopped, false}, {Doing::kWorking, true}};
    for (const auto& example : cases) {
        SCOPED_TRACE(int(example.doing));
        LumoTest::TempFolder folder;
        LumoTest::ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
        HolderProcess holder(example.doing);
        ASSERT_TRUE(holder.Holds());
        bool exists = false;
        HANDLE start = CreateMutexA("Zentrova/Mutex", &exists);
        ASSERT_TRUE(exists);

        const HoldersSeen first = LookAtHolders(start);
        EXPECT_EQ(first.processes, std::vector<int>{holder.Process()});
        EXPECT_EQ(first.running, example.running);
        if (example.doing == Doing::kWorking) {
            HoldersSeen later = LookAtHolders(start);
            for (const LumoTest::WithinHangBound within; within() && later.ticks <= first.ticks;
                 later = LookAtHolders(start))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_GT(later.ticks, first.ticks);
        }

        holder.End();
        HolderProcess next(Doing::kIdle);
        ASSERT_TRUE(next.Holds());
        EXPECT_EQ(WaitForSingleObject(start, 0), WAIT_TIMEOUT);
        EXPECT_EQ(LookAtHolders(start).processes, std::vector<int>{next.Process()});

        next.End();
        ASSERT_EQ(WaitForSingleObject(start, LumoTest::kHangBoundMillis), WAIT_OBJECT_0);
        const HoldersSeen own = LookAtHolders(start);
        EXPECT_TRUE(own.processes.empty());
        EXPECT_FALSE(own.running);
        EXPECT_EQ(own.ticks, 0u);
        CloseHandle(start);
    }
}

} // namespace
