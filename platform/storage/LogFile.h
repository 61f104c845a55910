#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// A text file that one process writes at a time: opening takes an exclusive
// lock on it and only then empties it, so a second process that opens the
// same file finds it in use and leaves it as it is. A link by the file's name
// is replaced by a file of the log's own, never written through; anything
// but a plain file is refused. A copy of the process that fork() makes (the
// GL probe, a message box) lets go of the file, which is the program's
// alone: the lock would outlive a program killed before its copy ends, and
// keep the next start from its log.
class LogFile {
public:
    enum class OpenResult { Opened, InUse, Failed };

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Closes any file open before.
    OpenResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return mFd >= 0; }
    // -1 while none is open.
    int Descriptor() const { return mFd; }
    // Writes on in a file that is open already, as it stands; closed with
    // this one. Closes any file open before.
    void Adopt(int fd);
    // Appends the bytes at once; nothing when no file is open.
    void Write(const std::string& bytes);

    // Safe in a signal handler: opens as Open does, the descriptor being the
    // caller's to keep (a copy of the process that fork() makes keeps it
    // too); -1 unless Opened.
    static int OpenFromSignal(const char* path, OpenResult* result);
    // Safe in a signal handler: all the bytes, or as many as will go.
    static void WriteAll(int fd, const char* bytes, size_t length);
    // Safe in a signal handler: closes what OpenFromSignal opened.
    static void CloseFromSignal(int fd);
    // Where what no file takes goes: the terminal's standard error.
    static constexpr int kStandardError = 2;

private:
    int mFd = -1;
};

} // namespace Platform
