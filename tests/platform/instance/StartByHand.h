#pragma once

#include "tests/support/HangBound.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace PlatformTest {

// A connection to the socket at that path that has sent nothing yet.
inline int ConnectTo(const std::string& socket)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    return fd;
}

// A start made by hand, its notice sent as HandOverToHolders sends one, at a
// moment the test chooses: once made, the holder's next TakeHandedOver
// receives it.
class StartByHand {
public:
    enum class Heard { Nothing, Taken, Refused };
    friend std::ostream& operator<<(std::ostream& out, Heard heard)
    {
        return out << (heard == Heard::Taken ? "taken" : heard == Heard::Refused ? "refused" : "nothing");
    }

    StartByHand(const std::string& socket, const std::string& name, int64_t lParam = 0) : mSocket(ConnectTo(socket))
    {
        // wParam, lParam, then the name.
        std::string notice(2 * sizeof(int64_t), '\0');
        std::memcpy(&notice[sizeof(int64_t)], &lParam, sizeof(lParam));
        notice += name;
        EXPECT_EQ(::send(mSocket, notice.data(), notice.size(), MSG_NOSIGNAL), ssize_t(notice.size()));
    }
    ~StartByHand() { ::close(mSocket); }
    StartByHand(const StartByHand&) = delete;
    StartByHand& operator=(const StartByHand&) = delete;

    // What the holder answered so far: Refused where it closed the
    // connection unanswered.
    Heard Answer() const
    {
        char answer = 0;
        const ssize_t got = ::recv(mSocket, &answer, 1, MSG_PEEK | MSG_DONTWAIT);
        if (got == 0)
            return Heard::Refused;
        return got == 1 && answer == 'T' ? Heard::Taken : Heard::Nothing;
    }
    // What the holder answers, once it does; Nothing only for a hang.
    Heard AwaitAnswer() const
    {
        pollfd answer = {mSocket, POLLIN, 0};
        ::poll(&answer, 1, int(LumoTest::kHangBoundMillis));
        return Answer();
    }

private:
    int mSocket;
};

} // namespace PlatformTest
