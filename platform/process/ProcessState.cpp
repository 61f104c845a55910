/*
 * Reads /proc/<pid>/stat for a pid using only open, read and close, with a fixed buffer and no
 * allocation. The path is built by hand. The state letter is then found after the process name,
 * and the user and system tick fields are summed.
 */
#include "platform/process/ProcessState.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Platform {

bool ReadProcessState(pid_t process, ProcessState* out)
{
    char path[32] = "/proc/";
    char digits[12];
    int count = 0;
    // Digits come out in reverse and are copied back in order below; the count == 0 test makes pid
    // 0 give "0".
    for (unsigned value = unsigned(process); count == 0 || value > 0; value /= 10)
        digits[count++] = char('0' + value % 10);
    size_t at = std::strlen(path);
    while (count > 0)
        path[at++] = digits[--count];
    std::memcpy(path + at, "/stat", sizeof "/stat");
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char stat[512];
    ssize_t got = -1;
    do
        got = ::read(fd, stat, sizeof stat);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    // The state follows the name, which may hold brackets of its own; the
    // user and system times are the 11th and 12th fields after it.
    const char* field = nullptr;
    // The last ')' wins. A name such as "a) b" holds an earlier one.
    for (ssize_t i = 0; i < got; ++i) {
        if (stat[i] == ')')
            field = stat + i + 2;
    }
    // When the read failed, end equals stat, so the check below returns false.
    const char* const end = stat + std::max<ssize_t>(got, 0);
    if (!field || field >= end)
        return false;
    out->state = *field;
    out->ticks = 0;
    // Each pass skips to the next blank and parses the digits after it. Only passes 11 and 12 add
    // to ticks.
    for (int number = 1; number <= 12 && field < end; ++number) {
        while (field < end && *field != ' ')
            ++field;
        ++field;
        uint64_t value = 0;
        for (const char* digit = field; digit < end && *digit >= '0' && *digit <= '9'; ++digit)
            value = value * 10 + uint64_t(*digit - '0');
        if (number >= 11)
            out->ticks += value;
    }
    return true;
}

} // namespace Platform
