/*
 * Tests how the game processor carries the field through a step: a scored group cleared, cells
 * emptied by a bonus, both at once, a puzzle's completion, the timing of line moves, and a long
 * random run. Each test fills the field, starts a step with ProcessGroups or StepAfterBonus, then
 * counts the processor's slots and pending moves before RunUntilIdle lets the step play out.
 * Afterwards it checks the settle count, ExpectFieldConsistent and that the track and animation
 * pools are back to their earlier use. The constructor sets the rules and initialises mRuns before
 * any test runs.
 */
#include "framework/core/RuntimeRandom.h"
#include "game/board/field/CCellRuns.h"
#include "game/board/field/CFieldBlock.h"
#include "game/board/play/CGameProcessor.h"
#include "game/data/animation/CAnimTrack.h"
#include "tests/game/board/field/FieldPicture.h"
#include "tests/game/board/play/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <set>

using BoardTest::Picture;
using BoardTest::ProcessorFixture;

namespace {

class FieldStepTest : public ProcessorFixture {
protected:
    FieldStepTest()
    {
        SetRules();
        mRuns.Init();
    }

    int32_t GroupAt(int32_t column, int32_t row) const
    {
        // GroupOf takes the group number from the cell's value, so the rows given to Fill must
        // already have been grouped.
        return CCellGrid::GroupOf(mField.Grid().Cell(column, row));
    }

    // What a bonus does before its step: it empties the cells and takes their blocks itself.
    void EmptyAsABonus(const std::vector<int32_t>& cells)
    {
        // The block is read from the record before the record is cleared, so the right block is
        // removed and no record keeps pointing at a removed block.
        for (const int32_t cell : cells) {
            mField.Grid().Cell(cell) &= ~CCellGrid::kOccupied;
            mField.RemoveBlock(mField.Record(cell).mBlock);
            mField.Record(cell).mBlock = nullptr;
        }
    }

    int32_t SlotsOfKind(int32_t kind) const
    {
        // The comparison adds 0 or 1 per slot.
        int32_t n = 0;
        for (const ProcessSlot& slot : mProcessor.Slots())
            n += slot.mKind == kind;
        return n;
    }

    CCellRuns mRuns;
};

TEST_F(FieldStepTest, AScoringStepEmptiesTheGroupShiftsEachLineAndSettlesOnce)
{
    Fill({"01230", "12312", "20002", "32123", "01230"});
    mField.Grid().SetQueueDirection(0);
    const size_t tracksBefore = mTracks.Running().Used();
    // The group is the three 0s of row 2. Each of columns 1 to 3 moves one line and loses one
    // block: 3 moves, 3 placements, 3 falling blocks and 3 new blocks, with a single line start
    // and a single removal for the whole group.
    mProcessor.ProcessGroups(GroupAt(1, 2), false);

    EXPECT_EQ(mProcessor.PendingBlockMoves(), 3);
    EXPECT_EQ(SlotsOfKind(kProcessLinePlacement), 3);
    EXPECT_EQ(SlotsOfKind(kProcessLineStart), 1);
    EXPECT_EQ(SlotsOfKind(kProcessBlockRemoval), 1);
    EXPECT_EQ(SlotsOfKind(kProcessBlockFall), 3);
    EXPECT_EQ(mField.DetachedBlocks().size(), 3u);
    EXPECT_FLOAT_EQ(mProcessor.SettleTimer(), mBall.Times().mSettle);
    EXPECT_FLOAT_EQ(mBall.Gravity(), mBall.Def().mGMatched);
    EXPECT_EQ(mProcessor.NewBlocks().size(), 3u);
    // The columns closed up toward row 0 and took a block each at row 4.
    const std::vector<std::string> shifted = Picture(mField.Grid());
    // Row 2 takes row 3's "212" in columns 1 to 3, giving "22122", and row 3 takes row 4's "123".
    EXPECT_EQ(shifted[2], "22122");
    EXPECT_EQ(shifted[3].substr(1, 3), "123");

    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(mLevel.Count("settled"), 1);
    EXPECT_FLOAT_EQ(mBall.Gravity(), mBall.Def().mG);
    ExpectFieldConsistent();
    EXPECT_EQ(Picture(mField.Grid())[2], "22122");
    // Back to the earlier count: every track the step took was freed.
    EXPECT_EQ(mTracks.Running().Used(), tracksBefore);
    mProcessor.Shutdown();
    EXPECT_TRUE(LogHas("Chainstore Capacity=3, occupied=0"));
    EXPECT_TRUE(LogHas("Groupstore Capacity=3, occupied=0"));
}

TEST_F(FieldStepTest, ABonusStepMovesTheLinesAtOnceWithoutTimersOrFallingBlocks)
{
    Fill({"0123", "1230", "2301", "3012"});
    mField.Grid().SetQueueDirection(3);
    EmptyAsABonus({1 * 4 + 1, 1 * 4 + 2});
    // Unlike ProcessGroups, the bonus step leaves no line start, removal or fall slots and no
    // detached blocks. Its moves' tracks are already on the player.
    mProcessor.StepAfterBonus(4.0f, 1.0f);
    EXPECT_EQ(mProcessor.PendingBlockMoves(), 1);
    EXPECT_EQ(SlotsOfKind(kProcessLineStart), 0);
    EXPECT_EQ(SlotsOfKind(kProcessBlockRemoval), 0);
    EXPECT_EQ(SlotsOfKind(kProcessBlockFall), 0);
    EXPECT_TRUE(mField.DetachedBlocks().empty());
    EXPECT_FALSE(mProcessor.Player().mActive.empty());
    ASSERT_TRUE(RunUntilIdle());
    ExpectFieldConsistent();
}

// A bonus's step (a superbonus risen, a power ball's last shot) may come while
// the lines of a landing's step still close up: the lines of both are counted
// until each has moved, the field settles once, after the last, and a landing
// then finds it at rest.
TEST_F(FieldStepTest, ABonusStepWhileALandingsLinesMoveCountsTheLinesOfBoth)
{
    Fill({"01230", "12312", "20002", "32123", "01230"});
    mField.Grid().SetQueueDirection(0);
    mProcessor.ProcessGroups(GroupAt(1, 2), false);
    ASSERT_EQ(mProcessor.PendingBlockMoves(), 3);
    // The landing's lines wait for their start, then move.
    Frames(30, 1.0f);
    ASSERT_EQ(SlotsOfKind(kProcessLineStart), 0);
    ASSERT_EQ(mProcessor.PendingBlockMoves(), 3);
    EmptyAsABonus({0, 4});
    // Cells 0 and 4 lie in two further lines, so the pending count grows from 3 to 5 and the field
    // must not settle yet.
    mProcessor.StepAfterBonus(4.0f, 1.0f);
    EXPECT_EQ(mProcessor.PendingBlockMoves(), 5);
    EXPECT_EQ(mLevel.Count("settled"), 0);
    // Each moving line, the landing's and the bonus's, steps its blocks
    // through a line entry of its own.
    std::set<int32_t> entries;
    size_t moving = 0;
    for (const ProcessSlot& slot : mProcessor.Slots()) {
        const LinePlacement* placement = slot.mKind == kProcessLinePlacement ? slot.Object<LinePlacement>(3) : nullptr;
        // Only placements with a move track are lines in motion.
        if (!placement || !placement->mMoveTrack)
            continue;
        ++moving;
        ASSERT_GE(placement->mLineEntry, 0);
        ASSERT_LT(size_t(placement->mLineEntry), mField.LineEntries().size());
        entries.insert(placement->mLineEntry);
    }
    EXPECT_EQ(moving, 5u);
    // As many distinct entries as moving lines: no two lines share one.
    EXPECT_EQ(entries.size(), moving);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(mProcessor.PendingBlockMoves(), 0);
    EXPECT_EQ(mLevel.Count("settled"), 1);
    ExpectFieldConsistent();
}

TEST_F(FieldStepTest, APuzzleStepShowsTheReservedShareOfTheField)
{
    std::vector<std::string> rows(3, "44444444");
    for (const char* row : {"44444401", "12301200", "01230123", "12301230", "23012301"})
        rows.push_back(row);
    for (int32_t scoring : {1, 0}) {
        Fill(rows);
        mField.Grid().SetQueueDirection(0);
        // Three full rows of 8 plus six cells of the fourth row give the 30 reserved cells.
        ASSERT_EQ(mField.Grid().ColourHistogram(4), 30);
        mLevel.mScoringMode = scoring;
        mHost.mCompletion = -1;
        mProcessor.ProcessGroups(GroupAt(6, 4), false);
        EXPECT_EQ(mProcessor.PendingBlockMoves(), 2);
        EXPECT_EQ(mHost.mCompletion, scoring == 1 ? 46 : -1);
        ASSERT_TRUE(RunUntilIdle());
    }
}

TEST_F(FieldStepTest, LineTimingSpreadsTheRunsOverTheSettleTime)
{
    struct Case {
        float settle;
        float delaySpeed;
        size_t moves;
        float duration;
        float interval;
    };
    // Worked cases. A settle of 2.5 with one move runs 1.5 and steps every 1.5. Four moves over
    // 4.0 run 3.0 and step every 1.0. Settles of 1.2 and 0.0 still give 1.0.
    const Case cases[] = {
        {2.5f, 1.0f, 1, 1.5f, 1.5f}, {1.2f, 1.0f, 1, 1.0f, 1.0f}, {4.0f, 1.0f, 4, 3.0f, 1.0f},
        {0.0f, 0.0f, 2, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        MoveList moves;
        moves.mMoves.resize(c.moves);
        LinePlacement placement;
        placement.mMoves = &moves;
        placement.mCarried = 5.0f;
        mProcessor.SetStepTiming(c.settle, c.delaySpeed);
        mProcessor.PlanLineTiming(placement);
        EXPECT_FLOAT_EQ(placement.mDuration, c.duration) << c.settle;
        EXPECT_FLOAT_EQ(placement.mStepInterval, c.interval) << c.settle;
        EXPECT_FLOAT_EQ(placement.mStepSpeed, 1.0f / c.interval);
        // Planning drops whatever time was carried over (5.0 here).
        EXPECT_EQ(placement.mCarried, 0.0f);
    }
}

TEST_F(FieldStepTest, AThousandRandomTurnsLeakNothingAndLeaveNoStuckProcess)
{
    // A fixed seed makes the thousand turns the same on every run.
    Lumo::SRand(7);
    mField.Build(6, 6);
    mField.ResetForLevel();
    CGridParameters rules = mField.Grid().Parameters();
    rules.mSwitchSide = 1;
    ASSERT_TRUE(mField.Grid().SetParameters(rules));
    const size_t tracks = mTracks.Running().Used();
    const size_t instances = mAnims.Instances().Used();
    int32_t steps = 0;
    for (int32_t turn = 0; turn < 1000; ++turn) {
        CCellGrid& grid = mField.Grid();
        // Groups are rebuilt each turn because the last step changed the field.
        grid.Rebuild();
        const int32_t cell = int32_t(Lumo::Rand() % uint32_t(mField.CellCount()));
        const int32_t group = CCellGrid::GroupOf(grid.Cell(cell));
        // A group below the match count only takes a landing. A larger one is landed on as a match
        // and then processed as a step.
        if (grid.Group(group).Count() < grid.MatchCount()) {
            mProcessor.OnBallLanded(mField.Record(cell).mBlock, false);
        } else {
            mProcessor.OnBallLanded(mField.Record(cell).mBlock, true);
            mProcessor.ProcessGroups(group, false);
            ++steps;
        }
        // The combo window comes off the player and the processor runs to idle, so every turn
        // starts on a field at rest.
        mProcessor.Player().Detach(mProcessor.ComboWindow());
        ASSERT_TRUE(RunUntilIdle()) << turn;
    }
    // More than 100 steps proves the random run exercised scoring. The settle count equal to the
    // step count shows one settle per step.
    EXPECT_GT(steps, 100);
    EXPECT_EQ(mLevel.Count("settled"), steps);
    ExpectFieldConsistent();
    EXPECT_EQ(mTracks.Running().Used(), tracks);
    EXPECT_EQ(mAnims.Instances().Used(), instances);
}

} // namespace
