/*
 * Handles the player list (choosing, creating and deleting players), the choice of how the current
 * player starts a game, the writing of fresh or restarted progress records, and the options
 * window. SaveOptions takes a snapshot of the volumes and cursor setting and sets the window's
 * sliders and boxes to match; CancelOptions restores that snapshot and ApplyOptions commits the
 * boxes. Both then leave through LeaveOptions, which goes back to the menu or resumes play
 * according to mOptionsFromMenu.
 */
#include "framework/app/LumoAppBase.h"
#include "game/data/players/CUserProfiles.h"
#include "game/screens/CGameFlowHost.h"
#include "game/screens/menus/CGameCommands.h"
#include "game/screens/windows/CGUIController.h"

namespace {

using namespace GUIWindowId;

constexpr int32_t kSoundSlider = 0;
constexpr int32_t kMusicSlider = 1;
constexpr int32_t kFullScreenBox = 0;
constexpr int32_t kCursorBox = 1;
// Lives and energy a map game starts or restarts with; kFullEnergy also fills slot 3 of a reset
// endless record.
constexpr int32_t kFreshLives = 3;
constexpr int32_t kFullEnergy = 1000;

} // namespace

// ---- players ----

int32_t CGameCommands::ListSelection() const
{
    const GUIListBox* list = mServices.mGui->ListBox(0);
    const int32_t selection = list != nullptr ? list->mSelection : -1;
    // A missing list box or a stale selection both give -1; with 3 players a selection of 5 gives
    // -1.
    return selection >= 0 && selection < mServices.mProfiles->Count() ? selection : -1;
}

void CGameCommands::SelectCurrentPlayerLine()
{
    if (GUIListBox* list = mServices.mGui->ListBox(0))
        list->mSelection = mServices.mProfiles->CurrentIndex();
}

void CGameCommands::OpenPlayerList()
{
    CGUIController& gui = *mServices.mGui;
    const CUserProfiles* profiles = mServices.mProfiles;
    SelectCurrentPlayerLine();
    gui.SetListCount(profiles->Count());
    // The lambda holds the profiles pointer and reads the records on each call, so lines follow
    // later Add and Remove; a line past the end gives false.
    gui.SetListSource(0, [profiles](int32_t line, std::string* text) {
        if (line < 0 || line >= profiles->Count())
            return false;
        *text = profiles->Record(line).name;
        return true;
    });
    Open(kPlayerList);
}

void CGameCommands::OnProfileListChoice(int32_t editId, const std::string& text)
{
    CUserProfiles& profiles = *mServices.mProfiles;
    // Edit 0 is the first-player window: an empty name reopens it, and a name that cannot be
    // selected after Add sends the player back to it as well.
    if (editId == 0) {
        if (text.empty()) {
            Open(kCreatePlayer1Empty);
            return;
        }
        profiles.Add(text);
        Open(profiles.SelectByName(text) ? kMenu : kCreatePlayer1Empty);
        return;
    }
    // Edit 1 refuses empty and duplicate names; edit 0 makes no duplicate check.
    if (editId != 1 || text.empty())
        return;
    if (profiles.Contains(text)) {
        Open(kCreatePlayer2Identical);
        return;
    }
    profiles.Add(text);
    profiles.SelectByName(text);
    // The list's line count is refreshed so the new player appears the next time the list is
    // shown.
    mServices.mGui->SetListCount(profiles.Count());
    Open(kMenu);
}

void CGameCommands::OnProfileSelected()
{
    mServices.mApp->PlaySoundById(kSoundClick);
    // An invalid selection keeps the current player, yet the menu still opens.
    if (const int32_t selection = ListSelection(); selection >= 0)
        mServices.mProfiles->SetCurrentIndex(selection);
    Open(kMenu);
}

void CGameCommands::DeleteSelectedPlayer()
{
    // Without a valid selection there is no line to take out of the list.
    if (const int32_t selection = ListSelection(); selection >= 0) {
        mServices.mProfiles->Remove(selection);
        mServices.mGui->RemoveListLine(selection);
        // The list shows who plays on, as the menu will after Back; the line
        // left in the deleted one's place holds another player.
        SelectCurrentPlayerLine();
    }
    // With no player left, the create-player window opens instead of the list.
    Open(mServices.mProfiles->Count() > 0 ? kPlayerList : kCreatePlayer1);
}

// ---- the saved games of the current player ----

void CGameCommands::ChooseStart()
{
    mChosenMode = 1;
    const CUserProfile* profile = CurrentProfile();
    // NewMapGame and RestartSavedMap both set progressA[0] to 1, so a nonzero value offers to
    // continue; otherwise a positive progressA[2] (30 after NewMapGame with stage 3) offers the
    // last start.
    if (profile != nullptr && profile->progressA[0] != 0) {
        Open(kGameContinue);
    } else if (profile != nullptr && profile->progressA[2] > 0) {
        // Any start still pending is cleared before the start-last window opens.
        mPendingStart = kStartNone;
        Open(kStartLast);
    } else {
        Open(kStageSelect);
    }
}

void CGameCommands::ResetEndlessGame()
{
    const int32_t values[CUserProfile::kProgressBCount] = {0, 0, 0, kFullEnergy, 0};
    mServices.mProfiles->SetRecordB(values);
}

void CGameCommands::NewMapGame(int32_t stage)
{
    // For stage 2 this writes {1, 2, 20, 0, 0, 0, 0, 0, 0, 0, 3, 1000}.
    const int32_t values[CUserProfile::kProgressACount] = {1, stage, stage * 10, 0, 0, 0, 0, 0, 0, 0,
                                                           kFreshLives, kFullEnergy};
    mServices.mProfiles->SetRecordA(values);
}

void CGameCommands::RestartSavedMap()
{
    const CUserProfile* profile = CurrentProfile();
    if (profile == nullptr)
        return;
    const int32_t* a = profile->progressA;
    // Stage, its progress value and slot 9 survive; every other slot is zeroed, and lives and
    // energy are refilled.
    const int32_t values[CUserProfile::kProgressACount] = {1, a[1], a[2], 0, 0, 0, 0, 0, 0, a[9], kFreshLives,
                                                           kFullEnergy};
    mServices.mProfiles->SetRecordA(values);
}

// ---- options ----

void CGameCommands::SaveOptions()
{
    Lumo::LumoAppBase& app = *mServices.mApp;
    CGUIController& gui = *mServices.mGui;
    // The snapshot is what CancelOptions restores.
    mSavedSfxVolume = app.GetSfxVolume();
    mSavedMusicVolume = app.GetMusicVolume();
    mSavedCustomCursors = app.mCustomCursorsEnabled;
    gui.SetSliderPos(kMusicSlider, mSavedMusicVolume);
    gui.SetSliderPos(kSoundSlider, mSavedSfxVolume);
    TickFullScreenBox();
    if (GUICheckbox* box = gui.Checkbox(kCursorBox))
        box->mValue = mSavedCustomCursors ? 1 : 0;
}

void CGameCommands::TickFullScreenBox()
{
    if (GUICheckbox* box = mServices.mGui->Checkbox(kFullScreenBox))
        box->mValue = mServices.mApp->mWindowed ? 0 : 1;
}

void CGameCommands::OnScreenModeChanged()
{
    // A switch while the options are up (Alt+Enter, a desktop refusing full
    // screen) shows in their box, so that OK keeps the mode the game is in.
    if (mServices.mGui->CurrentWindow() == kOptions)
        TickFullScreenBox();
}

void CGameCommands::ApplyOptions()
{
    Lumo::LumoAppBase& app = *mServices.mApp;
    CGUIController& gui = *mServices.mGui;
    const GUICheckbox* fullScreen = gui.Checkbox(kFullScreenBox);
    const GUICheckbox* cursor = gui.Checkbox(kCursorBox);
    // A box left as it was keeps the display as it is.
    const bool windowed = fullScreen == nullptr || fullScreen->mValue == 0;
    // The display mode changes only when the box differs from the current mode.
    if (windowed != app.mWindowed)
        app.ChangeWindowedMode(windowed);
    const bool custom = cursor != nullptr && cursor->mValue != 0;
    app.EnableCustomCursors(custom);
    if (custom)
        mServices.mFlow->LoadCursor();
    // A desktop that refused the screen leaves the box open on the mode the game is in.
    if (app.mWindowed != windowed) {
        // The options stay open with the box back on the real mode; the snapshot is retaken, so a
        // later Cancel keeps the cursor setting just applied.
        SaveOptions();
        return;
    }
    LeaveOptions();
}

void CGameCommands::CancelOptions()
{
    Lumo::LumoAppBase& app = *mServices.mApp;
    // The display mode is not restored here; it changes only through ApplyOptions.
    app.EnableCustomCursors(mSavedCustomCursors);
    app.SetMusicVolume(mSavedMusicVolume);
    app.SetSfxVolume(mSavedSfxVolume);
    LeaveOptions();
}

void CGameCommands::LeaveOptions()
{
    if (mOptionsFromMenu)
        Open(kMenu);
    else
        Resume();
}

void CGameCommands::ApplyVolumeSlider(int32_t slider, float value, bool dragging)
{
    Lumo::LumoAppBase& app = *mServices.mApp;
    if (slider == kMusicSlider) {
        app.SetMusicVolume(value);
    } else if (slider == kSoundSlider) {
        app.SetSfxVolume(value);
        // A click plays only when the slider is released, so dragging plays none.
        if (!dragging)
            app.PlaySoundById(kSoundClick);
    }
}
