#include "platform/instance/InstanceMutex.h"

#include "platform/instance/LocksHeld.h"
#include "platform/storage/Folders.h"
#include "platform/process/Clock.h"
#include "platform/process/EndSessionSignal.h"
#include "platform/process/Log.h"
#include "platform/process/ProcessState.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Platform {

namespace {

// A lock found held: where its holder listens, and the file it holds.
struct Holder {
    int folder;
    std::string socket;
    LockFile file;
};

// A message handed over to a holder that has not answered yet. A holder is
// told once: a start that hands the same message over again waits for the
// answer to this one, which the holder may have taken already.
struct Notice {
    std::string socket; // the holder's
    std::string name;
    uintptr_t wParam;
    intptr_t lParam;
    int connection;
};

struct Lock {
    std::string name;                        // the lock's and the socket's file name, but for their ending
    int file = -1;                           // held: the locked file
    std::unique_ptr<MessageChannel> channel; // held: where later starts hand over
    std::vector<Holder> holders;             // found held, in each place where one was
    std::vector<Notice> notices;             // found held: handed over to its holders, unanswered
};

// Async-signal-safe, for a copy made by fork(): nothing is freed.
void CloseNotices(std::vector<Notice>& notices)
{
    for (Notice& notice : notices) {
        if (notice.connection >= 0)
            ::close(notice.connection);
        notice.connection = -1;
    }
}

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
    CloseNotices(lock.notices);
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

// The folder itself, however it is named: through a link, or with a slash
// more, it is the same runtime folder.
std::string RealPathOf(const std::string& folder)
{
    std::error_code error;
    std::string real = std::filesystem::weakly_canonical(folder, error).string();
    if (error)
        real = folder;
    // Of a folder yet to come only the part that is there is resolved.
    while (real.size() > 1 && real.back() == '/')
        real.pop_back();
    return real;
}

std::vector<Place> PlacesFor(const std::string& file)
{
    const std::string runtime = RuntimeFolder();
    return {{runtime, "lumo-" + std::to_string(::geteuid()), file, false},
            {CacheHomeFolder(), "lumo-runtime-" + HostName(), file + "-" + HashOf(RealPathOf(runtime)), true}};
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

// The named folder in the folder around it, not followed where it is a link,
// when it is the user's and no one else may enter it.
int OpenOwnFolder(int around, const std::string& name, std::string* why)
{
    const int folder = ::openat(around, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat about;
    if (folder < 0) {
        *why = std::strerror(errno);
    } else if (::fstat(folder, &about) != 0 || about.st_uid != ::geteuid() || (about.st_mode & 077) != 0) {
        *why = "it is not a folder of the user's alone";
        ::close(folder);
        return -1;
    }
    return folder;
}

// Opens the place's folder to take the lock in it, made 0700 where it is
// missing and it is to be made. The folder around it is used as it is, never
// changed; it must keep others from taking away what is not theirs: the
// user's, and others may not write in it, or sticky, as /tmp is. The folder
// itself must be a real folder of the user's that no one else may enter:
// another user who could would hold the lock, or take the socket, in the
// program's place. -1, and why, where it is not so.
int OpenPrivateFolder(const Place& place, std::string* why)
{
    if (place.makeAround)
        CreateFolderPath(place.around);
    const int around = ::open(place.around.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat about;
    int folder = -1;
    if (around < 0 || ::fstat(around, &about) != 0) {
        *why = std::strerror(errno);
    } else if (OthersMayRemove(about)) {
        *why = about.st_uid != ::geteuid() ? "the folder around it is another user's"
                                           : "others may write in the folder around it, which is not sticky";
    } else if (::mkdirat(around, place.name.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = std::strerror(errno);
    } else {
        folder = OpenOwnFolder(around, place.name, why);
    }
    if (around >= 0)
        ::close(around);
    return folder;
}

// Opens the place's folder only to look for a holder in it: also in a folder
// around it that is refused for taking the lock (a holder may have taken it
// there before it was so), but never a folder that is not the user's alone,
// and nothing is made. -1 where there is none.
int OpenFolderToLook(const Place& place)
{
    const int around = ::open(place.around.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (around < 0)
        return -1;
    std::string why;
    const int folder = OpenOwnFolder(around, place.name, &why);
    ::close(around);
    return folder;
}

// Takes the lock in the first place it can have, and listens there at once,
// so that a start beside it finds it. The place may have moved since an
// earlier start (a runtime folder made, or taken away, or opened to others
// in between), so it then looks for a holder in every place, also one it
// would not take the lock in; one found anywhere is the instance, and this
// start lets go of its own. Said in the log where told to.
Lock Scan(const std::string& name, bool say)
{
    Lock lock;
    lock.name = name;
    const std::vector<Place> places = PlacesFor(name);
    for (const Place& place : places) {
        const bool taking = lock.file < 0 && lock.holders.empty();
        std::string why;
        int folder = taking ? OpenPrivateFolder(place, &why) : -1;
        if (taking && folder < 0 && say)
            LogLine("No instance lock in \"" + place.Path() + "\": " + why);
        const bool looking = folder < 0;
        if (looking)
            folder = OpenFolderToLook(place);
        if (folder < 0)
            continue;
        const bool making = taking && !looking;
        const std::string path = place.Path() + "/" + place.file;
        // A link by the lock's name may lead anywhere: no file is made through it.
        const int file = ::openat(folder, (place.file + ".lock").c_str(),
                                  O_RDWR | O_CLOEXEC | O_NOFOLLOW | (making ? O_CREAT : 0), 0600);
        const bool locked = file >= 0 && ::flock(file, LOCK_EX | LOCK_NB) == 0;
        const int error = errno;
        if (!locked && file >= 0 && error == EWOULDBLOCK) {
            if (say)
                LogLine("Another copy holds the instance lock \"" + path + ".lock\"");
            struct stat about = {};
            ::fstat(file, &about);
            lock.holders.push_back(Holder{folder, place.file + ".sock", {about.st_dev, about.st_ino}});
        } else {
            if (locked && making) {
                if (say && &place != &places.front())
                    LogLine("The instance lock is \"" + path + ".lock\"");
                lock.file = file;
                lock.channel = MessageChannel::Listen(folder, place.file + ".sock", path + ".sock");
            } else if (making && say) {
                LogLine("Cannot lock \"" + path + ".lock\": " + std::strerror(error));
            }
            ::close(folder);
        }
        // A lock only looked at is let go at once.
        if (file >= 0 && file != lock.file)
            ::close(file);
    }
    if (!lock.holders.empty()) {
        // The socket goes while the lock is still held, so never a next holder's.
        lock.channel.reset();
        if (lock.file >= 0)
            ::close(lock.file);
        lock.file = -1;
    }
    return lock;
}

// How often a start that waits for the holder to end looks again.
constexpr uint32_t kLookAgainMillis = 50;

std::map<uintptr_t, Lock>::iterator Find(HANDLE mutex) { return gHandles.find(reinterpret_cast<uintptr_t>(mutex)); }

} // namespace

HANDLE CreateMutexA(const char* name, bool* alreadyExists)
{
    if (!name || !*name || !alreadyExists)
        return nullptr;
    *alreadyExists = false;
    [[maybe_unused]] static const int copiesLetGo = ::pthread_atfork(LockForFork, UnlockAfterFork, LetGoInCopy);
    Lock lock = Scan(FileNameOf(name), true);
    if (lock.file < 0 && lock.holders.empty()) {
        LogLine("No private folder for the instance lock: a second start runs a second copy");
        return nullptr;
    }
    *alreadyExists = !lock.holders.empty();
    std::lock_guard<std::mutex> hold(gMutex);
    uintptr_t handle = gNextHandle++;
    gHandles.emplace(handle, std::move(lock));
    return reinterpret_cast<HANDLE>(handle);
}

uint32_t WaitForSingleObject(HANDLE mutex, uint32_t milliseconds)
{
    const uint32_t begin = GetTickCount();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(gMutex);
            auto found = Find(mutex);
            if (found == gHandles.end())
                return WAIT_FAILED;
            if (found->second.file < 0) {
                // The holders found now are the ones to hand over to next.
                Lock again = Scan(found->second.name, false);
                if (again.file >= 0 || !again.holders.empty()) {
                    // A holder still there keeps what it was handed.
                    if (again.file < 0)
                        again.notices.swap(found->second.notices);
                    CloseFiles(found->second);
                    found->second = std::move(again);
                }
            }
            if (found->second.file >= 0)
                return WAIT_OBJECT_0;
        }
        const uint32_t waited = GetTickCount() - begin;
        if (waited >= milliseconds)
            return WAIT_TIMEOUT;
        Sleep(std::min(kLookAgainMillis, milliseconds - waited));
    }
}

bool CloseHandle(HANDLE mutex)
{
    std::lock_guard<std::mutex> hold(gMutex);
    auto found = Find(mutex);
    if (found == gHandles.end())
        return false;
    // The socket goes while the lock is still held, so never a next holder's.
    found->second.channel.reset();
    CloseFiles(found->second);
    gHandles.erase(found);
    return true;
}

std::vector<MessageChannel::Arrival> TakeHandedOver(const std::function<bool(const std::string&)>& knows)
{
    std::vector<MessageChannel::Arrival> arrivals;
    std::lock_guard<std::mutex> hold(gMutex);
    for (auto& entry : gHandles) {
        if (entry.second.channel) {
            entry.second.channel->Receive(knows);
            std::vector<MessageChannel::Arrival> more = entry.second.channel->Take();
            arrivals.insert(arrivals.end(), more.begin(), more.end());
        }
    }
    return arrivals;
}

void AnswerHandedOverMeanwhile(const std::function<bool(const std::string&)>& knows)
{
    std::lock_guard<std::mutex> hold(gMutex);
    for (auto& entry : gHandles) {
        if (entry.second.channel) {
            entry.second.channel->Receive(knows);
            entry.second.channel->Answer();
        }
    }
}

void AnswerHandedOver()
{
    std::lock_guard<std::mutex> hold(gMutex);
    const auto waiting = [](const auto& entry) { return entry.second.channel && entry.second.channel->Unanswered(); };
    // A quit asked for before the answer comes first, also one whose signal
    // no thread has taken yet: the start then learns that it was not taken.
    if (std::none_of(gHandles.begin(), gHandles.end(), waiting) || EndSessionSignalSent())
        return;
    for (auto& entry : gHandles) {
        if (entry.second.channel)
            entry.second.channel->Answer();
    }
}

void RefuseHandOvers()
{
    std::lock_guard<std::mutex> hold(gMutex);
    for (auto& entry : gHandles)
        entry.second.channel.reset();
}

bool HandOverToHolders(const std::string& name, uintptr_t wParam, intptr_t lParam, uint32_t waitMillis)
{
    // Waiting for the answers holds nothing a holder in this process needs:
    // each holder's notice is taken out of its handle meanwhile.
    struct Told {
        uintptr_t handle;
        int folder;
        Notice notice;
    };
    std::vector<Told> told;
    {
        std::lock_guard<std::mutex> hold(gMutex);
        for (auto& [handle, lock] : gHandles) {
            for (const Holder& holder : lock.holders) {
                Notice notice{holder.socket, name, wParam, lParam, -1};
                const auto same = std::find_if(lock.notices.begin(), lock.notices.end(), [&](const Notice& kept) {
                    return kept.socket == notice.socket && kept.name == name && kept.wParam == wParam &&
                           kept.lParam == lParam;
                });
                if (same != lock.notices.end())
                    notice.connection = std::exchange(same->connection, -1);
                told.push_back(Told{handle, ::fcntl(holder.folder, F_DUPFD_CLOEXEC, 0), std::move(notice)});
            }
            // Another message, or a holder gone: no one waits for those answers now.
            CloseNotices(lock.notices);
            lock.notices.clear();
        }
    }
    // One bound for all the holders together.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMillis);
    bool taken = false;
    for (Told& holder : told) {
        int& connection = holder.notice.connection;
        if (connection < 0 && holder.folder >= 0)
            connection = MessageChannel::Tell(holder.folder, holder.notice.socket, name, wParam, lParam, deadline);
        if (holder.folder >= 0)
            ::close(holder.folder);
        if (connection < 0)
            continue;
        const MessageChannel::Heard heard = MessageChannel::AwaitAnswer(connection, deadline);
        taken = heard == MessageChannel::Heard::kTaken || taken;
        if (heard != MessageChannel::Heard::kNothing)
            ::close(std::exchange(connection, -1));
    }
    // A notice not yet answered stays with its holder, for the next time.
    std::lock_guard<std::mutex> hold(gMutex);
    for (Told& holder : told) {
        if (holder.notice.connection < 0)
            continue;
        auto found = gHandles.find(holder.handle);
        if (taken || found == gHandles.end())
            ::close(holder.notice.connection);
        else
            found->second.notices.push_back(std::move(holder.notice));
    }
    return taken;
}

HoldersSeen LookAtHolders(HANDLE mutex)
{
    // Reading /proc holds nothing a holder in this process needs.
    std::vector<LockFile> files;
    {
        std::lock_guard<std::mutex> hold(gMutex);
        auto found = Find(mutex);
        if (found == gHandles.end() || found->second.file >= 0)
            return HoldersSeen{};
        for (const Holder& holder : found->second.holders)
            files.push_back(holder.file);
    }
    HoldersSeen seen;
    std::ifstream locks("/proc/locks");
    for (const int process : ProcessesLocking(locks, files)) {
        // A process that took the lock and ended since may have left it to
        // another, which the list does not name.
        ProcessState state = {};
        if (!ReadProcessState(process, &state))
            continue;
        seen.processes.push_back(process);
        seen.running = seen.running || !IsStopped(state);
        seen.ticks += state.ticks;
    }
    return seen;
}

} // namespace Platform
