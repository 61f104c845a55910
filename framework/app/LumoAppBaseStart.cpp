#include "framework/app/LumoAppBase.h"

#include "framework/core/AppLog.h"
#include "platform/instance/InstanceMutex.h"
#include "platform/process/Clock.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/windows/Messages.h"

#include <algorithm>
#include <utility>

namespace Lumo {

using namespace Platform;

namespace {

// How long a start waits for a copy that takes no notice of it and does
// nothing meanwhile (stopped, or stuck): more than that copy's own bound on a
// quit after its display went away.
constexpr uint32_t kRunningCopyEndMillis = 20000;
// How long it waits for a copy at work that never takes its notice: one still
// coming up on a crowded machine answers well within it.
constexpr uint32_t kRunningCopyHangMillis = 60000;
// How often the waiting start tells the holder again: it may be another
// start that took the lock first.
constexpr uint32_t kLookAgainMillis = 250;

// What a start knows of the copy that holds the lock while it waits on it:
// when that copy was first told, and when it was last seen at work. A copy
// that takes the lock meanwhile is a new one, with time of its own.
class HolderWait {
public:
    explicit HolderWait(HANDLE mutex) : mMutex(mutex), mSeen(LookAtHolders(mutex)) {}

    uint32_t MillisLeft() const
    {
        const uint32_t now = GetTickCount();
        const uint32_t idle = now - mWorked;
        const uint32_t told = now - mTold;
        if (idle >= kRunningCopyEndMillis || told >= kRunningCopyHangMillis)
            return 0;
        return std::min(kRunningCopyEndMillis - idle, kRunningCopyHangMillis - told);
    }

    // True where another copy now holds the lock.
    bool Look()
    {
        HoldersSeen seen = LookAtHolders(mMutex);
        const bool another = seen.processes != mSeen.processes;
        if (another)
            mTold = mWorked = GetTickCount();
        else if (seen.running && seen.ticks != mSeen.ticks)
            mWorked = GetTickCount();
        mSeen = std::move(seen);
        return another;
    }

private:
    HANDLE mMutex;
    HoldersSeen mSeen;
    uint32_t mTold = GetTickCount();
    uint32_t mWorked = mTold;
};

} // namespace

void LumoAppBase::NotifyFirstInstanceAndExit()
{
    if (!mOnlyAllowOneCopy)
        return;
    // A copy that is ending takes no notice: this start runs once it has
    // ended. Another start may get there first, and is then the one to tell.
    const auto endIfAskedTo = [this] {
        if (!EndSessionSignalled())
            return;
        AppLog::GetInstance()->Printf(AppLog::kToFile, "This start was asked to end while it waited for the copy "
                                                       "that holds the instance lock: it ends without running");
        TellKeptAndLeaveTheLog();
        ExitWithCode(0);
    };
    HolderWait holder(mMutex);
    for (bool told = false;; told = true) {
        if (mNotifyMessage != 0 && SendMessageTimeoutA(HWND_BROADCAST, mNotifyMessage, 0, 0, SMTO_ABORTIFHUNG,
                                                       holder.MillisLeft(), nullptr) != 0) {
            // The log is the running copy's.
            AppLog::GetInstance()->Close();
            ExitWithCode(0);
        }
        endIfAskedTo();
        if (!told)
            AppLog::GetInstance()->Printf(AppLog::kToFile,
                                          "The copy that holds the instance lock took no notice of this start: "
                                          "waiting for it to end, up to %u s while it does nothing and %u s while "
                                          "it works",
                                          kRunningCopyEndMillis / 1000, kRunningCopyHangMillis / 1000);
        // Looked at once more when the time is up: a copy that has just
        // ended leaves the lock to this start.
        const bool timeUp = holder.MillisLeft() == 0;
        const bool held = WaitForSingleObject(mMutex, std::min(kLookAgainMillis, holder.MillisLeft())) == WAIT_OBJECT_0;
        endIfAskedTo();
        if (held) {
            AppLog::GetInstance()->Printf(AppLog::kToFile, "The copy that held the instance lock has ended: this "
                                                           "start runs");
            return;
        }
        if (timeUp)
            break;
        if (holder.Look())
            AppLog::GetInstance()->Printf(AppLog::kToFile, "Another copy has taken the instance lock: this start "
                                                           "waits for it as for the first");
    }
    // What holds the lock may have no window to bring forward (a copy of the
    // program left behind, or one that reads no messages): the person hears
    // why nothing shows.
    TellKeptAndLeaveTheLog();
    ShowFatalErrorA(mProductName + " is running already but shows no window. Wait for it to end, or end it, "
                                   "then start again.");
    ExitWithCode(1);
}

void LumoAppBase::TellKeptAndLeaveTheLog()
{
    AppLog* log = AppLog::GetInstance();
    log->TellKept();
    log->Close();
}

} // namespace Lumo
