/*
 * Opens a log file under an exclusive flock, refusing links and files with several names. Each
 * kept descriptor is recorded by the address of its LogFile's field in a process-wide set. The
 * first Keep installs fork handlers. These hold the set's mutex across fork, and in the child they
 * close every recorded descriptor and set the owning field to -1. The signal-handler functions
 * bypass the set, so their descriptors stay with the caller.
 */
#include "platform/storage/LogFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace Platform {

namespace {

std::mutex gOpenMutex;
// The descriptors of the open files.
std::set<int*> gOpen;

// Taken before fork, so the child never inherits the mutex while another thread is changing the
// set.
void LockForFork() { gOpenMutex.lock(); }
void UnlockAfterFork() { gOpenMutex.unlock(); }
void LetGoInCopy()
{
    for (int* fd : gOpen) {
        ::close(*fd);
        *fd = -1;
    }
    gOpen.clear();
    gOpenMutex.unlock();
}

void Keep(int* fd)
{
    // A function-local static, so pthread_atfork is registered once, on the first kept descriptor.
    [[maybe_unused]] static const int copiesLetGo = ::pthread_atfork(LockForFork, UnlockAfterFork, LetGoInCopy);
    std::lock_guard<std::mutex> hold(gOpenMutex);
    gOpen.insert(fd);
}

} // namespace

LogFile::~LogFile() { Close(); }

LogFile::OpenResult LogFile::Open(const std::string& path)
{
    Close();
    OpenResult result = OpenResult::Failed;
    // Only a descriptor that Open keeps enters the set, by the address of mFd, so the child's
    // handler resets this very field.
    mFd = OpenFromSignal(path.c_str(), &result);
    if (mFd >= 0)
        Keep(&mFd);
    return result;
}

int LogFile::OpenFromSignal(const char* path, OpenResult* result)
{
    *result = OpenResult::Failed;
    // A second try once a name the game did not make (a symbolic link, a second
    // name of another file) has gone: what it leads to is not the log's to empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0644);
        // ELOOP here means the name is a symbolic link (O_NOFOLLOW). Removing the link on the
        // first attempt lets the retry create a file of the log's own.
        if (fd < 0 && errno == ELOOP && attempt == 0 && ::unlink(path) == 0)
            continue;
        if (fd < 0)
            return -1;
        // The lock comes before ftruncate, so a process that finds the lock held leaves the
        // contents alone and reports InUse. Other flock errors stay Failed.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                *result = OpenResult::InUse;
            ::close(fd);
            return -1;
        }
        struct stat st;
        const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        // For a name with a second link, our name is removed and the retry makes a new file; on
        // the second attempt st_nlink > 1 is refused.
        if (plain && st.st_nlink > 1 && attempt == 0 && ::unlink(path) == 0) {
            ::close(fd);
            continue;
        }
        if (!plain || st.st_nlink > 1 || ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return -1;
        }
        *result = OpenResult::Opened;
        return fd;
    }
    return -1;
}

void LogFile::Adopt(int fd)
{
    Close();
    mFd = fd;
    if (mFd >= 0)
        Keep(&mFd);
}

void LogFile::Close()
{
    // Holding the mutex that LockForFork takes keeps a fork from landing between the erase and the
    // close.
    std::lock_guard<std::mutex> hold(gOpenMutex);
    gOpen.erase(&mFd);
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

void LogFile::Write(const std::string& bytes) { WriteAll(mFd, bytes.data(), bytes.size()); }

void LogFile::CloseFromSignal(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

void LogFile::WriteAll(int fd, const char* bytes, size_t length)
{
    size_t done = 0;
    while (fd >= 0 && done < length) {
        const ssize_t wrote = ::write(fd, bytes + done, length - done);
        // An interrupted write is retried; an error or a zero-byte write ends with only part
        // written.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += size_t(wrote);
    }
}

} // namespace Platform
