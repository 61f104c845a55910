/*
 * Drives a real application through a headless session and a fake clock. The fixture registers the
 * platform modules and swaps in an exit hook that throws ExitCalled; it restores the working
 * folder, the hook and the desktop when done. StartApp loads settings and initialises, turning an
 * exit during startup into a null result and keeping the exit code. The run helpers loop main-loop
 * passes against the fake clock, and Send feeds a window message and then drains the queued input.
 * The remaining helpers read the mixer output and stored settings.
 */
#include "tests/lumoapp/AppFixture.h"

#include "framework/core/UserDataFolder.h"
#include "platform/sound/AudioModules.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DisplayDesktop.h"
#include "platform/process/VersionModule.h"
#include "platform/sound/AudioMixer.h"
#include "platform/storage/Files.h"
#include "platform/windows/Messages.h"

#include <algorithm>
#include <vector>

namespace LumoTest {

TestApp::TestApp()
{
    // Unique per test program run, so parallel runs never meet in the instance lock.
    mProductName = "LumoAppTest" + std::to_string(Platform::GetCurrentProcessId());
    mCompanyName = "TestCompany";
    mRegKey = "TestCompany\\LumoAppTest";
    // The test program's own switches are not the application's.
    mCommandLineRead = true;
}

AppFixture::AppFixture()
{
    mPreviousFolder = Platform::GetCurrentDirectoryA();
    Platform::SetCurrentDirectoryA(mFolder.Path().c_str());
    Platform::RegisterVersionModule();
    Platform::RegisterDirectDrawModule();
    Platform::RegisterAudioModules();
    // Reset here and again in the destructor, so each test starts from a fresh desktop.
    Platform::DisplayDesktop::Reset();
    Lumo::SetUserDataFolder("");
    // Throwing lets an exit unwind out of the application back to StartApp instead of ending the
    // test program; the old hook is kept so the destructor can put it back.
    mPreviousExit = Platform::SetExitHook([](uint32_t code) { throw ExitCalled{code}; });
}

AppFixture::~AppFixture()
{
    mApp.reset();
    Platform::SetExitHook(mPreviousExit);
    Platform::DisplayDesktop::Reset();
    Lumo::SetUserDataFolder("");
    Platform::SetCurrentDirectoryA(mPreviousFolder.c_str());
}

TestApp* AppFixture::StartApp()
{
    mApp = std::make_unique<TestApp>();
    try {
        mApp->LoadSettings();
        mApp->Initialize();
    } catch (const ExitCalled& exit) {
        mExitCode = int(exit.code);
        return nullptr;
    }
    return mApp.get();
}

void AppFixture::RunFor(uint32_t ms)
{
    // Needs a started application. The loop ends only if the passes themselves move the fake
    // clock; RunWorkingFor is for loops that never do.
    const uint64_t end = mClock.NowMicros() + uint64_t(ms) * 1000;
    while (mClock.NowMicros() < end)
        mApp->PumpAndStep(nullptr);
}

uint64_t AppFixture::RunWorkingFor(uint32_t ms, uint64_t passMicros)
{
    const uint64_t end = mClock.NowMicros() + uint64_t(ms) * 1000;
    uint64_t passes = 0;
    // With ms 1 and passMicros 100, this gives ten passes when the passes move the clock no
    // further themselves.
    while (mClock.NowMicros() < end) {
        mApp->PumpAndStep(nullptr);
        mClock.AdvanceMicros(passMicros);
        ++passes;
    }
    return passes;
}

void AppFixture::Send(uint32_t message, Platform::WPARAM wParam, Platform::LPARAM lParam)
{
    mApp->HandleWindowMessage(mApp->mHWnd, message, wParam, lParam);
    // Repeats until ProcessQueuedInput returns false, so any input the message queued reaches its
    // widgets before Send returns.
    while (mApp->ProcessQueuedInput()) {
    }
}

bool AppFixture::Sounding()
{
    // 1024 frames of two interleaved channels, hence 2048 samples; any non-zero sample counts as
    // sound.
    std::vector<int16_t> mix(2 * 1024);
    Platform::AudioMixer::Get().Mix(mix.data(), 1024);
    return std::any_of(mix.begin(), mix.end(), [](int16_t sample) { return sample != 0; });
}

int32_t AppFixture::StoredInteger(const std::string& name)
{
    Platform::RegistryStore::Value value;
    // Only a four-byte value is read; a missing value or one of another size gives -12345.
    if (!mStore.Get("SOFTWARE\\TestCompany\\LumoAppTest", name, &value) || value.data.size() != 4)
        return -12345;
    // The bytes are read little-endian, with each widened from uint8_t so that none is
    // sign-extended: bytes 10 27 00 00 (hex) give 10000.
    return int32_t(uint8_t(value.data[0]) | uint8_t(value.data[1]) << 8 | uint8_t(value.data[2]) << 16 |
                   uint8_t(value.data[3]) << 24);
}

} // namespace LumoTest
