#pragma once

#include "platform/storage/LogFile.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace Lumo {

// The program's one text log, "applog.txt" in the user data folder. A line is
// exactly the caller's formatted text; each is flushed at once so the file
// stays complete when the program crashes. Safe to use from several threads.
class AppLog {
public:
    // The flag bit that sends a line to the file; other bits write nothing.
    static constexpr int32_t kToFile = 2;

    // What a start keeps at most before it knows whether it runs; the lines
    // past it are dropped, and a line in their place says how many.
    static constexpr size_t kKeptLimit = 64 * 1024;

    static AppLog* GetInstance();
    // A process that ends while the log is held (exit() from anywhere) leaves
    // its lines as EndHeld does.
    ~AppLog();

    // Replaces any earlier file; lines written while no file is open are lost.
    // Always true: a file that cannot be opened just drops every line. A log
    // that another process holds open is left untouched, and this one stays
    // closed, which standard error is told. While held, only names the file.
    bool Open(const std::string& folder);
    // From now until Settle or Close, lines are kept in memory and the file is
    // neither opened nor emptied: a start that may yet hand over to a copy
    // that runs must not take that copy's log.
    void Hold();
    bool IsHeld();
    // Opens the file last named, the kept lines first. Where it cannot be
    // opened, the lines stay kept for the next Open (or TellKept); where
    // another process holds it, they go to standard error.
    void Settle();
    // What no file took goes to standard error, and is forgotten.
    void TellKept();
    // Safe in a signal handler, once: a start that ends before it knows
    // whether it runs leaves its kept lines and then why it ended in the file,
    // opened and emptied as Settle does, and so do the lines logged after;
    // where another process holds the file or it cannot be opened, they go
    // to standard error. Nothing unless held, and nothing in a copy of the
    // process that fork() made; true where it said them.
    static bool EndHeld(const char* why);
    // Writes on in a log that another process opened and holds: the faulted
    // game's, in its crash reporter. Nothing for -1.
    void Continue(int fd);
    // Drops the kept lines too.
    void Close();
    bool IsOpen();
    // Whether the last Open found no file it could write (a log that another
    // process holds is not such a failure).
    bool OpenFailed();
    // Printf rules, cut at 1023 characters. Lines end in "\r\n" on disk, as
    // does every line feed inside the text.
    void Printf(int32_t flags, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    AppLog() = default;
    void OpenFile();
    // An early end's file, so that the next start of the log is a whole one.
    void ForgetEnd();

    std::mutex mMutex;
    Platform::LogFile mFile;
    bool mOpenFailed = false;
    // Absolute: the working folder may change before the file is opened.
    std::string mPath;
    // The kept lines live outside the object, where an early end reads them
    // without its lock.
};

} // namespace Lumo
