#pragma once

#include "platform/process/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace PlatformTest {

// The file of a child's current folder that its last words go to, each
// followed by a line feed, where its parent reads them.
inline constexpr char kLastWordsFile[] = "last-words";

// Safe in a signal handler, as the program's own last words must be.
inline bool WriteLastWords(const char* why)
{
    const int fd = ::open(kLastWordsFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, why, std::strlen(why)) == ssize_t(std::strlen(why)) && ::write(fd, "\n", 1) == 1;
    ::close(fd);
    return written;
}

// In a child: its last words go to the file.
inline void HearLastWords() { Platform::SetLastWords(WriteLastWords); }

} // namespace PlatformTest
