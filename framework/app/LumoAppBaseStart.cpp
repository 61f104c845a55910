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
// How often the waiting start looks at the lock and at what its holder does,
// also while it waits for that holder's answer; it tells the holder found
// then, which may be another start that took the lock first.
constexpr uint32_t kLookAgainMillis = 250;

// What a start knows of the copy that holds the lock while it waits on it:
// when that copy was first told, and when it was last seen at work. A copy
// that takes the lock meanwhile is a new one, with time of its own; one the
// system does not show (in a process namespace of its own, say) may be at
// work, and is waited for as one.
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

    // Looks at the holder once the lock was found held.
    void Look()
    {
        HoldersSeen seen = LookAtHolders(mMutex);
        const uint32_t now = GetTickCount();
        if (seen.processes.empty()) {
            // Once, it may be a holder that has just ended; again, with the
            // lock still held between, it is one the system does not show.
            if (std::exchange(mUnseen, true) && !std::exchange(mSaidUnseen, true))
                AppLog::GetInstance()->Printf(AppLog::kToFile, "The system does not show which process holds the "
                                                               "instance lock: this start waits for it as for a copy "
                                                               "at work");
            mWorked = now;
            return;
        }
        mUnseen = false;
        if (seen.processes != mSeen.processes) {
            AppLog::GetInstance()->Printf(AppLog::kToFile, "Another copy has taken the instance lock: this start "
                                                           "waits for it as for the first");
            mTold = mWorked = now;
        } else if (seen.running && seen.ticks != mSeen.ticks) {
            mWorked = now;
        }
        mSeen = std::move(seen);
    }

private:
    HANDLE mMutex;
    HoldersSeen mSeen; // the last holder seen
    uint32_t mTold = GetTickCount();
    uint32_t mWorked = mTold;
    bool mUnseen = mSeen.processes.empty();
    bool mSaidUnseen = false;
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
        // Each look waits first for the holder's answer (a holder keeps the
        // notice it was handed, and is told once), then for the lock.
        const uint32_t look = std::min(kLookAgainMillis, holder.MillisLeft());
        const uint32_t begin = GetTickCount();
        if (mNotifyMessage != 0 &&
            SendMessageTimeoutA(HWND_BROADCAST, mNotifyMessage, 0, 0, SMTO_ABORTIFHUNG, look, nullptr) != 0) {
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
        const uint32_t answering = GetTickCount() - begin;
        const bool held = WaitForSingleObject(mMutex, look - std::min(look, answering)) == WAIT_OBJECT_0;
        endIfAskedTo();
        if (held) {
            AppLog::GetInstance()->Printf(AppLog::kToFile, "The copy that held the instance lock has ended: this "
                                                           "start runs");
            return;
        }
        // Also once the time is up: a copy that has just taken the lock has
        // time of its own.
        holder.Look();
        if (holder.MillisLeft() == 0)
            break;
    }
    // A holder that answers from now on finds no start to hand over.
    CloseHandle(std::exchange(mMutex, nullptr));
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
