/*
 * Adapts the application object to the diagnostics host interface, so that the crash reporter and
 * HTTP client can query demos, windows, clipboard and crash-report fields through the LumoAppBase
 * it holds. The constructor is private, so only the static Attach can make an instance.
 */
#pragma once

#include "framework/diagnostics/DiagnosticsAppHost.h"

namespace Lumo {

class LumoAppBase;

// The application as the crash reporter and the HTTP client see it.
class AppDiagnosticsHost final : public DiagnosticsAppHost {
public:
    // Installs the application (null removes it).
    static void Attach(LumoAppBase* app);

    bool IsRecordingDemo() override;
    bool IsPlayingDemo() override;
    Buffer& DemoBuffer() override;
    void DemoRecordSync() override;
    bool DemoReadRecordHeader() override;
    bool DemoRecordIsShort() override;
    int DemoRecordKind() override;
    void DemoConsumeRecord() override;
    void DemoFinish() override;
    std::string DemoFileName() override;
    void StopDemo() override;
    void SuspendForSystem() override;
    std::string BuildSessionInfo() override;
    std::string ExtraInfoText() override;
    std::string LibraryVersionText() override;
    uint64_t MainWindowId() override;
    void CopyToClipboard(const std::string& text) override;
    void AddCrashReportFields(std::map<std::string, std::string>& fields) override;
    std::string ProductTitle() override;
    std::string ProductVersionText() override;
    bool ReadCrashAttachment(Buffer& buffer) override;
    void SetCrashAttachmentPath(const std::string& path) override;

private:
    // Binds a reference rather than taking ownership; the application must outlive the host, which
    // is why LumoAppBase's destructor calls Attach(nullptr) before it ends.
    explicit AppDiagnosticsHost(LumoAppBase& app) : mApp(app) {}

    // Not owned.
    LumoAppBase& mApp;
};

} // namespace Lumo
