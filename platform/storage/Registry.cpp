/*
 * Gives the Win32-shaped registry calls a RegistryStore to work on. Open handles are increasing
 * numbers from 0x1000, each mapped to its key path in gOpenKeys, and HKEY_CURRENT_USER stands for
 * the empty path. Every call takes gMutex, turns the handle into a path with PathOf, then calls
 * the store. The store is the one installed by SetRegistryStore or, when none is installed, a
 * file-backed store made on first use under the config folder.
 */
#include "platform/storage/Registry.h"

#include "platform/storage/Folders.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Platform {

namespace {

std::mutex gMutex;
// Not owned here; whoever installs it keeps it alive while installed.
RegistryStore* gInstalled = nullptr;
std::map<uintptr_t, std::string> gOpenKeys; // handle to key path
uintptr_t gNextKey = 0x1000;

RegistryStore& Store()
{
    // Made only while nothing is installed and kept for the rest of the run; its constructor reads
    // the file.
    static std::unique_ptr<RegistryStore> settingsFile;
    if (gInstalled)
        return *gInstalled;
    if (!settingsFile)
        settingsFile = std::make_unique<RegistryStore>(ConfigHomeFolder() + "/lumo/registry.txt");
    return *settingsFile;
}

// The path of a root or open key; false for anything else.
bool PathOf(HKEY key, std::string* path)
{
    if (key == HKEY_CURRENT_USER) {
        path->clear();
        return true;
    }
    // A closed or never-issued handle is not found and gives ERROR_INVALID_HANDLE.
    auto found = gOpenKeys.find(reinterpret_cast<uintptr_t>(key));
    if (found == gOpenKeys.end())
        return false;
    *path = found->second;
    return true;
}

int32_t Open(HKEY key, const char* subKey, HKEY* result, bool create)
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::string path;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    // From HKEY_CURRENT_USER, subKey "Software\A" gives "\Software\A"; the store's normalization
    // drops the leading separator.
    if (subKey && *subKey)
        path += "\\" + std::string(subKey);
    // CreateKey is false when the key was made but not saved, so HasKey still lets the open
    // succeed for this run.
    bool exists = create ? Store().CreateKey(path) || Store().HasKey(path) : Store().HasKey(path);
    if (!exists)
        return ERROR_FILE_NOT_FOUND;
    // Handles are never reused, and each open of the same key yields a new one that must be closed
    // on its own.
    uintptr_t handle = gNextKey++;
    gOpenKeys.emplace(handle, path);
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

} // namespace

int32_t RegOpenKeyExA(HKEY key, const char* subKey, HKEY* result) { return Open(key, subKey, result, false); }

int32_t RegCreateKeyExA(HKEY key, const char* subKey, HKEY* result) { return Open(key, subKey, result, true); }

int32_t RegCloseKey(HKEY key)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gOpenKeys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int32_t RegSetValueExA(HKEY key, const char* name, uint32_t type, const uint8_t* data, uint32_t size)
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::string path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    RegistryStore::Value value;
    value.type = type;
    // Null data with size zero stores an empty value.
    value.data.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    if (Store().Set(path, name ? name : "", value))
        return ERROR_SUCCESS;
    // Set fails for a missing key or a failed save; HasKey tells the two apart.
    return Store().HasKey(path) ? ERROR_WRITE_FAULT : ERROR_FILE_NOT_FOUND;
}

int32_t RegQueryValueExA(HKEY key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size)
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::string path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    RegistryStore::Value value;
    if (!Store().Get(path, name ? name : "", &value))
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value.type;
    uint32_t needed = uint32_t(value.data.size());
    // With 10 bytes stored and a 4-byte buffer, *size becomes 10, nothing is copied and
    // ERROR_MORE_DATA is returned; with data null only the size is reported.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        value.data.copy(reinterpret_cast<char*>(data), needed);
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

int32_t RegDeleteValueA(HKEY key, const char* name)
{
    std::lock_guard<std::mutex> lock(gMutex);
    std::string path;
    if (!PathOf(key, &path))
        return ERROR_INVALID_HANDLE;
    return Store().Erase(path, name ? name : "") ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

void ReloadRegistryStore()
{
    std::lock_guard<std::mutex> lock(gMutex);
    Store().Reload();
}

RegistryStore* SetRegistryStore(RegistryStore* store)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // The previous pointer is returned so ScopedRegistryStore can restore it.
    return std::exchange(gInstalled, store);
}

} // namespace Platform
