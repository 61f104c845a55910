/*
 * Stands in for the application behind the diagnostics. Constructing it registers it as the
 * diagnostics host and destroying it clears that registration, so a second one alive at the same
 * time would be unregistered when either is destroyed. Tests set its public fields directly to
 * choose demo state, reply texts, crash fields and an attachment, then read back mCalls and
 * mClipboard. Its one demo buffer is both where records are written and where playback reads them,
 * and a record header is read at most once until the record is consumed.
 */
#pragma once

#include "framework/core/Buffer.h"
#include "framework/diagnostics/DiagnosticsAppHost.h"

#include <functional>
#include <map>
#include <string>

namespace LumoTest {

// An application as the diagnostics see it: a demo buffer whose records are
// all due at once, and a log of the crash report's calls.
class FakeDiagnosticsHost : public Lumo::DiagnosticsAppHost {
public:
    FakeDiagnosticsHost() { Lumo::SetDiagnosticsAppHost(this); }
    ~FakeDiagnosticsHost() override { Lumo::SetDiagnosticsAppHost(nullptr); }

    bool IsRecordingDemo() override { return mRecording; }
    bool IsPlayingDemo() override { return mPlaying; }
    Lumo::Buffer& DemoBuffer() override { return mDemo; }
    // Writes the same four-bit prefix that DemoReadRecordHeader skips.
    void DemoRecordSync() override { mDemo.WriteBits(0, 4); }
    // Reads a header only when none is pending and data remains: 4 bits skipped, a 1-bit short
    // flag, then the kind in 1 bit if short or 5 if not. Bits 0, 0 and 17 give a long record of
    // kind 17. That header then stays until DemoConsumeRecord, so repeated calls see the same
    // record. At the end of the buffer with none pending, it returns false.
    bool DemoReadRecordHeader() override
    {
        if (mNeedsHeader && !mDemo.AtEnd()) {
            mDemo.ReadBits(4, false);
            mShort = mDemo.ReadBits(1, false) == 1;
            mKind = mDemo.ReadBits(mShort ? 1 : 5, false);
            mNeedsHeader = false;
        }
        return !mNeedsHeader;
    }
    bool DemoRecordIsShort() override { return mShort; }
    int DemoRecordKind() override { return mKind; }
    void DemoConsumeRecord() override { mNeedsHeader = true; }
    void DemoFinish() override { mCalls += "finish;"; }
    std::string DemoFileName() override { return mDemoFile; }
    void StopDemo() override { mRecording = mPlaying = false; }

    void SuspendForSystem() override { mCalls += "suspend;"; }
    std::string BuildSessionInfo() override { return mSessionInfo; }
    std::string ExtraInfoText() override { return mExtraInfo; }
    std::string LibraryVersionText() override { return mLibraries; }
    uint64_t MainWindowId() override { return 0; }
    void CopyToClipboard(const std::string& text) override { mClipboard = text; }
    void AddCrashReportFields(std::map<std::string, std::string>& fields) override
    {
        if (mWhileBuilding)
            mWhileBuilding();
        fields = mFields;
    }
    std::string ProductTitle() override { return "Zentrova"; }
    std::string ProductVersionText() override { return "1.0"; }
    // An empty mAttachment means no attachment, and the buffer is then left untouched.
    bool ReadCrashAttachment(Lumo::Buffer& buffer) override
    {
        if (mAttachment.empty())
            return false;
        buffer.SetData(reinterpret_cast<const uint8_t*>(mAttachment.data()), int32_t(mAttachment.size()));
        return true;
    }
    void SetCrashAttachmentPath(const std::string& path) override { mAttachmentPath = path; }

    bool mRecording = false;
    bool mPlaying = false;
    Lumo::Buffer mDemo;
    // True while no header is pending; the playback test reads it to see whether a record was
    // consumed.
    bool mNeedsHeader = true;
    bool mShort = false;
    int mKind = 0;
    std::string mDemoFile = "crashed.dmo";
    std::string mCalls;
    std::string mSessionInfo;
    std::string mExtraInfo;
    std::string mLibraries;
    std::string mClipboard;
    std::map<std::string, std::string> mFields;
    // Runs as the crash report's request is being built.
    std::function<void()> mWhileBuilding;
    std::string mAttachment;
    std::string mAttachmentPath;
};

} // namespace LumoTest
