/*
 * Runs the board's timed processes: each one is a slot in mSlots with a kind, tied to an animation
 * track whose mOwnerTag holds the slot index. DispatchFinished advances mPlayer, drains level
 * points and hands every track that finished to the mFinished handler registered for its slot's
 * kind. SetState moves between game states; most state changes start the delay timer, and its
 * finish runs WaitForSettle. WaitForSettle stops the processes it may cut short, waits on busy
 * ones and then lets the level flow take the new state through HandleState. Init must run before
 * any of this, since SetState and the handlers use the tracks it creates.
 */
#include "game/board/play/CGameProcessor.h"

#include "framework/app/LumoAppBase.h"
#include "framework/core/AppLog.h"
#include "framework/core/RandomNumber.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CLevelFlow.h"
#include "game/board/play/CBall.h"
#include "game/board/play/CBoardHost.h"
#include "game/board/play/CBonusHooks.h"
#include "game/data/CGameConfig.h"
#include "game/data/animation/CAnimBase.h"
#include "game/data/animation/CAnimTrack.h"
#include "game/data/animation/CTrackBase.h"
#include "game/data/pictures/CImageTable.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Start value and speed handed to StartTimer for the delay timer that ResetAndDelay starts.
constexpr float kDelayStart = 0.9f;
constexpr float kDelaySpeed = 0.1f;
// Motion bits taken off the ball when play is put to rest; ResetAndDelay then sets it frozen and
// held.
constexpr uint32_t kBallResetBits = CBall::kBouncing | CBall::kRising | CBall::kFalling | CBall::kFlying |
                                    CBall::kCarried | CBall::kLanded;

// Kinds are indexes into mHandlers, so only this range is registered or dispatched.
bool ValidKind(int32_t kind) { return kind >= kProcessCellHover && kind <= kProcessUndo; }

} // namespace

CGameProcessor::CGameProcessor(const ProcessorLinks& links) : mLinks(links) {}

CGameProcessor::~CGameProcessor() = default;

// The release handler is set first so field releases reach this processor as soon as processes
// run.
void CGameProcessor::Init()
{
    CTrackBase& tracks = *mLinks.mTracks;
    if (mLinks.mField)
        mLinks.mField->SetReleaseHandler(this);
    // Three idle tracks owned for the whole run; Shutdown frees them.
    for (CAnimTrack** owned : {&mDelayTimer, &mHazardCheck, &mComboWindow})
        *owned = tracks.NewIdleInstance();
    const CGameConfig::Values& config = CGameConfig::live;
    const int32_t definitions[3] = {config.ctrlHazardEnergy, config.ctrlHazardTime, config.ctrlHazardBall};
    // Each hazard track is started once from its configured definition and plays a single time.
    for (size_t i = 0; i < mHazardTracks.size(); ++i) {
        mHazardTracks[i] = tracks.NewIdleInstance();
        tracks.StartTrack(mHazardTracks[i], definitions[i], false, &mPlayer);
        mHazardTracks[i]->mRepeatCount = 1;
    }
    mComboWindow->mRepeatCount = 1;
    // The combo window gets its slot here but is not attached; SetState and its own handler attach
    // and detach it.
    StartProcess(kProcessComboWindow, mComboWindow, false);
    mUndoCurve.mChannels = 4;
    // Eight values for four channels, two rows: every channel starts at 1 and only the fourth ends
    // at 0.
    mUndoCurve.mValues = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    mNewBlocks.reserve(64);
    SetUpPopupStrip();
    RegisterOwnKinds();
}

void CGameProcessor::Shutdown()
{
    // The field stops reporting releases before the tracks the handlers use are freed.
    if (mLinks.mField)
        mLinks.mField->SetReleaseHandler(nullptr);
    RemoveArrows();
    CTrackBase& tracks = *mLinks.mTracks;
    // Every owned pointer is set to null after freeing, so a second Shutdown frees nothing twice.
    for (CAnimTrack** owned : {&mDelayTimer, &mHazardCheck, &mComboWindow, &mHazardTracks[0], &mHazardTracks[1],
                               &mHazardTracks[2], &mUndoTimer, &mBallFadeTimer}) {
        if (*owned)
            tracks.FreeInstance(*owned);
        *owned = nullptr;
    }
    if (mLinks.mImages)
        mLinks.mImages->FreeStrip(mStrip);
    Log("Chainstore Capacity=%d, occupied=%d", int32_t(mChainStore.Size()), int32_t(mChainStore.Used()));
    Log("Groupstore Capacity=%d, occupied=%d", int32_t(mGroupStore.Size()), int32_t(mGroupStore.Used()));
}

void CGameProcessor::RegisterKind(int32_t kind, ProcessHandler handler)
{
    // A kind outside the range is dropped without a message.
    if (ValidKind(kind))
        mHandlers[size_t(kind)] = std::move(handler);
}

// Tells WaitForSettle what to do with a live track: kStop ones are cut short, kBusy ones make it
// wait, and kPass ones, including every kind not listed, are left running.
CGameProcessor::SettleClass CGameProcessor::SettleClassOf(int32_t kind)
{
    switch (kind) {
    case kProcessCellHover:
    case kProcessBonusTimer:
    case kProcessSniper:
    case kProcessShadowBall:
    case kProcessShell:
    case kProcessTimeBonus:
    case kProcessHidePanelPiece:
    case kProcessShowPanelPiece:
    case kProcessHazardCheck:
    case kProcessCrazyLevel:
        return SettleClass::kStop;
    case kProcessBlockBump:
    case kProcessLinePlacement:
    case kProcessBlockFall:
    case kProcessLineStart:
    case kProcessBlockRemoval:
    case kProcessBonusFade:
    case kProcessRandomizeRing:
    case kProcessRandomizeColours:
    case kProcessShellFrame:
    case kProcessPowerBall:
    case kProcessBomb:
    case kProcessSuperBonus:
    case kProcessBonusBanner:
    case kProcessUndo:
    case kProcessScorePopup:
        return SettleClass::kBusy;
    default:
        return SettleClass::kPass;
    }
}

int32_t CGameProcessor::NewSlot(int32_t kind)
{
    // The allocator hands back a freed index or the next new one; only the new one needs the
    // vector to grow.
    const int32_t index = mIndices.Allocate();
    if (size_t(index) == mSlots.size())
        mSlots.emplace_back();
    // The whole slot is reset, so no word or object from an earlier process carries over.
    mSlots[size_t(index)] = ProcessSlot{};
    mSlots[size_t(index)].mKind = kind;
    return index;
}

ProcessSlot& CGameProcessor::StartProcess(int32_t kind, CAnimTrack* track, bool attach)
{
    const int32_t index = NewSlot(kind);
    // The tag is the only link from track to slot; DispatchFinished and WaitForSettle find the
    // kind through it.
    track->mOwnerTag = index;
    if (attach)
        mPlayer.Attach(track);
    // The reference holds only until a later NewSlot grows mSlots.
    return mSlots[size_t(index)];
}

ProcessSlot& CGameProcessor::StartProcessWith(int32_t kind, const ProcessSlot& record, CAnimTrack* track)
{
    ProcessSlot& slot = StartProcess(kind, track, true);
    // The copy overwrites the kind as well, so it is set again after.
    slot = record;
    slot.mKind = kind;
    return slot;
}

void CGameProcessor::FreeSlot(int32_t slot)
{
    // Negative tags, unknown indexes and slots already free are ignored, so stopping a process
    // twice releases its index once.
    if (slot < 0 || size_t(slot) >= mSlots.size() || mSlots[size_t(slot)].mKind == kProcessFree)
        return;
    mSlots[size_t(slot)] = ProcessSlot{};
    mIndices.Release(slot);
}

void CGameProcessor::StopProcess(CAnimTrack* track)
{
    FreeSlot(track->mOwnerTag);
    mPlayer.Detach(track);
    // With the tag at kNone, a later finish or stop of this track finds no slot.
    track->mOwnerTag = kNone;
}

void CGameProcessor::StopExplosionAnim(CAnimTrack& track)
{
    const int32_t slot = track.mOwnerTag;
    // Word 3 holds the popup record; it is read before StopProcess clears the slot.
    const int32_t record = slot >= 0 && size_t(slot) < mSlots.size() ? int32_t(mSlots[size_t(slot)].Word(3)) : kNone;
    StopProcess(&track);
    CGameField& field = *mLinks.mField;
    // The record is checked against the field's popup count before its animation is released.
    if (record >= 0 && record < field.PopupCount() && field.Popup(record).mAnim && mLinks.mAnims)
        mLinks.mAnims->ReleaseInstance(field.Popup(record).mAnim);
    field.RemovePopupRecord(record);
}

void CGameProcessor::StopExplosionAnims()
{
    const CAnimTrack* handled = nullptr;
    size_t i = 0;
    // Each stop changes mActive, so the scan begins again at 0 after it.
    while (i < mPlayer.mActive.size()) {
        CAnimTrack* track = mPlayer.mActive[i];
        const int32_t slot = track->mOwnerTag;
        if (slot < 0 || size_t(slot) >= mSlots.size() || mSlots[size_t(slot)].mKind != kProcessFinalOutro) {
            ++i;
            continue;
        }
        // A track that stays after its own removal would loop for ever.
        if (track == handled)
            return;
        handled = track;
        StopExplosionAnim(*track);
        i = 0;
    }
}

void CGameProcessor::RestartTimer(CAnimTrack* track, float time)
{
    // A single run from the given time; WaitForSettle uses time 0 to check again after one delay.
    track->mTime = time;
    track->mRunning = 1;
    track->mRepeatCount = 1;
    mPlayer.ClearFinished(track);
}

bool CGameProcessor::BonusAtWork() const
{
    // True while a bomb, powerball or randomizer process holds a slot.
    return std::any_of(mSlots.begin(), mSlots.end(), [](const ProcessSlot& slot) {
        return slot.mKind == kProcessBomb || slot.mKind == kProcessPowerBall ||
               slot.mKind == kProcessRandomizeRing || slot.mKind == kProcessRandomizeColours;
    });
}

int32_t CGameProcessor::LiveProcesses() const
{
    int32_t live = 0;
    for (const ProcessSlot& slot : mSlots)
        live += slot.mKind != kProcessFree;
    return live;
}

void CGameProcessor::SetDrain(bool on, float rate)
{
    mDrainOn = on;
    mDrainRate = rate;
    // The leftover fraction of an earlier drain is dropped.
    mDrainAccumulator = 0.0f;
}

void CGameProcessor::PlaySound(int32_t id)
{
    if (mLinks.mApp)
        mLinks.mApp->PlaySoundById(id);
}

void CGameProcessor::Log(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Lumo::AppLog::GetInstance()->Printf(Lumo::AppLog::kToFile, "%s", text);
}

void CGameProcessor::DispatchFinished(float dt)
{
    // The player updates first, so tracks that finish in this step are handled in this step.
    mPlayer.Update(dt);
    // The settle timer counts down only while block moves are pending.
    if (mPendingBlockMoves != 0)
        mSettleTimer -= dt;
    DrainPoints(dt);

    // Follow-ups may take tracks off the list, never put any on it.
    for (size_t i = 0; i < mPlayer.mFinished.size(); ++i) {
        CAnimTrack* track = mPlayer.mFinished[i];
        if (!track)
            continue;
        track->mFinishedIndex = kNone;
        mPlayer.mFinished[i] = nullptr;
        const int32_t slot = track->mOwnerTag;
        // A track stopped earlier has kNone as its tag and gets no handler.
        if (slot < 0 || size_t(slot) >= mSlots.size())
            continue;
        const int32_t kind = mSlots[size_t(slot)].mKind;
        if (!ValidKind(kind) || !mHandlers[size_t(kind)].mFinished)
            continue;
        mHandlers[size_t(kind)].mFinished(*track, slot);
    }
    mPlayer.mFinished.clear();
}

void CGameProcessor::DrainPoints(float dt)
{
    // Points drain only in play (state 0) and stop while a time bonus runs.
    if (!mDrainOn || mState != 0 || (mLinks.mBonuses && mLinks.mBonuses->TimeBonusRunning()))
        return;
    mDrainAccumulator += mDrainRate * dt;
    // A rate that makes the sum infinite or NaN resets it instead of draining.
    if (!std::isfinite(mDrainAccumulator)) {
        mDrainAccumulator = 0.0f;
        return;
    }
    // Only whole points leave. Rate 2.5 over dt 0.5 adds 1.25: 1 point is taken and 0.25 stays for
    // the next step.
    const float whole = std::floor(mDrainAccumulator);
    if (whole <= 0.0f)
        return;
    // The fraction is used up even when the game mode drains nothing.
    mDrainAccumulator -= whole;
    CLevelFlow* level = mLinks.mLevel;
    if (!level || level->GameMode() == 2)
        return;
    const int32_t points = level->Points();
    // Never more than the level holds: 5 due from 3 points takes 3 and leaves 0; at 0 or fewer
    // points nothing is taken.
    const int32_t taken = whole < float(points) ? int32_t(whole) : points;
    level->SetPoints(points - (taken > 0 ? taken : 0));
    level->UpdateProgressBar();
    level->SetChanged();
}

void CGameProcessor::SetState(int32_t state, bool force)
{
    const int32_t previous = mState;
    mState = state;
    CBoardHost* host = mLinks.mHost;
    switch (state) {
    case 0:
        if (host)
            host->LogInstanceStats("PR: ");
        mUndoRequest = false;
        StopDelay();
        // The host resumes play and the bonus flags clear only on a forced change or in game mode
        // 1.
        if (force || (mLinks.mLevel && mLinks.mLevel->GameMode() == 1)) {
            if (host)
                host->ResumePlay();
            if (mLinks.mField)
                mLinks.mField->Effects().mBonusInAction = 0;
            mBusy = 0;
            if (mLinks.mBonuses)
                mLinks.mBonuses->ForgetLastSample();
        }
        break;
    case 1:
        ResetAndDelay(state, force);
        break;
    case 2:
        if (host)
            host->LogInstanceStats("LD: ");
        // A combo still open when play stops is scored before its window is detached.
        if (mComboWindow->mAttached && previous == 0) {
            ApplyPendingCombo();
            mPlayer.Detach(mComboWindow);
        }
        ResetAndDelay(state, force);
        break;
    case 3:
    case 4:
    case 5:
        if (host) {
            host->LogInstanceStats(state == 3 ? "\nIN: " : "OU: ");
            host->PutToRest();
        }
        StopDelay();
        // Intro and outro pick a random sequence, offset by 1 for the intro and by 6 for the
        // outro.
        if (mLinks.mLevel) {
            if (state == 3)
                mLinks.mLevel->StartIntro(Lumo::RandomNumber(3) + 1);
            else if (state == 4)
                mLinks.mLevel->StartOutro(Lumo::RandomNumber(3) + 6);
            else
                mLinks.mLevel->StartFinalOutro();
        }
        break;
    case 6:
        // Score popups are finished before the delay starts.
        FinishScorePopups();
        ResetAndDelay(state, force);
        break;
    default:
        break;
    }
}

void CGameProcessor::StopDelay()
{
    if (mDelayTimer->mAttached)
        StopProcess(mDelayTimer);
}

void CGameProcessor::ResetAndDelay(int32_t state, bool force)
{
    // The field is put to rest in game mode 1, in states 1 and 6, or when forced; other changes
    // only wait out the delay.
    const bool mapGame = mLinks.mLevel && mLinks.mLevel->GameMode() == 1;
    if (mapGame || state == 1 || state == 6 || force) {
        if (mLinks.mHost)
            mLinks.mHost->PutToRest();
        if (mLinks.mBall) {
            mLinks.mBall->ClearState(kBallResetBits);
            mLinks.mBall->SetState(CBall::kFrozen | CBall::kHeld);
        }
        if (mLinks.mBonuses)
            mLinks.mBonuses->ClearFieldBonuses(false);
        mBusy = 1;
    }
    // A change made while the delay runs shares that delay rather than starting a second one.
    if (!mDelayTimer->mAttached) {
        mLinks.mTracks->StartTimer(mDelayTimer, kDelayStart, kDelaySpeed, 1, true, &mPlayer);
        StartProcess(kProcessDelay, mDelayTimer, true);
    }
}

void CGameProcessor::WaitForSettle()
{
    // When not acting, every track passes and the level takes the state at once.
    const bool acting = (mLinks.mLevel && mLinks.mLevel->GameMode() == 1) || mState == 1 || mState == 6;
    CAnimTrack* stopped = nullptr;
    size_t i = 0;
    while (i < mPlayer.mActive.size()) {
        CAnimTrack* track = mPlayer.mActive[i];
        const int32_t slot = track->mOwnerTag;
        const int32_t kind = slot >= 0 && size_t(slot) < mSlots.size() ? mSlots[size_t(slot)].mKind : 0;
        Log("[%d] tag=%d pid=%d", kind, slot, int32_t(i));
        SettleClass settle = SettleClassOf(kind);
        // In state 2 a score popup may go on running.
        if (kind == kProcessScorePopup && mState == 2)
            settle = SettleClass::kPass;
        if (!acting || settle == SettleClass::kPass) {
            ++i;
            continue;
        }
        // A busy process, or a track still active after its own stop, makes the check run again
        // after one more delay.
        if (settle == SettleClass::kBusy || track == stopped) {
            Log("\t[%d]", kind);
            RestartTimer(mDelayTimer, 0.0f);
            return;
        }
        // A kind without a stop handler is simply stopped; the handler may instead tidy its own
        // objects.
        const ProcessHandler& handler = mHandlers[size_t(kind)];
        if (handler.mStop)
            handler.mStop(*track, slot);
        else
            StopProcess(track);
        stopped = track;
        // A stop may take other tracks off mActive, so the scan begins again.
        i = 0;
    }
    Log("change done");
    // All settled: the delay slot is released before HandleState, which may start a new delay.
    StopProcess(mDelayTimer);
    if (mLinks.mLevel)
        mLinks.mLevel->HandleState();
    if (mLinks.mHost)
        mLinks.mHost->LogInstanceStats("AG: ");
}

void CGameProcessor::RegisterOwnKinds()
{
    // Each kind gets a finish handler and an optional stop handler used by WaitForSettle.
    RegisterKind(kProcessCellHover, {[this](CAnimTrack& track, int32_t slot) { FinishHoverTrack(track, slot); },
                                     [this](CAnimTrack&, int32_t slot) {
                                         // The stop handler ends the hover of the block held in
                                         // word 2 and frees the slot.
                                         if (CFieldBlock* block = mSlots[size_t(slot)].Object<CFieldBlock>(2))
                                             FinishHover(*block);
                                         FreeSlot(slot);
                                     }});
    RegisterKind(kProcessLinePlacement,
                 {[this](CAnimTrack& track, int32_t slot) { FinishLinePlacement(track, slot); }, {}});
    RegisterKind(kProcessBlockFall, {[this](CAnimTrack&, int32_t slot) { FinishBlockFall(slot); }, {}});
    RegisterKind(kProcessLineStart, {[this](CAnimTrack& track, int32_t) {
                                         // The overshoot is read before the track is freed.
                                         const float overshoot = track.mOvershoot;
                                         StopProcess(&track);
                                         mLinks.mTracks->FreeInstance(&track);
                                         FinishGroupStep(overshoot);
                                     },
                                     {}});
    RegisterKind(kProcessBlockRemoval, {[this](CAnimTrack& track, int32_t slot) {
                                            // The slot's words 3 and 4 give the range to remove;
                                            // they are read before StopProcess clears the slot.
                                            const int32_t first = int32_t(mSlots[size_t(slot)].Word(3));
                                            const int32_t end = int32_t(mSlots[size_t(slot)].Word(4));
                                            StopProcess(&track);
                                            mLinks.mTracks->FreeInstance(&track);
                                            FinishBlockRemoval(first, end);
                                        },
                                        {}});
    RegisterKind(kProcessUndo, {[this](CAnimTrack& track, int32_t) { FinishUndo(track); }, {}});
    RegisterKind(kProcessBlockBump, {[this](CAnimTrack& track, int32_t slot) { FinishBlockBump(track, slot); }, {}});
    RegisterKind(kProcessComboWindow, {[this](CAnimTrack& track, int32_t) {
                                           // Outside play the window stays as it is; SetState(2)
                                           // scores it.
                                           if (mState != 0)
                                               return;
                                           // Rewound and running again for the next combo, then
                                           // detached until that combo starts it.
                                           track.mTime = 0.0f;
                                           track.mRunning = 1;
                                           ApplyPendingCombo();
                                           mPlayer.Detach(&track);
                                       },
                                       {}});
    RegisterKind(kProcessScorePopup, {[this](CAnimTrack& track, int32_t) { FinishScorePopup(track); }, {}});
    RegisterKind(kProcessHazardCheck, {[this](CAnimTrack& track, int32_t) { FinishHazardCheck(track); }, {}});
    RegisterKind(kProcessDelay, {[this](CAnimTrack&, int32_t) { WaitForSettle(); }, {}});
    RegisterKind(kProcessHazardBall, {[this](CAnimTrack& track, int32_t) {
                                          // The hazard ball ends only once its track has stopped
                                          // running.
                                          if (track.mRunning)
                                              return;
                                          if (mLinks.mBall)
                                              mLinks.mBall->SetHazardTrack(nullptr);
                                          StopProcess(&track);
                                      },
                                      {}});
    RegisterPanelPieceKinds();
}
