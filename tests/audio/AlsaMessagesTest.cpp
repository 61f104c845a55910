#include "platform/sound/AlsaMessages.h"
#include "platform/sound/AudioOutput.h"
#include "tests/support/LoggedLines.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Platform;

using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);

// What a run of the function wrote on stderr.
template <typename F> std::string StderrOf(F run)
{
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(capture);
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
        text += char(c);
    std::fclose(capture);
    return text;
}

// The lines logged while the function runs.
template <typename F> std::vector<std::string> LoggedBy(F run)
{
    const LumoTest::LoggedLines logged;
    run();
    return logged.Lines();
}

// An unknown device makes ALSA complain, several lines, whether or not the
// machine has a sound card; none reaches stderr or the log, and the first is
// kept to tell why.
TEST(AlsaMessages, StayOffStderrAndTheLogAndTheFirstIsKept)
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    ASSERT_NE(alsa, nullptr) << "no ALSA library, which the desktop library's packages bring: " << dlerror();
    auto open = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(open, nullptr);

    QuietAlsaMessages();
    TakeFirstAlsaMessage();
    std::string printed;
    const std::vector<std::string> logged = LoggedBy([&] {
        printed = StderrOf([&] {
            void* pcm = nullptr;
            EXPECT_LT(open(&pcm, "lumo_no_such_device", 0, 0), 0);
            EXPECT_LT(open(&pcm, "lumo_no_such_device", 0, 0), 0);
        });
    });
    dlclose(alsa);

    EXPECT_EQ(printed, "");
    EXPECT_EQ(logged, std::vector<std::string>{});
    const std::string first = TakeFirstAlsaMessage();
    EXPECT_NE(first.find("lumo_no_such_device"), std::string::npos) << first;
    EXPECT_EQ(TakeFirstAlsaMessage(), "");
}

// A start on the real backend whose device will not open says so once in the
// log, with the reason, and nothing on stderr.
TEST(AlsaMessages, AStartWithoutADeviceLogsOneLineWhy)
{
    const LumoTest::ScopedVariable platform("LUMO_PLATFORM", "sdl");
    const LumoTest::ScopedVariable driver("SDL_AUDIODRIVER", "alsa");
    const LumoTest::ScopedVariable device("AUDIODEV", "lumo_no_such_device");
    std::string printed;
    const std::vector<std::string> logged = LoggedBy([&] { printed = StderrOf([] { AudioOutput::Start(); }); });

    EXPECT_FALSE(AudioOutput::HasDevice());
    EXPECT_EQ(printed, "");
    ASSERT_EQ(logged.size(), 1u) << testing::PrintToString(logged);
    EXPECT_EQ(logged[0].rfind("No sound: ", 0), 0u) << logged[0];
    EXPECT_NE(logged[0].find("; ALSA's first report: "), std::string::npos) << logged[0];
}

} // namespace
