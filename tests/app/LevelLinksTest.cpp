#include "game/board/bonuses/BonusId.h"
#include "game/board/bonuses/BonusRecord.h"
#include "game/board/bonuses/CBonusBase.h"
#include "game/board/bonuses/CFieldBonuses.h"
#include "game/board/bonuses/CGameBonuses.h"
#include "game/board/field/CCellRuns.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CLevelController.h"
#include "game/board/play/CBall.h"
#include "game/board/play/CGameProcessor.h"
#include "game/board/play/ProcessSlot.h"
#include "game/data/animation/CAnimTrack.h"
#include "game/data/players/CUserProfiles.h"
#include "game/screens/map/CLevelMap.h"
#include "game/screens/play/CBoardWidget.h"
#include "game/screens/play/CGamePanel.h"
#include "game/screens/windows/CGUIController.h"
#include "game/screens/windows/GUIWindowTable.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/windows/VirtualKeys.h"
#include "tests/app/SavedGameTest.h"
#include "tests/app/WindowCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace AppTest {
namespace {

using namespace GUIWindowId;

// The map game's third position is its first puzzle level, "Grey Rising".
constexpr int32_t kPuzzlePosition = 2;
// Its cells (column, row) for the test's steps, read off the field: the first
// take's three 0s leave grey under the ball, so nothing more is taken after
// it; the row of 1s that take leaves is taken by the last step.
constexpr int32_t kTakeThree[2] = {4, 3};
constexpr int32_t kTakeRow[2] = {2, 2};
// The endless game's second level generates bonuses.
constexpr int32_t kBonusPosition = 1;
// The endless game's fourth level is a puzzle, which lays a field of its own
// after the points level before it.
constexpr int32_t kBeforeEndlessPuzzle = 2;

// The links between the parts of the game in play, seen on the program with
// the archive it ships.
class LevelLinksTest : public SavedGameTest {
protected:
    // The level in play won by a landing on a group (mWinningCell), whose
    // block carries a bonus of the kind given (none for -1) that the landing
    // fires once the bonus has come on.
    std::vector<Step> WinByALanding(int32_t bonus)
    {
        return {{"a group to take", [] { return true; },
                 [this, bonus] {
                     ASSERT_TRUE(ScoringCell(&mWinningCell[0], &mWinningCell[1]));
                     mFired = bonus >= 0 ? PlaceBonus(bonus, mWinningCell[0], mWinningCell[1]) : nullptr;
                 },
                 0},
                {"the winning landing",
                 [this] { return (mFired == nullptr || CFieldBonuses::IsArmed(*mFired)) && FieldTakesClick(); },
                 [this] {
                     CLevelController& levels = *mGame->LevelController();
                     levels.SetPoints(levels.Level().mPointsToComplete - 1);
                     ClickTaking(mWinningCell);
                 },
                 0}};
    }

    int32_t mWinningCell[2] = {-1, -1};
    BonusRecord* mFired = nullptr;
};

// On the puzzle level each field step is recorded, and the undo button takes
// the last one back, the completion bar with it; an undo pressed while the
// ball is in the air is refused, and the ball lands where it was sent.
TEST_F(LevelLinksTest, APuzzleLevelRecordsItsStepsAndTheUndoTakesOneBack)
{
    StartWith(SavedMapGame(kPuzzlePosition));
    std::vector<int32_t> before, stepped, undone;
    // The completion the bar shows and the share of grey on the field, before the step, after it and after the undo.
    std::vector<std::pair<int32_t, int32_t>> completion;
    const auto noteCompletion = [&] {
        const CGameField& field = *mGame->Field();
        completion.emplace_back(mGame->Panel()->Completion(), field.Grid().ColourShare(field.ReservedColour()));
    };
    size_t runs = 0;
    bool refusedInFlight = false;
    std::vector<Step> steps = ToMapGame();
    steps.push_back({"a group to take", [] { return true; },
                     [&] {
                         before = Colours();
                         noteCompletion();
                         ClickTaking(kTakeThree);
                     }});
    steps.push_back({"the step to settle", [this] { return FieldTakesClick(); },
                     [&] {
                         runs = CCellRuns::Current()->Runs().size();
                         stepped = Colours();
                         noteCompletion();
                         ClickUndo();
                     }});
    steps.push_back({"the undo to end", [this] { return FieldTakesClick() && !mGame->Panel()->UndoBusy(); },
                     [&] {
                         undone = Colours();
                         noteCompletion();
                         ClickTaking(kTakeThree);
                     }});
    steps.push_back({"the next step to settle", [this] { return FieldTakesClick(); },
                     [this] { ClickTaking(kTakeRow); }, 0});
    steps.push_back({"the ball in the air", [this] { return mGame->Ball()->Has(CBall::kFlying); },
                     [this] { ClickUndo(); }, 1});
    steps.push_back({"the undo's answer", [] { return true; },
                     [&] { refusedInFlight = !mGame->Panel()->UndoBusy() && !mGame->Processor()->UndoTimer(); }});
    steps.push_back(Ready());
    Play(steps);

    EXPECT_EQ(runs, 1u);
    EXPECT_NE(stepped, before);
    EXPECT_EQ(undone, before);
    ASSERT_EQ(completion.size(), 3u);
    for (const auto& [shown, field] : completion)
        EXPECT_EQ(shown, field);
    EXPECT_NE(completion[1].second, completion[0].second);
    EXPECT_TRUE(refusedInFlight);
    EXPECT_EQ(mGame->Board()->TargetColumn(), kTakeRow[0]);
    EXPECT_EQ(mGame->Board()->TargetRow(), kTakeRow[1]);
    EXPECT_EQ(mGame->Field()->ExcludedColumn(), kTakeRow[0]);
    EXPECT_EQ(mGame->Field()->ExcludedRow(), kTakeRow[1]);
}

// An undo pressed while a step's blocks still move waits for the field to
// settle. A player who leaves the level meanwhile, for the menu, and
// continues the game plays again: the undo given up, nothing of it left.
TEST_F(LevelLinksTest, APuzzleLeftWhileItsUndoWaitsPlaysAgain)
{
    StartWith(SavedMapGame(kPuzzlePosition));
    int32_t undos = -1;
    bool undoBusy = true;
    std::vector<Step> steps = ToMapGame();
    steps.push_back({"a group to take", [] { return true; }, [this] { ClickTaking(kTakeThree); }, 0});
    steps.push_back({"the blocks to move", [this] { return mGame->Processor()->PendingBlockMoves() > 0; },
                     [this] { ClickUndo(); }, 0});
    steps.push_back({"the undo to wait", [this] { return mGame->Processor()->UndoRequested(); },
                     [this] { Mouse().PressKey(Platform::VK_ESCAPE); }});
    steps.push_back(Press(kPauseBasic, Command::kPauseBasicLeave));
    steps.push_back(Press(kMenuConfirm, Command::kLeaveConfirmed));
    const std::vector<Step> again = ToMapGame();
    steps.insert(steps.end(), again.begin(), again.end());
    steps.push_back({"play again", [] { return true; },
                     [&] {
                         undos = ProcessesOfKind(kProcessUndo);
                         undoBusy = mGame->Panel()->UndoBusy();
                     }});
    Play(steps);

    EXPECT_EQ(undos, 0);
    EXPECT_FALSE(undoBusy);
}

// A second endless game of the session, continued from the menu after leaving
// the first, gets bonuses as the first did.
TEST_F(LevelLinksTest, BothEndlessGamesOfASessionGetBonuses)
{
    StartWith(SavedEndlessGame(kBonusPosition));
    std::vector<int32_t> bonusesSeen;
    const Step bonus{"a bonus",
                     [this] {
                         return mGame->Bonuses()->FieldBonuses().BonusesOnField() > 0 || mUpdate >= mStepSince + 3000;
                     },
                     [&] { bonusesSeen.push_back(mGame->Bonuses()->FieldBonuses().BonusesOnField()); }};
    std::vector<Step> steps = ToEndlessGame();
    steps.push_back(bonus);
    for (const std::vector<Step>& more : {LeaveToMenu(kPauseScore, Command::kPauseScoreLeave), ToEndlessGame()})
        steps.insert(steps.end(), more.begin(), more.end());
    steps.push_back(bonus);
    Play(steps);

    ASSERT_EQ(bonusesSeen.size(), 2u);
    EXPECT_GT(bonusesSeen[0], 0);
    EXPECT_GT(bonusesSeen[1], 0);
}

// A bomb fired while the pointer hovers a block of its blast takes that
// block's hover with it: once the field has settled no hover process is left.
TEST_F(LevelLinksTest, ABombOnAHoveredBlockLeavesNoProcessBehind)
{
    StartWith(SavedMapGame(0));
    BonusRecord* bomb = nullptr;
    bool hoveredAtBlast = false;
    int32_t hovers = -1;
    std::vector<Step> steps = ToMapGame();
    steps.push_back({"a bomb on the field", [] { return true; },
                     [&] { bomb = PlaceBonus(kBonusBomb, 4, 4); },
                     0});
    steps.push_back({"the bomb to come on", [&] { return CFieldBonuses::IsArmed(*bomb) && FieldTakesClick(); },
                     [this] { Mouse().ClickCell(4, 4); }, 0});
    steps.push_back({"the bomb to fire", [this] { return Bomb().GetState() == CBonusBomb::kWaiting; },
                     [this] {
                         const CBoardWidget& board = *mGame->Board();
                         const FieldPoint at = mGame->Field()->CellCentre(5, 4);
                         mSession.Desktop().InjectMouseMove(mGame->mHWnd, board.mX + board.mWidth / 2 + int32_t(at.mX),
                                                            board.mY + board.mHeight / 2 + int32_t(at.mY));
                     },
                     2});
    steps.push_back({"the blast", [this] { return Bomb().GetState() == CBonusBomb::kDestroying; },
                     [&] {
                         const CFieldBlock* block = mGame->Field()->Record(4 * mGame->Field()->Width() + 5).mBlock;
                         hoveredAtBlast = block && block->mHover.mPhase != 0;
                     },
                     0});
    steps.push_back({"the field to settle", [this] { return Bomb().GetState() == CBonusBomb::kIdle && FieldTakesClick(); },
                     [] {}, 300});
    steps.push_back({"the hovers to end", [] { return true; }, [&] { hovers = ProcessesOfKind(kProcessCellHover); }});
    Play(steps);

    EXPECT_TRUE(hoveredAtBlast);
    EXPECT_EQ(hovers, 0);
}

// A level started again puts the ball on the level's cell and aims the board
// there: a click on the cell the ball left in the level before is taken.
TEST_F(LevelLinksTest, TheNextLevelTakesAFirstClickOnTheCellTheBallLeft)
{
    StartWith(SavedMapGame(0));
    int32_t aimedColumn = -1, aimedRow = -1;
    bool taken = false;
    std::vector<Step> steps = ToMapGame();
    steps.push_back({"a cell away from the ball", [] { return true; }, [this] { Mouse().ClickCell(5, 5); }});
    steps.push_back(Ready());
    for (const std::vector<Step>& more : {LeaveToMenu(kPauseBasic, Command::kPauseBasicLeave), ToMapGame()})
        steps.insert(steps.end(), more.begin(), more.end());
    steps.push_back({"the ball on its cell again", [] { return true; },
                     [&] {
                         aimedColumn = mGame->Board()->TargetColumn();
                         aimedRow = mGame->Board()->TargetRow();
                         Mouse().ClickCell(5, 5);
                     },
                     0});
    steps.push_back({"the ball to go",
                     [&] { return mGame->Ball()->Has(CBall::kFlying) || mUpdate >= mStepSince + 100; },
                     [&] { taken = mGame->Ball()->Has(CBall::kFlying); }, 0});
    Play(steps);

    EXPECT_EQ(aimedColumn, 0);
    EXPECT_EQ(aimedRow, 0);
    EXPECT_TRUE(taken);
}

// The level map shows the cups a player has earned on the way; all eight
// only for a player whose saved result says the whole graph was played.
TEST_F(LevelLinksTest, TheLevelMapShowsTheCupsEarned)
{
    struct Case {
        const char* mWhat;
        int32_t mResult;
        int32_t mCups;
    };
    for (const Case& c : {Case{"the second map reached", 0, 0}, Case{"the graph played through", 1, CLevelMap::kCups}}) {
        SCOPED_TRACE(c.mWhat);
        StartWith(SavedMapGame(10, c.mResult));
        int32_t cups = -1;
        Play({Press(kMenu, Command::kMenuPlay), Press(kGameContinue, Command::kContinueGame),
              {"the map", [this] { return Showing(kLevelMap); }, [&] { cups = mGame->LevelMap()->UnlockedCups(); }}});
        EXPECT_EQ(cups, c.mCups);
        mGame.reset();
    }
}

} // namespace
// In the endless game the puzzle after a won level lays its field and puts the
// ball on its own cell; the board aims there too, so a click on the cell the
// winning landing left is a jump like any other.
TEST_F(LevelLinksTest, AnEndlessLevelOnALaidFieldTakesAFirstClickOnTheCellTheBallLeft)
{
    StartWith(SavedEndlessGame(kBeforeEndlessPuzzle));
    int32_t ball[2] = {-1, -1};
    int32_t aimed[2] = {-1, -1};
    bool taken = false;
    std::vector<Step> steps = ToEndlessGame();
    const std::vector<Step> win = WinByALanding(-1);
    steps.insert(steps.end(), win.begin(), win.end());
    steps.push_back({"the puzzle to take a click",
                     [this] {
                         const CLevelController& levels = *mGame->LevelController();
                         return levels.CurrentPosition() == kBeforeEndlessPuzzle + 1 && FieldTakesClick();
                     },
                     [&] {
                         ball[0] = mGame->LevelController()->Level().mBallColumn;
                         ball[1] = mGame->LevelController()->Level().mBallRow;
                         aimed[0] = mGame->Board()->TargetColumn();
                         aimed[1] = mGame->Board()->TargetRow();
                         Mouse().ClickCell(mWinningCell[0], mWinningCell[1]);
                     },
                     0});
    steps.push_back({"the ball to go",
                     [&] { return mGame->Ball()->Has(CBall::kFlying) || mUpdate >= mStepSince + 100; },
                     [&] { taken = mGame->Ball()->Has(CBall::kFlying); }, 0});
    Play(steps);

    ASSERT_FALSE(mWinningCell[0] == ball[0] && mWinningCell[1] == ball[1])
        << "the puzzle's ball starts where the landing was";
    EXPECT_EQ(aimed[0], ball[0]);
    EXPECT_EQ(aimed[1], ball[1]);
    EXPECT_TRUE(taken);
}

// The endless game's level before its puzzle is won by a landing whose block
// also fires a bonus that empties cells once the landing's blocks are at rest:
// the puzzle waits for the bonus to act on the field it was fired on, and
// begins on its own field, as it does after an ordinary winning landing, and
// the field stays as it is until the player clicks.
TEST_F(LevelLinksTest, ThePuzzleAfterALevelWonWithABonusBeginsOnItsOwnField)
{
    struct Case {
        const char* mWhat;
        // The bonus on the landing's block; -1 for none.
        int32_t mBonus;
    };
    const Case cases[] = {{"an ordinary landing", -1}, {"a bomb", kBonusBomb}, {"a power ball", kBonusPowerBall}};
    std::vector<int32_t> laid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        StartWith(SavedEndlessGame(kBeforeEndlessPuzzle));
        std::vector<int32_t> begun;
        std::vector<int32_t> later;
        std::vector<Step> steps = ToEndlessGame();
        const std::vector<Step> win = WinByALanding(c.mBonus);
        steps.insert(steps.end(), win.begin(), win.end());
        steps.push_back({"the puzzle to take a click",
                         [&] {
                             return mGame->LevelController()->CurrentPosition() == kBeforeEndlessPuzzle + 1 &&
                                    FieldTakesClick();
                         },
                         [&] { begun = Colours(); }, 0});
        steps.push_back({"a while before the first click", [&] { return mUpdate >= mStepSince + kLongestMove; },
                         [&] { later = Colours(); }, 0});
        Play(steps);

        if (laid.empty())
            laid = begun;
        EXPECT_EQ(begun, laid);
        EXPECT_EQ(later, laid);
        mGame.reset();
    }
}

// The endless game's first level is won by a landing whose block also fires
// a bonus that ends once the level is won: the bonus tokens of the next level
// show on its field as tokens always do.
TEST_F(LevelLinksTest, TheLevelAfterOneWonWithABonusShowsItsBonuses)
{
    for (const int32_t id : {kBonusBomb, kBonusPowerBall}) {
        SCOPED_TRACE(id == kBonusBomb ? "a bomb" : "a power ball");
        StartWith(SavedEndlessGame(0));
        CFieldBlock* token = nullptr;
        bool seen = false;
        std::vector<Step> steps = ToEndlessGame();
        const std::vector<Step> win = WinByALanding(id);
        steps.insert(steps.end(), win.begin(), win.end());
        steps.push_back({"a token come on in the next level",
                         [&] {
                             const CGameField& field = *mGame->Field();
                             const bool next = mGame->LevelController()->CurrentPosition() == 1;
                             for (int32_t cell = 0; next && cell < field.CellCount(); ++cell) {
                                 CFieldBlock* block = field.Record(cell).mBlock;
                                 if (block && block->mBonus && CFieldBonuses::IsArmed(*block->mBonus))
                                     token = block;
                             }
                             return token != nullptr;
                         },
                         [&] {
                             const std::vector<uint32_t> shown = DrawnField();
                             BonusRecord* bonus = token->mBonus;
                             token->mBonus = nullptr;
                             seen = DrawnField() != shown;
                             token->mBonus = bonus;
                         },
                         0});
        Play(steps);

        EXPECT_TRUE(seen);
        mGame.reset();
    }
}

} // namespace AppTest
