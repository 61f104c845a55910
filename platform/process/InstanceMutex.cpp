#include "platform/process/InstanceMutex.h"

#include "platform/storage/Folders.h"
#include "platform/process/Log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

struct Lock {
    int file = -1;                           // held: the locked file
    std::unique_ptr<MessageChannel> channel; // held: where later starts hand over
    std::string holder;                      // found held: where its holder listens
};

std::mutex gMutex;
std::map<uintptr_t, Lock> gHandles;
uintptr_t gNextHandle = 0x1000;

// A copy of the process that fork() makes is never the instance: it lets go
// of the locks, which are the program's alone, so that they end with it, and
// of their sockets, which stay the program's. (A program started by exec
// closes them itself.)
void LockForFork() { gMutex.lock(); }
void UnlockAfterFork() { gMutex.unlock(); }
void LetGoInCopy()
{
    for (auto& entry : gHandles) {
        if (entry.second.file >= 0)
            ::close(entry.second.file);
        entry.second.file = -1;
        if (entry.second.channel)
            entry.second.channel->LetGo();
    }
    gMutex.unlock();
}

// Keeps the name one file name in the runtime folder.
std::string FileNameOf(const std::string& name)
{
    std::string file;
    for (char c : name)
        file += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return file;
}

// Makes the folder where it is missing and keeps it the user's alone:
// another user who could enter it could hold the lock, or take the socket
// beside it, in the program's place. False when it is not the user's own.
bool KeepPrivate(const std::string& folder)
{
    CreateFolderPath(std::filesystem::path(folder).parent_path().string());
    ::mkdir(folder.c_str(), 0700);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat about;
    bool own = fd >= 0 && ::fstat(fd, &about) == 0 && about.st_uid == ::geteuid();
    if (own && (about.st_mode & 077) != 0)
        own = ::fchmod(fd, 0700) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!own)
        LogLine("The runtime folder \"" + folder + "\" is not a folder of the user's own: no instance lock is made");
    return own;
}

} // namespace

HANDLE CreateMutexA(const char* name, bool* alreadyExists)
{
    if (!name || !*name || !alreadyExists)
        return nullptr;
    *alreadyExists = false;
    const std::string folder = RuntimeFolder();
    if (!KeepPrivate(folder))
        return nullptr;
    const std::string path = folder + "/" + FileNameOf(name);
    [[maybe_unused]] static const int copiesLetGo = ::pthread_atfork(LockForFork, UnlockAfterFork, LetGoInCopy);
    // A link by the lock's name may lead anywhere: no file is made through it.
    Lock lock;
    lock.file = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.file < 0) {
        LogLine("Cannot make the lock \"" + path + ".lock\": " + std::strerror(errno));
        return nullptr;
    }
    if (::flock(lock.file, LOCK_EX | LOCK_NB) == 0) {
        lock.channel = MessageChannel::Listen(path + ".sock");
    } else {
        // Only another holder keeps the program from starting.
        *alreadyExists = errno == EWOULDBLOCK;
        if (*alreadyExists)
            lock.holder = path + ".sock";
        else
            LogLine("Cannot lock \"" + path + ".lock\": " + std::strerror(errno));
        ::close(lock.file);
        lock.file = -1;
    }
    std::lock_guard<std::mutex> hold(gMutex);
    uintptr_t handle = gNextHandle++;
    gHandles.emplace(handle, std::move(lock));
    return reinterpret_cast<HANDLE>(handle);
}

bool CloseHandle(HANDLE mutex)
{
    std::lock_guard<std::mutex> hold(gMutex);
    auto found = gHandles.find(reinterpret_cast<uintptr_t>(mutex));
    if (found == gHandles.end())
        return false;
    // The socket goes while the lock is still held, so never a next holder's.
    found->second.channel.reset();
    if (found->second.file >= 0)
        ::close(found->second.file);
    gHandles.erase(found);
    return true;
}

std::vector<MessageChannel::Arrival> TakeHandedOver()
{
    std::vector<MessageChannel::Arrival> arrivals;
    std::lock_guard<std::mutex> hold(gMutex);
    for (auto& entry : gHandles) {
        if (entry.second.channel) {
            std::vector<MessageChannel::Arrival> more = entry.second.channel->Receive();
            arrivals.insert(arrivals.end(), more.begin(), more.end());
        }
    }
    return arrivals;
}

bool HandOverToHolders(const std::string& name, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> hold(gMutex);
    bool taken = false;
    for (const auto& entry : gHandles) {
        if (!entry.second.holder.empty())
            taken = MessageChannel::Send(entry.second.holder, name, wParam, lParam) || taken;
    }
    return taken;
}

} // namespace Platform
