#include "game/board/levels/CLevelController.h"
#include "game/data/players/CUserProfiles.h"
#include "platform/process/Clock.h"
#include "tests/app/EndlessPlayer.h"
#include "tests/app/ShippedGameTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace AppTest {
namespace {

// The times play may begin at a position: a level lost twice is played a third time.
constexpr int32_t kMostTries = 3;
constexpr int kGiveUpAt = 300000;

// The game seeds its random numbers from the clock at start-up, and each
// random field from the clock when it is laid: a run is its clock's start,
// in milliseconds. The build plays the first ZENTROVA_ENDLESS_RUNS of them,
// each as a test of its own.
constexpr uint32_t kSeeds[] = {1000, 2311, 4099, 7013, 9176, 12007, 15331, 18899, 23417, 27701, 31337, 36013};
static_assert(ZENTROVA_ENDLESS_RUNS <= std::size(kSeeds));

class EndlessRunTest : public ShippedGameTest, public testing::WithParamInterface<uint32_t> {};

} // namespace

// A new player, Menu -> Endless -> Go, plays at a person's pace through the
// listed levels and two cycles past them, with the bonuses the game ships.
// Each level begins on a field of its own colours, each landing on a group of
// three or more takes it, and no level needs a close and "Continue" to go on;
// a level lost is played again the game's way, as a new game from the menu,
// up to three times. The puzzles begin solvable, and the HUD shows each crazy
// level's colour.
TEST_P(EndlessRunTest, APersonWinsTheListedLevelsAndTwoCyclesPastThem)
{
    mClock.AdvanceMillis(GetParam() - Platform::GetTickCount());
    auto start = std::make_unique<ScriptedGame>();
    start->Profiles()->Add("Ada");
    start->Profiles()->SelectByName("Ada");
    ScriptedGame& game = Start(std::move(start));
    EndlessPlayer player(game, Mouse(), kListed + 2 * kCycle, kMostTries);
    player.SetReaction(kPersonReaction);
    game.mScript = [&](int update) {
        player.Update(update);
        if (player.Over() || update == kGiveUpAt)
            game.RequestShutdown();
    };
    game.Run();
    RecordProperty("run", player.Report());
    EXPECT_TRUE(game.mFatalErrors.empty());
    EXPECT_TRUE(player.Faults().empty()) << player.Report();
    EXPECT_TRUE(player.Continued().empty()) << player.Report();
    ASSERT_TRUE(player.GoalReached()) << player.Report();
    int32_t puzzles = 0;
    int32_t crazy = 0;
    for (const auto& [position, tries] : player.Tries()) {
        if (position >= kListed + 2 * kCycle)
            break;
        EXPECT_LE(tries, kMostTries) << position << ": " << player.Report();
        puzzles += player.Kinds().at(position) == CLevelController::kPuzzleKind;
        crazy += player.Kinds().at(position) == CLevelController::kCrazyKind;
    }
    // The endless graph lists a puzzle at position 3 and the crazy level
    // after it; its cycles hold one of each.
    EXPECT_EQ(puzzles, 3);
    EXPECT_EQ(crazy, 3);
    EXPECT_TRUE(player.UnsolvableAtStart().empty()) << player.Report();
    for (const auto& [position, shown] : player.ColourShown())
        EXPECT_TRUE(shown) << "the crazy level at " << position;
}

INSTANTIATE_TEST_SUITE_P(Seeds, EndlessRunTest, testing::ValuesIn(kSeeds, kSeeds + ZENTROVA_ENDLESS_RUNS),
                         [](const testing::TestParamInfo<uint32_t>& seed) {
                             return "seed" + std::to_string(seed.param);
                         });

} // namespace AppTest
