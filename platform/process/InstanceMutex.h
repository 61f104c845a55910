#pragma once

#include "platform/storage/Files.h"
#include "platform/windows/MessageChannel.h"

#include <string>
#include <vector>

namespace Platform {

// A named mutex that marks the one running instance of a program: an
// exclusive lock on the file "<name>.lock" in the runtime folder, held until
// CloseHandle or the end of the process; a copy of the process made by
// fork() does not hold it. alreadyExists tells whether another
// holder has it (Windows' ERROR_ALREADY_EXISTS); the handle is then a plain
// reference to close. Null when the lock file cannot be made at all, or the
// runtime folder is not the user's own (it is kept 0700).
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
