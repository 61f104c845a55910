/*
 * Closes the field up after cells are emptied. Each line that must shift gets a LinePlacement: a
 * piece appears at the line's end while the line's blocks move run by run. The emptied blocks each
 * fall on their own track, and one removal track covers the range of detached blocks they occupy.
 * ProcessGroups builds the placements and passes each to PutPiece, which reserves its slot.
 * FinishGroupStep attaches their tracks, and FinishLinePlacement advances each one through
 * StepPieceBlocks as its move track finishes. mPendingBlockMoves counts unfinished placements;
 * when the last one ends, the new blocks are written into their cells and the level and any
 * requested undo learn that the field has settled.
 */
#include "game/board/play/CGameProcessor.h"

#include "game/board/RunnableSpeed.h"
#include "game/board/field/CCellRuns.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CLevelFlow.h"
#include "game/board/play/CBall.h"
#include "game/board/play/CBoardHost.h"
#include "game/board/play/CBonusHooks.h"
#include "game/data/animation/CAnimBase.h"
#include "game/data/animation/CAnimTrack.h"
#include "game/data/animation/CTrackBase.h"

#include <cstddef>
#include <vector>

namespace {

// An emptied block already in this shell state does not raise mLandingCount again; every block
// this step places gets it while the shell bonus is active.
constexpr int32_t kShellDone = 3;

} // namespace

void CGameProcessor::ProcessGroups(int32_t group, bool withoutTimer)
{
    CGameField& field = *mLinks.mField;
    CCellGrid& grid = field.Grid();
    CTrackBase& tracks = *mLinks.mTracks;
    const BallDef& ball = mLinks.mBall->Def();
    // A bonus's step may come while a landing's lines still close up: the
    // blocks of both arrive, and settle, once the last line has moved, and
    // the lines moving keep the entries and records their placements index.
    if (mPendingBlockMoves == 0) {
        field.CollectBlocks();
        mNewBlocks.clear();
    }
    // Where this call's blocks begin in mNewBlocks, so that placed below holds only them even
    // while an earlier landing's blocks are still listed.
    const size_t firstNew = mNewBlocks.size();

    CAnimTrack* removal = nullptr;
    size_t first = field.DetachedBlocks().size();
    if (!withoutTimer) {
        CAnimTrack* lineStart = nullptr;
        const float delaySpeed = RunnableSpeed(ball.mDelaySpeed);
        // PlanLineTiming takes 1 / delaySpeed off the settle time for this timer: a settle time of
        // 5 and a speed of 0.5 leave 3 for the lines.
        tracks.StartTimer(lineStart, 0.0f, delaySpeed, 1, true, &mPlayer);
        lineStart->mTurnBack = 0;
        StartProcess(kProcessLineStart, lineStart, true);
        mSettleTimer = mLinks.mBall->Times().mSettle;
        mStepDelaySpeed = delaySpeed;
        mLinks.mBall->SetBounce(ball.mGMatched, ball.mPMatched);
        // One idle track becomes the highlight of every block emptied in this step; it is set up
        // and attached as the block-removal process only after all lines are handled.
        removal = tracks.NewIdleInstance();
        first = field.DetachedBlocks().size();
        grid.ClearGroupCells(group);
    }

    grid.UpdateQueue();
    const int32_t direction = grid.Direction();
    CCellRuns* runs = CCellRuns::Current();
    const bool recording = runs && runs->Recording();
    if (recording)
        runs->PushRun(direction);

    // Directions 0 and 2 close the field up along columns, the others along rows.
    const bool columns = direction == 0 || direction == 2;
    for (int32_t line = 0; line < grid.LineCount(); ++line) {
        if (!(columns ? grid.CheckColumn(line) : grid.CheckRow(line)))
            continue;
        // A copy of the blocks this line lost, taken before ShiftQueue changes the grid; null
        // entries are skipped below.
        const std::vector<CFieldBlock*> emptied = grid.EmptiedBlocks();
        LinePlacement* placement = mGroupStore.Acquire();
        placement->mMoves = mChainStore.Acquire();
        placement->mMoves->mMoves.clear();
        placement->mMoves->mMoves.reserve(16);
        placement->mBlocks.clear();
        // ShiftQueue fills the line's moves, whose last entry places the piece, and its new
        // blocks, which stay first in mBlocks.
        grid.ShiftQueue(line, &placement->mMoves->mMoves, &placement->mBlocks);
        mNewBlocks.insert(mNewBlocks.end(), placement->mBlocks.begin(), placement->mBlocks.end());
        if (recording) {
            runs->OpenLine(line);
            for (CFieldBlock* block : emptied)
                if (block)
                    runs->AddEntry(*block);
        }
        // mBlocks later also holds the current run's blocks after this count, so the count marks
        // where the piece's own blocks end.
        placement->mNewBlocks = uint32_t(placement->mBlocks.size());
        ProcessSlot record;
        record.mKind = kProcessLinePlacement;
        record.SetObject(3, placement);
        PlanLineTiming(*placement);
        PutPiece(record);
        // Only a scoring landing's cells are taken here; a bonus step has already taken its
        // blocks.
        if (!withoutTimer)
            for (CFieldBlock* block : emptied) {
                if (!block)
                    continue;
                if (block->mShellState != kShellDone)
                    ++mLandingCount;
                FinishHover(*block);
                block->mHighlightTrack = removal;
                StartBlockFall(*block);
                block->mHighlightMode = 0;
                field.DetachBlock(block);
            }
        // Kept until FinishGroupStep attaches the placement's tracks; for a bonus step that
        // happens at the end of this call.
        mPlacementList.push_back(record);
    }

    CBonusHooks* bonuses = mLinks.mBonuses;
    const std::vector<CFieldBlock*> placed(mNewBlocks.begin() + std::ptrdiff_t(firstNew), mNewBlocks.end());
    if (!placed.empty() && bonuses && bonuses->ShellActive()) {
        for (CFieldBlock* block : placed)
            block->mShellState = kShellDone;
        // Once the counted landings reach the field's cell count, the shell bonus finishes.
        if (mLandingCount >= field.CellCount())
            bonuses->ShellFinish();
    }

    if (!withoutTimer) {
        if (const CAnimTrack* fading = tracks.Definition(field.FadingTrack()))
            CAnimTrack::CopyDefinition(removal, *fading);
        removal->mTime = 0.0f;
        removal->mRunning = 1;
        // Started unattached so that the repeat count can be raised to at least one first; words 3
        // and 4 hold the half-open range [first, end) of detached blocks.
        ProcessSlot& slot = StartProcess(kProcessBlockRemoval, removal, false);
        slot.SetWord(3, intptr_t(first));
        slot.SetWord(4, intptr_t(field.DetachedBlocks().size()));
        if (removal->mRepeatCount < 1)
            removal->mRepeatCount = 1;
        mPlayer.Attach(removal);
    }

    grid.MarkPlacedBlocks(placed);
    ShowFieldCompletion();
    if (recording)
        runs->RefreshFromField(grid);
    // With no line-start timer, nothing else would attach the placements' tracks, so they start at
    // once with no overshoot.
    if (withoutTimer)
        FinishGroupStep(0.0f);
}

void CGameProcessor::ShowFieldCompletion()
{
    if (mLinks.mLevel && mLinks.mLevel->ScoringMode() == 1 && mLinks.mHost)
        mLinks.mHost->SetCompletion(mLinks.mField->Grid().ColourShare(mLinks.mField->ReservedColour()));
}

void CGameProcessor::SetStepTiming(float settleTimer, float delaySpeed)
{
    mSettleTimer = settleTimer;
    mStepDelaySpeed = delaySpeed;
}

// ProcessGroups without a timer leaves the settle time and delay speed as they are, yet
// PlanLineTiming reads them, so they are set first.
void CGameProcessor::StepAfterBonus(float settleTimer, float delaySpeed)
{
    SetStepTiming(settleTimer, delaySpeed);
    ProcessGroups(0, true);
}

void CGameProcessor::StartBlockFall(CFieldBlock& block)
{
    CGameField& field = *mLinks.mField;
    CAnimTrack* track = mLinks.mTracks->NewIdleInstance();
    if (const CAnimTrack* falling = mLinks.mTracks->Definition(field.FallingTrack()))
        CAnimTrack::CopyDefinition(track, *falling);
    track->mTime = 0.0f;
    track->mRunning = 1;
    // Each falling block gets its own random speed.
    track->mSpeed = field.RandomFallSpeed();
    block.mMotionTrack = track;

    const std::vector<BlockDef>& defs = field.BlockDefs();
    CAnimInstance* fall = nullptr;
    // A colour outside the block definitions gets no fall animation; colours 0 and 2 take
    // mFallAnim2, all others mFallAnim1.
    if (block.mColour >= 0 && size_t(block.mColour) < defs.size()) {
        const BlockDef& def = defs[size_t(block.mColour)];
        fall = mLinks.mAnims->CreateInstance(block.mColour == 0 || block.mColour == 2 ? def.mFallAnim2
                                                                                       : def.mFallAnim1,
                                             &mPlayer);
    }
    block.mColourAnim = fall;

    // Slot words: 2 is the block, 3 its fall track, 4 the colour animation or null.
    ProcessSlot& slot = StartProcess(kProcessBlockFall, track, true);
    slot.SetObject(2, &block);
    slot.SetObject(3, track);
    slot.SetObject(4, fall);
    if (fall && fall->mTrack) {
        fall->mTrack->mRunning = 1;
        fall->mTrack->mTime = 0.0f;
        // The animation's track carries the same slot index as the fall track.
        fall->mTrack->mOwnerTag = track->mOwnerTag;
        mPlayer.Attach(fall->mTrack);
    }
}

// Only detaches both tracks and frees the slot; the fall track stays on the block as mMotionTrack
// until FinishBlockRemoval frees it.
void CGameProcessor::FinishBlockFall(int32_t slot)
{
    const ProcessSlot& process = mSlots[size_t(slot)];
    CAnimTrack* track = process.Object<CAnimTrack>(3);
    CAnimInstance* fall = process.Object<CAnimInstance>(4);
    for (CAnimTrack* owned : {track, fall ? fall->mTrack : nullptr})
        if (owned) {
            mPlayer.Detach(owned);
            owned->mOwnerTag = kNone;
        }
    FreeSlot(slot);
}

void CGameProcessor::FinishBlockRemoval(int32_t first, int32_t end)
{
    CGameField& field = *mLinks.mField;
    for (int32_t r = first; r < end; ++r) {
        CFieldBlock* block = field.TakeDetachedBlock(r);
        if (!block)
            continue;
        if (CAnimTrack* fall = block->mMotionTrack) {
            // A fall still running when the removal ends is stopped first, so its slot is freed
            // before the track goes back to the pool.
            if (fall->mAttached)
                StopProcess(fall);
            mLinks.mTracks->FreeInstance(fall);
        }
        if (block->mColourAnim)
            mLinks.mAnims->ReleaseInstance(block->mColourAnim);
        block->mMotionTrack = nullptr;
        block->mHighlightTrack = nullptr;
        block->mColourAnim = nullptr;
        field.RemoveBlock(block);
    }
}

// Each block that arrived since the field was last at rest goes into the record at row * width +
// column; row 2, column 3 on a width of 8 is cell 19.
void CGameProcessor::SettleNewBlocks()
{
    CGameField& field = *mLinks.mField;
    for (CFieldBlock* block : mNewBlocks) {
        block->mMotionTrack = nullptr;
        block->mHighlightTrack = nullptr;
        field.Record(block->mRow * field.Width() + block->mColumn).mBlock = block;
    }
}

void CGameProcessor::PlanLineTiming(LinePlacement& placement) const
{
    const size_t n = placement.mMoves->mMoves.size();
    // The lines get the settle time less the line-start delay, at least 1. The negated test also
    // turns a NaN, or the infinite reciprocal of a delay speed of 0, into 1.
    float duration = mSettleTimer - 1.0f / mStepDelaySpeed;
    if (!(duration >= 1.0f))
        duration = 1.0f;
    placement.mDuration = duration;
    // The last move is the piece's entry, not a run, so n moves split the duration into n - 1
    // intervals: a duration of 3 over 4 moves gives interval 1 and step speed 1.
    placement.mStepInterval = n > 1 ? duration / float(n - 1) : duration;
    placement.mStepSpeed = 1.0f / placement.mStepInterval;
    placement.mCarried = 0.0f;
    placement.mSkipped = 0;
}

void CGameProcessor::PutPiece(ProcessSlot& record)
{
    CGameField& field = *mLinks.mField;
    LinePlacement& placement = *record.Object<LinePlacement>(3);
    const std::vector<MoveRecord>& moves = placement.mMoves->mMoves;
    // The placement needs at least one move, read with back().
    const MoveRecord& entry = moves.back();
    placement.mAppearTrack = mLinks.mTracks->NewIdleInstance();
    field.MakeBlockAt(entry.mC, entry.mD, entry.mE, entry.mF, int32_t(placement.mNewBlocks), placement.mAppearTrack,
                      true);
    // Attached from last to first.
    for (uint32_t i = placement.mNewBlocks; i > 0; --i)
        field.AttachPieceBlocks(placement.mBlocks[i - 1]);
    record.mKind = kProcessLinePlacement;
    placement.mNextMove = 0;
    const int32_t index = NewSlot(kProcessLinePlacement);
    // Only a placement with runs to step gets a move track, which is timed so that each run takes
    // one interval.
    if (moves.size() > 1) {
        CAnimTrack* track = mLinks.mTracks->NewIdleInstance();
        track->mTime = 0.0f;
        track->mRepeatCount = 1;
        track->mRestart = 0;
        track->mRunning = 1;
        track->mSpeed = placement.mStepSpeed;
        track->mOwnerTag = index;
        track->mPlayer = &mPlayer;
        placement.mMoveTrack = track;
        placement.mAppearDone = 0;
    } else {
        placement.mMoveTrack = nullptr;
    }
    CAnimTrack* appear = placement.mAppearTrack;
    appear->mTime = 0.0f;
    appear->mRepeatCount = 1;
    appear->mRestart = 0;
    appear->mRunning = 1;
    // The appear track runs over the whole duration: a duration of 3 gives speed one third.
    appear->mSpeed = 1.0f / placement.mDuration;
    appear->mOwnerTag = index;
    appear->mPlayer = &mPlayer;
    // The slot is counted as pending now, but its tracks are attached only by FinishGroupStep.
    mSlots[size_t(index)] = record;
    ++mPendingBlockMoves;
}

void CGameProcessor::FinishGroupStep(float overshoot)
{
    CGameField& field = *mLinks.mField;
    for (const ProcessSlot& record : mPlacementList) {
        LinePlacement& placement = *record.Object<LinePlacement>(3);
        const MoveRecord& entry = placement.mMoves->mMoves.back();
        if (placement.mMoveTrack) {
            placement.mCarried = overshoot;
            mPlayer.Attach(placement.mMoveTrack);
            // An entry for the shifting blocks: a nonzero mE takes a row's length, otherwise a
            // column's, less the new blocks, which fill the line's first mNewBlocks cells.
            const int32_t length = entry.mE != 0 ? field.Width() : field.Height();
            LineEntry* moving = field.MakeBlockAt(0, 0, entry.mE, entry.mF, length - int32_t(placement.mNewBlocks),
                                                  placement.mMoveTrack, false);
            moving->mStartColumn = int32_t(placement.mNewBlocks);
            moving->mStartRow = 0;
            // The entry just made, later read by StepPieceBlocks through LineEntryAt.
            placement.mLineEntry = int32_t(field.LineEntries().size()) - 1;
            StepPieceBlocks(placement);
        }
        placement.mAppearTrack->mTime = overshoot;
        mPlayer.Attach(placement.mAppearTrack);
    }
    mPlacementList.clear();
}

void CGameProcessor::StepPieceBlocks(LinePlacement& placement)
{
    CGameField& field = *mLinks.mField;
    const std::vector<MoveRecord>& moves = placement.mMoves->mMoves;
    const uint32_t n = uint32_t(moves.size());
    std::vector<MovingBlock>& movingBlocks = field.MovingBlocks();
    // Each pass first lands the run that just ended, then begins the next; only moves[0] to
    // moves[n - 2] are ever stepped.
    for (;;) {
        if (placement.mNextMove >= n)
            return;
        LineEntry& entry = field.LineEntryAt(placement.mLineEntry);
        // From the second move on, the finished run's blocks, kept in mBlocks after the new blocks
        // and in the moving records from mFirstMoving, go into their target cells; a source's
        // mLeaving is cleared only if it still names that block.
        if (placement.mNextMove > 0) {
            size_t record = size_t(entry.mFirstMoving);
            for (size_t i = placement.mNewBlocks; i < placement.mBlocks.size(); ++i, ++record) {
                CFieldBlock* block = placement.mBlocks[i];
                MovingBlock& moving = movingBlocks[record];
                if (moving.mCell >= 0 && field.Record(moving.mCell).mLeaving == block)
                    field.Record(moving.mCell).mLeaving = nullptr;
                block->mMotionTrack = nullptr;
                field.Record(block->mRow * field.Width() + block->mColumn).mBlock = block;
            }
        }
        ++placement.mNextMove;
        placement.mSkipped = 0;
        // Reaching n means every run has landed.
        if (placement.mNextMove >= n)
            return;
        const MoveRecord& run = moves[placement.mNextMove - 1];
        entry.mEntered = 0;
        placement.mBlocks.resize(placement.mNewBlocks);
        // Each block in columns [mA, mC) and rows [mB, mD) moves by (mE, mF) cells; its source
        // cell keeps it as mLeaving while it moves.
        for (int32_t c = run.mA; c < run.mC; ++c)
            for (int32_t r = run.mB; r < run.mD; ++r) {
                const int32_t cell = r * field.Width() + c;
                CellRecord& source = field.Record(cell);
                CFieldBlock* block = source.mBlock;
                if (!block)
                    continue;
                block->mColumn = c + run.mE;
                block->mRow = r + run.mF;
                source.mLeaving = block;
                source.mBlock = nullptr;
                MovingBlock& moving = movingBlocks[size_t(entry.mFirstMoving + entry.mEntered)];
                moving = MovingBlock{cell, block, source.mScreenX, source.mScreenY};
                ++entry.mEntered;
                placement.mBlocks.push_back(block);
            }
        // Time carried past a whole interval skips a run's animation: with interval 0.5 and 1.2
        // carried, two runs land at once and the third starts at time 0.2.
        if (placement.mCarried > placement.mStepInterval) {
            placement.mSkipped = 1;
            placement.mCarried -= placement.mStepInterval;
            continue;
        }
        CAnimTrack* track = placement.mMoveTrack;
        track->mRunning = 1;
        track->mRepeatCount = 1;
        track->mTime = placement.mCarried;
        track->mSpeed = placement.mStepSpeed;
        const FieldPoint offset =
            field.FieldToScreen({float(run.mE) * field.StepX(), float(run.mF) * field.StepY()});
        // The stepper moves the entry by the run's offset in screen units.
        entry.mStepper.Init(TruncateToInt(offset.mX), TruncateToInt(offset.mY));
        return;
    }
}

// Either of a placement's tracks can arrive here; the placement is freed only once the appear
// track is done and no move track remains.
void CGameProcessor::FinishLinePlacement(CAnimTrack& track, int32_t slot)
{
    LinePlacement& placement = *mSlots[size_t(slot)].Object<LinePlacement>(3);
    if (&track == placement.mMoveTrack) {
        placement.mCarried = track.mOvershoot;
        if (placement.mNextMove < placement.mMoves->mMoves.size())
            StepPieceBlocks(placement);
        // Dropping the move track after the last run is what the check below reads as moves
        // finished.
        if (placement.mNextMove >= placement.mMoves->mMoves.size()) {
            mLinks.mTracks->FreeInstance(placement.mMoveTrack);
            placement.mMoveTrack = nullptr;
        }
    } else if (&track == placement.mAppearTrack) {
        placement.mAppearDone = 1;
    }
    if (!placement.mAppearDone || placement.mMoveTrack)
        return;
    mLinks.mTracks->FreeInstance(placement.mAppearTrack);
    placement.mAppearTrack = nullptr;
    mChainStore.Release(placement.mMoves);
    placement.mMoves = nullptr;
    mGroupStore.Release(&placement);
    FreeSlot(slot);
    // Only the last pending placement settles the field.
    if (--mPendingBlockMoves != 0)
        return;
    mLinks.mBall->RestoreBounce();
    SettleNewBlocks();
    mLinks.mField->CollectBlocks();
    if (mLinks.mLevel)
        mLinks.mLevel->OnFieldSettled();
    // An undo requested while the lines moved can start only now.
    if (mUndoRequest && !StartUndo())
        DropUndo();
    mBlockLinksCleared = false;
    mUndoRequest = false;
}
