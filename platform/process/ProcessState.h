#pragma once

#include <sys/types.h>

#include <cstdint>

namespace Platform {

// What the system says of a running process: its state, and the processor
// time it has had so far, in clock ticks.
struct ProcessState {
    char state;
    uint64_t ticks;
};

// False when the process is gone. Safe in a signal handler.
bool ReadProcessState(pid_t process, ProcessState* out);

// Stopped by its terminal (Ctrl+Z), a signal or a debugger: it answers
// nothing until woken, and a debugger's stop no signal wakes.
inline bool IsStopped(const ProcessState& process) { return process.state == 'T' || process.state == 't'; }

} // namespace Platform
