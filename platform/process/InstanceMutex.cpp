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
#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

struct Lock {
    int folder = -1;                         // the private folder of the lock
    int file = -1;                           // held: the locked file
    std::unique_ptr<MessageChannel> channel; // held: where later starts hand over
    std::string holder;                      // found held: the socket where its holder listens
};

void CloseFiles(Lock& lock)
{
    for (int* fd : {&lock.file, &lock.folder}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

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
        CloseFiles(entry.second);
        if (entry.second.channel)
            entry.second.channel->LetGo();
    }
    gMutex.unlock();
}

// Keeps the name one file name.
std::string FileNameOf(const std::string& name)
{
    std::string file;
    for (char c : name)
        file += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    return file;
}

std::string HostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof(name) - 1);
    return FileNameOf(name);
}

// Where the locks may go, in order: a folder of the program's own in the
// runtime folder, else one in the user's cache folder, named for the machine
// (a home folder may be shared by several).
struct Place {
    std::string around;
    std::string name;
    bool makeAround; // the runtime folder is the desktop's to make; the cache folder the user's programs'
    std::string Path() const { return around + "/" + name; }
};

// Opens the place's folder, made 0700 where it is missing. The folder around
// it is used as it is, never changed; it must be the user's, or keep others
// from taking away what is not theirs (sticky, as /tmp is). The folder itself
// must be a real folder of the user's that no one else may enter: another
// user who could would hold the lock, or take the socket, in the program's
// place. -1, and why, where it is not so.
int OpenPrivateFolder(const Place& place, std::string* why)
{
    if (place.makeAround)
        CreateFolderPath(place.around);
    const int around = ::open(place.around.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat about;
    if (around < 0 || ::fstat(around, &about) != 0) {
        *why = std::strerror(errno);
    } else if (about.st_uid != ::geteuid() && !(about.st_mode & S_ISVTX)) {
        *why = "the folder around it is another user's";
    } else if (::mkdirat(around, place.name.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = std::strerror(errno);
    } else {
        const int folder = ::openat(around, place.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) {
            *why = std::strerror(errno);
        } else if (::fstat(folder, &about) != 0 || about.st_uid != ::geteuid() || (about.st_mode & 077) != 0) {
            *why = "it is not a folder of the user's alone";
            ::close(folder);
        } else {
            ::close(around);
            return folder;
        }
    }
    if (around >= 0)
        ::close(around);
    return -1;
}

// The first place that can be had; -1, and logged, when none can.
int OpenLockFolder(std::string* path)
{
    const Place places[] = {{RuntimeFolder(), "lumo-" + std::to_string(::geteuid()), false},
                            {CacheHomeFolder(), "lumo-runtime-" + HostName(), true}};
    for (const Place& place : places) {
        std::string why;
        const int folder = OpenPrivateFolder(place, &why);
        if (folder >= 0) {
            *path = place.Path();
            if (&place != places)
                LogLine("The instance lock is in \"" + *path + "\"");
            return folder;
        }
        LogLine("No instance lock in \"" + place.Path() + "\": " + why);
    }
    LogLine("No private folder for the instance lock: a second start runs a second copy");
    return -1;
}

} // namespace

HANDLE CreateMutexA(const char* name, bool* alreadyExists)
{
    if (!name || !*name || !alreadyExists)
        return nullptr;
    *alreadyExists = false;
    std::string path;
    Lock lock;
    lock.folder = OpenLockFolder(&path);
    if (lock.folder < 0)
        return nullptr;
    const std::string file = FileNameOf(name);
    path += "/" + file;
    [[maybe_unused]] static const int copiesLetGo = ::pthread_atfork(LockForFork, UnlockAfterFork, LetGoInCopy);
    // A link by the lock's name may lead anywhere: no file is made through it.
    lock.file = ::openat(lock.folder, (file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.file < 0) {
        LogLine("Cannot make the lock \"" + path + ".lock\": " + std::strerror(errno));
        CloseFiles(lock);
        return nullptr;
    }
    if (::flock(lock.file, LOCK_EX | LOCK_NB) == 0) {
        lock.channel = MessageChannel::Listen(lock.folder, file + ".sock", path + ".sock");
    } else {
        // Only another holder keeps the program from starting.
        *alreadyExists = errno == EWOULDBLOCK;
        if (*alreadyExists)
            lock.holder = file + ".sock";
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
    CloseFiles(found->second);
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
            taken = MessageChannel::Send(entry.second.folder, entry.second.holder, name, wParam, lParam) || taken;
    }
    return taken;
}

} // namespace Platform
