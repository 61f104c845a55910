#include "game/board/levels/CLevelController.h"
#include "game/board/play/CBall.h"
#include "game/data/players/CHiscoreTable.h"
#include "game/data/players/CUserProfiles.h"
#include "game/screens/windows/GUIWindowTable.h"
#include "tests/app/MousePlayer.h"
#include "tests/app/ShippedGameTest.h"
#include "tests/app/TourPlayer.h"
#include "tests/app/TourWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace AppTest {
namespace {

using namespace GUIWindowId;

// Far more updates than a whole game takes: a run still going then has stalled.
constexpr int32_t kGiveUpAt = 40000;

// The kept tour of the game: its demo and the player's files it leaves, beside the first kept demo.
const std::string kKeptTour = LUMO_FIXTURES_DIR "/demo/";

// What a run left behind.
struct RunEnd {
    int32_t mScore = -1;
    int32_t mUpdates = 0;
    std::string mUsers;
    std::string mScores;
};

// The game lingering in the update that asked for a reload, as a busy machine
// may hold it there, and noting whether the reload's run set up the level's
// ball meanwhile.
class LingeringReloadGame : public ScriptedGame {
public:
    using ScriptedGame::ScriptedGame;

    void Reload() override
    {
        const float period = Ball()->Times().mPeriod;
        ScriptedGame::Reload();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        mRanInTheUpdate = mRanInTheUpdate || Ball()->Times().mPeriod != period;
        ++mReloads;
    }

    int mReloads = 0;
    bool mRanInTheUpdate = false;
};

// Whole games of the program on the archive it ships, played by mouse and
// recorded as demos.
class EndToEndDemoTest : public ShippedGameTest {
protected:
    // Runs the game until it quits itself, with each run after every update;
    // where tells how far a run that stalls got.
    void RunToQuit(const std::function<void(int)>& each, const std::function<std::string()>& where)
    {
        ScriptedGame& game = *mGame;
        game.mScript = [&](int update) {
            if (each)
                each(update);
            if (update == kGiveUpAt) {
                ADD_FAILURE() << "stalled at " << (where ? where() : "the replay's end");
                game.RequestShutdown();
            }
        };
        game.Run();
        EXPECT_TRUE(game.mFatalErrors.empty()) << testing::PrintToString(game.mFatalErrors);
    }

    void RunToQuit(MousePlayer& player)
    {
        RunToQuit([&](int update) { player.Update(update); }, [&] { return player.Report(); });
    }

    // Starts the game with a demo switch, noting where its log goes: the data
    // folder as it stands when the game opens its log, before it picks its own.
    template <typename Game = ScriptedGame>
    void StartDemo(const std::string& demoSwitch, const std::string& demo)
    {
        mLog = DataFile("applog.txt");
        Start(std::make_unique<Game>(demoSwitch, demo));
    }

    // A replay of the demo in an empty data folder.
    template <typename Game = ScriptedGame>
    void StartReplay(const std::string& demo)
    {
        std::filesystem::remove(DataFile("users.dat"));
        std::filesystem::remove(DataFile("scores.dat"));
        StartDemo<Game>("-play", demo);
    }

    // Plays the replay until the game quits by itself, with each run after every update.
    void FinishReplay(const std::function<void(int)>& each)
    {
        RunToQuit(each, nullptr);
        EXPECT_FALSE(mGame->RanOutIdle()) << "the replay ran out before the game quit";
    }

    void Replay(const std::string& demo)
    {
        StartReplay(demo);
        FinishReplay(nullptr);
    }

    // Replays a tour of the game on the content it was recorded on, watching
    // that it shows all it is there for, and ends the game.
    RunEnd ReplayTour(const std::string& demo)
    {
        ShipArchive(ZENTROVA_QUICK_PAK);
        StartReplay(demo);
        TourWatch watch(*mGame, mLog);
        FinishReplay([&](int) { watch.Update(); });
        watch.ExpectTheWholeTour();
        return Close();
    }

    // The game holds the player and the hiscore the whole game leaves.
    void ExpectPlayerKept(int32_t score) const
    {
        const CUserProfiles& profiles = *mGame->Profiles();
        ASSERT_EQ(profiles.Count(), 1);
        EXPECT_EQ(profiles.CurrentName(), "Ada");
        const CUserProfile& ada = profiles.Record(profiles.CurrentIndex());
        // The game is over, at the level it was lost at.
        EXPECT_EQ(ada.progressA[0], 0);
        EXPECT_EQ(ada.progressA[2], 1);
        const CHiscoreTable::Table& scores = mGame->Hiscores()->GetTable(0);
        const auto entry = std::find_if(scores.begin(), scores.end(),
                                        [](const HiscoreEntry& e) { return std::strcmp(e.name, "Ada") == 0; });
        ASSERT_NE(entry, scores.end());
        EXPECT_EQ(entry->score, score);
    }

    // Ends the game, which saves its files, and reads them.
    RunEnd Close()
    {
        RunEnd end{mGame->LevelController()->Score(), mGame->mUpdateCount, "", ""};
        mGame.reset();
        end.mUsers = LumoTest::ReadFile(DataFile("users.dat"));
        end.mScores = LumoTest::ReadFile(DataFile("scores.dat"));
        return end;
    }

    static void ExpectSameEnd(const RunEnd& played, const RunEnd& recorded)
    {
        EXPECT_EQ(played.mScore, recorded.mScore);
        EXPECT_EQ(played.mUpdates, recorded.mUpdates);
        EXPECT_EQ(played.mUsers, recorded.mUsers);
        EXPECT_EQ(played.mScores, recorded.mScores);
    }

    // Where the log of the game started last goes.
    std::string mLog;
};

// The whole game: a new player, a new map game from the menu, the
// first level won, its tally and the map, the next level lost until the game
// is over, the hiscore entered and the game's own quit; then a second start
// in the same data folder finds the player, the progress and the hiscore.
TEST_F(EndToEndDemoTest, AWholeGamePlayedByMouseIsFoundAgainOnTheNextStart)
{
    StartDemo("-record", mFolder / "game.dmo");
    MousePlayer player(*mGame, Mouse(), "Ada", MousePlayer::kWin);
    RunToQuit(player);
    const RunEnd recorded = Close();

    ASSERT_TRUE(player.QuitConfirmed());
    const std::vector<int32_t> expected = {kCreatePlayer1, kMenu, kStageSelect, kLevelMap, kLevelStart,
                                           kLevelEndClassic, kLevelMap, kLevelStart, kGameoverContinue, kLevelStart,
                                           kGameoverContinue, kLevelStart, kGameoverContinue, kLevelStart,
                                           kGameoverHiscore, kHiscoreHit, kMenu, kQuitConfirm};
    EXPECT_EQ(player.WindowsSeen(), expected);
    // The first level is the map's first position; after the map, its second, a timed level, until the end.
    ASSERT_FALSE(player.StartedPositions().empty());
    EXPECT_EQ(player.StartedPositions().front(), 0);
    EXPECT_EQ(player.StartedKinds().front(), CLevelController::kPointsKind);
    EXPECT_EQ(player.MapTarget(), 1);
    for (size_t i = 1; i < player.StartedPositions().size(); ++i) {
        EXPECT_EQ(player.StartedPositions()[i], 1);
        EXPECT_EQ(player.StartedKinds()[i], CLevelController::kTimedKind);
    }
    EXPECT_GE(player.TallyScore(), 800);
    EXPECT_GT(player.TallyGain(), 0);
    EXPECT_GE(player.GameOverScore(), player.TallyScore());
    EXPECT_EQ(recorded.mScore, player.GameOverScore());
    EXPECT_GT(LumoTest::ReadFile(mFolder / "game.dmo").size(), 0u);

    Start(std::make_unique<ScriptedGame>());
    MousePlayer again(*mGame, Mouse(), "", MousePlayer::kQuit);
    RunToQuit(again);
    EXPECT_TRUE(again.QuitConfirmed());
    // No new player is asked for: the menu comes first.
    EXPECT_EQ(again.WindowsSeen(), (std::vector<int32_t>{kMenu, kQuitConfirm}));
    ExpectPlayerKept(player.GameOverScore());
    Close();

    // Set ZENTROVA_SAVE_DEMO to a path to keep this recording (see the kept demo's test below).
    if (const char* keep = std::getenv("ZENTROVA_SAVE_DEMO"))
        std::filesystem::copy_file(mFolder / "game.dmo", keep, std::filesystem::copy_options::overwrite_existing);
    // The recording replays to the same end: the game's own quit, the same score and the same files.
    Replay(mFolder / "game.dmo");
    ExpectSameEnd(Close(), recorded);
}

// The demo kept with the tests was recorded by the test above: a change that
// breaks exact replay makes it end elsewhere. A change of the content or of
// the game's rules (the fields, what a landing scores, the windows on the way)
// rightly leads the same clicks elsewhere too; then record it anew, from the
// source folder, with
//   ZENTROVA_SAVE_DEMO=$PWD/tests/fixtures/demo/game.dmo build/check/tests/app/test_app --gtest_filter='*AWhole*'
// and set kKeptScore and kKeptUpdates to the score and the end this test then reports.
TEST_F(EndToEndDemoTest, TheKeptDemoReplaysToItsRecordedEnd)
{
    constexpr int32_t kKeptScore = 900;
    constexpr int32_t kKeptUpdates = 14169;
    Replay(LUMO_FIXTURES_DIR "/demo/game.dmo");
    EXPECT_EQ(mGame->LevelController()->Score(), kKeptScore);
    ExpectPlayerKept(kKeptScore);
    const RunEnd played = Close();
    EXPECT_EQ(played.mUpdates, kKeptUpdates);
    EXPECT_FALSE(played.mUsers.empty());
    EXPECT_FALSE(played.mScores.empty());
}

// A second whole game, a tour of the game on the sample content with lower
// goals (tests/fixtures/quickgoals), played by mouse and recorded: a level of
// every kind won, a step taken back on a puzzle, every bonus fired, the first
// map played into the second, a pause by Esc and one by the window losing the
// focus, each resumed, an endless level won and that game lost into the
// hiscores, and the game's own quit. The recording replays to the same end,
// showing all of that again.
TEST_F(EndToEndDemoTest, ATourOfTheWholeGameReplaysToItsRecordedEnd)
{
    ShipArchive(ZENTROVA_QUICK_PAK);
    StartDemo("-record", mFolder / "tour.dmo");
    TourPlayer player(*mGame, Mouse(), "Eve", mLog);
    TourWatch watch(*mGame, mLog);
    RunToQuit(
        [&](int update) {
            player.Update(update);
            watch.Update();
        },
        [&] { return player.Report(); });
    EXPECT_TRUE(player.QuitConfirmed());
    watch.ExpectTheWholeTour();
    const RunEnd recorded = Close();
    // The endless game, lost at last, made a hiscore.
    EXPECT_NE(recorded.mScores.find("Eve"), std::string::npos);

    // Set ZENTROVA_SAVE_TOUR to a folder to keep this recording and the files it
    // left there (see the kept tour's test below).
    if (const char* keep = std::getenv("ZENTROVA_SAVE_TOUR")) {
        const std::filesystem::path folder = keep;
        std::filesystem::copy_file(mFolder / "tour.dmo", folder / "tour.dmo",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder / "tour.users.dat", std::ios::binary) << recorded.mUsers;
        std::ofstream(folder / "tour.scores.dat", std::ios::binary) << recorded.mScores;
        std::printf("kept the tour: score %d, %d updates\n", recorded.mScore, recorded.mUpdates);
    }
    ExpectSameEnd(ReplayTour(mFolder / "tour.dmo"), recorded);
}

// The tour kept with the tests was recorded by the test above, with the files
// it left. Like the first kept demo it ends elsewhere after a change of the
// content or the rules; then record it anew, from the source folder, with
//   ZENTROVA_SAVE_TOUR=$PWD/tests/fixtures/demo build/check/tests/app/test_app --gtest_filter='*ATour*'
// and set kTourScore and kTourUpdates to what that test then prints.
TEST_F(EndToEndDemoTest, TheKeptTourReplaysToItsRecordedEnd)
{
    constexpr int32_t kTourScore = 150;
    constexpr int32_t kTourUpdates = 21243;
    const RunEnd kept{kTourScore, kTourUpdates, LumoTest::ReadFile(kKeptTour + "tour.users.dat"),
                      LumoTest::ReadFile(kKeptTour + "tour.scores.dat")};
    ExpectSameEnd(ReplayTour(kKeptTour + "tour.dmo"), kept);
}

// The level flow asks for a reload (a new map) in the middle of an update
// whose rest still moves the game's animations. The reload's run waits for
// that update to end; else what it sets up would be moved too, or not, as
// the machine's timing fell, and a replay would show another picture.
TEST_F(EndToEndDemoTest, AReloadBeginsOnceTheUpdateThatAskedForItIsOver)
{
    StartReplay<LingeringReloadGame>(LUMO_FIXTURES_DIR "/demo/game.dmo");
    auto& game = static_cast<LingeringReloadGame&>(*mGame);
    game.mScript = [&](int update) {
        if ((game.mReloads > 0 && game.LoadingStateNow() == CGameApp::kLoadHandled) || update == kGiveUpAt)
            game.RequestShutdown();
    };
    game.Run();
    EXPECT_GT(game.mReloads, 0);
    EXPECT_FALSE(game.mRanInTheUpdate);
}

// A replay that leaves its recording for a load the recording never made
// (the game holds its updates while it loads, so the records after it can
// never come due) ends there, as a replay past its last record does: it
// shows the game and idles instead of spinning on a black window.
TEST_F(EndToEndDemoTest, AReplayThatGoesIntoALoadItsRecordingNeverMadeEnds)
{
    // Recorded: the title and the first window (a new player's), then the end.
    StartDemo("-record", mFolder / "menu.dmo");
    int32_t menuAt = -1;
    mGame->mScript = [&](int update) {
        if (menuAt < 0 && mGame->GuiController() && Mouse().Showing(kCreatePlayer1))
            menuAt = update;
        if ((menuAt >= 0 && update == menuAt + 100) || update == kGiveUpAt)
            mGame->RequestShutdown();
    };
    mGame->Run();
    ASSERT_GE(menuAt, 0);
    mGame.reset();

    StartDemo("-play", mFolder / "menu.dmo");
    ScriptedGame& game = *mGame;
    int32_t callsSinceReload = -1;
    game.mScript = [&](int update) {
        if (callsSinceReload < 0 && update == menuAt + 50) {
            callsSinceReload = 0;
            game.Reload();
        } else if (callsSinceReload >= 0 && ++callsSinceReload == kGiveUpAt) {
            ADD_FAILURE() << "the replay never ended";
            game.RequestShutdown();
        }
    };
    game.Run();
    EXPECT_GE(callsSinceReload, 0);
    EXPECT_TRUE(game.RanOutIdle());
    EXPECT_EQ(game.LoadingStateNow(), CGameApp::kLoadHandled);
    EXPECT_EQ(game.mUpdateCount, menuAt + 50);
    EXPECT_NE(LumoTest::ReadFile(DataFile("applog.txt")).find("the replay has left its recording and ends"),
              std::string::npos);
}

} // namespace
} // namespace AppTest
