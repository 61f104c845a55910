#include "framework/core/AppLog.h"

#include "framework/core/UserDataFolder.h"
#include "platform/process/CrashReporterProcess.h"
#include "platform/storage/Files.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace Lumo {

AppLog* AppLog::GetInstance()
{
    static AppLog instance;
    return &instance;
}

namespace {

// What a start keeps before it knows whether it runs is a few lines; a loop
// that logs without end must not fill the memory meanwhile.
constexpr size_t kKeptLimit = 64 * 1024;

} // namespace

bool AppLog::Open(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string path = Platform::NativePath(GetUserDataFolder() + folder + "applog.txt");
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    mPath = error ? path : absolute.string();
    if (!mHeld)
        OpenFile();
    return true;
}

void AppLog::OpenFile()
{
    const Platform::LogFile::OpenResult result = mFile.Open(mPath);
    mOpenFailed = result == Platform::LogFile::OpenResult::Failed;
    // The lines of this copy would go nowhere without a word.
    if (result == Platform::LogFile::OpenResult::InUse)
        std::fprintf(stderr, "The log \"%s\" is in use by another copy: this copy keeps no log.\n", mPath.c_str());
    if (result == Platform::LogFile::OpenResult::Opened)
        mFile.Write(mKept);
    if (!mOpenFailed)
        std::string().swap(mKept);
    Platform::SetCrashReporterLog(mFile.Descriptor());
}

void AppLog::Hold()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFile.Close();
    Platform::SetCrashReporterLog(-1);
    mHeld = true;
}

bool AppLog::IsHeld()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHeld;
}

void AppLog::Settle()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHeld = false;
    if (!mPath.empty())
        OpenFile();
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
    mHeld = false;
    std::string().swap(mKept);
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
    if (!mHeld)
        mFile.Write(line);
    else if (mKept.size() + line.size() <= kKeptLimit)
        mKept += line;
}

} // namespace Lumo
