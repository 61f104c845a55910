/*
 * Checks how settings are read from and written to the registry store: conversions to and from
 * volumes, ranges, the InProgress marker of an unfinished run, key addressing, replay of recorded
 * answers in demos and the report of a failed save. Store writes a value straight into the
 * fixture's store under the test key, and StoredInteger reads it back, so each test can compare
 * the application's view with what is stored.
 */
#include "tests/lumoapp/AppFixture.h"

#include "platform/storage/Registry.h"
#include "tests/support/FileSystemWithoutLinks.h"

namespace LumoTest {
namespace {

using namespace Platform;

class SettingsTest : public AppFixture {
protected:
    void SetUp() override { mApp = std::make_unique<TestApp>(); }
    void Store(const std::string& name, int32_t value)
    {
        // The four raw bytes of the integer, in host byte order, form a REG_DWORD value.
        RegistryStore::Value stored{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4)};
        // The key is made first so that the value can be set under it.
        mStore.CreateKey("SOFTWARE\\TestCompany\\LumoAppTest");
        mStore.Set("SOFTWARE\\TestCompany\\LumoAppTest", name, stored);
    }
};

TEST_F(SettingsTest, LoadsAndSavesWithTheirConversions)
{
    Store("MusicVolume", 29);
    Store("SfxVolume", 100);
    Store("ScreenMode", 1);
    Store("InProgress", 1);
    mApp->LoadSettings();
    // Stored percentages become fractions (29 gives 0.29), and ScreenMode 1 means full screen.
    EXPECT_FLOAT_EQ(mApp->mMusicVolume, 0.29f);
    EXPECT_FLOAT_EQ(mApp->mSfxVolume, 1.0f);
    EXPECT_FALSE(mApp->mWindowed);
    EXPECT_FALSE(mApp->mLastRunClean);
    // A stored InProgress of 1 means the last run did not end cleanly; loading leaves the marker
    // at 1 for the run now going on.
    EXPECT_EQ(StoredInteger("InProgress"), 1);

    mApp->mMuteCount = 2;
    mApp->mAutoMuteCount = 1;
    mApp->SaveSettings();
    // 29 becomes 0.29f and is saved back as 29.
    EXPECT_EQ(StoredInteger("MusicVolume"), 29); // no drift through the float
    EXPECT_EQ(StoredInteger("SfxVolume"), 100);
    // Only mutes beyond the automatic ones are saved: 2 against 1 stores Muted as 1.
    EXPECT_EQ(StoredInteger("Muted"), 1);
    EXPECT_EQ(StoredInteger("ScreenMode"), 1);
    EXPECT_EQ(StoredInteger("InProgress"), 0);

    mApp->mMusicVolume = 0.299f;
    mApp->mAutoMuteCount = 2;
    mApp->SaveSettings();
    // The saved percentage is truncated: 0.299 gives 29.9, stored as 29.
    EXPECT_EQ(StoredInteger("MusicVolume"), 29);
    // With all mutes automatic (2 against 2), Muted is stored as 0.
    EXPECT_EQ(StoredInteger("Muted"), 0);
}

TEST_F(SettingsTest, StoredNumbersAreHeldToTheirRanges)
{
    const struct {
        int32_t music, sfx, muted, x;
        float musicVolume, sfxVolume;
        int32_t muteCount, preferredX;
    } cases[] = {
        {150, -20, INT32_MAX, INT32_MAX, 1.0f, 0.0f, 1, 32767},
        {INT32_MIN, INT32_MAX, -5, INT32_MIN, 0.0f, 1.0f, 0, -32768},
        {40, 60, 1, -1, 0.4f, 0.6f, 1, -1},
    };
    for (const auto& test : cases) {
        Store("MusicVolume", test.music);
        Store("SfxVolume", test.sfx);
        Store("Muted", test.muted);
        Store("PreferredX", test.x);
        Store("PreferredY", test.x);
        mApp = std::make_unique<TestApp>();
        mApp->LoadSettings();
        EXPECT_FLOAT_EQ(mApp->mMusicVolume, test.musicVolume) << test.music;
        EXPECT_FLOAT_EQ(mApp->mSfxVolume, test.sfxVolume) << test.sfx;
        EXPECT_EQ(mApp->mMuteCount, test.muteCount) << test.muted;
        EXPECT_EQ(mApp->mPreferredX, test.preferredX) << test.x;
        EXPECT_EQ(mApp->mPreferredY, test.preferredX) << test.x;
        // A mute on top of a stored one must not overflow the count.
        mApp->PushMute(false);
        // Because a stored mute counts at most 1, one more push brings the count to at most 2.
        EXPECT_EQ(mApp->mMuteCount, test.muteCount + 1);
    }
}

TEST_F(SettingsTest, AMissingInProgressMeansACleanRunAndTheScreensaverDoesNotMarkOne)
{
    mApp->mIsScreenSaver = true;
    mApp->LoadSettings();
    EXPECT_TRUE(mApp->mLastRunClean);
    // A screensaver leaves InProgress as it was instead of marking a run.
    EXPECT_EQ(StoredInteger("InProgress"), -12345);
}

TEST_F(SettingsTest, AddressingUsesSubkeysTrailingSeparatorsAndAnEmptyKeySwitchesItOff)
{
    // The trailing separator does not add an empty key level; the key is looked up under SOFTWARE.
    mApp->mRegKey = "TestCompany\\LumoAppTest\\";
    // The text after the last separator is the value name, and the rest becomes a subkey of the
    // application's key.
    EXPECT_TRUE(mApp->RegistryWriteString("Test3D\\RuntimeError", "broken"));
    RegistryStore::Value value;
    ASSERT_TRUE(mStore.Get("SOFTWARE\\TestCompany\\LumoAppTest\\Test3D", "RuntimeError", &value));
    EXPECT_EQ(value.type, REG_SZ);
    EXPECT_EQ(value.data, "broken");
    std::string text;
    EXPECT_TRUE(mApp->RegistryReadString("Test3D\\RuntimeError", &text));
    EXPECT_EQ(text, "broken");
    int32_t number = 0;
    // A value stored as a string cannot be read as an integer.
    EXPECT_FALSE(mApp->RegistryReadInteger("Test3D\\RuntimeError", &number));

    mApp->mRegKey.clear();
    // With an empty key, reads and writes fail, yet loading the settings still counts as done.
    EXPECT_FALSE(mApp->RegistryWriteInteger("X", 1));
    EXPECT_FALSE(mApp->RegistryReadString("Test3D\\RuntimeError", &text));
    mApp->LoadSettings();
    EXPECT_TRUE(mApp->mSettingsLoaded);
}

TEST_F(SettingsTest, RecordedRegistryAnswersReplayWithoutTouchingTheStore)
{
    Store("PreferredX", 77);
    mApp->mRecording = true;
    int32_t value = 0;
    // While recording, each answer goes into the demo buffer, misses and writes included.
    ASSERT_TRUE(mApp->RegistryReadInteger("PreferredX", &value));
    EXPECT_FALSE(mApp->RegistryReadInteger("Missing", &value));
    EXPECT_TRUE(mApp->RegistryWriteInteger("PreferredY", 5));
    mApp->mRecording = false;

    TestApp player;
    player.mPlaying = true;
    const Lumo::Buffer& recorded = mApp->mDemoBuffer;
    player.mDemoBuffer.WriteBytes(recorded.GetDataPtr(), recorded.GetDataLen());
    mStore.Erase("SOFTWARE\\TestCompany\\LumoAppTest", "PreferredX");
    value = 0;
    // The player takes its answers from the demo, so the value erased from the store is still read
    // as 77 and the miss still fails.
    EXPECT_TRUE(player.RegistryReadInteger("PreferredX", &value));
    EXPECT_EQ(value, 77);
    EXPECT_FALSE(player.RegistryReadInteger("Missing", &value));
    EXPECT_TRUE(player.RegistryWriteInteger("PreferredY", 6));
    // A write during playback reports the recorded success but leaves the store at the recorded
    // run's 5.
    EXPECT_EQ(StoredInteger("PreferredY"), 5);

    // Once the user closed the window, nothing more is taken from the demo.
    player.mManualShutdown = true;
    // Once the window is closed, a read fails and a write reports success, and the demo's read
    // position stays where it was.
    const int32_t position = player.mDemoBuffer.GetReadPosition();
    EXPECT_FALSE(player.RegistryReadInteger("PreferredX", &value));
    EXPECT_TRUE(player.RegistryWriteInteger("PreferredY", 7));
    EXPECT_EQ(player.mDemoBuffer.GetReadPosition(), position);
}

TEST_F(SettingsTest, APlaybackRunClearsInProgressInTheRealSettings)
{
    Store("InProgress", 1);
    mApp->LoadSettings();
    mApp->mPlaying = true;
    mApp->SaveSettings();
    // Playback does not stop the save from setting InProgress to 0.
    EXPECT_EQ(StoredInteger("InProgress"), 0);
    mApp->mPlaying = false;
}

// The settings file written at the start, a save that fails later in the
// run (the disk filled up) fails the write: the player hears it once, and
// the value holds for the run.
TEST_F(SettingsTest, ASaveThatFailsAfterTheKeyWasMadeIsTold)
{
    const std::string path = mFolder / "registry.txt";
    // A store kept in a file, installed for this scope, so that a full file system can make its
    // writes fail.
    RegistryStore store(path);
    ScopedRegistryStore scope(&store);
    // This write makes the key and the file.
    ASSERT_TRUE(mApp->RegistryWriteInteger("InProgress", 1));
    {
        // While the file system reports itself full, both writes fail, but only one box is shown.
        FileSystemWithoutLinks full(FileSystemWithoutLinks::kFull);
        EXPECT_FALSE(mApp->RegistryWriteInteger("MusicVolume", 40));
        EXPECT_FALSE(mApp->RegistryWriteInteger("SfxVolume", 50));
    }
    const auto& boxes = mSession.Desktop().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Your settings could not be saved.");
    int32_t volume = 0;
    // The failed value stays readable for the rest of the run even though the file never got it.
    EXPECT_TRUE(mApp->RegistryReadInteger("MusicVolume", &volume));
    EXPECT_EQ(volume, 40);
    EXPECT_EQ(ReadFile(path).find("MusicVolume"), std::string::npos);
}

} // namespace
} // namespace LumoTest
