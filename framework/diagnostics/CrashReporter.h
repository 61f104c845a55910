#pragma once

#include "platform/process/CrashSignals.h"

#include <string>

namespace Lumo {

struct CrashReportState;

// The crash reporter process's work: with the program's kit, the report on
// disk and in the clipboard, the game's window put away, the crash window.
void RunCrashReporter(const Platform::ExceptionRecord& record, const std::string& kit);

// The upload's attachment as the faulted process tells it to the reporter.
std::string AttachmentText(const CrashReportState& state);
// False, with the state as it was, for a text that is no attachment's.
bool ReadAttachmentText(const std::string& text, CrashReportState& state);

} // namespace Lumo
