#pragma once

#include <sys/types.h>

#include <istream>
#include <vector>

namespace Platform {

// A lock file, as the system names it in the list of locks held.
struct LockFile {
    dev_t device;
    ino_t inode;
};

// The processes that hold a flock on one of the files, in ascending order,
// as the system's list of locks held (/proc/locks) names them: "1: FLOCK
// ADVISORY  WRITE 2333 fe:00:10952926 0 EOF". Waiters' lines ("1: -> FLOCK
// ...") and other kinds of lock are not holders, nor a file of the same
// inode on another device.
std::vector<int> ProcessesLocking(std::istream& locks, const std::vector<LockFile>& files);

} // namespace Platform
