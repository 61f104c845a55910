#pragma once

#include "platform/process/CrashSignals.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The whole report of a fault is made in a process of its own: the program's
// own file, started at the fault in reporter mode. The faulted process may
// hold any lock when it faults (the heap's, the loader's, the display's);
// the reporter shares none of them. It gets the exception record, the
// faulted process's memory map and a kit of what the report needs from the
// program, made ready before any fault. The reporter itself is started and
// loaded at the start, to wait for a fault.
namespace Platform {

// Runs in the reporter process: makes and shows the report. The kit is the
// one last given to SetCrashReporterKit in the faulted process.
using CrashReporter = void (*)(const ExceptionRecord& record, const std::string& kit);

// Made among the static initialisers by whoever offers a reporter, so that a
// process started in reporter mode finds it; returns true.
bool RegisterCrashReporter(CrashReporter reporter);
// The first thing main does: in reporter mode, runs the registered reporter
// and ends the process; otherwise returns at once.
void RunCrashReporterIfAsked(int argc, char** argv);

// What the reporter is given of a kit at most.
constexpr size_t kCrashReporterKitCapacity = 32 * 1024;
// Copied; a later call replaces it. Ignored once a fault is being handled.
void SetCrashReporterKit(const std::string& kit);
// The log the reporter writes to, handed over open; -1 for none.
void SetCrashReporterLog(int fd);
// Safe in a signal handler: a word about the fault for the reporter.
void SetCrashNote(uint32_t note);

// From the faulted process while its reporter runs: bytes for
// ReceiveFromFaultedProcess. False when no reporter runs.
bool SendToCrashReporter(const std::string& bytes);
// Whether the report of the fault being handled is made by a reporter process.
bool CrashReporterRunning();

// In the reporter process.
bool IsCrashReporterProcess();
uint32_t CrashNote();
// The faulted process's log, open for writing; -1 for none.
int CrashReporterLog();
// The next bytes the faulted process sent, waiting at most that long.
bool ReceiveFromFaultedProcess(std::string* bytes, uint32_t timeoutMillis);
// The memory map of the process whose addresses the report names: the
// faulted one's in the reporter, this one's elsewhere.
std::string FaultedProcessMaps();

// For the crash catcher. At the install: starts the reporter, which waits
// for a fault of this process, loaded, and ends with it; false when none
// could start. At the removal: ends it.
bool PrepareCrashReporterProcess();
void EndCrashReporterProcess();
// The rest is safe in a signal handler.
// Hands the record to the reporter made ready, or to one started now where
// that is gone, stopped, traced or silent; -1 when none could have it.
// Returns once the reporter has said its report is made: until then it is
// watched, and replaced as soon as it is found stopped, traced or gone.
pid_t StartCrashReporterProcess(const ExceptionRecord& record);
// The longest a reporter may be silent, neither giving a word nor doing any
// work, from the hand-over until its report is made. The same for the one
// made ready and one started at the fault: a reporter that is alive, neither
// stopped nor traced, and working is only slow, as on a busy machine, and
// replacing it would make the report later, not sooner.
constexpr int kCrashReporterMillis = 15000;
// What became of the reporter made ready at the start, when the fault's
// report had to do without it; in the faulted process and its reporter.
enum class PreparedReporter : uint32_t { kAnswered, kGone, kStopped, kSilent };
PreparedReporter PreparedReporterAtFault();
// Waits at most that long for the reporter's word: true with the seconds it
// asks for more, false when none came.
bool AwaitCrashReporterWord(int timeoutMillis, uint32_t* seconds);
// In the reporter: asks the faulted process for that many more seconds.
bool AskFaultedProcessForTime(uint32_t seconds);
// In the reporter: tells the faulted process that the report is made, on
// disk; from then on it waits for the reporter's end.
bool TellFaultedProcessReportMade();

// For tests of what a reporter takes: hands the reporter on the channel a
// fault as a faulted process does, with the folder for its report and the
// kit given, naming that process as the faulted one, its header marked as
// one or not, its record claiming that many frames.
bool HandFaultToCrashReporter(int channel, int folder, pid_t faulted, bool marked, const std::string& kit,
                              int frameCount);

} // namespace Platform
