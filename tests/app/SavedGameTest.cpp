/*
 * Builds a saved profile for the player "Ada", starts the shipped game with it, and drives play
 * through a list of Steps that a script checks once per update. Play acts on a step only when the
 * game has finished loading, the earlier step's pause has run out and the step says it is ready.
 * It shuts the game down after the last step, or at a fixed update. Step builders chain menu
 * presses into play, and probes read the field's grid, processes and bonuses, or draw the field.
 */
#include "tests/app/SavedGameTest.h"

#include "framework/graphics/Graphics.h"
#include "game/board/bonuses/BonusRecord.h"
#include "game/board/bonuses/CBonusBase.h"
#include "game/board/bonuses/CGameBonuses.h"
#include "game/board/field/CGameField.h"
#include "game/board/play/CGameProcessor.h"
#include "game/board/play/ProcessSlot.h"
#include "game/screens/map/CLevelMap.h"
#include "game/screens/play/CBoardWidget.h"
#include "game/screens/windows/GUIWindowTable.h"
#include "platform/windows/VirtualKeys.h"
#include "tests/app/WindowCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace AppTest {
namespace {

using namespace GUIWindowId;

// The update at which Play stops waiting for a step that never got ready, fails the test and shuts
// down.
constexpr int32_t kGiveUpAt = 30000;

} // namespace

CUserProfile SavedMapGame(int32_t position, int32_t result, int32_t energy)
{
    CUserProfile record;
    // The position, result and energy go in at indices 2, 9 and 11 of progressA; the other slots
    // hold fixed values.
    const int32_t values[CUserProfile::kProgressACount] = {1, 0, position, 0, 0, 0, 0, 0, 0, result, 2, energy};
    std::copy(std::begin(values), std::end(values), record.progressA);
    return record;
}

CUserProfile SavedEndlessGame(int32_t position)
{
    CUserProfile record;
    // The position goes in at index 1 of progressB; the other slots hold fixed values.
    const int32_t values[CUserProfile::kProgressBCount] = {1, position, 0, 1000, 0};
    std::copy(std::begin(values), std::end(values), record.progressB);
    return record;
}

ScriptedGame& SavedGameTest::StartWith(const CUserProfile& saved)
{
    auto game = std::make_unique<ScriptedGame>();
    CUserProfiles& profiles = *game->Profiles();
    profiles.Add("Ada");
    profiles.SelectByName("Ada");
    profiles.SetRecordA(saved.progressA);
    profiles.SetRecordB(saved.progressB);
    return Start(std::move(game));
}

void SavedGameTest::Play(const std::vector<Step>& steps)
{
    ScriptedGame& game = *mGame;
    size_t next = 0;
    int32_t waitUntil = 0;
    // The script captures steps, next and waitUntil by reference, which holds only while
    // game.Run() runs inside Play.
    game.mScript = [&](int update) {
        mUpdate = update;
        if (update == kGiveUpAt) {
            ADD_FAILURE() << "still waiting for " << steps[next].mWhat;
            game.RequestShutdown();
        }
        // The script runs at most one step per update; for example, a step with mPause 20 that
        // acts at update 100 lets the next one be looked at from update 120.
        if (next == steps.size() || update < waitUntil || game.LoadingStateNow() != CGameApp::kLoadHandled ||
            !steps[next].mReady())
            return;
        steps[next].mAct();
        waitUntil = update + steps[next].mPause;
        // Tests compare this with mUpdate to see how long the current step has been waited for.
        mStepSince = waitUntil;
        if (++next == steps.size())
            game.RequestShutdown();
    };
    game.Run();
    // Fatal errors gathered during the run fail the test and are printed in full.
    EXPECT_TRUE(game.mFatalErrors.empty()) << testing::PrintToString(game.mFatalErrors);
}

Step SavedGameTest::Press(int32_t window, int32_t command)
{
    // Ready once the window shows, then clicks the command's button and keeps the default pause.
    return {"window " + std::to_string(window), [this, window] { return Showing(window); },
            [this, command] { Mouse().ClickButton(command); }};
}

std::vector<Step> SavedGameTest::ToMapGame()
{
    return {Press(kMenu, Command::kMenuPlay), Press(kGameContinue, Command::kContinueGame),
            {"the map at its position",
             [this] { return Showing(kLevelMap) && mGame->LevelMap()->HighlightState() == CLevelMap::kAtPosition; },
             [this] { Mouse().ClickButton(Command::kMapPlay); }},
            Press(kLevelStart, Command::kLevelStartGo), Ready()};
}

std::vector<Step> SavedGameTest::ToEndlessGame()
{
    return {Press(kMenu, Command::kMenuEndless), Press(kGameContinue, Command::kContinueGame),
            Press(kScoreStart, Command::kScoreStartGo), Ready()};
}

std::vector<Step> SavedGameTest::LeaveToMenu(int32_t pauseWindow, int32_t leave)
{
    // Esc is pressed only once the field takes clicks; then the pause window's leave button and
    // the confirmation follow.
    return {{"play to leave", [this] { return FieldTakesClick(); }, [this] { Mouse().PressKey(Platform::VK_ESCAPE); }},
            Press(pauseWindow, leave), Press(kMenuConfirm, Command::kLeaveConfirmed)};
}

Step SavedGameTest::Ready()
{
    // A wait with no action and no pause, so the next step can act on the following update.
    return {"the field to take a click", [this] { return FieldTakesClick(); }, [] {}, 0};
}

std::vector<int32_t> SavedGameTest::Colours() const
{
    const CCellGrid& grid = mGame->Field()->Grid();
    std::vector<int32_t> colours;
    for (int32_t cell = 0; cell < grid.CellCount(); ++cell)
        colours.push_back(CCellGrid::ColourOf(grid.Cell(cell)));
    return colours;
}

bool SavedGameTest::ScoringCell(int32_t* column, int32_t* row) const
{
    const CGameField& field = *mGame->Field();
    const CCellGrid& grid = field.Grid();
    const CBoardWidget& board = *mGame->Board();
    for (int32_t cell = 0; cell < grid.CellCount(); ++cell) {
        const int32_t group = CCellGrid::GroupOf(grid.Cell(cell));
        // A cell scores when its group id is below the counter, its group has at least MatchCount
        // cells, and its colour is not the reserved one.
        const bool takes = group < grid.GroupIdCounter() && grid.Group(group).Count() >= grid.MatchCount() &&
                           CCellGrid::ColourOf(grid.Cell(cell)) != field.ReservedColour();
        *column = cell % grid.Width();
        *row = cell / grid.Width();
        // With width 8, cell 19 gives column 3, row 2; on false the outputs still hold the last
        // cell's place.
        if (takes && (*column != board.TargetColumn() || *row != board.TargetRow()))
            return true;
    }
    return false;
}

void SavedGameTest::ClickTaking(const int32_t (&at)[2])
{
    // Uses the same row-major index, row * width + column, to check that a group is taken before
    // the click.
    EXPECT_GT(Mouse().GroupTaken(at[1] * mGame->Field()->Width() + at[0]), 0) << at[0] << "," << at[1];
    Mouse().ClickCell(at[0], at[1]);
}

int32_t SavedGameTest::ProcessesOfKind(int32_t kind) const
{
    int32_t count = 0;
    for (const ProcessSlot& slot : mGame->Processor()->Slots())
        count += slot.mKind == kind;
    return count;
}

CBonusBomb& SavedGameTest::Bomb() const { return mGame->Bonuses()->Bomb(); }

std::vector<uint32_t> SavedGameTest::DrawnField()
{
    // Resized and cleared on each call, so the pixels depend only on this drawing.
    mScreen.SetSize(800, 600);
    mScreen.Clear();
    Lumo::Graphics g(&mScreen);
    mGame->Field()->Draw(g, 400, 300);
    const uint32_t* pixels = mScreen.GetPixelBits();
    return {pixels, pixels + 800 * 600};
}

BonusRecord* SavedGameTest::PlaceBonus(int32_t id, int32_t column, int32_t row) const
{
    BonusRecord* bonus = mGame->BonusBase()->TakeRecord(id);
    // The bonus takes the block at index row * width + column before it is attached.
    bonus->mBlock = mGame->Field()->Record(row * mGame->Field()->Width() + column).mBlock;
    mGame->Bonuses()->FieldBonuses().AttachBonusToBlock(bonus);
    return bonus;
}

} // namespace AppTest
