#pragma once

#include "tests/app/GameMouse.h"

#include <cstdint>
#include <vector>

class CGameApp;

namespace AppTest {

// Follows the ball through each flight to its landing, which must take the
// group it comes down on when the level takes that group: three or more
// blocks of a colour (not the puzzles' grey), no bonus on the block landed
// on, the field at rest. Blocks that have not come to rest for seconds are
// no move of the field but a fault: the landing is held to take its group.
// A crazy level's landings turn blocks instead and are left out.
class LandingWatch {
public:
    LandingWatch(const CGameApp& game, GameMouse mouse) : mGame(game), mMouse(mouse) {}

    // After each update of play: the size of the group a landing of this
    // update came down on and left on the field, else 0.
    int32_t Update();

private:
    // The game as an update left it, for what the next one changes.
    struct Look {
        bool mFlying = false;
        int32_t mPosition = -1;
        // The group the flight's landing is to take; 0 for none.
        int32_t mGroup = 0;
        // The colour of each cell's block, all ones for none.
        std::vector<uint32_t> mCells;
        int32_t mPoints = 0;
    };

    Look LookNow() const;
    // The group the ball's landing takes on the field as it is now; 0 for none.
    int32_t GroupUnderTarget() const;

    const CGameApp& mGame;
    GameMouse mMouse;
    Look mLast;
    // Updates in a row with block moves pending.
    int32_t mMovingFor = 0;
};

} // namespace AppTest
