/*
 * Checks how window messages become widget input and application state. SetUp starts the
 * application, places a 200 by 200 widget at the origin, adds it to the widget manager and gives
 * it the focus, so keys and clicks have a target whose records the tests read. Queue hands a
 * message to HandleWindowMessage, which only queues it; the tests that use Send expect the
 * widget's records and the flags to be set as soon as Send returns. TearDown detaches the widget
 * before the fixture ends.
 */
#include "tests/lumoapp/AppFixture.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/sound/PlaySound.h"
#include "platform/windows/Input.h"
#include "platform/windows/VirtualKeys.h"
#include "platform/windows/WindowConstants.h"

namespace LumoTest {
namespace {

using namespace Platform;

class InputDispatchTest : public AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_NE(StartApp(), nullptr);
        mWidget.Resize(0, 0, 200, 200);
        mApp->mWidgetManager->AddChild(&mWidget);
        mApp->mWidgetManager->SetFocus(&mWidget);
    }
    void TearDown() override
    {
        // An application reset by a test, or never started because StartApp failed, has no widget
        // manager to detach from.
        if (mApp)
            mApp->mWidgetManager->RemoveChild(&mWidget);
    }
    // Queues without dispatching.
    void Queue(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        mApp->HandleWindowMessage(mApp->mHWnd, message, wParam, lParam);
    }

    InputWidget mWidget;
};

TEST_F(InputDispatchTest, QueueCoalescesTimersSystemChangesAndEndsAtAClose)
{
    // Two timer messages with the same id in a row merge, so the count stays 1.
    Queue(WM_TIMER, 100);
    Queue(WM_TIMER, 100);
    EXPECT_EQ(mApp->QueuedMessageCount(), 1u);
    Queue(WM_KEYDOWN, 'A');
    // A timer queued behind a key is not merged with the earlier timer, giving 3.
    Queue(WM_TIMER, 100);
    EXPECT_EQ(mApp->QueuedMessageCount(), 3u);
    // The colour change and the display change merge into a single entry: the count goes from 3 to
    // 4, not 5.
    Queue(WM_SYSCOLORCHANGE);
    Queue(WM_DISPLAYCHANGE);
    EXPECT_EQ(mApp->QueuedMessageCount(), 4u);
    // Nothing is queued after a close, so the key and character that follow leave the count at 5.
    Queue(WM_CLOSE);
    Queue(WM_KEYDOWN, 'B');
    Queue(WM_CHAR, 'b');
    EXPECT_EQ(mApp->QueuedMessageCount(), 5u);

    // Each call handles queued input and returns true while there was some; the loop drains the
    // queue.
    while (mApp->ProcessQueuedInput()) {
    }
    EXPECT_TRUE(mApp->mShutdown);
    EXPECT_TRUE(mApp->mManualShutdown);
    // Only the key queued before the close reaches the widget.
    EXPECT_EQ(mWidget.mKeys, std::vector<int>{'A'});
}

TEST_F(InputDispatchTest, MouseButtonsReachWidgetsWithTheirButtonAndClickCount)
{
    struct Case {
        uint32_t message;
        int button;
        int clickCount;
    };
    // Button 0 is left, 1 right and 2 middle; a double-click message arrives as a click count of
    // 2.
    const Case cases[] = {{WM_LBUTTONDOWN, 0, 1}, {WM_LBUTTONDBLCLK, 0, 2}, {WM_RBUTTONDOWN, 1, 1},
                          {WM_RBUTTONDBLCLK, 1, 2}, {WM_MBUTTONDOWN, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        mWidget.mDowns.clear();
        Send(c.message, 0, MAKELPARAM(30, 40));
        ASSERT_EQ(mWidget.mDowns.size(), 1u);
        EXPECT_EQ(mWidget.mDowns[0].x, 30);
        EXPECT_EQ(mWidget.mDowns[0].y, 40);
        EXPECT_EQ(mWidget.mDowns[0].button, c.button);
        EXPECT_EQ(mWidget.mDowns[0].clickCount, c.clickCount);
        // Each press is released with its own button's up message, so the next case starts with no
        // button held.
        Send(c.message == WM_LBUTTONDOWN || c.message == WM_LBUTTONDBLCLK
                 ? WM_LBUTTONUP
                 : (c.message == WM_MBUTTONDOWN ? WM_MBUTTONUP : WM_RBUTTONUP),
             0, MAKELPARAM(30, 40));
    }
}

TEST_F(InputDispatchTest, ReleasingTheLeftButtonWhileTheRightIsHeldKeepsTheCapture)
{
    Send(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    Send(WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The window keeps the mouse capture while any button is still down and lets it go after the
    // last release.
    EXPECT_EQ(GetCapture(), mApp->mHWnd.load());
    Send(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputDispatchTest, WheelDeltasBecomeWholeNotchesTowardZero)
{
    // The move puts the cursor at (20, 20) over the widget before the wheel turns.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    for (const int delta : {240, -120}) {
        mWidget.mWheel.clear();
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(20, 20));
        // Integer division truncates toward zero: 240 gives 2 and -120 gives -1.
        EXPECT_EQ(mWidget.mWheel, std::vector<int>{delta / 120}) << delta;
    }
}

TEST_F(InputDispatchTest, AltEnterSwitchesModeUnlessAModeIsForced)
{
    const bool windowed = mApp->mIsWindowed;
    Send(WM_SYSKEYDOWN, VK_RETURN, 0);
    EXPECT_NE(mApp->mIsWindowed, windowed);
    EXPECT_TRUE(mWidget.mKeys.empty());
    // Held on, its repeats switch nothing and reach no widget.
    Send(WM_SYSKEYDOWN, VK_RETURN, 1 | LPARAM(1) << 29 | LPARAM(1) << 30);
    EXPECT_NE(mApp->mIsWindowed, windowed);
    EXPECT_TRUE(mWidget.mKeys.empty());

    // A forced mode refuses the switch, so the mode stays as it is.
    mApp->mForceWindowed = true;
    const bool switched = mApp->mIsWindowed;
    Send(WM_SYSKEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(mApp->mIsWindowed, switched);
}

TEST_F(InputDispatchTest, CtrlAltDTogglesTheDebugKeysAudiblyAndAPlainDReachesTheWidgets)
{
    // Stopping any playing sound first lets Sounding report only the beep from the toggle.
    PlaySoundA(nullptr, nullptr, 0);
    Send(WM_KEYDOWN, 'D', 0);
    EXPECT_FALSE(mApp->mDebugKeysEnabled);
    EXPECT_EQ(mWidget.mKeys, std::vector<int>{'D'});
    EXPECT_FALSE(Sounding());

    Send(WM_KEYDOWN, VK_CONTROL, 0);
    Send(WM_SYSKEYDOWN, VK_MENU, 0);
    Send(WM_SYSKEYDOWN, 'D', 0);
    EXPECT_TRUE(mApp->mDebugKeysEnabled);
    EXPECT_TRUE(Sounding());
    PlaySoundA(nullptr, nullptr, 0);
}

TEST_F(InputDispatchTest, DeactivationMutesThroughTheAutomaticLevelOnlyWhenAsked)
{
    Send(WM_ACTIVATEAPP, 1, 0);
    ASSERT_TRUE(mApp->mActive);
    mApp->mMusicVolumes.clear();
    // Losing the focus adds one automatic mute and sets the music to 0; regaining it removes that
    // mute and restores the stored volume.
    Send(WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(mApp->mActive);
    EXPECT_EQ(mApp->mAutoMuteCount, 1);
    EXPECT_EQ(mApp->mMusicVolumes.back(), 0.0f);
    Send(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(mApp->mAutoMuteCount, 0);
    EXPECT_FLOAT_EQ(mApp->mMusicVolumes.back(), mApp->mMusicVolume);

    // With muting on focus loss turned off, deactivation leaves the application unmuted.
    mApp->mMuteOnLostFocus = false;
    Send(WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(mApp->IsMuted());
}

TEST_F(InputDispatchTest, PlaybackKeysSetTheJumpTargetsAndSpeeds)
{
    mApp->mPlaying = true;
    mApp->mDemoTotalUpdates = 100000;
    // Queue alone is enough here: the playback keys act when the message is handled, before any
    // dispatch; with 100000 updates in the demo, '8' targets 99000 and '4' 88000.
    Queue(WM_CHAR, '8');
    EXPECT_EQ(mApp->mJumpTarget, 99000);
    Queue(WM_CHAR, '4');
    EXPECT_EQ(mApp->mJumpTarget, 88000);
    Queue(WM_CHAR, '+');
    EXPECT_DOUBLE_EQ(mApp->mRateMultiplier, 1.5);
    Queue(WM_CHAR, '=');
    EXPECT_DOUBLE_EQ(mApp->mRateMultiplier, 1.0);
    Queue(WM_CHAR, 'p');
    EXPECT_TRUE(mApp->mPaused);
    mApp->mPlaying = false;
}

} // namespace
} // namespace LumoTest
