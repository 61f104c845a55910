#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Lumo {

// What the crash reporter process needs of the program: made ready before
// any fault, since the faulted program can make nothing more.
struct CrashKit {
    // Whether an application object existed; the rest is its.
    bool mApplication = false;
    // A demo was being played back: the report leaves the clipboard alone.
    bool mPlaying = false;
    std::string mSession;
    std::string mLibraries;
    std::string mTitle;
    std::string mVersion;
    std::map<std::string, std::string> mFields;
    // Where the report goes when the working folder takes none; empty for none.
    std::string mFallbackFolder;
    // The program's main window on the desktop, 0 for none.
    uint64_t mWindow = 0;

    std::string Encode() const;
    // Missing or broken entries stay as they are by default.
    static CrashKit Decode(const std::string& bytes);
};

// Makes the kit anew from the application as it is now and hands it to the
// crash catcher. Called wherever what it holds changes.
void RefreshCrashKit();

} // namespace Lumo
