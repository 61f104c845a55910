#include "platform/process/InstanceMutex.h"

#include "platform/storage/Folders.h"
#include "platform/process/Log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

// A lock found held: where its holder listens.
struct Holder {
    int folder;
    std::string socket;
};

struct Lock {
    int file = -1;                           // held: the locked file
    std::unique_ptr<MessageChannel> channel; // held: where later starts hand over
    std::vector<Holder> holders;             // found held, in each place where one was
};

void CloseFiles(Lock& lock)
{
    if (lock.file >= 0)
        ::close(lock.file);
    lock.file = -1;
    for (Holder& holder : lock.holders) {
        if (holder.folder >= 0)
            ::close(holder.folder);
        holder.folder = -1;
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
// (a home folder may be shared by several). There a lock stands in for one
// runtime folder's, and is named for that folder's path, so that copies of
// two runtime folders still never meet.
struct Place {
    std::string around;
    std::string name;
    std::string file; // the lock's and the socket's, but for their ending
    bool makeAround;  // the runtime folder is the desktop's to make; the cache folder the user's programs'
    std::string Path() const { return around + "/" + name; }
};

std::string HashOf(const std::string& text)
{
    uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

std::vector<Place> PlacesFor(const std::string& file)
{
    const std::string runtime = RuntimeFolder();
    return {{runtime, "lumo-" + std::to_string(::geteuid()), file, false},
            {CacheHomeFolder(), "lumo-runtime-" + HostName(), file + "-" + HashOf(runtime), true}};
}

// Whether another user may take away, or rename, what is in the folder. The
// user's own group counts as the user's: where every user has one, a umask
// of 002 lets it write in the user's folders.
bool OthersMayRemove(const struct stat& about)
{
    if (about.st_mode & S_ISVTX)
        return false;
    return about.st_uid != ::geteuid() || (about.st_mode & S_IWOTH) ||
           ((about.st_mode & S_IWGRP) && about.st_gid != ::getegid());
}

// Opens the place's folder, made 0700 where it is missing and it is to be
// made (a place only looked at for a holder is left as it is). The folder
// around it is used as it is, never changed; it must keep others from taking
// away what is not theirs: the user's, and others may not write in it, or
// sticky, as /tmp is. The folder itself must be a real folder of the user's
// that no one else may enter: another user who could would hold the lock,
// or take the socket, in the program's place. -1, and why, where it is not
// so.
int OpenPrivateFolder(const Place& place, bool make, std::string* why)
{
    if (make && place.makeAround)
        CreateFolderPath(place.around);
    const int around = ::open(place.around.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat about;
    if (around < 0 || ::fstat(around, &about) != 0) {
        *why = std::strerror(errno);
    } else if (OthersMayRemove(about)) {
        *why = about.st_uid != ::geteuid() ? "the folder around it is another user's"
                                           : "others may write in the folder around it, which is not sticky";
    } else if (make && ::mkdirat(around, place.name.c_str(), 0700) != 0 && errno != EEXIST) {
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

} // namespace

// The start takes the lock in the first place it can have, and listens there
// at once, so that a start beside it finds it. Its place may have moved since
// an earlier start (a runtime folder made, or taken away, in between), so it
// then looks for a holder in every other place too; one found anywhere is the
// instance, and this start lets go of its own.
HANDLE CreateMutexA(const char* name, bool* alreadyExists)
{
    if (!name || !*name || !alreadyExists)
        return nullptr;
    *alreadyExists = false;
    [[maybe_unused]] static const int copiesLetGo = ::pthread_atfork(LockForFork, UnlockAfterFork, LetGoInCopy);
    Lock lock;
    const std::vector<Place> places = PlacesFor(FileNameOf(name));
    for (const Place& place : places) {
        const bool taking = lock.file < 0 && lock.holders.empty();
        std::string why;
        const int folder = OpenPrivateFolder(place, taking, &why);
        if (folder < 0) {
            if (taking)
                LogLine("No instance lock in \"" + place.Path() + "\": " + why);
            continue;
        }
        const std::string path = place.Path() + "/" + place.file;
        // A link by the lock's name may lead anywhere: no file is made through it.
        const int file = ::openat(folder, (place.file + ".lock").c_str(),
                                  O_RDWR | O_CLOEXEC | O_NOFOLLOW | (taking ? O_CREAT : 0), 0600);
        const bool locked = file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) == 0;
        const int error = errno;
        if (!locked && file >= 0 && error == EWOULDBLOCK) {
            LogLine("Another copy holds the instance lock \"" + path + ".lock\"");
            lock.holders.push_back(Holder{folder, place.file + ".sock"});
        } else {
            if (locked && taking) {
                if (&place != &places.front())
                    LogLine("The instance lock is \"" + path + ".lock\"");
                lock.file = file;
                lock.channel = MessageChannel::Listen(folder, place.file + ".sock", path + ".sock");
            } else if (taking) {
                LogLine("Cannot lock \"" + path + ".lock\": " + std::strerror(error));
            }
            ::close(folder);
        }
        // A lock only looked at is let go at once.
        if (file >= 0 && file != lock.file)
            ::close(file);
    }
    if (lock.file < 0 && lock.holders.empty()) {
        LogLine("No private folder for the instance lock: a second start runs a second copy");
        return nullptr;
    }
    if (!lock.holders.empty()) {
        *alreadyExists = true;
        // The socket goes while the lock is still held, so never a next holder's.
        lock.channel.reset();
        if (lock.file >= 0)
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
        for (const Holder& holder : entry.second.holders)
            taken = MessageChannel::Send(holder.folder, holder.socket, name, wParam, lParam) || taken;
    }
    return taken;
}

} // namespace Platform
