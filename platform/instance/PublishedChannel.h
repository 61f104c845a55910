#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace Platform {

// A listener's descriptors, published where the fault handler reads them
// without locks or allocation: a process that faults refuses every start at
// once, rather than keeping it waiting through its crash report and crash
// window. At a fault the socket file is removed, the listener is shut and the
// starts queued on it are closed unanswered, and each connection waiting on
// it is shut.
//
// A published descriptor is closed only by the side that takes it back. The
// fault handler leaves what it takes open, only shut, so that the threads
// that still run never reach another file through its number.
class PublishedChannel {
public:
    // Connections open at once, at most; no start fills the descriptors.
    static constexpr size_t kMostConnections = 64;

    // A place for a listener in the folder, at the file name; null when every
    // place is taken.
    static PublishedChannel* Publish(int listener, int folder, const std::string& file);
    // Safe in a signal handler; set as the fault action once a place was taken.
    static void RefuseAllAtFault();

    // False when kMostConnections are open already: the caller closes it.
    bool AddConnection(int fd);
    // Closes the connection unless the fault handler took it.
    void CloseConnection(int fd);
    // Closes the listener, its folder (removing the socket first where told
    // to) and every connection, of what the fault handler did not take; the
    // place is free again. Safe in a signal handler, for a copy made by fork().
    void Withdraw(bool removeSocket);

    PublishedChannel();
    PublishedChannel(const PublishedChannel&) = delete;
    PublishedChannel& operator=(const PublishedChannel&) = delete;

private:
    std::atomic<bool> mTaken{false};
    std::atomic<int> mListener{-1};
    std::atomic<int> mFolder{-1};
    // Written before the folder is published.
    char mFile[108] = {};
    std::atomic<int> mConnections[kMostConnections];
};

} // namespace Platform
