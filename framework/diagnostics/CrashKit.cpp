/*
 * Encodes the crash kit as a run of name, length and value entries, decodes it again, and rebuilds
 * it from the application as it stands. RefreshCrashKit takes the fallback folder and, where a
 * diagnostics host exists, its session, versions, title, fields and window, encodes them and hands
 * the bytes to the platform. Decode is the inverse, run by the reporter process on the bytes it
 * received, so both sides must agree on the entry names used here.
 */
#include "framework/diagnostics/CrashKit.h"

#include "framework/core/AppLog.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/DiagnosticsAppHost.h"
#include "platform/process/CrashReporterProcess.h"

#include <atomic>
#include <cstdlib>

namespace Lumo {

namespace {

constexpr const char* kFieldPrefix = "field:";

// Whether the kit is larger than the reporter takes, as last said in the log.
std::atomic<bool> gKitOver{false};

// Each entry: its name, a line feed, the value's length in decimal, a line
// feed, the value.
void Put(std::string& out, const std::string& name, const std::string& value)
{
    // For example, name "title" and value "Lumo" append "title\n4\nLumo"; the length lets a value
    // hold line feeds, but a name must hold none, since Decode ends it at the first one.
    out += name + "\n" + std::to_string(value.size()) + "\n" + value;
}

} // namespace

std::string CrashKit::Encode() const
{
    std::string out;
    Put(out, "application", mApplication ? "1" : "0");
    Put(out, "playing", mPlaying ? "1" : "0");
    Put(out, "session", mSession);
    Put(out, "libraries", mLibraries);
    Put(out, "title", mTitle);
    Put(out, "version", mVersion);
    Put(out, "fallback", mFallbackFolder);
    Put(out, "window", std::to_string(mWindow));
    // A std::map walks its keys in sorted order, so the same fields always encode to the same
    // bytes.
    for (const auto& [name, value] : mFields)
        Put(out, kFieldPrefix + name, value);
    return out;
}

CrashKit CrashKit::Decode(const std::string& bytes)
{
    CrashKit kit;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t nameEnd = bytes.find('\n', at);
        // With no first line feed, lengthEnd stays npos and the loop stops.
        const size_t lengthEnd = nameEnd == std::string::npos ? nameEnd : bytes.find('\n', nameEnd + 1);
        if (lengthEnd == std::string::npos)
            break;
        const std::string name = bytes.substr(at, nameEnd - at);
        // Digits that do not parse read as 0, so a broken length yields an empty value.
        const size_t length = std::strtoull(bytes.substr(nameEnd + 1, lengthEnd - nameEnd - 1).c_str(), nullptr, 10);
        // Tracing "title\n4\nLumo": nameEnd 5, lengthEnd 7, length 4 and 12 - 7 - 1 = 4 bytes
        // left, so it fits; cut after "Lum", it breaks, keeping every entry before it.
        if (length > bytes.size() - lengthEnd - 1)
            break;
        const std::string value = bytes.substr(lengthEnd + 1, length);
        at = lengthEnd + 1 + length;
        // Unknown names are skipped, and a repeated name overwrites the earlier value.
        if (name == "application")
            kit.mApplication = value == "1";
        else if (name == "playing")
            kit.mPlaying = value == "1";
        else if (name == "session")
            kit.mSession = value;
        else if (name == "libraries")
            kit.mLibraries = value;
        else if (name == "title")
            kit.mTitle = value;
        else if (name == "version")
            kit.mVersion = value;
        else if (name == "fallback")
            kit.mFallbackFolder = value;
        else if (name == "window")
            kit.mWindow = std::strtoull(value.c_str(), nullptr, 10);
        else if (name.rfind(kFieldPrefix, 0) == 0)
            kit.mFields[name.substr(std::char_traits<char>::length(kFieldPrefix))] = value;
    }
    return kit;
}

void RefreshCrashKit()
{
    CrashKit kit;
    kit.mFallbackFolder = CrashReportFallbackFolder();
    if (DiagnosticsAppHost* host = GetDiagnosticsAppHost()) {
        kit.mApplication = true;
        kit.mPlaying = host->IsPlayingDemo();
        kit.mSession = host->BuildSessionInfo();
        kit.mLibraries = host->LibraryVersionText();
        kit.mTitle = host->ProductTitle();
        kit.mVersion = host->ProductVersionText();
        host->AddCrashReportFields(kit.mFields);
        kit.mWindow = host->MainWindowId();
    }
    // The upload's fields come last: a kit cut at the reporter's capacity
    // loses them, not what every report needs. Said once, not at every refresh.
    const std::string bytes = kit.Encode();
    const bool over = bytes.size() > Platform::kCrashReporterKitCapacity;
    // The exchange logs only when the kit first goes over; going back under clears the flag, so a
    // later excess is logged again.
    if (over && !gKitOver.exchange(true)) {
        AppLog::GetInstance()->Printf(AppLog::kToFile,
                                      "The crash kit is %zu bytes, more than the %zu a crash reporter takes: a crash "
                                      "report's upload goes without the fields past that",
                                      bytes.size(), Platform::kCrashReporterKitCapacity);
    } else if (!over) {
        gKitOver = false;
    }
    Platform::SetCrashReporterKit(bytes);
}

} // namespace Lumo
