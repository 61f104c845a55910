/*
 * Compares each update's look at the game with the one before it, to find a landing that should
 * have taken a group yet left the field unchanged. LookNow records the ball's flight, the level
 * position, the points, each cell's colour and, while the ball flies, the group under the board's
 * target. Update reports that group when the flight ends on the same level with cells and points
 * as they were.
 */
#include "tests/app/LandingWatch.h"

#include "app/CGameApp.h"
#include "game/board/field/CCellGrid.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CLevelController.h"
#include "game/board/play/CBall.h"
#include "game/board/play/CGameProcessor.h"
#include "game/screens/play/CBoardWidget.h"

#include <algorithm>

namespace AppTest {

int32_t LandingWatch::Update()
{
    mMovingFor = mGame.Processor()->PendingBlockMoves() > 0 ? mMovingFor + 1 : 0;
    Look now = LookNow();
    const bool landed = mLast.mFlying && !now.mFlying && mLast.mGroup > 0 && now.mPosition == mLast.mPosition;
    const int32_t left = landed && now.mCells == mLast.mCells && now.mPoints == mLast.mPoints ? mLast.mGroup : 0;
    mLast = std::move(now);
    return left;
}

LandingWatch::Look LandingWatch::LookNow() const
{
    const CLevelController& levels = *mGame.LevelController();
    Look look;
    look.mFlying = mGame.Ball()->Has(CBall::kFlying);
    // Outside play only the flight is recorded; the group stays 0, so no landing is reported
    // across it.
    if (levels.State() != CLevelController::kPlaying || mGame.GamePaused())
        return look;
    look.mPosition = levels.CurrentPosition();
    look.mPoints = levels.LevelPoints();
    const CCellGrid& grid = mGame.Field()->Grid();
    look.mCells.reserve(size_t(grid.CellCount()));
    // What the field shows of a cell: its block and colour; its marks and group come and go.
    for (int32_t cell = 0; cell < grid.CellCount(); ++cell) {
        const uint32_t word = grid.Cell(cell);
        look.mCells.push_back(CCellGrid::IsOccupied(word) ? uint32_t(CCellGrid::ColourOf(word)) : ~0u);
    }
    // Blocks still moving take the landing's group from under it, until they are stuck.
    const bool moving = mMovingFor > 0 && mMovingFor < kLongestMove;
    // Moves count only up to kLongestMove updates in a row. Blocks pending longer count as stuck,
    // so the group is expected again. Crazy levels expect no group.
    if (look.mFlying && !moving && levels.LevelKind() != CLevelController::kCrazyKind)
        look.mGroup = GroupUnderTarget();
    return look;
}

int32_t LandingWatch::GroupUnderTarget() const
{
    const CGameField& field = *mGame.Field();
    const CBoardWidget& board = *mGame.Board();
    const int32_t cell = board.TargetRow() * field.Width() + board.TargetColumn();
    // A bonus on the block fires instead.
    const CFieldBlock* block = field.Record(cell).mBlock;
    // A -1 from an empty cell becomes 0, meaning no group.
    return block != nullptr && block->mBonus == nullptr ? std::max(0, mMouse.GroupLandedOn(cell)) : 0;
}

} // namespace AppTest
