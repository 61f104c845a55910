#pragma once

#include "platform/storage/Files.h"
#include "platform/instance/MessageChannel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// A named mutex that marks the one running instance of a program: an
// exclusive lock on the file "<name>.lock", held until CloseHandle or the end
// of the process; a copy of the process made by fork() does not hold it. The
// file is in a folder of the program's own, private to the user: "lumo-<uid>"
// in the runtime folder, else "lumo-runtime-<host>" in the user's cache
// folder, as "<name>-<hash of the runtime folder's path>.lock". Every call
// looks for a holder in each of these places, wherever it would take the lock
// itself. alreadyExists tells whether another holder has it (Windows'
// ERROR_ALREADY_EXISTS); the handle then refers to the holders found. Null,
// and logged, when no place can be had. The cache folder's lock is named for
// the runtime folder's real path, however that folder is named.
//
// The holder listens on the socket "<name>.sock" beside the lock for what
// later starts hand over to it, until it lets go of the lock or faults.
HANDLE CreateMutexA(const char* name, bool* alreadyExists);
bool CloseHandle(HANDLE mutex);

constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFF;
// Waits, on the installed clock, for the holders a handle found to let go:
// WAIT_OBJECT_0 once the handle holds the lock itself (and listens beside
// it), WAIT_TIMEOUT when it does not in that time; the holders found
// meanwhile are the ones a hand-over reaches next.
uint32_t WaitForSingleObject(HANDLE mutex, uint32_t milliseconds);

// Receives what later starts hand over to the locks this process holds, of
// the names it knows, each to wait for AnswerHandedOver; returns what was
// answered since to a start still there to learn it: only that was handed
// over.
std::vector<MessageChannel::Arrival> TakeHandedOver(const std::function<bool(const std::string&)>& knows);
// Tells every start received so far that its message was taken; where the
// start is still there to learn it, the hand-over is logged and kept for the
// next TakeHandedOver, and a start that gave up meanwhile is passed over.
// None while an end-session signal came or waits to be taken: their quit
// comes first.
void AnswerHandedOver();
// Receives what starts hand over, of the names it knows, and answers at once
// as AnswerHandedOver does: for a program at work that waits on the person
// meanwhile (a message box).
void AnswerHandedOverMeanwhile(const std::function<bool(const std::string&)>& knows);
// For a process whose end has begun: it takes no more, and the starts it has
// not answered learn that it did not take theirs. The locks stay held.
void RefuseHandOvers();
// Hands a registered message over to the holder of each lock this process
// found held, through a handle still open, and waits up to waitMillis for
// the holders' answers, less where an end-session signal comes; false when
// none took it. A holder keeps a message it has not answered: handing the
// same one over again waits on for that answer rather than telling it again,
// until the handle is closed, which gives it up.
bool HandOverToHolders(const std::string& name, uintptr_t wParam, intptr_t lParam, uint32_t waitMillis);

// What the holders a handle found are doing, as the system tells, for a start
// that waits on them: it tells a holder at work, however slowly, from one
// stopped (Ctrl+Z, a debugger) or stuck, and a new holder from the one it
// told. Nothing for a handle that holds the lock itself.
struct HoldersSeen {
    // Their process ids, in ascending order, as far as the system shows them:
    // none where it does not (a holder in another process namespace, or one
    // left the lock by the process that took it and has ended).
    std::vector<int> processes;
    // One of them is not stopped.
    bool running = false;
    // The processor time they have had, together, in clock ticks.
    uint64_t ticks = 0;
};
HoldersSeen LookAtHolders(HANDLE mutex);

} // namespace Platform
