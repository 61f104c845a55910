#include "platform/instance/InstanceMutex.h"
#include "platform/instance/LocksHeld.h"
#include "tests/platform/instance/OtherHolder.h"
#include "tests/support/HangBound.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <sstream>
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
    } cases[] = {{Doing::kIdle, true}, {Doing::kStopped, false}, {Doing::kTraced, false}, {Doing::kWorking, true}};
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

// Of the system's list of locks, only a flock held on the lock file itself
// names a holder: not one waiting for it, nor another kind of lock on it, nor
// a flock on a file of the same inode on another device.
TEST(LocksHeld, OnlyAFlockHeldOnTheFileItselfNamesItsHolder)
{
    const std::vector<LockFile> files = {{makedev(0xfe, 0x00), 10952897}, {makedev(0x00, 0x2c), 77}};
    const struct {
        const char* line;
        std::vector<int> holders;
    } cases[] = {
        {"2: FLOCK  ADVISORY  WRITE 8080 fe:00:10952897 0 EOF", {8080}},
        {"7: FLOCK  ADVISORY  WRITE 8095 00:2c:77 0 EOF", {8095}},
        {"2: -> FLOCK  ADVISORY  WRITE 8086 fe:00:10952897 0 EOF", {}},
        {"1: POSIX  ADVISORY  WRITE 8087 fe:00:10952897 0 EOF", {}},
        {"3: OFDLCK ADVISORY  WRITE -1 fe:00:10952897 0 EOF", {}},
        {"4: FLOCK  ADVISORY  WRITE 8090 00:2c:10952897 0 EOF", {}},
        {"5: FLOCK  ADVISORY  WRITE 8091 fe:00:10952898 0 EOF", {}},
        {"6: FLOCK  ADVISORY  WRITE 8092", {}},
    };
    std::string all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::istringstream locks(c.line);
        EXPECT_EQ(ProcessesLocking(locks, files), c.holders);
        all = c.line + ("\n" + all);
    }
    std::istringstream locks(all);
    EXPECT_EQ(ProcessesLocking(locks, files), (std::vector<int>{8080, 8095}));
}

} // namespace
