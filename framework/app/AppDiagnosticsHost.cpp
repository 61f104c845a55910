/*
 * Connects the diagnostics layer to the running application. Attach builds one host around a
 * LumoAppBase, keeps it in a file-level unique_ptr and registers it with SetDiagnosticsAppHost.
 * Each query then reads a member of the application or forwards to one of its methods, covering
 * demo recording and playback, session and crash-report text, product title and version, library
 * versions, the main window's id and the clipboard. Attaching null leaves no host registered.
 */
#include "framework/app/AppDiagnosticsHost.h"

#include "framework/StaticInit.h"
#include "framework/app/LumoAppBase.h"
#include "platform/process/Modules.h"
#include "platform/windows/Window.h"

#include <memory>

namespace Lumo {

namespace {
std::unique_ptr<AppDiagnosticsHost> gHost;
} // namespace

void AppDiagnosticsHost::Attach(LumoAppBase* app)
{
    // Out of the diagnostics' reach before the old host goes.
    SetDiagnosticsAppHost(nullptr);
    // The old host is destroyed here, after the diagnostics stopped seeing it; a null app leaves
    // gHost empty and null is registered.
    gHost.reset(app ? new AppDiagnosticsHost(*app) : nullptr);
    SetDiagnosticsAppHost(gHost.get());
}

bool AppDiagnosticsHost::IsRecordingDemo() { return mApp.mRecording; }
bool AppDiagnosticsHost::IsPlayingDemo() { return mApp.mPlaying; }
Buffer& AppDiagnosticsHost::DemoBuffer() { return mApp.mDemoBuffer; }
void AppDiagnosticsHost::DemoRecordSync() { mApp.DemoRecordSync(); }
bool AppDiagnosticsHost::DemoReadRecordHeader() { return mApp.DemoReadRecordHeader(); }
bool AppDiagnosticsHost::DemoRecordIsShort() { return mApp.mDemoIsShort; }
int AppDiagnosticsHost::DemoRecordKind() { return mApp.mDemoCommand; }
// Only marks that a new header is needed; nothing is read here.
void AppDiagnosticsHost::DemoConsumeRecord() { mApp.mDemoNeedsHeader = true; }
void AppDiagnosticsHost::DemoFinish() { mApp.DemoFinish(); }
std::string AppDiagnosticsHost::DemoFileName() { return mApp.mDemoFileName; }

void AppDiagnosticsHost::StopDemo()
{
    mApp.mRecording = false;
    mApp.mPlaying = false;
}

void AppDiagnosticsHost::SuspendForSystem() { mApp.SuspendForSystem(); }
std::string AppDiagnosticsHost::BuildSessionInfo() { return mApp.BuildSessionInfo(); }
std::string AppDiagnosticsHost::ExtraInfoText() { return mApp.ExtraInfoText(); }
std::string AppDiagnosticsHost::LibraryVersionText()
{
    std::string text;
    // A library that will not load is skipped, so the text can be empty. Each one found adds its
    // label, product version and CRLF, and is freed again.
    for (const auto& [library, label] : {std::pair<const char*, const char*>{"ddraw.dll", "DDraw Ver: "},
                                         {"dsound.dll", "DSound Ver: "}}) {
        Platform::HMODULE module = Platform::LoadLibraryA(library);
        if (!module)
            continue;
        text += label + mApp.GetProductVersion(Platform::GetModuleFileNameA(module)) + "\r\n";
        Platform::FreeLibrary(module);
    }
    return text;
}

// 0 when the app has no window handle.
uint64_t AppDiagnosticsHost::MainWindowId() { return mApp.mHWnd ? Platform::NativeWindowId(mApp.mHWnd) : 0; }
void AppDiagnosticsHost::CopyToClipboard(const std::string& text) { mApp.CopyToClipboard(text); }

void AppDiagnosticsHost::AddCrashReportFields(std::map<std::string, std::string>& fields)
{
    mApp.AddCrashReportFields(fields);
}

std::string AppDiagnosticsHost::ProductTitle() { return mApp.mProductName; }
std::string AppDiagnosticsHost::ProductVersionText() { return mApp.mProductVersion; }
bool AppDiagnosticsHost::ReadCrashAttachment(Buffer& buffer) { return mApp.ReadCrashAttachment(buffer); }
// Stored in the file-wide path, not on the app, so it holds across Attach calls.
void AppDiagnosticsHost::SetCrashAttachmentPath(const std::string& path) { gCrashAttachmentPath = path; }

} // namespace Lumo
