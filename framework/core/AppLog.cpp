#include "framework/core/AppLog.h"

#include "framework/core/UserDataFolder.h"
#include "platform/process/CrashReporterProcess.h"
#include "platform/process/Log.h"
#include "platform/process/Process.h"
#include "platform/storage/Files.h"


#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Lumo {

namespace {

using Platform::LogFile;

// An early end may come at a fault, while a writer holds the log's lock: it
// reads what is kept without the lock. Lines are only ever added, each made
// visible by the length once whole.
char gKept[AppLog::kKeptLimit];
std::atomic<size_t> gKeptLength{0};
// Once a line did not fit, the later ones are dropped too, so that the mark
// stands where the lines went missing.
std::atomic<uint32_t> gDropped{0};
std::atomic<bool> gHeld{false};
// A copy of the process that fork() made has nothing of its own to say.
std::atomic<uint32_t> gHolder{0};
// The file's absolute path for an early end; empty while none was named.
char gPath[4096];
std::atomic<bool> gEnded{false};
// Where the lines of a start that ended early go: its log or standard error.
std::atomic<int> gEndedTo{-1};

void Write(int fd, const char* text) { LogFile::WriteAll(fd, text, std::strlen(text)); }

// Every piece is safe in a signal handler: no formatting, no allocation.
void WriteKept(int fd)
{
    LogFile::WriteAll(fd, gKept, gKeptLength.load());
    const uint32_t dropped = gDropped.load();
    if (dropped == 0)
        return;
    char digits[12];
    char* first = digits + sizeof digits;
    *--first = '\0';
    for (uint32_t left = dropped; first == digits + sizeof digits - 1 || left > 0; left /= 10)
        *--first = char('0' + left % 10);
    Write(fd, first);
    Write(fd, dropped == 1 ? " line" : " lines");
    Write(fd, " dropped here: a start keeps no more than 64 KiB of lines before it opens its log\r\n");
}

void ForgetKept()
{
    gKeptLength = 0;
    gDropped = 0;
}

void Keep(const std::string& line)
{
    const size_t length = gKeptLength.load();
    if (gDropped.load() != 0 || length + line.size() > AppLog::kKeptLimit) {
        gDropped.fetch_add(1);
        return;
    }
    std::memcpy(gKept + length, line.data(), line.size());
    gKeptLength = length + line.size();
}

} // namespace

AppLog* AppLog::GetInstance()
{
    static AppLog instance;
    return &instance;
}

AppLog::~AppLog() { EndHeld("The program was ended by exit()"); }

bool AppLog::Open(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string path = Platform::NativePath(GetUserDataFolder() + folder + "applog.txt");
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    mPath = error ? path : absolute.string();
    if (!gHeld) {
        OpenFile();
        return true;
    }
    const bool fits = mPath.size() < sizeof gPath;
    gPath[0] = '\0';
    if (fits)
        std::memcpy(gPath, mPath.c_str(), mPath.size() + 1);
    return true;
}

void AppLog::OpenFile()
{
    const LogFile::OpenResult result = mFile.Open(mPath);
    mOpenFailed = result == LogFile::OpenResult::Failed;
    // The lines of this copy would go nowhere without a word.
    if (result == LogFile::OpenResult::InUse) {
        std::fprintf(stderr, "The log \"%s\" is in use by another copy: this copy keeps no log.\n", mPath.c_str());
        std::fflush(stderr);
    }
    Platform::SetCrashReporterLog(mFile.Descriptor());
    if (mOpenFailed)
        return;
    WriteKept(result == LogFile::OpenResult::Opened ? mFile.Descriptor() : LogFile::kStandardError);
    ForgetKept();
}

void AppLog::ForgetEnd()
{
    const int to = gEndedTo.exchange(-1);
    if (to > LogFile::kStandardError)
        LogFile::CloseFromSignal(to);
    gEnded = false;
}

void AppLog::Hold()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFile.Close();
    Platform::SetCrashReporterLog(-1);
    gPath[0] = '\0';
    ForgetEnd();
    Platform::SetLastWords(EndHeld);
    gHolder = Platform::GetCurrentProcessId();
    gHeld = true;
}

bool AppLog::IsHeld() { return gHeld; }

void AppLog::Settle()
{
    std::lock_guard<std::mutex> lock(mMutex);
    gHeld = false;
    if (!mPath.empty())
        OpenFile();
}

void AppLog::TellKept()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::fflush(stderr);
    WriteKept(LogFile::kStandardError);
    ForgetKept();
}

bool AppLog::EndHeld(const char* why)
{
    if (!gHeld.load() || gHolder.load() != Platform::GetCurrentProcessId() || gEnded.exchange(true))
        return false;
    const int saved = errno;
    LogFile::OpenResult result = LogFile::OpenResult::Failed;
    const int fd = gPath[0] ? LogFile::OpenFromSignal(gPath, &result) : -1;
    const int to = fd >= 0 ? fd : LogFile::kStandardError;
    if (result == LogFile::OpenResult::InUse) {
        Write(to, "The log \"");
        Write(to, gPath);
        Write(to, "\" is in use by another copy: the lines of this start follow\r\n");
    }
    WriteKept(to);
    Write(to, why);
    Write(to, ", before this start knew whether it is the copy that runs\r\n");
    gEndedTo = to;
    // The crash reporter writes on where the lines end.
    if (fd >= 0)
        Platform::SetCrashReporterLog(fd);
    errno = saved;
    return true;
}

void AppLog::Continue(int fd)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFile.Adopt(fd);
}

void AppLog::Close()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFile.Close();
    gHeld = false;
    ForgetKept();
    ForgetEnd();
    Platform::SetCrashReporterLog(-1);
}

bool AppLog::IsOpen()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mFile.IsOpen();
}

bool AppLog::OpenFailed()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mOpenFailed;
}

void AppLog::Printf(int32_t flags, const char* format, ...)
{
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (!(flags & kToFile))
        return;

    std::string line;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            line += '\r';
        line += *c;
    }
    line += "\r\n";
    std::lock_guard<std::mutex> lock(mMutex);
    if (!gHeld)
        mFile.Write(line);
    else if (const int to = gEndedTo.load(); to >= 0)
        LogFile::WriteAll(to, line.data(), line.size());
    else
        Keep(line);
}

} // namespace Lumo
