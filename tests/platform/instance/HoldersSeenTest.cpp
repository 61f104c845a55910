#include "platform/instance/InstanceMutex.h"
#include "tests/platform/instance/OtherHolder.h"
#include "tests/support/HangBound.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace Platform;

namespace {

using Doing = PlatformTest::OtherHolder::Doing;

// Another copy of the program, holding the lock as the program takes it.
bool TakeTheLock()
{
    bool exists = true;
    return CreateMutexA("Zentrova/Mutex", &exists) != nullptr && !exists;
}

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
        PlatformTest::OtherHolder holder(example.doing, TakeTheLock);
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
        PlatformTest::OtherHolder next(Doing::kIdle, TakeTheLock);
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
