#include "platform/windows/MessageChannel.h"

#include "platform/process/Log.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Platform {

namespace {

// A datagram: wParam and lParam, then the name (as long as Windows allows one).
constexpr size_t kHeader = sizeof(uint64_t) + sizeof(int64_t);
constexpr size_t kLongestName = 255;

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

int OpenSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

} // namespace

MessageChannel::MessageChannel(int socket, int folder, std::string file)
    : mSocket(socket), mFolder(folder), mFile(std::move(file))
{
}

MessageChannel::~MessageChannel()
{
    if (mSocket >= 0)
        ::close(mSocket);
    if (mFolder >= 0) {
        ::unlinkat(mFolder, mFile.c_str(), 0);
        ::close(mFolder);
    }
}

std::unique_ptr<MessageChannel> MessageChannel::Listen(int folder, const std::string& file, const std::string& path)
{
    sockaddr_un address;
    int fd = -1;
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own >= 0 && AddressOf(own, file, &address) && (fd = OpenSocket()) >= 0) {
        // Nobody else makes this socket while the lock is held: one found here
        // was left by a holder that ended (killed, say).
        ::unlinkat(own, file.c_str(), 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            return std::unique_ptr<MessageChannel>(new MessageChannel(fd, own, file));
    }
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (own >= 0)
        ::close(own);
    LogLine("Cannot listen for other starts at \"" + path + "\": " + std::strerror(error));
    return nullptr;
}

bool MessageChannel::Send(int folder, const std::string& file, const std::string& name, WPARAM wParam,
                          LPARAM lParam)
{
    sockaddr_un address;
    struct stat about;
    // A socket another user made is not the holder's, whoever holds the lock.
    if (name.size() > kLongestName || !AddressOf(folder, file, &address) ||
        ::fstatat(folder, file.c_str(), &about, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(about.st_mode) ||
        about.st_uid != ::geteuid())
        return false;
    const int fd = OpenSocket();
    if (fd < 0)
        return false;
    char datagram[kHeader + kLongestName];
    const uint64_t w = wParam;
    const int64_t l = lParam;
    std::memcpy(datagram, &w, sizeof(w));
    std::memcpy(datagram + sizeof(w), &l, sizeof(l));
    std::memcpy(datagram + kHeader, name.data(), name.size());
    const size_t size = kHeader + name.size();
    // A socket nobody listens on refuses; a listener that reads no more leaves its queue full.
    const bool sent = ::sendto(fd, datagram, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                               sizeof(address)) == ssize_t(size);
    ::close(fd);
    return sent;
}

void MessageChannel::LetGo()
{
    // Async-signal-safe: the copy may have been forked from a program with threads.
    if (mSocket >= 0)
        ::close(mSocket);
    if (mFolder >= 0)
        ::close(mFolder);
    mSocket = -1;
    mFolder = -1;
}

std::vector<MessageChannel::Arrival> MessageChannel::Receive()
{
    std::vector<Arrival> arrivals;
    char datagram[kHeader + kLongestName];
    ssize_t got;
    // The whole length even of a datagram cut short, which is left out.
    while ((got = ::recv(mSocket, datagram, sizeof(datagram), MSG_TRUNC)) >= 0) {
        if (size_t(got) < kHeader || size_t(got) > sizeof(datagram))
            continue;
        uint64_t w;
        int64_t l;
        std::memcpy(&w, datagram, sizeof(w));
        std::memcpy(&l, datagram + sizeof(w), sizeof(l));
        arrivals.push_back(Arrival{std::string(datagram + kHeader, size_t(got) - kHeader), WPARAM(w), LPARAM(l)});
    }
    return arrivals;
}

} // namespace Platform
