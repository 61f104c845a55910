/*
 * Drives a scripted player one game update at a time. Update follows the ball's landings, lets the
 * subclass watch, restores a lost focus and notes each newly shown window. Then, once no wait is
 * pending, it hands control to ActOnWindow or PlayField. mWaitUntil gates every act, and presses
 * and cell clicks push it forward. With a reaction time, a cell is only pointed at, and
 * ClickWhenDue sends the click on a later update.
 */
#include "tests/app/GamePlayer.h"

#include "app/CGameApp.h"
#include "game/board/field/CCellGrid.h"
#include "game/board/field/CGameField.h"
#include "game/board/play/CBall.h"

#include <algorithm>

namespace AppTest {
namespace {

// Windows fade out after a click; the next look comes after that.
constexpr int32_t kAfterPress = 20;
// FieldReady needs this many ready updates in a row.
constexpr int32_t kReadyUpdates = 3;
// A ball sent lands some updates later.
constexpr int32_t kAfterCell = 5;

} // namespace

void GamePlayer::Update(int32_t update)
{
    mUpdate = update;
    // Until a load is handled, the loading thread owns the game.
    if (mGame.LoadingStateNow() != CGameApp::kLoadHandled)
        return;
    WatchLanding();
    Watch();
    if (mFocusBackAt >= 0) {
        if (update < mFocusBackAt)
            return;
        mMouse.SetFocus(true);
        mFocusBackAt = -1;
    }
    const int32_t window = mMouse.ShownWindow();
    if (window != mLastShown) {
        mLastShown = window;
        // A change of window restarts the count of ready updates.
        mFieldReady = 0;
        if (window >= 0) {
            mWindowsSeen.push_back(window);
            OnWindow(window);
            // A person reads the window before clicking on it.
            mWaitUntil = std::max(mWaitUntil, update + mReaction);
        }
    }
    // While an aimed click waits, nothing else is done.
    if (!ClickWhenDue(window) || update < mWaitUntil)
        return;
    if (window < 0)
        PlayField();
    else
        ActOnWindow(window);
}

bool GamePlayer::Press(int32_t command)
{
    if (!mMouse.PressButton(command))
        return false;
    mWaitUntil = mUpdate + kAfterPress;
    return true;
}

void GamePlayer::ClickPanelButton(int32_t button)
{
    mMouse.ClickPanelButton(button);
    mWaitUntil = mUpdate + kAfterPress;
}

void GamePlayer::LeaveWindow(int32_t updates)
{
    mMouse.SetFocus(false);
    mFocusBackAt = mUpdate + updates;
}

bool GamePlayer::FieldReady(bool atRest)
{
    const bool takes = mMouse.FieldTakesClick();
    const bool resting = mMouse.FieldAtRest();
    mMovingFor = takes && !resting ? mMovingFor + 1 : 0;
    // When atRest is asked, blocks still pending after kLongestMove updates in a row count as at
    // rest.
    const bool ready = atRest ? resting || mMovingFor >= kLongestMove : takes;
    mFieldReady = ready ? mFieldReady + 1 : 0;
    if (mFieldReady < kReadyUpdates)
        return false;
    // The count is reset, so after one true the next true comes three updates later at the
    // earliest.
    mFieldReady = 0;
    return true;
}

void GamePlayer::ClickCell(int32_t cell)
{
    if (cell < 0)
        return;
    if (mReaction == 0) {
        Send(cell);
        return;
    }
    const int32_t width = mGame.Field()->Width();
    mMouse.PointAtCell(cell % width, cell / width);
    mAimedCell = cell;
    // The click time is counted from the later of the last landing and now. Landed at 100, now at
    // 120 and a reaction of 45 give 165.
    mClickAt = std::max(mLandedAt, mUpdate) + mReaction;
}

void GamePlayer::Send(int32_t cell)
{
    const int32_t width = mGame.Field()->Width();
    mMouse.ClickCell(cell % width, cell / width);
    ++mCellClicks;
    mWaitUntil = mUpdate + kAfterCell;
}

bool GamePlayer::ClickWhenDue(int32_t window)
{
    if (mAimedCell < 0)
        return true;
    if (mUpdate < mClickAt)
        return false;
    const int32_t cell = mAimedCell;
    // The aim is cleared before the window check, so a window that came up drops the click instead
    // of delaying it.
    mAimedCell = -1;
    // A window come up meanwhile takes the player's eye instead.
    if (window >= 0)
        return true;
    Send(cell);
    // Returns false, so the update that sends the click does nothing more.
    return false;
}

void GamePlayer::WatchLanding()
{
    const bool down = !mGame.Ball()->Has(CBall::kFalling | CBall::kFlying);
    if (down && !mBallDown)
        mLandedAt = mUpdate;
    mBallDown = down;
}

void GamePlayer::PlayCrazy()
{
    const CCellGrid& grid = mGame.Field()->Grid();
    const int32_t crazy = grid.Parameters().mBlockTypes - 1;
    // Acts only once the ball's cell shows the crazy colour, which is the last block type.
    if (CCellGrid::ColourOf(grid.Cell(mMouse.BallCell())) != crazy)
        return;
    // A landing turns a block one colour on.
    int32_t best = -1;
    for (int32_t cell = 0; cell < grid.CellCount(); ++cell) {
        const int32_t colour = CCellGrid::ColourOf(grid.Cell(cell));
        // Keeps the highest colour below the crazy one, taking the first such cell on ties; empty
        // cells and the ball's own cell are skipped. With no such cell, best stays -1 and
        // ClickCell does nothing.
        if (mMouse.GroupTaken(cell) >= 0 && colour != crazy &&
            (best < 0 || colour > CCellGrid::ColourOf(grid.Cell(best))))
            best = cell;
    }
    ClickCell(best);
}

} // namespace AppTest
