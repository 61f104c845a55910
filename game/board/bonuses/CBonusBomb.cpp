/*
 * Runs the bomb bonus: a landing block that carries it takes the 3 x 3 area around it, waits,
 * plays an explosion, bursts the area's blocks into particles and scores them. Init hooks Update
 * to the processor's kProcessBomb kind and Activate to the bonus effect. Activate starts the stage
 * track in kWaiting; each time it fires, Update calls StartDestruction, which sets kDestroying,
 * and then Destroy. Destroy and the explosion's end each call Finish only once the other's track
 * is detached, so Finish runs once, after both, and returns to kIdle.
 */
#include "game/board/bonuses/CBonusBomb.h"

#include "framework/app/LumoAppBase.h"
#include "game/board/CFieldActivity.h"
#include "game/board/bonuses/BonusId.h"
#include "game/board/bonuses/BonusRecord.h"
#include "game/board/bonuses/CBonusBase.h"
#include "game/board/bonuses/CFieldBonuses.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CBonusLevel.h"
#include "game/board/play/CBall.h"
#include "game/board/play/CGameProcessor.h"
#include "game/board/play/ProcessSlot.h"
#include "game/data/CGameConfig.h"
#include "game/data/animation/CAnimBase.h"
#include "game/data/animation/CAnimTrack.h"
#include "game/data/animation/CTrackBase.h"

#include <algorithm>
#include <cmath>

namespace {

// Sound id played through the app when the bomb is activated.
constexpr int32_t kBombSample = 7;
// Flat points for the bomb itself on the banner popup; each matched group in the area scores on
// top of this in Destroy.
constexpr int32_t kBombPoints = 100;
// The shortest wait, for data whose start percentage or ball makes none.
constexpr float kShortestWait = 0.1f;

// NaN or infinity from the ball's times or a track's overshoot becomes 0, so a timer speed or
// restart time stays finite.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

CBonusBomb::CBonusBomb(const BonusEffectLinks& links)
    : mLinks(links), mParticles(*links.mProcessor, *links.mField, links.mBase->mBomb.mParticles, kProcessBomb)
{
}

CBonusBomb::~CBonusBomb() = default;

void CBonusBomb::Init()
{
    mCells.reserve(16);
    mGroups.reserve(8);
    // An existing track is kept, so Init called again does not take a second one.
    if (!mTrack)
        mTrack = mLinks.mTracks->NewIdleInstance();
    mState = kIdle;
    // The processor calls Update for each track of this kind that fires; the slot number is not
    // needed here.
    mLinks.mProcessor->RegisterKind(kProcessBomb, {[this](CAnimTrack& track, int32_t) { Update(track); }, nullptr});
    mLinks.mBonuses->SetEffect(kBonusBomb, [this](CFieldBlock* block) {
        // A null block activates nothing and returns false.
        return block && Activate(block->mColumn, block->mRow);
    });
}

void CBonusBomb::Shutdown()
{
    if (mTrack)
        mLinks.mTracks->FreeInstance(mTrack);
    mTrack = nullptr;
    mParticles.Release();
}

bool CBonusBomb::Activate(int32_t column, int32_t row)
{
    // One bomb at a time: a landing while another bomb runs returns false.
    if (mState != kIdle)
        return false;
    CGameField& field = *mLinks.mField;
    // The field stays still until Destroy turns it back on.
    mLinks.mActivity->SetFieldActive(false);
    mColumn = column;
    mRow = row;
    // The 3 x 3 cells around the landing, cut to the field.
    CCellGrid& grid = field.Grid();
    // At the edge the area is cut: a landing at column 0, row 0 covers only columns 0 to 1 and
    // rows 0 to 1.
    grid.CollectArea(column - 1, row - 1, 3, 3);
    // Copied here because Destroy reads them several frames later.
    mCells = grid.AreaCells();
    mGroups = grid.AreaGroups();

    const CBonusBase::Bomb& bomb = mLinks.mBase->mBomb;
    mParticles.Release();
    // Worked example: mStartPercent 50 and mRise 0.4 give a wait of 20 and a timer speed of 50 /
    // 20 = 2.5. A zero or non-finite product falls back to 0.1, giving a speed of 500.
    const float wait = std::max(Finite(bomb.mStartPercent * mLinks.mBall->Times().mRise), kShortestWait);
    mLinks.mTracks->StartTimer(mTrack, 0.0f, 50.0f / wait, 1, true, &mLinks.mProcessor->Player());
    // Ties the track to a kProcessBomb slot, so its firing reaches Update.
    mLinks.mProcessor->StartProcess(kProcessBomb, mTrack, true);
    mState = kWaiting;
    if (mLinks.mApp)
        mLinks.mApp->PlaySoundById(kBombSample);
    return true;
}

void CBonusBomb::Update(CAnimTrack& track)
{
    CAnimInstance* explosion = mLinks.mBase->mBomb.mExplosion;
    if (&track == mTrack) {
        // The blocks the landing's own group set moving stand where the area is emptied: the bomb
        // goes off once they are at rest, and its field step never runs over theirs.
        if (mState == kWaiting && mLinks.mProcessor->PendingBlockMoves() != 0)
            mLinks.mProcessor->RestartTimer(mTrack, 0.0f);
        else if (mState == kWaiting)
            StartDestruction();
        else if (mState == kDestroying)
            Destroy();
        return;
    }
    // The explosion has ended: its popup is removed and its track detached. Finish runs here only
    // when Destroy has already detached the stage track.
    if (explosion && &track == explosion->mTrack) {
        if (!mTrack->mAttached)
            Finish();
        mLinks.mField->RemovePopupRecord(mExplosionPopup);
        mExplosionPopup = -2;
        mLinks.mProcessor->Player().Detach(explosion->mTrack);
    }
}

void CBonusBomb::StartDestruction()
{
    CGameProcessor& processor = *mLinks.mProcessor;
    CGameField& field = *mLinks.mField;
    const CBonusBase::Bomb& bomb = mLinks.mBase->mBomb;
    mParticles.Show();
    if (CAnimInstance* explosion = bomb.mExplosion; explosion && explosion->mTrack) {
        const FieldPoint centre = field.CellCentre(mColumn, mRow);
        const Lumo::Rect frame = mLinks.mAnims->FirstFrameRect(bomb.mExplosionAnim);
        PopupRecord record;
        record.mType = PopupRecord::kAnimation;
        record.mAnim = explosion;
        // Popups are placed by their top-left corner. A 64 x 48 first frame over a cell centred at
        // (200, 120) goes to (168, 96).
        record.mX = int32_t(centre.mX) - frame.mWidth / 2;
        record.mY = int32_t(centre.mY) - frame.mHeight / 2;
        mExplosionPopup = field.AddPopupRecord(record);
        // Shares the stage track's owner tag, which Finish frees through FreeSlot.
        explosion->mTrack->mOwnerTag = mTrack->mOwnerTag;
        processor.Player().Attach(explosion->mTrack);
        processor.RestartTimer(explosion->mTrack, 0.0f);
    }
    mTrack->mSpeed = bomb.mDestructionTime;
    mState = kDestroying;
    // The destruction stage restarts from the stage track's overshoot rather than from 0.
    processor.RestartTimer(mTrack, Finite(mTrack->mOvershoot));
    const CGameConfig::Values& config = CGameConfig::live;
    processor.ShowPopup(0, kBombPoints, false, 0, 0, config.ctrlBombBanerFader, config.ctrlBombBaner);
    mLinks.mLevel->AddPoints(kBombPoints);
}

void CBonusBomb::Destroy()
{
    CGameProcessor& processor = *mLinks.mProcessor;
    CGameField& field = *mLinks.mField;
    CBonusBase& base = *mLinks.mBase;
    // Read before Detach and used at the end to shorten the wait before the next field step.
    const float overshoot = Finite(mTrack->mOvershoot);
    processor.Player().Detach(mTrack);
    const CAnimInstance* explosion = base.mBomb.mExplosion;
    // With no explosion, or one already ended, Finish runs now; otherwise Update runs it when the
    // explosion ends.
    if (!explosion || !explosion->mTrack || !explosion->mTrack->mAttached)
        Finish();

    // Particles for the blocks the area still holds, one run for each
    // block, in the look of its sprite.
    const ParticleConfig& config = base.mBomb.mParticles;
    // A negative particle count counts as 0.
    const int32_t count = std::max(config.particleCount, 0);
    int32_t blocks = 0;
    // The first pass counts the occupied cells, so the emitter gets exactly one run per block;
    // cell index is row times width plus column.
    for (const auto& [column, row] : mCells)
        blocks += field.Record(row * field.Width() + column).mBlock != nullptr;
    CParticleEmitter& emitter = mParticles.Emitter();
    emitter.Resize(blocks);
    int32_t run = 0;
    for (const auto& [column, row] : mCells) {
        const int32_t cell = row * field.Width() + column;
        CFieldBlock* block = field.Record(cell).mBlock;
        // An empty cell in the area has nothing to destroy.
        if (!block)
            continue;
        // Runs are numbered in the order blocks are found, and each run takes the colour sprite of
        // its block.
        mParticles.SetUpRun(run, count, field.ColourSprite(*block));
        const FieldPoint centre = field.CellCentre(column, row);
        emitter.Emit(run, config, count, centre.mX, centre.mY, 0);
        emitter.Run(run).state = ParticleRun::kLive;
        ++run;
        // The block leaves the field, its record and the grid cell, in that order, before the next
        // cell is read.
        field.RemoveBlock(block);
        field.Record(cell).mBlock = nullptr;
        field.Grid().EmptyCell(cell);
    }
    // The particle system lets an emitter go while it has no particle.
    emitter.Register();
    // With no particle to die, nothing would call the emitter's end.
    if (blocks * count == 0)
        mParticles.OnDone();
    // Each matched group collected in the area scores as a match of its size, with its popup at
    // the first member's cell; a group without members centres on cell 0.
    for (const GroupRecord& group : mGroups) {
        const int32_t points = mLinks.mLevel->MatchPoints(group.Count());
        const int32_t first = group.mMembers.empty() ? 0 : group.mMembers.front();
        // A cell index splits into column and row by the field width: cell 23 on a 10-wide field
        // is column 3, row 2.
        const FieldPoint centre = field.CellCentre(first % field.Width(), first / field.Width());
        processor.ShowPopup(0, points, true, int32_t(centre.mX), int32_t(centre.mY));
        mLinks.mLevel->AddPoints(points);
    }
    CBall& ball = *mLinks.mBall;
    ball.SetBounce(ball.Def().mGMatched, ball.Def().mPMatched);
    const float rise = ball.Times().mRise;
    mLinks.mActivity->SetFieldActive(true);
    // Worked example: mStartPercent 50, mRise 0.4 and overshoot 0 give (2 - 1) * 0.4 = 0.4 before
    // the next step; an overshoot of 0.001 takes 0.1 off that.
    processor.StepAfterBonus((2.0f - base.mBomb.mStartPercent * 0.02f) * rise - overshoot * 100.0f, 1.0f);
}

void CBonusBomb::Finish()
{
    CGameProcessor& processor = *mLinks.mProcessor;
    // The owner tag names the processor slot opened by Activate, and the explosion shared that
    // slot.
    processor.FreeSlot(mTrack->mOwnerTag);
    processor.Player().Detach(mTrack);
    // Cleared so the tag no longer names the freed slot.
    mTrack->mOwnerTag = CGameProcessor::kNone;
    mLinks.mBonuses->ClearBonusState();
    // Back in kIdle, Activate accepts the next bomb.
    mState = kIdle;
}
