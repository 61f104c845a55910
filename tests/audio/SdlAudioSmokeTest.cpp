#include "platform/sound/AudioModules.h"
#include "platform/sound/AudioOutput.h"
#include "platform/sound/IDirectSound.h"
#include "platform/sound/MixerDirectSound.h"
#include "platform/process/Modules.h"
#include "platform/sound/MusicLibraryTypes.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/HangBound.h"
#include "tests/support/LoggedLines.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace Platform;

// ALSA's null device: it takes every sample at once and plays none, so a
// machine without a sound card still has a device to open. A configuration
// of its own, not the system's: that one loads the machine's and the user's
// files last, and any default named there would win over an override.
constexpr char kNullDeviceConfig[] = "pcm.!default { type null }\n";

// Plays a tone and the tracker module through SDL's ALSA output.
void PlayToneAndModule()
{
    const LumoTest::ScopedVariable platform("LUMO_PLATFORM", "sdl");
    const LumoTest::TempFolder folder;
    folder.Write("asound.conf", kNullDeviceConfig);
    const LumoTest::ScopedVariable config("ALSA_CONFIG_PATH", (folder / "asound.conf").c_str());
    const LumoTest::ScopedVariable driver("SDL_AUDIODRIVER", "alsa");
    const LumoTest::ScopedVariable device("AUDIODEV", nullptr);
    // SDL looks for the session's message bus: it finds none here, where it
    // would reach the developer's, or start one on their display.
    const LumoTest::ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const LumoTest::ScopedVariable runtime("XDG_RUNTIME_DIR", folder.Path().c_str());
    const LumoTest::ScopedVariable display("DISPLAY", nullptr);
    std::string why;
    {
        const LumoTest::LoggedLines logged;
        AudioOutput::Start();
        why = logged.Text();
    }
    ASSERT_TRUE(AudioOutput::HasDevice()) << why;

    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK);
    sound->SetCooperativeLevel(LumoTest::TestWindow(), DSSCL_PRIORITY);
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = 22050 / 5 * 2;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* tone = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&desc, &tone, nullptr), DS_OK);
    void* data = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(tone->Lock(0, desc.dwBufferBytes, &data, &bytes, nullptr, nullptr, 0), DS_OK);
    auto* samples = static_cast<int16_t*>(data);
    for (uint32_t i = 0; i < bytes / 2; ++i)
        samples[i] = int16_t(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / 22050.0));
    tone->Unlock(data, bytes, nullptr, 0);
    ASSERT_EQ(tone->Play(0, 0, 0), DS_OK);

    RegisterAudioModules();
    HMODULE library = LoadLibraryA(".\\bass.dll");
    auto init = reinterpret_cast<BASS_Init2_t>(GetProcAddress(library, "BASS_Init"));
    auto load = reinterpret_cast<BASS_MusicLoad2_t>(GetProcAddress(library, "BASS_MusicLoad"));
    auto play = reinterpret_cast<BASS_ChannelPlay_t>(GetProcAddress(library, "BASS_ChannelPlay"));
    auto active = reinterpret_cast<BASS_ChannelIsActive_t>(GetProcAddress(library, "BASS_ChannelIsActive"));
    auto freeLibrary = reinterpret_cast<BASS_Free_t>(GetProcAddress(library, "BASS_Free"));
    ASSERT_TRUE(init(1, 44100, 0, LumoTest::TestWindow(), nullptr));
    std::string module = LumoTest::ReadFile(LumoTest::FixturePath("audio/tune.mod"));
    HMUSIC music = load(1, module.data(), 0, DWORD(module.size()), 0x204, 0);
    ASSERT_NE(music, 0u);
    play(music, 1);

    // The device pulls the mix on its own thread: the 0.2 s tone ends while the looped module plays on.
    uint32_t status = 1;
    for (const LumoTest::WithinHangBound waiting; waiting() && status != 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tone->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(active(music), BASS_ACTIVE_PLAYING);

    freeLibrary();
    FreeLibrary(library);
    tone->Release();
    sound->Release();
}

// Plays in a process of its own and ends it, telling the failures on stderr,
// the one stream its parent gets back.
[[noreturn]] void PlayToneAndModuleAndExit()
{
    testing::TestPartResultArray failures;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(&failures);
        PlayToneAndModule();
    }
    for (int i = 0; i < failures.size(); ++i)
        std::cerr << failures.GetTestPartResult(i) << '\n';
    ::_exit(failures.size() == 0 ? 0 : 1);
}

// The output opens once a process, and the tests before this one in the
// program start it without a device: a fresh process opens it.
TEST(SdlAudioSmoke, PlaysASoundAndAModuleOnTheDevice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayToneAndModuleAndExit(), testing::ExitedWithCode(0), "");
}

} // namespace
