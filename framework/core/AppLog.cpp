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

bool AppLog::Open(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string path = Platform::NativePath(GetUserDataFolder() + folder + "applog.txt");
    const Platform::LogFile::OpenResult result = mFile.Open(path);
    mOpenFailed = result == Platform::LogFile::OpenResult::Failed;
    // The lines of this copy would go nowhere without a word.
    if (result == Platform::LogFile::OpenResult::InUse) {
        std::error_code error;
        std::fprintf(stderr, "The log \"%s\" is in use by another copy: this copy keeps no log.\n",
                     std::filesystem::absolute(path, error).c_str());
    }
    Platform::SetCrashReporterLog(mFile.Descriptor());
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
    mFile.Write(line);
}

} // namespace Lumo
