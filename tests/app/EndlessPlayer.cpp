/*
 * Plays the endless game as a person would and records what went wrong along the way. The
 * GamePlayer overrides here share one piece of state, mPosition, which is -1 while no level is
 * tracked. PlayField calls WatchPosition to note each level as it begins and to check its first
 * field, then picks a click suited to the level's kind. Watch and Fault turn anything a person
 * could not play on into a recorded fault, and CloseLevel sets mClosing. While mClosing is set,
 * the panel, pause and confirm windows are steered to leave, and the continue window clears the
 * flag so the level is laid anew.
 */
#include "tests/app/EndlessPlayer.h"

#include "app/CGameApp.h"
#include "game/board/bonuses/CBonusBanner.h"
#include "game/board/field/CCellGrid.h"
#include "game/board/levels/CLevelController.h"
#include "game/board/play/CGameProcessor.h"
#include "game/data/animation/CAnimBase.h"
#include "game/data/pictures/CSceneObj.h"
#include "game/screens/play/CGamePanel.h"
#include "game/screens/windows/GUIWindowTable.h"
#include "tests/app/WindowCommands.h"
#include "tests/game/board/field/FieldPicture.h"

#include <set>
#include <sstream>

namespace AppTest {
namespace {

using namespace GUIWindowId;

// The puzzles' grey and their way of closing up: upwards, grey in from below.
constexpr int32_t kGrey = BoardTest::PuzzleSolver::kGrey;
constexpr int32_t kPuzzleShift = 0;
// Five minutes of play, far beyond the longest level a person wins.
constexpr int32_t kLongestLevel = 30000;

} // namespace

// mPlan is declared before mSolver, so it is already built when the solver is handed it; the body
// then gives it the puzzle rules.
EndlessPlayer::EndlessPlayer(CGameApp& game, GameMouse mouse, int32_t goal, int32_t mostTries)
    : GamePlayer(game, mouse), mGoal(goal), mMostTries(mostTries), mLandings(game, mouse), mSolver(mPlan, kPuzzleShift)
{
    BoardTest::PrepareField(mPlan, BoardTest::PuzzleSolver::Rules());
}

void EndlessPlayer::Watch()
{
    // A positive result is the size of a group that a landing came down on but did not take.
    if (const int32_t group = mLandings.Update(); group > 0) {
        Fault("a landing on a group of " + std::to_string(group) + " took nothing, " +
              std::to_string(mGame.Processor()->PendingBlockMoves()) + " block moves pending");
        CloseLevel();
    }
    // kLongestLevel is 30000 updates; at 100 updates a second that is the 300 s named in the
    // message.
    if (mPosition >= 0 && !mGoalReached && mUpdate - mBegan > kLongestLevel) {
        Fault("still in play after " + std::to_string(kLongestLevel / 100) + " s: " + mMouse.Sight());
        CloseLevel();
    }
}

// Records the position and the game's fail reason for each loss.
void EndlessPlayer::OnWindow(int32_t window)
{
    // A lost level ends the run: the next try starts from the menu.
    if (window != kScoreGameover && window != kScoreGameoverHiscore)
        return;
    const CLevelController& levels = *mGame.LevelController();
    mLost.emplace_back(levels.CurrentPosition(), levels.FailReason());
    // Resetting mPosition makes WatchPosition count the next start at this position as a new try.
    mPosition = -1;
}

void EndlessPlayer::ActOnWindow(int32_t window)
{
    switch (window) {
    case kMenu:
        Press(Command::kMenuEndless);
        return;
    case kGameContinue:
        // Only a closed level is there to continue: a lost run is over.
        if (!mClosing)
            mFaults.push_back("update " + std::to_string(mUpdate) +
                              ": the menu offers to continue a run that was not closed");
        mClosing = false;
        Press(Command::kContinueGame);
        return;
    case kPauseScore:
        // mClosing decides whether the pause window leaves the level or resumes it; the same
        // choice applies to the confirm window below.
        Press(mClosing ? Command::kPauseScoreLeave : Command::kPauseScoreResume);
        return;
    case kPauseBasic:
        Press(mClosing ? Command::kPauseBasicLeave : Command::kPauseBasicResume);
        return;
    case kMenuConfirm:
        Press(mClosing ? Command::kLeaveConfirmed : Command::kStayInGame);
        return;
    default:
        Press(OnwardCommand(window));
        return;
    }
}

void EndlessPlayer::CloseLevel()
{
    // A second fault in a level already being closed, or a fault while no level is tracked, does
    // not add to mContinued again.
    if (mClosing || mPosition < 0)
        return;
    mClosing = true;
    // Clearing mPosition makes the relaid level count as a fresh try once play resumes.
    ++mContinued[mPosition];
    mPosition = -1;
}

void EndlessPlayer::Fault(const std::string& what)
{
    const CLevelController& levels = *mGame.LevelController();
    // The level's index comes from pointer distance to the table's first level, so Level() must
    // refer to an element of that same table.
    const int32_t level = int32_t(&levels.Level() - &levels.Table().Level(0));
    std::ostringstream out;
    out << "position " << levels.CurrentPosition() << " \"" << levels.Table().LevelName(level) << "\" (kind "
        << levels.LevelKind() << "), update " << mUpdate << ": " << what;
    mFaults.push_back(out.str());
}

void EndlessPlayer::WatchPosition()
{
    const CLevelController& levels = *mGame.LevelController();
    // Acts only on the first playing update at a new position.
    if (levels.State() != CLevelController::kPlaying || levels.CurrentPosition() == mPosition)
        return;
    mPosition = levels.CurrentPosition();
    mBegan = mUpdate;
    mKinds[mPosition] = levels.LevelKind();
    mGoalReached = mGoalReached || mPosition >= mGoal;
    // Tries accumulate across runs: with mostTries 3, the fourth start at a position sets mGaveUp,
    // and mGoalReached, once true, stays so.
    mGaveUp = mGaveUp || ++mTries[mPosition] > mMostTries;
    if (levels.LevelKind() == CLevelController::kPuzzleKind &&
        mSolver.FewestClicks(BoardTest::Picture(mGame.Field()->Grid())) < 0)
        mUnsolvableAtStart[mPosition] = true;
    CheckFieldAtStart();
}

void EndlessPlayer::CheckFieldAtStart()
{
    const CLevelController& levels = *mGame.LevelController();
    const CCellGrid& grid = mGame.Field()->Grid();
    // Checkpoint 0's block types bound the colours: with 4 dealt, colours 0 to 3 pass and colour 4
    // counts as outside.
    const int32_t dealt = levels.Table().CheckpointOf(levels.Level(), 0).mBlockTypes;
    // A puzzle's grey is its own.
    const bool puzzle = levels.LevelKind() == CLevelController::kPuzzleKind;
    int32_t outside = 0;
    std::set<int32_t> colours;
    for (int32_t cell = 0; cell < grid.CellCount(); ++cell) {
        const int32_t colour = CCellGrid::ColourOf(grid.Cell(cell));
        if (!CCellGrid::IsOccupied(grid.Cell(cell)) || (puzzle && colour == kGrey))
            continue;
        colours.insert(colour);
        outside += colour >= dealt;
    }
    if (outside > 0)
        Fault("begins on a field with " + std::to_string(outside) + " blocks of colours beyond the " +
              std::to_string(dealt) + " it deals");
    else if (!puzzle && dealt > 1 && colours.size() == 1)
        Fault("begins on a field of one colour, " + std::to_string(*colours.begin()));
    // A field laid for the level: a puzzle's own, and the one after a puzzle or a crazy level.
    const auto previous = mKinds.find(mPosition - 1);
    // A position with no recorded predecessor, such as the first, counts as laid only if it is a
    // puzzle.
    const bool laid = puzzle || (previous != mKinds.end() && previous->second != CLevelController::kEndlessKind);
    if (laid && (mGame.Processor()->PopupCellsInUse() > 0 || mGame.BonusBanner()->Showing()))
        Fault("begins on a laid field under the last field's popups");
}

bool EndlessPlayer::CrazyColourShown() const
{
    const CSceneObj* indicator = mGame.Panel()->ShownCrazyIndicator();
    if (indicator == nullptr || indicator->mFrameAnim == nullptr)
        return false;
    const CGameField& field = *mGame.Field();
    // The crazy colour is taken to be the last block type: with 5 types that is index 4, checked
    // against the defined sprites before it is read.
    const size_t crazy = size_t(field.Grid().Parameters().mBlockTypes - 1);
    return crazy < field.BlockDefs().size() &&
           mGame.Anims()->GetFrameImage(*indicator->mFrameAnim) == field.BlockDefs()[crazy].mSprite;
}

void EndlessPlayer::PlayField()
{
    // Each field update spent closing presses the menu button, which leads to the pause window's
    // leave command.
    if (mClosing) {
        ClickPanelButton(CGamePanel::kMenuButton);
        return;
    }
    WatchPosition();
    if (mPosition >= 0 && mGame.LevelController()->LevelKind() == CLevelController::kCrazyKind)
        mColourShown[mPosition] = mColourShown[mPosition] || CrazyColourShown();
    // Once the goal is reached, or while the field does not take clicks, the player watches but
    // does not click.
    if (mGoalReached || !FieldReady(true))
        return;
    const int32_t kind = mGame.LevelController()->LevelKind();
    if (kind == CLevelController::kPuzzleKind) {
        PlayPuzzle();
    } else if (kind == CLevelController::kCrazyKind) {
        PlayCrazy();
    } else {
        const int32_t bonus = mMouse.PickBonus();
        const int32_t take = mMouse.PickCell(true);
        // A bonus token comes first, then a cell that takes a group, and otherwise any cell at
        // all.
        ClickCell(bonus >= 0 ? bonus : take >= 0 ? take : mMouse.PickCell(false));
    }
}

void EndlessPlayer::PlayPuzzle()
{
    const int32_t cell = mSolver.FirstClick(BoardTest::Picture(mGame.Field()->Grid()));
    // A field with no way left is lost whatever the click: any take will do.
    ClickCell(cell >= 0 ? cell : mMouse.PickCell(true));
}

std::string EndlessPlayer::Report() const
{
    std::ostringstream out;
    // Tries are listed with the kind played at each position; mKinds.at relies on every tried
    // position having a recorded kind.
    out << "update " << mUpdate << ", " << mMouse.Sight() << ", cell clicks " << CellClicks() << ", tries:";
    for (const auto& [position, tries] : mTries)
        out << ' ' << position << ':' << tries << " (kind " << mKinds.at(position) << ')';
    out << ", lost at (position, reason):";
    for (const auto& [position, reason] : mLost)
        out << " (" << position << ", " << reason << ')';
    for (const std::string& fault : mFaults)
        out << "\n  " << fault;
    return out.str();
}

} // namespace AppTest
