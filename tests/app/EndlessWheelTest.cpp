#include "game/board/field/CCellGrid.h"
#include "game/board/field/CGameField.h"
#include "game/board/levels/CLevelController.h"
#include "game/screens/play/CGamePanel.h"
#include "game/screens/windows/CGUIController.h"
#include "game/screens/windows/GUIWindowTable.h"
#include "tests/app/GamePlayer.h"
#include "tests/app/SavedGameTest.h"
#include "tests/app/WindowCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace AppTest {
namespace {

using namespace GUIWindowId;

constexpr int32_t kGiveUpAt = 60000;
// A saved run in the cycles, in another stage than a new run's first level:
// the new run starts behind the stage window, as the continued one does.
constexpr int32_t kSavedAt = 12;
// A person's look at the field after a landing, in updates.
constexpr int32_t kBetweenClicks = 100;
// The groups a person takes in the new run before missing until it is lost.
constexpr int32_t kTakingClicks = 5;
// The first run is left by the panel's menu button this soon after a group is
// taken, while the blocks that fill its place still fall.
constexpr int32_t kLeaveAfter = 30;

class EndlessWheelTest : public SavedGameTest {};

// The loading wheel turns while a stage window waits for its load and goes
// once the game behind it has started. A person continues a saved run, takes
// a group and leaves it for the menu while blocks still fall; the new run
// begun then starts behind a stage window again, and is played and lost by
// missing groups. The wheel is seen neither over that run's field in play,
// nor over the windows after its loss, nor on the menu.
TEST_F(EndlessWheelTest, NoWheelOverTheFieldTheWindowsAfterALossOrTheMenu)
{
    ScriptedGame& game = StartWith(SavedEndlessGame(kSavedAt));
    int32_t runs = 0;
    bool lost = false;
    int32_t clicks = 0;
    bool left = false;
    int32_t waitUntil = 0;
    int32_t lastWindow = -1;
    std::set<int32_t> wheelOver;
    game.mScript = [&](int update) {
        if (update == kGiveUpAt) {
            ADD_FAILURE() << "runs begun " << runs << ", lost " << lost;
            game.RequestShutdown();
        }
        if (game.LoadingStateNow() != CGameApp::kLoadHandled)
            return;
        const GameMouse mouse = Mouse();
        const int32_t window = mouse.ShownWindow();
        const bool playing = window < 0 && game.LevelController()->State() == CLevelController::kPlaying;
        lost = lost || window == kScoreGameover || window == kScoreGameoverHiscore;
        const bool afterLoss = lost && (window == kScoreGameover || window == kScoreGameoverHiscore ||
                                        window == kHiscoreHit || window == kHiscoreShowGameover || window == kMenu);
        // -1 stands for the field.
        if ((playing || afterLoss) && game.GuiController()->HighlightOn())
            wheelOver.insert(window);
        if (window != lastWindow && window == kScoreStart) {
            ++runs;
            clicks = 0;
        }
        lastWindow = window;
        if (update < waitUntil)
            return;
        if (window == kMenu && lost) {
            game.RequestShutdown();
            return;
        }
        // The first run is left for the menu and a new one begun there: the
        // person says "New game" where the left run could be continued.
        int32_t command = OnwardCommand(window);
        if (window == kMenu)
            command = Command::kMenuEndless;
        else if (window == kMenuConfirm)
            command = Command::kLeaveConfirmed;
        else if (window == kGameContinue && runs > 0)
            command = Command::kNewGame;
        else if (window == kGameRestartScore)
            command = Command::kNewGameYes;
        if (mouse.PressButton(command)) {
            waitUntil = update + kPersonReaction + kAfterPress;
            return;
        }
        if (runs == 1 && window < 0 && !left && clicks == 1) {
            mouse.ClickPanelButton(CGamePanel::kMenuButton);
            left = true;
            waitUntil = update + kBetweenClicks;
            return;
        }
        if (!playing || !mouse.FieldTakesClick())
            return;
        const int32_t cell = mouse.PickCell(clicks++ < kTakingClicks);
        const int32_t width = game.Field()->Grid().Width();
        mouse.ClickCell(cell % width, cell / width);
        waitUntil = update + (runs == 1 ? kLeaveAfter : kBetweenClicks);
    };
    game.Run();
    EXPECT_TRUE(game.mFatalErrors.empty());
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(lost);
    std::string where;
    for (const int32_t window : wheelOver)
        where += window < 0 ? " the field" : " window " + std::to_string(window);
    EXPECT_TRUE(wheelOver.empty()) << "the wheel turned over" << where;
}

} // namespace
} // namespace AppTest
