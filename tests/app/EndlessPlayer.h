#pragma once

#include "game/board/field/CGameField.h"
#include "tests/app/GamePlayer.h"
#include "tests/app/LandingWatch.h"
#include "tests/game/board/levels/PuzzleSolver.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CGameApp;

namespace AppTest {

// Plays the endless game by mouse as a person would who means to win each
// level: Endless from the menu, Go, then on the field as shown, a bonus token
// where one shows on a points level and else its largest group, a planned
// click on a puzzle (the fewest clicks that turn every block grey), the crazy
// level's turns. A lost run, the game's own end of a level lost, is played
// again from the menu as a new game until the run has won the levels up to
// the goal, or a level has had its tries. What a person cannot play on is a fault: a level begun on a field
// of colours it does not deal or of one colour only, a landing that leaves the
// group it came down on, a level still in play long after any level ends. The
// person then closes the level from the panel's menu and continues it from the
// menu, which lays it anew, so that one run shows every fault on its way.
class EndlessPlayer : public GamePlayer {
public:
    // goal: the position whose level the run is to reach; mostTries: the
    // times play may begin at a position before the person gives up.
    EndlessPlayer(CGameApp& game, GameMouse mouse, int32_t goal, int32_t mostTries);

    bool GoalReached() const { return mGoalReached; }
    // The goal reached or given up.
    bool Over() const { return mGoalReached || mGaveUp; }
    // The times play began at each position, the one that won it included:
    // a lost run's new game and a continued level begin it again.
    const std::map<int32_t, int32_t>& Tries() const { return mTries; }
    // The level kind (of the level controller) played at each position.
    const std::map<int32_t, int32_t>& Kinds() const { return mKinds; }
    // Positions of puzzles that began on a field no clicks can solve.
    const std::map<int32_t, bool>& UnsolvableAtStart() const { return mUnsolvableAtStart; }
    // For each crazy level's position, whether the HUD showed a block of the colour asked.
    const std::map<int32_t, bool>& ColourShown() const { return mColourShown; }
    // Each fault seen, where and when.
    const std::vector<std::string>& Faults() const { return mFaults; }
    // The positions whose level went on only by a close and "Continue", and how often.
    const std::map<int32_t, int32_t>& Continued() const { return mContinued; }
    std::string Report() const;

private:
    void Watch() override;
    void OnWindow(int32_t window) override;
    void ActOnWindow(int32_t window) override;
    void PlayField() override;
    void PlayPuzzle();
    // Notes a level begun and a level won, by the position in play.
    void WatchPosition();
    // The colours of the field a level begins on.
    void CheckFieldAtStart();
    // Whether the HUD's indicator shows a block of the crazy level's colour now.
    bool CrazyColourShown() const;
    void Fault(const std::string& what);
    // Closes the level in play, to continue it from the menu.
    void CloseLevel();

    int32_t mGoal;
    int32_t mMostTries;
    bool mGoalReached = false;
    bool mGaveUp = false;
    int32_t mPosition = -1;
    // The update play began at the position.
    int32_t mBegan = 0;
    bool mClosing = false;
    std::map<int32_t, int32_t> mTries;
    std::map<int32_t, int32_t> mKinds;
    std::map<int32_t, bool> mUnsolvableAtStart;
    std::map<int32_t, bool> mColourShown;
    std::vector<std::string> mFaults;
    std::map<int32_t, int32_t> mContinued;
    // For each level lost, its position and the game's reason.
    std::vector<std::pair<int32_t, int32_t>> mLost;
    LandingWatch mLandings;
    // The field the planning plays on, apart from the game's.
    CGameField mPlan;
    BoardTest::PuzzleSolver mSolver;
};

} // namespace AppTest
