#pragma once

#include "platform/windows/WindowTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform {

// A socket file that carries registered messages, by name with their
// parameters, to the process listening on it: the holder of an instance lock
// listens beside the lock, so that a later start reaches that holder alone.
// The socket is named within a folder held open, so that a folder's path of
// any length, and a folder put in its place, make no difference.
class MessageChannel {
public:
    struct Arrival {
        std::string name;
        WPARAM wParam;
        LPARAM lParam;
    };

    // Listens at the file name in the folder in place of a socket left there;
    // null, and logged with the path the folder has, when it cannot. Only the
    // holder of the lock beside it may call this.
    static std::unique_ptr<MessageChannel> Listen(int folder, const std::string& file, const std::string& path);
    // Sends to the socket of that file name in the folder when it is the
    // user's own; false when nothing took the message (no socket, or nobody
    // listens on it any more).
    static bool Send(int folder, const std::string& file, const std::string& name, WPARAM wParam, LPARAM lParam);

    // Stops listening and removes the socket.
    ~MessageChannel();
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    // Stops listening and leaves the socket to the process that made it: for
    // a copy of that process made by fork().
    void LetGo();
    std::vector<Arrival> Receive();

private:
    MessageChannel(int socket, int folder, std::string file);

    int mSocket;
    int mFolder; // a descriptor of the channel's own
    std::string mFile;
};

} // namespace Platform
