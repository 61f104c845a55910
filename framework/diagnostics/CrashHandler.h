#pragma once

#include "platform/process/CrashSignals.h"

#include <string>

namespace Lumo {

class DiagnosticsAppHost;
struct CrashReportState;

// The crash catcher: installed by the start-up routine, removed at exit.
void InstallCrashHandler();
void RemoveCrashHandler();

// The filter, in the faulted process: finishes the demo and tells the
// reporter process where it is, then hides the application. Where no
// reporter process runs, it makes the report itself (HandleCrash).
void CrashExceptionFilter(const Platform::ExceptionRecord& record);
// The report and the crash window.
void HandleCrash(const Platform::ExceptionRecord& record);
// The report: its text, the clipboard, "crash.txt"; returns its title.
std::string MakeCrashReport(const Platform::ExceptionRecord& record, std::string* report);
// Closes a demo being recorded and names the attachment of the upload.
void FinishDemo(DiagnosticsAppHost& host, CrashReportState& state);
// The short report written in the fault itself, before anything else runs.
void WriteFirstCrashReport(const Platform::ExceptionRecord& record);
// "crash.txt" in the working folder or, when that takes none, in the
// fallback folder; the log and the terminal are told where it went.
void WriteCrashFile(const std::string& text);
// A line about the report for the terminal and the log.
void TellCrashReportLine(const std::string& line);
// When the reporter started with the game did not make the report: what
// became of it, and who makes the report instead.
void TellWhatBecameOfTheReporter(const std::string& instead);
// Where the report goes when the working folder takes none: the user data
// folder, as for the log, as a path of this file system. Empty for none.
void SetCrashReportFallbackFolder(const std::string& folder);
std::string CrashReportFallbackFolder();

// A real fault, for the "-crash" switch: the report is the one a fault gives.
[[noreturn]] void CrashNow();

} // namespace Lumo
