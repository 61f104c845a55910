#include "game/data/players/CUserProfiles.h"
#include "tests/app/EndlessPlayer.h"
#include "tests/app/ShippedGameTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace AppTest {
namespace {

constexpr int kGiveUpAt = 150000;

// The clock at start-up, which seeds the game's random numbers.
class EndlessLevelEndsTest : public ShippedGameTest, public ::testing::WithParamInterface<uint32_t> {};

} // namespace

// A person who also lands on the bonus blocks of groups plays Menu -> Endless
// -> Go through the listed levels and a cycle, so that levels end on a bomb
// or another bonus set off by the last landing, on a puzzle solved, on a crazy
// level won: every landing on a group of three or more outside a crazy level
// takes it, and every level begins on a field of its own colours, with none of
// the last field's popups over a field laid anew.
TEST_P(EndlessLevelEndsTest, EveryLevelTakesItsGroupsWhateverTheLastOneEndedOn)
{
    mClock.AdvanceMillis(GetParam());
    auto start = std::make_unique<ScriptedGame>();
    start->Profiles()->Add("Ada");
    start->Profiles()->SelectByName("Ada");
    ScriptedGame& game = Start(std::move(start));
    EndlessPlayer player(game, Mouse(), kListed + kCycle);
    player.SetReaction(kPersonReaction);
    player.SetFiresBonuses(true);
    game.mScript = [&](int update) {
        player.Update(update);
        if (player.GoalReached() || update == kGiveUpAt)
            game.RequestShutdown();
    };
    game.Run();
    RecordProperty("run", player.Report());
    EXPECT_TRUE(game.mFatalErrors.empty());
    EXPECT_TRUE(player.GoalReached()) << player.Report();
    for (const int32_t update : player.MissedGroups())
        ADD_FAILURE() << "a landing at update " << update << " took nothing of its group: " << player.Report();
    for (const auto& [position, fault] : player.FieldFaults())
        ADD_FAILURE() << "the level at " << position << " began on " << fault;
}

INSTANTIATE_TEST_SUITE_P(Clocks, EndlessLevelEndsTest, ::testing::Values(0u, 7919u, 15838u));

} // namespace AppTest
