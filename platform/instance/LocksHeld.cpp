/*
 * Reads the lock table line by line, keeps the process of each FLOCK whose device and inode match
 * one of the files, then sorts the process numbers and drops duplicates.
 */
#include "platform/instance/LocksHeld.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Platform {

std::vector<int> ProcessesLocking(std::istream& locks, const std::vector<LockFile>& files)
{
    std::vector<int> processes;
    std::string line;
    while (std::getline(locks, line)) {
        char kind[16] = {};
        int process = 0;
        unsigned high = 0;
        unsigned low = 0;
        unsigned long long inode = 0;
        // A waiter's line has "->" where the kind goes, so its kind is not FLOCK; the device comes
        // as hexadecimal major:minor.
        if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %d %x:%x:%llu", kind, &process, &high, &low, &inode) != 5 ||
            std::strcmp(kind, "FLOCK") != 0 || process <= 0)
            continue;
        const auto locked = [&](const LockFile& file) {
            return major(file.device) == high && minor(file.device) == low && file.inode == inode;
        };
        if (std::any_of(files.begin(), files.end(), locked))
            processes.push_back(process);
    }
    // A process holding several matching locks is listed once.
    std::sort(processes.begin(), processes.end());
    processes.erase(std::unique(processes.begin(), processes.end()), processes.end());
    return processes;
}

} // namespace Platform
