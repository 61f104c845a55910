#pragma once

#include "framework/core/Buffer.h"
#include "framework/diagnostics/CrashKit.h"
#include "framework/diagnostics/DiagnosticsAppHost.h"

namespace Lumo {

// The faulted application as its crash reporter process sees it: what it
// kept ready in its kit. Nothing is recorded or played back here.
class ReporterAppHost final : public DiagnosticsAppHost {
public:
    explicit ReporterAppHost(CrashKit kit) : mKit(std::move(kit)) {}

    bool IsRecordingDemo() override { return false; }
    bool IsPlayingDemo() override { return false; }
    Buffer& DemoBuffer() override { return mDemo; }
    void DemoRecordSync() override {}
    bool DemoReadRecordHeader() override { return false; }
    bool DemoRecordIsShort() override { return false; }
    int DemoRecordKind() override { return 0; }
    void DemoConsumeRecord() override {}
    void DemoFinish() override {}
    std::string DemoFileName() override { return std::string(); }
    void StopDemo() override {}

    // Hides the faulted application's window, which no longer answers.
    void SuspendForSystem() override;
    std::string BuildSessionInfo() override { return mKit.mSession; }
    std::string ExtraInfoText() override { return std::string(); }
    std::string LibraryVersionText() override { return mKit.mLibraries; }
    uint64_t MainWindowId() override { return mKit.mWindow; }
    void CopyToClipboard(const std::string& text) override;
    void AddCrashReportFields(std::map<std::string, std::string>& fields) override { fields = mKit.mFields; }
    std::string ProductTitle() override { return mKit.mTitle; }
    std::string ProductVersionText() override { return mKit.mVersion; }
    bool ReadCrashAttachment(Buffer& buffer) override;
    void SetCrashAttachmentPath(const std::string& path) override { mAttachmentPath = path; }

private:
    CrashKit mKit;
    Buffer mDemo;
    std::string mAttachmentPath;
};

} // namespace Lumo
