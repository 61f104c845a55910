#include "platform/instance/PublishedChannel.h"

#include "platform/process/CrashSignals.h"

#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace Platform {

namespace {

// A process holds a lock or two; one with more listens on no more of them.
constexpr size_t kPlaces = 8;

PublishedChannel gPlaces[kPlaces];
// Set first at a fault: a connection published later is shut by the side
// that published it, as every one before it is by the fault handler.
std::atomic<bool> gRefusing{false};

// Closes what the side takes back; what the fault handler took stays open.
void CloseTaken(std::atomic<int>& published)
{
    const int fd = published.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

PublishedChannel::PublishedChannel()
{
    for (std::atomic<int>& connection : mConnections)
        connection = -1;
}

PublishedChannel* PublishedChannel::Publish(int listener, int folder, const std::string& file)
{
    if (file.size() >= sizeof(mFile))
        return nullptr;
    [[maybe_unused]] static const bool refusing = (SetFaultAction(RefuseAllAtFault), true);
    for (PublishedChannel& place : gPlaces) {
        if (place.mTaken.exchange(true))
            continue;
        std::memcpy(place.mFile, file.c_str(), file.size() + 1);
        place.mListener = listener;
        place.mFolder = folder;
        return &place;
    }
    return nullptr;
}

void PublishedChannel::RefuseAllAtFault()
{
    gRefusing = true;
    for (PublishedChannel& place : gPlaces) {
        const int folder = place.mFolder.exchange(-1);
        if (folder >= 0)
            ::unlinkat(folder, place.mFile, 0);
        const int listener = place.mListener.exchange(-1);
        if (listener >= 0) {
            ::shutdown(listener, SHUT_RDWR);
            int queued;
            while ((queued = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0)
                ::close(queued);
        }
        for (std::atomic<int>& connection : place.mConnections) {
            const int fd = connection.exchange(-1);
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        }
    }
}

bool PublishedChannel::AddConnection(int fd)
{
    for (std::atomic<int>& connection : mConnections) {
        int none = -1;
        if (connection.compare_exchange_strong(none, fd)) {
            if (gRefusing.load())
                ::shutdown(fd, SHUT_RDWR);
            return true;
        }
    }
    return false;
}

void PublishedChannel::CloseConnection(int fd)
{
    for (std::atomic<int>& connection : mConnections) {
        int published = fd;
        if (connection.compare_exchange_strong(published, -1)) {
            ::close(fd);
            return;
        }
    }
}

void PublishedChannel::Withdraw(bool removeSocket)
{
    for (std::atomic<int>& connection : mConnections)
        CloseTaken(connection);
    CloseTaken(mListener);
    // A folder the fault handler took, it removed the socket from.
    const int folder = mFolder.exchange(-1);
    if (folder >= 0) {
        if (removeSocket)
            ::unlinkat(folder, mFile, 0);
        ::close(folder);
    }
    mTaken = false;
}

} // namespace Platform
