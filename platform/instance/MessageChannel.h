#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class PublishedChannel;

// A socket file that carries registered messages, by name with their
// parameters, to the process listening on it: the holder of an instance lock
// listens beside the lock, so that a later start reaches that holder alone.
// Each message comes on a connection of its own, which stays open until the
// listener answers that it took the message, or closes unanswered: a sender
// learns whether its message was taken, not only whether it was sent. The
// socket is named within a folder held open, so that a folder's path of any
// length, and a folder put in its place, make no difference. A process that
// faults refuses every message at once (PublishedChannel.h).
class MessageChannel {
public:
    struct Arrival {
        std::string name;
        uintptr_t wParam;
        intptr_t lParam;
    };

    // Listens at the file name in the folder in place of a socket left there;
    // null, and logged with the path the folder has, when it cannot. Only the
    // holder of the lock beside it may call this.
    static std::unique_ptr<MessageChannel> Listen(int folder, const std::string& file, const std::string& path);
    // What a sender heard of its message: the listener took it, closed it
    // unanswered (also where it ended), or nothing yet (also where an
    // end-session signal came: the sender is on its way out).
    enum class Heard { kTaken, kRefused, kNothing };

    // Sends to the socket of that file name in the folder when it is the
    // user's own: the connection, which the listener keeps until it answers
    // or closes it; -1 for no socket, or nobody listening by the deadline.
    static int Tell(int folder, const std::string& file, const std::string& name, uintptr_t wParam, intptr_t lParam,
                    std::chrono::steady_clock::time_point deadline);
    // Waits until the deadline for the listener's answer on a connection
    // Tell made; what it read of the answer is gone from the connection.
    static Heard AwaitAnswer(int connection, std::chrono::steady_clock::time_point deadline);

    // Stops listening, removes the socket, and leaves every message received
    // but not yet answered unanswered.
    ~MessageChannel();
    MessageChannel(const MessageChannel&) = delete;
    MessageChannel& operator=(const MessageChannel&) = delete;

    // Stops listening and leaves the socket to the process that made it: for
    // a copy of that process made by fork().
    void LetGo();
    // Receives the messages that came whose name the listener knows; each
    // waits for Answer. The others are closed unanswered. A connection that
    // sent no whole message within a second of being taken in is closed
    // (said once in the log): silent or slow programs hold no place a start
    // needs.
    void Receive(const std::function<bool(const std::string&)>& knows);
    // The messages handed over since the last call: answered, and the answer
    // reached their sender.
    std::vector<Arrival> Take();
    // Tells the sender of each message received so far that it was taken.
    // Only a sender still there to learn it has handed its message over,
    // which the log says and Take returns; one that gave up meanwhile (out
    // of time, signalled, or ended) closed its end, and its message is no
    // one's now.
    void Answer();
    // Whether a message received waits for Answer.
    bool Unanswered() const { return !mUnanswered.empty(); }

private:
    struct Unread {
        int connection;
        uint32_t since; // taken in, on the installed clock
    };

    MessageChannel(int socket, PublishedChannel* published);
    // Keeps the messages that came, and the connections whose message did not.
    void ReadUnread(const std::function<bool(const std::string&)>& knows);
    void CloseSilent();

    int mSocket;
    PublishedChannel* mPublished;     // owns the descriptors' closing
    std::vector<Unread> mUnread;      // connections whose message is yet to come
    std::vector<int> mUnanswered;     // connections whose message was received
    std::vector<Arrival> mReceived;   // their messages, in the same order
    std::vector<Arrival> mHandedOver; // answered, to a sender still there; for Take
};

} // namespace Platform
