#pragma once

#include "platform/storage/Files.h"
#include "platform/windows/MessageChannel.h"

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
// ERROR_ALREADY_EXISTS); the handle is then a plain reference to close. Null,
// and logged, when no place can be had.
//
// The holder listens on the socket "<name>.sock" beside the lock for what
// later starts hand over to it.
HANDLE CreateMutexA(const char* name, bool* alreadyExists);
bool CloseHandle(HANDLE mutex);

// What later starts handed over to the locks this process holds.
std::vector<MessageChannel::Arrival> TakeHandedOver();
// Hands a registered message over to the holder of each lock this process
// found held, through a handle still open; false when none took it.
bool HandOverToHolders(const std::string& name, WPARAM wParam, LPARAM lParam);

} // namespace Platform
