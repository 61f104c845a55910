/*
 * Answers the level controller's requests by forwarding each one to a game component reached
 * through the copied links: the processor, phase sequencer, ball, field, bonuses, crazy level,
 * board widget, panel and application. Most methods are a single call. The few with logic turn the
 * ball's position into a clamped grid cell, which ClosedShellUnderBall then uses to index the
 * field's records. FieldMoving combines several sources of motion, and ApplyOnload reloads border
 * images only when the border index changes. No link is checked for null, so each one must be
 * filled in before any method that uses it runs.
 */
#include "app/CGameLevelHost.h"

#include "app/CGameApp.h"
#include "game/board/bonuses/CBonusBanner.h"
#include "game/board/bonuses/CBonusBase.h"
#include "game/board/bonuses/CBonusShell.h"
#include "game/board/bonuses/CFieldBonuses.h"
#include "game/board/bonuses/CSuperBonus.h"
#include "game/board/field/CCellRuns.h"
#include "game/board/field/CFieldBase.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/field/CGameBorders.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CCrazyLevel.h"
#include "game/board/levels/CPhaseSequencer.h"
#include "game/board/play/CBall.h"
#include "game/board/play/CGameProcessor.h"
#include "game/data/CGameConfig.h"
#include "game/data/effects/CBackground.h"
#include "game/data/pictures/CObjBase.h"
#include "game/screens/play/CBoardWidget.h"
#include "game/screens/play/CGamePanel.h"

#include <algorithm>

CGameLevelHost::CGameLevelHost(const LevelHostLinks& links) : mLinks(links) {}

void CGameLevelHost::SetProcessorState(int32_t state) { mLinks.mProcessor->SetState(state); }

void CGameLevelHost::SetHazards(bool on, int32_t flags) { mLinks.mProcessor->SetHazards(on, flags); }

void CGameLevelHost::SetDrain(bool on, float rate) { mLinks.mProcessor->SetDrain(on, rate); }

void CGameLevelHost::StopPendingProcess()
{
    // The processor may have no delay timer, and one that is not attached has nothing to stop;
    // only an attached timer reaches StopProcess.
    CAnimTrack* delay = mLinks.mProcessor->DelayTimer();
    if (delay && delay->mAttached)
        mLinks.mProcessor->StopProcess(delay);
}

void CGameLevelHost::ClearProcessorHold() { mLinks.mProcessor->ClearBusy(); }

void CGameLevelHost::StartPhase(int32_t sequence)
{
    CPhaseSequencer& phases = *mLinks.mPhases;
    // The game-over value is tested first, so it takes the final outro whatever its number. Any
    // other value of 6 or more starts that outro, and anything below 6, negatives included, starts
    // that intro: 7 gives StartOutro(7), 3 gives StartIntro(3).
    if (sequence == CPhaseSequencer::kGameOver)
        phases.StartFinalOutro();
    else if (sequence >= 6)
        phases.StartOutro(sequence);
    else
        phases.StartIntro(sequence);
}

void CGameLevelHost::RestartBonusTimer() { mLinks.mBonuses->RestartBonusTimer(); }

void CGameLevelHost::ProcessGroup(int32_t group) { mLinks.mProcessor->ProcessGroups(group, false); }

void CGameLevelHost::ShowPopup(int32_t kind, int32_t value) { mLinks.mProcessor->ShowPopup(kind, value, false, 0, 0); }

void CGameLevelHost::StartHazardBall() { mLinks.mProcessor->StartHazardBall(); }

bool CGameLevelHost::BlockMovesPending() const { return mLinks.mProcessor->PendingBlockMoves() != 0; }

bool CGameLevelHost::FieldMoving() const
{
    // False only when all four are quiet: no pending block moves, no blocks detached from the
    // field, no super bonus running and no bonus at work.
    return BlockMovesPending() || !mLinks.mField->DetachedBlocks().empty() || mLinks.mSuperBonus->Running() ||
           mLinks.mProcessor->BonusAtWork();
}

void CGameLevelHost::SetArrows(bool stop, bool dim, bool hide, bool show, bool flash)
{
    mLinks.mProcessor->SetArrows(stop, dim, hide, show, flash);
}

void CGameLevelHost::ResetComboWindow(float speed) { mLinks.mProcessor->ResetComboWindow(speed); }

void CGameLevelHost::StartCellRuns(bool record)
{
    // A ball the last level's undo set down plays again.
    mLinks.mBoard->EndBallSetDown();
    mLinks.mCellRuns->Clear();
    mLinks.mCellRuns->SetRecording(record);
}

void CGameLevelHost::BallCell(int32_t* column, int32_t* row) const
{
    const CGameField& field = *mLinks.mField;
    const std::array<float, 3>& position = mLinks.mBall->Position();
    const auto cell = [](float at, float step, int32_t count) {
        // Position over step, truncated toward zero, or 0 for a step that is not positive, which
        // keeps the division off zero. The clamp then holds it in 0..count-1, and an empty
        // dimension gives 0. With step 32 and count 10, 130 gives 4, 400 gives 12 and clamps to 9,
        // and -40 gives -1 and clamps to 0.
        const int32_t index = step > 0.0f ? int32_t(at / step) : 0;
        return std::clamp(index, 0, std::max(count - 1, 0));
    };
    *column = cell(position[0], field.StepX(), field.Width());
    *row = cell(position[1], field.StepY(), field.Height());
}

void CGameLevelHost::ResetBall(bool placeOnCell, int32_t column, int32_t row)
{
    CBall& ball = *mLinks.mBall;
    // Flight speeds come back on every call; column and row matter only when placeOnCell is set.
    ball.RestoreFlightSpeeds();
    if (!placeOnCell)
        return;
    ball.PlaceOnCell(column, row);
    mLinks.mField->SetExcludedCell(column, row);
    // The board aims at the ball's cell: a click there is no jump, and a landing bumps that block.
    mLinks.mBoard->CenterOnField();
    ball.LogTiming();
}

void CGameLevelHost::SetBallSpeeds(float first, float second) { mLinks.mBall->SetFlightSpeeds(first, second); }

void CGameLevelHost::ClearBallState()
{
    CBall& ball = *mLinks.mBall;
    ball.ClearState(ball.State());
}

void CGameLevelHost::SetBonusGeneration(bool, float minimum, float maximum)
{
    // The second argument is one hundredth of the span: minimum 20 and maximum 120 give
    // SetGenerationSpeed(20, 1.0).
    mLinks.mBonuses->SetGenerationSpeed(minimum, (maximum - minimum) * 0.01f);
}

void CGameLevelHost::SetBonusAmount(int32_t bonus, int32_t amount) { mLinks.mBonusBase->SetAmount(bonus, amount); }

void CGameLevelHost::SetBonusActionSpeeds(float shell, float shadowBall)
{
    CBonusBase& base = *mLinks.mBonusBase;
    base.mShell.mActionSpeed = shell;
    base.mShadowBall.mActionSpeed = shadowBall;
    // Runs only after both speeds are written, so it reads the new ones from the base.
    base.AvailableBonuses();
}

void CGameLevelHost::SetCheckpointBonuses(int32_t simultaneous, int32_t energy, float time)
{
    CBonusBase& base = *mLinks.mBonusBase;
    base.mSimultaneousCount = simultaneous;
    base.mEnergyAmount = energy;
    // Written straight into the base; no refresh call follows, unlike the action speeds.
    base.mTimeSpeed = time;
}

bool CGameLevelHost::ClosedShellUnderBall() const
{
    if (!mLinks.mShell->Active())
        return false;
    int32_t column = 0;
    int32_t row = 0;
    BallCell(&column, &row);
    // Records are row-major: on a field 10 wide, column 3 and row 2 is record 23. BallCell's clamp
    // keeps the index inside the field when it has cells.
    const CFieldBlock* block = mLinks.mField->Record(row * mLinks.mField->Width() + column).mBlock;
    // An empty cell has no block and counts as no closed shell.
    return block && block->mShellState == CBonusShell::kClosed;
}

void CGameLevelHost::SetUpField(int32_t shape)
{
    // What the last field's landings and bonuses put up belongs to that field.
    mLinks.mProcessor->FinishScorePopups();
    mLinks.mBanner->Clear();
    // A negative shape skips SetupFromLevel altogether; it and a failed setup both fall back to
    // ResetForLevel.
    if (shape < 0 || !mLinks.mField->SetupFromLevel(*mLinks.mShapes, shape))
        mLinks.mField->ResetForLevel();
}

void CGameLevelHost::ApplyOnload(int32_t gameBorder, int32_t background, int32_t ball)
{
    const CGameBorders::Border* border = mLinks.mBorders->Get(gameBorder);
    // An index Get does not find, or the one already in place, leaves the images, the field's
    // border effects and mBorder as they were.
    if (border && gameBorder != mBorder) {
        // The border's cell images are fetched before the field's effects are pointed at those
        // cells.
        mLinks.mObjects->FetchObjectImages(border->mBeforeCells);
        mLinks.mObjects->FetchObjectImages(border->mAfterCells);
        FieldEffects& effects = mLinks.mField->Effects();
        effects.mBorderBefore = border->mBeforeCells;
        effects.mBorderAfter = border->mAfterCells;
        mBorder = gameBorder;
    }
    mLinks.mBackground->SetBackground(background, true);
    mLinks.mBall->SetBallIndex(ball);
}

int32_t CGameLevelHost::CrazyBlocksToTurn() const { return mLinks.mCrazy->BlocksToTurn(); }

void CGameLevelHost::CrazyNewTurn(int32_t colours) { mLinks.mCrazy->NewTurn(colours); }

void CGameLevelHost::CrazyRemoveIndicator() { mLinks.mCrazy->RemoveIndicator(); }

void CGameLevelHost::CrazyPhaseAnim() { mLinks.mCrazy->PhaseAnim(); }

void CGameLevelHost::CrazyPhaseStep(int32_t cell) { mLinks.mCrazy->PhaseStep(cell); }

bool CGameLevelHost::StartSuperbonus(int32_t group) { return mLinks.mSuperBonus->Start(group); }

// Play taking up again frees the input as well: in the endless game no
// processor state does it after the first intro.
void CGameLevelHost::SetBoardActive(bool active)
{
    if (active)
        mLinks.mBoard->ResumePlay();
    else
        mLinks.mBoard->SetFieldActive(false);
}

void CGameLevelHost::SetBoardBusy(bool busy) { mLinks.mBoard->SetInputLock(busy); }

// The new map is loaded behind the black overlay: it brightens to show it.
void CGameLevelHost::RestartBoard()
{
    CBoardWidget& board = *mLinks.mBoard;
    board.SetFadeState(CBoardWidget::kFadeIn);
    board.SetBackgroundOn(true);
    board.SetOverlayOn(true);
    // Overlay layers and fade state are set before the animation starts; it runs from 1.0 to 0.0
    // at the live config's load-screen fade speed.
    board.PlayOverlayAnim(CGameConfig::live.loadscreenBgfadespeed, 1.0f, 0.0f);
}

void CGameLevelHost::ShowBoard() { mLinks.mBoard->FadeInField(); }

void CGameLevelHost::CenterBoardOnField() { mLinks.mBoard->CenterOnField(); }

void CGameLevelHost::SetPanelLayout(int32_t mode, bool undoButton) { mLinks.mPanel->StartLevel(mode, undoButton); }

void CGameLevelHost::SetPanelLabels(int32_t stage, int32_t level)
{
    mLinks.mPanel->SetPhaseLabel(stage);
    mLinks.mPanel->SetLevelLabel(level);
}

void CGameLevelHost::SetPanelScore(int32_t score) { mLinks.mPanel->SetPointsLabel(score); }

void CGameLevelHost::SetPanelCompletion(int32_t percent) { mLinks.mPanel->SetCompletion(percent); }

void CGameLevelHost::SetPanelEnergy(int32_t percent, bool immediate, float speed)
{
    mLinks.mPanel->SetEnergy(percent, immediate, speed);
}

void CGameLevelHost::SlidePanel(bool on) { mLinks.mPanel->SlideOnOff(on); }

void CGameLevelHost::HidePanelNow() { mLinks.mPanel->HideNow(); }

void CGameLevelHost::ShowPanelPiece(bool on) { mLinks.mPanel->ShowPiece(on); }

void CGameLevelHost::ChangePanelPiece() { mLinks.mProcessor->ShowPanelPiece(); }

void CGameLevelHost::PlaySample(int32_t sample) { mLinks.mApp->PlaySoundById(sample); }

void CGameLevelHost::SaveFiles() { mLinks.mApp->SavePlayerFiles(); }

void CGameLevelHost::SetCrazyPercent(int32_t percent) { mLinks.mPanel->SetCrazyPercent(percent); }

void CGameLevelHost::SetCrazyIndicator(const CSceneObj* indicator, bool shown)
{
    mLinks.mPanel->SetCrazyIndicator(indicator, shown);
}
