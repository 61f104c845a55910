#pragma once

#include "platform/windows/WindowTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform {

// A socket file that carries registered messages, by name with their
// parameters, to the process listening on it: the holder of an instance lock
// listens beside the lock, so that a later start reaches that holder alone.
class MessageChannel {
public:
    struct Arrival {
        std::string name;
        WPARAM wParam;
        LPARAM lParam;
    };

    // Listens at the path in place of a socket left there; null, and logged,
    // when it cannot. Only the holder of the lock beside it may call this.
    static std::unique_ptr<MessageChannel> Listen(const std::string& path);
    // Sends to the socket at the path when it is the user's own; false when
    // nothing took the message (no socket, or nobody listens on it any more).
    static bool Send(const std::string& path, const std::string& name, WPARAM wParam, LPARAM lParam);

    // Stops listening and removes the socket.
    ~MessageChannel();
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    // Stops listening and leaves the socket to the process that made it: for
    // a copy of that process made by fork().
    void LetGo();
    std::vector<Arrival> Receive();

private:
    MessageChannel(int socket, std::string path);

    int mSocket;
    std::string mPath;
};

} // namespace Platform
