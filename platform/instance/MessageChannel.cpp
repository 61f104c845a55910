#include "platform/instance/MessageChannel.h"

#include "platform/instance/PublishedChannel.h"
#include "platform/process/Clock.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/process/Log.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace Platform {

namespace {

// A message: wParam and lParam, then the name (as long as Windows allows one).
constexpr size_t kHeader = sizeof(uint64_t) + sizeof(int64_t);
constexpr size_t kLongestName = 255;
// What the listener answers for a message it took.
constexpr char kTaken = 'T';
// A start sends its message as soon as it is connected: a connection silent
// this long is no start at work.
constexpr uint32_t kWholeMessageMillis = 1000;

// The log says once for the process that silent connections were closed.
std::atomic<bool> gToldSilent{false};

// The file in the folder, reached through the folder's descriptor: a short
// address for the folder's path however long, and always this folder.
bool AddressOf(int folder, const std::string& file, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    const int length = std::snprintf(address->sun_path, sizeof(address->sun_path), "/proc/self/fd/%d/%s", folder,
                                     file.c_str());
    if (length < 0 || size_t(length) >= sizeof(address->sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

int OpenSocket() { return ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

using Deadline = std::chrono::steady_clock::time_point;

// Rounded up: a wait lasts to its deadline, not a part of a millisecond short.
int MillisLeft(Deadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// A listener whose queue of starts is full takes more in a moment.
bool Connect(int fd, const sockaddr_un& address, Deadline deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return true;
        if (errno != EAGAIN || MillisLeft(deadline) == 0 || EndSessionSignalled())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

MessageChannel::MessageChannel(int socket, PublishedChannel* published) : mSocket(socket), mPublished(published) {}

MessageChannel::~MessageChannel()
{
    if (mPublished)
        mPublished->Withdraw(true);
}

std::unique_ptr<MessageChannel> MessageChannel::Listen(int folder, const std::string& file, const std::string& path)
{
    sockaddr_un address;
    int fd = -1;
    std::string why;
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own >= 0 && AddressOf(own, file, &address) && (fd = OpenSocket()) >= 0) {
        // Nobody else makes this socket while the lock is held: one found here
        // was left by a holder that ended (killed, say).
        ::unlinkat(own, file.c_str(), 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(fd, int(PublishedChannel::kMostConnections)) == 0) {
            if (PublishedChannel* published = PublishedChannel::Publish(fd, own, file))
                return std::unique_ptr<MessageChannel>(new MessageChannel(fd, published));
            ::unlinkat(own, file.c_str(), 0);
            why = "this process listens for as many as it can";
        }
    }
    if (why.empty())
        why = std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    if (own >= 0)
        ::close(own);
    LogLine("Cannot listen for other starts at \"" + path + "\": " + why);
    return nullptr;
}

int MessageChannel::Tell(int folder, const std::string& file, const std::string& name, uintptr_t wParam,
                         intptr_t lParam, Deadline deadline)
{
    sockaddr_un address;
    struct stat about;
    // A socket another user made is not the holder's, whoever holds the lock.
    if (name.size() > kLongestName || !AddressOf(folder, file, &address) ||
        ::fstatat(folder, file.c_str(), &about, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(about.st_mode) ||
        about.st_uid != ::geteuid())
        return -1;
    const int fd = OpenSocket();
    if (fd < 0)
        return -1;
    char message[kHeader + kLongestName];
    const uint64_t w = wParam;
    const int64_t l = lParam;
    std::memcpy(message, &w, sizeof(w));
    std::memcpy(message + sizeof(w), &l, sizeof(l));
    std::memcpy(message + kHeader, name.data(), name.size());
    const size_t size = kHeader + name.size();
    // A socket nobody listens on refuses.
    if (Connect(fd, address, deadline) && ::send(fd, message, size, MSG_NOSIGNAL) == ssize_t(size))
        return fd;
    ::close(fd);
    return -1;
}

MessageChannel::Heard MessageChannel::AwaitAnswer(int connection, Deadline deadline)
{
    pollfd waiting[2] = {{connection, POLLIN, 0}, {EndSessionWakeDescriptor(), POLLIN, 0}};
    int ready;
    while ((ready = GetClock().Poll(waiting, 2, uint32_t(MillisLeft(deadline)))) < 0 && errno == EINTR) {
    }
    if (ready <= 0 || waiting[1].revents != 0)
        return Heard::kNothing;
    // A listener that quits closes what it did not answer.
    char answer = 0;
    const ssize_t got = ::recv(connection, &answer, 1, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return Heard::kNothing;
    return got == 1 && answer == kTaken ? Heard::kTaken : Heard::kRefused;
}

void MessageChannel::LetGo()
{
    // Async-signal-safe (a vector's clear frees nothing): the copy may have
    // been forked from a program with threads.
    if (mPublished)
        mPublished->Withdraw(false);
    mPublished = nullptr;
    mUnread.clear();
    mUnanswered.clear();
    mSocket = -1;
}

void MessageChannel::Receive(const std::function<bool(const std::string&)>& knows)
{
    if (!mPublished)
        return;
    // What came meanwhile is read before the silent are closed.
    ReadUnread(knows);
    CloseSilent();
    int connection;
    while ((connection = ::accept4(mSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
        if (mPublished->AddConnection(connection))
            mUnread.push_back(Unread{connection, GetTickCount()});
        else
            ::close(connection);
    }
    ReadUnread(knows);
}

void MessageChannel::CloseSilent()
{
    const uint32_t now = GetTickCount();
    std::vector<Unread> waiting;
    bool closed = false;
    for (const Unread& unread : mUnread) {
        if (now - unread.since < kWholeMessageMillis) {
            waiting.push_back(unread);
            continue;
        }
        mPublished->CloseConnection(unread.connection);
        closed = true;
    }
    mUnread.swap(waiting);
    if (closed && !gToldSilent.exchange(true))
        LogLine("Closed connections to the instance lock's socket that sent no whole notice within 1 s");
}

void MessageChannel::ReadUnread(const std::function<bool(const std::string&)>& knows)
{
    std::vector<Unread> unread;
    for (const Unread& waiting : mUnread) {
        const int fd = waiting.connection;
        char message[kHeader + kLongestName];
        // The whole length even of a message cut short, which is left out.
        const ssize_t got = ::recv(fd, message, sizeof(message), MSG_TRUNC);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            unread.push_back(waiting);
            continue;
        }
        Arrival arrival{};
        if (got >= ssize_t(kHeader) && size_t(got) <= sizeof(message)) {
            uint64_t w;
            int64_t l;
            std::memcpy(&w, message, sizeof(w));
            std::memcpy(&l, message + sizeof(w), sizeof(l));
            arrival = Arrival{std::string(message + kHeader, size_t(got) - kHeader), uintptr_t(w), intptr_t(l)};
        }
        if (!arrival.name.empty() && knows(arrival.name)) {
            mReceived.push_back(arrival);
            mUnanswered.push_back(fd);
        } else {
            mPublished->CloseConnection(fd);
        }
    }
    mUnread.swap(unread);
}

std::vector<MessageChannel::Arrival> MessageChannel::Take()
{
    std::vector<Arrival> handedOver;
    handedOver.swap(mHandedOver);
    return handedOver;
}

void MessageChannel::Answer()
{
    for (size_t i = 0; i < mUnanswered.size(); ++i) {
        // A message stays readable after its sender closed: only the answer
        // tells whether the sender is still there to learn it.
        if (::send(mUnanswered[i], &kTaken, 1, MSG_NOSIGNAL) == 1) {
            LogLine("Another start handed over \"" + mReceived[i].name + "\"");
            mHandedOver.push_back(mReceived[i]);
        }
        mPublished->CloseConnection(mUnanswered[i]);
    }
    mUnanswered.clear();
    mReceived.clear();
}

} // namespace Platform
