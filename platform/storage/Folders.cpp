/*
 * Resolves the per-user desktop folders the XDG way. Each base folder comes from its environment
 * variable when that variable holds an absolute path. Otherwise it is a default under the home
 * folder, with any trailing slashes trimmed. The Windows-shaped calls are answered from these
 * folders, so the common application-data folder is the data home.
 */
#include "platform/storage/Folders.h"

#include "platform/storage/Files.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace Platform {

namespace {

std::string HomeFolder()
{
    // An unset or empty HOME falls back to the password entry of the real user, then to "/tmp".
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? user->pw_dir : "/tmp";
}

// An XDG variable counts only when it names an absolute folder.
std::string FromEnvironment(const char* variable, const std::string& fallback)
{
    const char* value = std::getenv(variable);
    // A relative value such as "cfg" counts as unset; trimming stops at one character, so "/"
    // stays "/" and "/home/a//" becomes "/home/a".
    std::string folder = value && *value == '/' ? value : fallback;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::string DataHomeFolder() { return FromEnvironment("XDG_DATA_HOME", HomeFolder() + "/.local/share"); }

std::string ConfigHomeFolder() { return FromEnvironment("XDG_CONFIG_HOME", HomeFolder() + "/.config"); }

std::string CacheHomeFolder() { return FromEnvironment("XDG_CACHE_HOME", HomeFolder() + "/.cache"); }

std::string RuntimeFolder()
{
    // A TMPDIR that names no folder leaves the system's.
    std::error_code error;
    // The error_code overload reports a bad temporary folder instead of throwing, and "/tmp" takes
    // its place.
    std::string temporary = std::filesystem::temp_directory_path(error).string();
    if (error)
        temporary = "/tmp";
    return FromEnvironment("XDG_RUNTIME_DIR", temporary);
}

int32_t SHGetFolderPathA(int folder, std::string* path)
{
    // Any other folder id, or a null path, leaves *path untouched.
    if (folder != CSIDL_COMMON_APPDATA || !path)
        return E_INVALIDARG;
    *path = DataHomeFolder();
    return S_OK;
}

bool CreateFolderPath(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // is_directory decides because create_directories reports false for a folder that already
    // existed; a plain file by that name gives false.
    return std::filesystem::is_directory(path, error);
}

bool CanWriteInFolder(const std::string& path)
{
    std::string pattern = path + "/.lumo-write-test-XXXXXX";
    // mkstemp fills in the trailing XXXXXX inside the buffer, so the same buffer names the file to
    // unlink.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(pattern.c_str());
    return true;
}

std::string GetSystemDirectoryA()
{
    return "/usr/lib";
}

} // namespace Platform
