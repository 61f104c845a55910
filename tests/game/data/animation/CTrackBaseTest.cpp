/*
 * Tests CTrackBase: loading named track definitions and their curves from XML, and the pool of
 * track instances. Load parses a string and passes its root element and the fixture's curve base
 * to LoadFromXml. The tests then check name lookup and what each definition holds. They also check
 * how freeing swaps pool positions, that a reused instance is reset, and how restarting a track
 * moves it between CAnimPlayers.
 */
#include "game/data/animation/CAnimPlayer.h"
#include "game/data/animation/CCurveBase.h"
#include "game/data/animation/CTrackBase.h"

#include "tests/game/support/GameFixture.h"

namespace {

class CTrackBaseTest : public GameTest::GameFixture {
protected:
    void Load(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        mTracks.LoadFromXml(document.RootElement(), mCurves);
    }

    CCurveBase mCurves;
    CTrackBase mTracks;
};

TEST_F(CTrackBaseTest, LoadsDefinitionsByTagAndKeepsTheFirstOfAName)
{
    Load("<root>"
         "<fade speed=\"0.25\" repeat=\"3\" dorestart=\"1x\" doturnback=\"0\"><x src=\"0 1\"/><y src=\"2 3\"/></fade>"
         "<wait speed=\"0.5\"/>"
         "<fade speed=\"9\"/>"
         "</root>");
    // The 77 checks that a failed lookup leaves the output untouched.
    int32_t fade = -1, wait = -1, missing = 77;
    ASSERT_TRUE(mTracks.FindTrack("fade", &fade));
    ASSERT_TRUE(mTracks.FindTrack("wait", &wait));
    EXPECT_FALSE(mTracks.FindTrack("none", &missing));
    EXPECT_EQ(missing, 77);

    const CAnimTrack* definition = mTracks.Definition(fade);
    // The second "fade", with speed 9, is ignored: the first definition of a name is kept. "1x"
    // still reads as restart on.
    EXPECT_EQ(definition->mSpeed, 0.25f);
    EXPECT_EQ(definition->mRepeatCount, 3);
    EXPECT_TRUE(definition->mRestart);
    EXPECT_FALSE(definition->mTurnBack);
    ASSERT_NE(definition->mCurve, nullptr);
    EXPECT_EQ(definition->mCurve, mCurves.FindCurve("fade"));

    // With no repeat attribute the count is 1; with no child channels there is no curve.
    EXPECT_EQ(mTracks.Definition(wait)->mRepeatCount, 1);
    EXPECT_EQ(mTracks.Definition(wait)->mCurve, nullptr);
    EXPECT_EQ(mTracks.Definition(5), nullptr);
    EXPECT_TRUE(LogHas("step loading fade = 2"));
    EXPECT_TRUE(LogHas("step loading wait = 0"));
}

// A track whose curve carries a "name" takes the curve registered under that name.
TEST_F(CTrackBaseTest, TrackTakesTheCurveOfItsNameAttribute)
{
    Load("<root><move speed=\"1\" name=\"path\"><x src=\"0 1\"/></move></root>");
    int32_t move = -1;
    ASSERT_TRUE(mTracks.FindTrack("move", &move));
    ASSERT_NE(mTracks.Definition(move)->mCurve, nullptr);
    // The curve built from src "0 1" samples to 1.0 at time 1.0.
    EXPECT_EQ(SampleCurve1D(mTracks.Definition(move)->mCurve, 1.0f), 1.0f);
}

TEST_F(CTrackBaseTest, FreeingSwapsWithTheLastTrackInUseAndReusesIt)
{
    CAnimPlayer player;
    CAnimTrack* a = mTracks.NewIdleInstance();
    CAnimTrack* b = mTracks.NewIdleInstance();
    CAnimTrack* c = mTracks.NewIdleInstance();
    a->mOwnerTag = 5;
    player.Attach(a);

    // a, b and c took indices 0, 1 and 2. Freeing a swaps it with c, the last in use, so c moves
    // to 0 and a to 2. a is also reset and taken off its player.
    mTracks.FreeInstance(a);
    EXPECT_EQ(mTracks.Running().Used(), 2u);
    EXPECT_EQ(c->mPoolIndex, 0);
    EXPECT_EQ(a->mPoolIndex, 2);
    EXPECT_EQ(a->mState, CAnimTrack::kFreed);
    EXPECT_EQ(a->mOwnerTag, CAnimTrack::kNone);
    EXPECT_FALSE(a->mAttached);
    EXPECT_TRUE(player.mActive.empty());

    // A second free of the same track changes nothing.
    mTracks.FreeInstance(a);
    EXPECT_EQ(mTracks.Running().Used(), 2u);
    EXPECT_EQ(b->mPoolIndex, 1);

    // The freed slot just past the used ones is handed out first, so a comes back.
    CAnimTrack* again = mTracks.NewIdleInstance();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->mState, CAnimTrack::kTaken);
}

// A track taken again keeps nothing of its last use: run once by its new
// owner, it ends, whatever wrap or turn-back its last definition had.
TEST_F(CTrackBaseTest, ATrackTakenAgainStartsAsANewOneAndEnds)
{
    Load("<root><spin speed=\"0.5\" repeat=\"3\" dorestart=\"1\" doturnback=\"1\"><x src=\"0 1\"/></spin></root>");
    int32_t spin = -1;
    ASSERT_TRUE(mTracks.FindTrack("spin", &spin));
    CAnimPlayer last, next;
    CAnimTrack* used = nullptr;
    ASSERT_TRUE(mTracks.StartTrack(used, spin, true, &last));
    last.Attach(used);
    last.Update(1.5f);
    mTracks.FreeInstance(used);

    CAnimTrack* fade = mTracks.NewIdleInstance();
    ASSERT_EQ(fade, used);
    // Restart, turn-back, player, curve, overshoot and repeat count are all reset, even though the
    // spin had ran 1.5 with restart, turn-back and three repeats.
    EXPECT_FALSE(fade->mRestart);
    EXPECT_FALSE(fade->mTurnBack);
    EXPECT_EQ(fade->mPlayer, nullptr);
    EXPECT_EQ(fade->mCurve, nullptr);
    EXPECT_EQ(fade->mOvershoot, 0.0f);
    EXPECT_EQ(fade->mRepeatCount, 1);
    // Run as the loading wheel's fade is: its time, speed and a single run set, nothing else.
    fade->mSpeed = 0.25f;
    fade->mRunning = 1;
    next.Attach(fade);
    // At speed 0.25, four updates of 1.0 make exactly one run, so the track finishes once.
    for (int32_t update = 0; update < 4; ++update)
        next.Update(1.0f);
    ASSERT_EQ(next.mFinished.size(), 1u);
    EXPECT_EQ(next.mFinished[0], fade);
    EXPECT_FALSE(fade->mRunning);
}

TEST_F(CTrackBaseTest, StartingATrackAgainMovesItBetweenPlayersAndIsNeverHandledTwice)
{
    Load("<root><blink speed=\"0.5\" repeat=\"2\"><x src=\"0 1\"/></blink></root>");
    CAnimPlayer first, second;
    CAnimTrack* slot = nullptr;
    mTracks.StartTimer(slot, 0.0f, 1.0f, 1, true, &first);
    ASSERT_NE(slot, nullptr);
    // StartTimer does not attach the track; the player's Attach does.
    EXPECT_FALSE(slot->mAttached);
    first.Attach(slot);
    first.Update(1.0f);
    ASSERT_EQ(first.mFinished.size(), 1u);

    // Restarted on the same player: its finished entry goes.
    CAnimTrack* const track = slot;
    // Restarting on the same player blanks its finished entry to nullptr, so the earlier finish is
    // not handled again.
    mTracks.StartTimer(slot, 0.25f, 0.5f, 2, true, &first);
    EXPECT_EQ(slot, track);
    EXPECT_EQ(first.mFinished[0], nullptr);
    EXPECT_EQ(slot->mTime, 0.25f);
    EXPECT_TRUE(slot->mAttached);

    // Started from a definition on another player: off the first one, curve taken.
    slot->mOwnerTag = 9;
    int32_t blink = -1;
    ASSERT_TRUE(mTracks.FindTrack("blink", &blink));
    // Starting from a definition on another player takes the track off the first player and gives
    // it the definition's speed, repeat count and curve. The owner tag is kept.
    EXPECT_TRUE(mTracks.StartTrack(slot, blink, true, &second));
    EXPECT_TRUE(first.mActive.empty());
    EXPECT_FALSE(slot->mAttached);
    EXPECT_EQ(slot->mPlayer, &second);
    EXPECT_EQ(slot->mOwnerTag, 9);
    EXPECT_EQ(slot->mSpeed, 0.5f);
    EXPECT_EQ(slot->mRepeatCount, 2);
    EXPECT_NE(slot->mCurve, nullptr);

    // An unknown definition index fails and leaves the track as it was.
    EXPECT_FALSE(mTracks.StartTrack(slot, 42, true, &second));
    EXPECT_EQ(slot->mSpeed, 0.5f);
}

} // namespace
