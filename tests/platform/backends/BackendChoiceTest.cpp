#include "platform/backends/BackendChoice.h"
#include "platform/process/Process.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/process/LastWordsHeard.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/HangBound.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Platform;

namespace {

using LumoTest::ScopedVariable;

TEST(BackendChoice, HeadlessOnlyWhenAskedFor)
{
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        BackendKind kind;
    } cases[] = {
        {"headless", ":0", nullptr, BackendKind::Headless},
        {"sdl", nullptr, nullptr, BackendKind::Sdl},
        {nullptr, ":0", nullptr, BackendKind::Sdl},
        {nullptr, nullptr, "wayland-0", BackendKind::Sdl},
        {"", "", "", BackendKind::None},
        {"nonsense", nullptr, nullptr, BackendKind::None},
    };
    for (const auto& c : cases) {
        ScopedVariable platform("LUMO_PLATFORM", c.platform);
        ScopedVariable display("DISPLAY", c.display);
        ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(ChosenBackend(), c.kind) << (c.platform ? c.platform : "(unset)");
    }
}

// An X server of the test's own on the loopback, as a display names it over
// TCP ("127.0.0.1:N" is port 6000 + N), that answers the greeting of one
// client and then goes: the client has its connection, and Xlib, still within
// its opening, meets the end at its first request. Unserved, no server
// answers there.
class ServerThatGoesAtOnce {
public:
    ServerThatGoesAtOnce()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int number = 100; mListener >= 0 && number < 1000 && mDisplay.empty(); ++number) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(uint16_t(6000 + number));
            if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(mListener, 1) == 0)
                mDisplay = "127.0.0.1:" + std::to_string(number);
        }
    }
    ~ServerThatGoesAtOnce() { Close(); }
    ServerThatGoesAtOnce(const ServerThatGoesAtOnce&) = delete;
    ServerThatGoesAtOnce& operator=(const ServerThatGoesAtOnce&) = delete;

    // Empty where no port was free.
    const std::string& Display() const { return mDisplay; }
    // From now on, no server answers there.
    void Close()
    {
        if (mListener >= 0)
            ::close(mListener);
        mListener = -1;
    }
    // Answers the first client's greeting, then goes; false when none came
    // while it may.
    bool Serve(const std::function<bool()>& coming)
    {
        pollfd waiting{mListener, POLLIN, 0};
        for (const LumoTest::WithinHangBound bound; bound() && coming() && ::poll(&waiting, 1, 10) == 0;)
            ;
        const int client = (waiting.revents & POLLIN) ? ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
        if (client < 0)
            return false;
        // Byte order, pad, version 11.0, the lengths of the authorisation's
        // name and data, pad; then both, each padded to 4 bytes.
        unsigned char greeting[12];
        bool heard = Read(client, greeting, sizeof greeting);
        uint16_t name = 0, data = 0;
        std::memcpy(&name, greeting + 6, 2);
        std::memcpy(&data, greeting + 8, 2);
        std::vector<unsigned char> authorisation(size_t((name + 3) / 4 * 4 + (data + 3) / 4 * 4));
        heard = heard && greeting[0] == 'l' && Read(client, authorisation.data(), authorisation.size());
        const std::vector<unsigned char> answer = Setup();
        heard = heard && ::write(client, answer.data(), answer.size()) == ssize_t(answer.size());
        ::close(client);
        return heard;
    }

private:
    static bool Read(int from, unsigned char* bytes, size_t count)
    {
        for (size_t got = 0; got < count;) {
            pollfd readable{from, POLLIN, 0};
            if (::poll(&readable, 1, int(std::chrono::milliseconds(LumoTest::kHangBound).count())) <= 0)
                return false;
            const ssize_t read = ::read(from, bytes + got, count - got);
            if (read <= 0)
                return false;
            got += size_t(read);
        }
        return true;
    }

    // A server's acceptance of the connection, in the client's byte order
    // (little-endian): one screen of 640 x 480 at depth 24 with one visual.
    static std::vector<unsigned char> Setup()
    {
        std::vector<unsigned char> bytes;
        const auto put = [&bytes](uint64_t value, size_t size) {
            for (size_t i = 0; i < size; ++i)
                bytes.push_back(uint8_t(value >> (8 * i)));
        };
        constexpr uint16_t kWordsAfterHeader = (32 + 4 + 8 + 40 + 8 + 24) / 4;
        put(1, 1), put(0, 1), put(11, 2), put(0, 2), put(kWordsAfterHeader, 2);
        // Release, resource id base and mask, motion buffer, vendor length,
        // request length, screens, formats, image and bitmap orders, scanline
        // unit and pad, keycodes, pad; the vendor.
        put(0, 4), put(0x00400000, 4), put(0x001FFFFF, 4), put(0, 4), put(4, 2), put(0xFFFF, 2);
        put(1, 1), put(1, 1), put(0, 1), put(0, 1), put(32, 1), put(32, 1), put(8, 1), put(255, 1), put(0, 4);
        bytes.insert(bytes.end(), {'t', 'e', 's', 't'});
        // The pixmap format: depth, bits per pixel, scanline pad.
        put(24, 1), put(32, 1), put(32, 1), put(0, 5);
        // The screen: root, colormap, white, black, event mask, size in
        // pixels and millimetres, colormaps, root visual, backing stores,
        // save unders, depth, depths; its depth, then its visual.
        put(0x100, 4), put(0x20, 4), put(0xFFFFFF, 4), put(0, 4), put(0, 4), put(640, 2), put(480, 2), put(169, 2),
            put(127, 2), put(1, 2), put(1, 2), put(0x21, 4), put(0, 1), put(0, 1), put(24, 1), put(1, 1);
        put(24, 1), put(0, 1), put(1, 2), put(0, 4);
        put(0x21, 4), put(4, 1), put(8, 1), put(256, 2), put(0xFF0000, 4), put(0xFF00, 4), put(0xFF, 4), put(0, 4);
        return bytes;
    }

    int mListener = -1;
    std::string mDisplay;
};

// A start that can show no window ends with code 1, saying on standard error
// and in its last words (the log's last line) which display it meant and why
// it showed nothing there, as its one line about it.
TEST(BackendChoice, AStartThatCanShowNoWindowNamesTheDisplayAndWhy)
{
    enum class Server { None, Unnamed, GoesAtOnce };
    const struct {
        const char* name;
        Server server;
        const char* why;
    } cases[] = {
        {"no display named", Server::Unnamed,
         "No window can be shown (to run without one, set LUMO_PLATFORM=headless): no display is named (DISPLAY is "
         "not set)"},
        {"no X server answers", Server::None, "\" (to run without one, set LUMO_PLATFORM=headless): no X server "
                                             "could be reached there"},
        {"the X server goes as the start opens its connection", Server::GoesAtOnce,
         "\" (to run without one, set LUMO_PLATFORM=headless): its X server went away while this start opened its "
         "connection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A console's own graphics device could still open a real display.
        if (c.server == Server::None && std::filesystem::exists("/dev/dri"))
            continue;
        ServerThatGoesAtOnce server;
        ASSERT_FALSE(server.Display().empty()) << "no port free for a display";
        const std::string display = c.server == Server::Unnamed ? "" : server.Display();
        if (c.server == Server::None)
            server.Close();
        const LumoTest::TempFolder folder;
        bool served = false;
        const LumoTest::ChildEnd end = LumoTest::RunInChild(
            folder.Path(),
            [&] {
                LumoTest::SendStandardErrorTo("stderr");
                ::unsetenv("LUMO_PLATFORM");
                ::unsetenv("WAYLAND_DISPLAY");
                ::unsetenv("SDL_VIDEODRIVER");
                if (display.empty())
                    ::unsetenv("DISPLAY");
                else
                    ::setenv("DISPLAY", display.c_str(), 1);
                PlatformTest::HearLastWords();
                SetExitHook([](uint32_t code) { ::_exit(int(code)); });
                // The test program's own is not this copy's to take down.
                (void)WindowSystem::Replace(nullptr).release();
                WindowSystem::Current();
            },
            [&](pid_t child) {
                if (c.server == Server::GoesAtOnce)
                    served = server.Serve([child] { return LumoTest::ChildRuns(child); });
            });
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(c.server == Server::GoesAtOnce, served);
        EXPECT_EQ(end.exitCode, 1);
        const std::string said = LumoTest::ReadFile(folder / "stderr");
        const std::string words = LumoTest::ReadFile(folder / PlatformTest::kLastWordsFile);
        const std::string why = (display.empty() ? "" : "No window can be shown on the display \"" + display) + c.why;
        EXPECT_EQ(words, why + "\n");
        // Last on standard error, and the one line there that says so.
        EXPECT_TRUE(said.size() > why.size() && said.compare(said.size() - why.size() - 1, why.size() + 1, why + "\n") == 0)
            << said;
        EXPECT_EQ(said.find("No window"), said.rfind("No window")) << said;
    }
}

} // namespace
