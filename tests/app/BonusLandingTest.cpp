#include "game/board/bonuses/BonusId.h"
#include "game/board/bonuses/BonusRecord.h"
#include "game/board/bonuses/CFieldBonuses.h"
#include "game/board/field/CCellGrid.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CLevelController.h"
#include "game/board/play/CGameProcessor.h"
#include "game/screens/play/CBoardWidget.h"
#include "tests/app/SavedGameTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace AppTest {
namespace {

// Points a bomb and a power ball give of their own, besides the groups they take.
constexpr int32_t kBombPoints = 100;
constexpr int32_t kPowerBallPoints = 200;

// A landing on a bonus that holds the field while it acts: the player's
// clicks on the map game's first level, by mouse, on a block of a group and
// on one of none, each carrying the bonus.
class BonusLandingTest : public SavedGameTest {
protected:
    // A cell off the ball's whose group is (or is not) one a landing takes.
    bool PickCell(bool inGroup, int32_t* column, int32_t* row) const
    {
        if (inGroup)
            return ScoringCell(column, row);
        const CCellGrid& grid = mGame->Field()->Grid();
        const CBoardWidget& board = *mGame->Board();
        for (int32_t cell = 0; cell < grid.CellCount(); ++cell) {
            *column = cell % grid.Width();
            *row = cell / grid.Width();
            const bool ball = *column == board.TargetColumn() && *row == board.TargetRow();
            if (!ball && grid.Group(CCellGrid::GroupOf(grid.Cell(cell))).Count() < grid.MatchCount())
                return true;
        }
        return false;
    }

    // What the bonus scores by itself, read off the field before it fires:
    // the bomb every matching group reaching into the 3 x 3 cells around the
    // landing, the power ball every matching group of the field.
    int32_t OwnPoints(int32_t id, int32_t column, int32_t row) const
    {
        const CCellGrid& grid = mGame->Field()->Grid();
        std::set<int32_t> groups;
        for (int32_t cell = 0; cell < grid.CellCount(); ++cell) {
            const int32_t c = cell % grid.Width();
            const int32_t r = cell / grid.Width();
            const bool reached = id == kBonusPowerBall || (std::abs(c - column) <= 1 && std::abs(r - row) <= 1);
            const int32_t group = CCellGrid::GroupOf(grid.Cell(cell));
            if (reached && grid.Group(group).Count() >= grid.MatchCount())
                groups.insert(group);
        }
        if (id == kBonusRandomize)
            return 0;
        int32_t points = id == kBonusBomb ? kBombPoints : kPowerBallPoints;
        for (const int32_t group : groups)
            points += mGame->LevelController()->MatchPoints(grid.Group(group).Count());
        return points;
    }

    // Every cell holds the block the grid says, come to rest there.
    void ExpectRecordsAtRest()
    {
        const CGameField& field = *mGame->Field();
        for (int32_t cell = 0; cell < field.CellCount(); ++cell) {
            const CellRecord& record = field.Record(cell);
            const uint32_t word = field.Grid().Cell(cell);
            ASSERT_NE(record.mBlock, nullptr) << cell;
            EXPECT_EQ(record.mBlock->mRow * field.Width() + record.mBlock->mColumn, cell);
            EXPECT_TRUE(CCellGrid::IsOccupied(word)) << cell;
            EXPECT_EQ(record.mBlock->mColour, CCellGrid::ColourOf(word)) << cell;
            EXPECT_EQ(record.mBlock->mMotionTrack, nullptr) << cell;
            EXPECT_EQ(record.mLeaving, nullptr) << cell;
            EXPECT_EQ(record.mArriving, nullptr) << cell;
        }
    }
};

TEST_F(BonusLandingTest, ALandingOnABonusThatHoldsTheFieldTakesNoGroupOfItsOwn)
{
    struct Case {
        const char* mWhat;
        int32_t mBonus;
        bool mInGroup;
    };
    const Case cases[] = {
        {"a bomb in a group", kBonusBomb, true},           {"a bomb in none", kBonusBomb, false},
        {"a power ball in a group", kBonusPowerBall, true}, {"a power ball in none", kBonusPowerBall, false},
        {"a shuffle in a group", kBonusRandomize, true},    {"a shuffle in none", kBonusRandomize, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        StartWith(SavedMapGame(0));
        int32_t at[2] = {-1, -1};
        BonusRecord* bonus = nullptr;
        int32_t scoreBefore = 0;
        int32_t ownPoints = -1;
        int32_t movesAfterLanding = -1;
        int32_t scoreWhileHeld = -1;
        int32_t scoreAfter = -1;
        std::vector<Step> steps = ToMapGame();
        steps.push_back({"a block to carry the bonus", [] { return true; },
                         [&] {
                             ASSERT_TRUE(PickCell(c.mInGroup, &at[0], &at[1]));
                             bonus = PlaceBonus(c.mBonus, at[0], at[1]);
                         },
                         0});
        steps.push_back({"the bonus to come on", [&] { return CFieldBonuses::IsArmed(*bonus) && FieldTakesClick(); },
                         [&] {
                             EXPECT_EQ(Mouse().GroupTaken(at[1] * mGame->Field()->Width() + at[0]) > 0, c.mInGroup);
                             scoreBefore = mGame->LevelController()->Score();
                             ownPoints = OwnPoints(c.mBonus, at[0], at[1]);
                             Mouse().ClickCell(at[0], at[1]);
                         },
                         0});
        steps.push_back({"the landing to fire the bonus", [this] { return !mGame->Board()->FieldActive(); },
                         [&] {
                             movesAfterLanding = mGame->Processor()->PendingBlockMoves();
                             scoreWhileHeld = mGame->LevelController()->Score();
                         },
                         0});
        steps.push_back({"the bonus to let the field go", [this] { return mGame->Board()->FieldActive(); },
                         [&] { scoreAfter = mGame->LevelController()->Score(); }, 0});
        steps.push_back({"the field at rest", [this] { return FieldTakesClick(); }, [this] { ExpectRecordsAtRest(); }});
        Play(steps);

        EXPECT_EQ(movesAfterLanding, 0);
        EXPECT_EQ(scoreWhileHeld - scoreBefore, c.mBonus == kBonusPowerBall ? kPowerBallPoints : 0);
        EXPECT_EQ(scoreAfter - scoreBefore, ownPoints);
        mGame.reset();
    }
}

} // namespace
} // namespace AppTest
