/*
 * Runs in the reporter process for a fault in the game: it decodes the kit, writes on in the
 * game's log, makes the full report, then waits briefly for the game's attachment line before
 * showing the crash window. AttachmentText and ReadAttachmentText are the two ends of that line's
 * format.
 */
#include "framework/diagnostics/CrashReporter.h"

#include "framework/core/AppLog.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReportState.h"
#include "framework/diagnostics/CrashWindows.h"
#include "framework/diagnostics/ReporterAppHost.h"
#include "platform/process/CrashReporterProcess.h"
#include "platform/process/Log.h"

#include <memory>

namespace Lumo {

namespace {

// The faulted process finishes its demo in moments; the crash window waits
// no longer for it.
constexpr uint32_t kAttachmentMillis = 1000;

} // namespace

void RunCrashReporter(const Platform::ExceptionRecord& record, const std::string& kitBytes)
{
    const CrashKit kit = CrashKit::Decode(kitBytes);
    // Platform log lines are routed into the same log from here on.
    AppLog::GetInstance()->Continue(Platform::CrashReporterLog());
    Platform::SetLogHook(
        [](const std::string& line) { AppLog::GetInstance()->Printf(AppLog::kToFile, "%s", line.c_str()); });
    TellWhatBecameOfTheReporter("one started at the crash makes the report");
    SetCrashReportFallbackFolder(kit.mFallbackFolder);
    std::unique_ptr<ReporterAppHost> host;
    // A host made from the kit stands in for the faulted application, so the report gets its
    // session text and clipboard.
    if (kit.mApplication) {
        host = std::make_unique<ReporterAppHost>(kit);
        SetDiagnosticsAppHost(host.get());
    }
    std::string text;
    const std::string title = MakeCrashReport(record, &text);
    // Until now the faulted process watches this one, to replace it if it
    // is stopped; the window waits on the player, however long.
    Platform::TellFaultedProcessReportMade();
    if (host)
        host->SuspendForSystem();
    CrashReportState& state = GetCrashReportState();
    std::string attachment;
    // A missing or malformed reply leaves the state untouched and the report without a demo.
    if (!Platform::ReceiveFromFaultedProcess(&attachment, kAttachmentMillis) || !ReadAttachmentText(attachment, state))
        TellCrashReportLine("The game did not finish its demo in time: the crash report goes without one");
    else if (host)
        host->SetCrashAttachmentPath(state.mAttachmentPath);
    CreateCrashWindow(text, title);
}

std::string AttachmentText(const CrashReportState& state)
{
    // For example, an attached demo gives "1\n" followed by its path.
    return std::string(state.mAttachDemo ? "1" : "0") + "\n" + state.mAttachmentPath;
}

bool ReadAttachmentText(const std::string& text, CrashReportState& state)
{
    // A flag of '0' or '1' and a line feed are required; "1\n" alone is accepted with an empty
    // path.
    if (text.size() < 2 || (text[0] != '0' && text[0] != '1') || text[1] != '\n')
        return false;
    state.mAttachDemo = text[0] == '1';
    state.mAttachmentPath = text.substr(2);
    return true;
}

} // namespace Lumo
