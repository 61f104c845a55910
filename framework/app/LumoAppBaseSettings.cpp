/*
 * Keeps the program's settings as values under HKEY_CURRENT_USER, in SOFTWARE followed by mRegKey.
 * The typed reads and writes all pass through RegistryRead or RegistryWrite. There, a demo being
 * recorded stores each outcome, and a demo being played answers from those records instead of the
 * registry. Integers are kept as four little-endian bytes and booleans as 0 or 1. LoadSettings
 * must run first because it fetches mRegKey; with that key empty, the read, write and erase calls
 * fail or do nothing. StoreRegistryValue skips the demo layer, and StoreInProgress uses it to
 * clear the flag in the real store.
 */
#include "framework/app/LumoAppBase.h"

#include "platform/storage/Registry.h"

#include <algorithm>
#include <utility>

namespace Lumo {

using namespace Platform;

namespace {

// Volumes are stored in hundredths, truncated; the margin keeps a value that
// was loaded from n hundredths saving as n, despite its float rounding.
int32_t VolumeToSetting(float volume)
{
    // Example: 0.29f is about 0.2899999917, so times 100 gives 28.9999992 and truncation alone
    // would save 28; the added 1e-4 lifts it to 29.0000992, which saves as 29.
    return int32_t(double(volume) * 100.0 + 1e-4);
}

// A window position that any desktop can hold; arithmetic on it cannot overflow.
int32_t ScreenCoordinate(int32_t value)
{
    return std::clamp(value, -32768, 32767);
}

} // namespace

// Example: with mRegKey "Demo\Game\" and name "Stats\Best", the trailing separator is dropped and
// the split at the last backslash gives path "SOFTWARE\Demo\Game\Stats" and value "Best". A name
// with no backslash is a value directly under "SOFTWARE\Demo\Game".
std::string LumoAppBase::RegistryKeyPath(const std::string& name, std::string* valueName) const
{
    std::string key = mRegKey;
    if (!key.empty() && (key.back() == '\\' || key.back() == '/'))
        key.pop_back();
    std::string path = "SOFTWARE\\" + key;
    const size_t separator = name.rfind('\\');
    if (separator == std::string::npos) {
        *valueName = name;
    } else {
        path += "\\" + name.substr(0, separator);
        *valueName = name.substr(separator + 1);
    }
    return path;
}

// Creates the key when it cannot be opened, so a first save also builds any subkey named in name.
// It writes straight to the registry and records nothing in a demo; the key is closed whether or
// not the set succeeded.
bool LumoAppBase::StoreRegistryValue(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length)
{
    std::string valueName;
    const std::string path = RegistryKeyPath(name, &valueName);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS &&
        RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS)
        return false;
    const bool stored = RegSetValueExA(key, valueName.c_str(), type, data, length) == ERROR_SUCCESS;
    RegCloseKey(key);
    return stored;
}

// While a demo plays nothing reaches the registry: the answer is the bit the recording run wrote
// after its own store, so later code takes the same branch it took then. After a manual shutdown
// the demo is no longer read, and success is reported.
bool LumoAppBase::RegistryWrite(const std::string& name, uint32_t type, const uint8_t* data, uint32_t length)
{
    if (mRegKey.empty())
        return false;
    if (mPlaying) {
        if (mManualShutdown)
            return true;
        DemoReadRecordHeader();
        mDemoNeedsHeader = true;
        return mDemoBuffer.ReadBits(1, false) == 1;
    }
    const bool written = StoreRegistryValue(name, type, data, length);
    // The value holds for this run only; the store has logged why.
    if (!written)
        TellSettingsNotSaved();
    if (mRecording) {
        DemoRecordKind(12);
        mDemoBuffer.WriteBits(written ? 1 : 0, 1);
    }
    return written;
}

bool LumoAppBase::RegistryWriteString(const std::string& name, const std::string& text)
{
    return RegistryWrite(name, REG_SZ, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
}

bool LumoAppBase::RegistryWriteInteger(const std::string& name, int32_t value)
{
    // Little-endian: 0x01020304 goes out as 04 03 02 01, and -1 as FF FF FF FF.
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    return RegistryWrite(name, REG_DWORD, bytes, 4);
}

bool LumoAppBase::RegistryWriteBoolean(const std::string& name, bool value)
{
    return RegistryWriteInteger(name, value ? 1 : 0);
}

// On entry *length is the buffer's capacity; on success it holds the value's byte count. Recording
// writes outcome, type, length and bytes as kind 11, and playback reads them back in that same
// order.
bool LumoAppBase::RegistryRead(const std::string& name, uint32_t* type, uint8_t* buffer, uint32_t* length)
{
    if (mRegKey.empty())
        return false;
    if (mPlaying) {
        if (mManualShutdown)
            return false;
        DemoReadRecordHeader();
        mDemoNeedsHeader = true;
        if (mDemoBuffer.ReadBits(1, false) == 0)
            return false;
        *type = uint32_t(mDemoBuffer.ReadLong());
        const uint32_t recorded = uint32_t(mDemoBuffer.ReadLong());
        // The record's bytes are consumed whatever the capacity, so the
        // records after it stay aligned; a length the file cannot hold ends there.
        const int64_t remaining = std::max<int64_t>(DemoBitsLeft() / 8, 0);
        if (recorded > remaining)
            mDemoEnded = true;
        const uint32_t available = uint32_t(std::min<int64_t>(recorded, remaining));
        for (uint32_t i = 0; i < available; ++i) {
            const uint8_t byte = mDemoBuffer.ReadByte();
            if (i < *length)
                buffer[i] = byte;
        }
        // Example: a recorded 6-byte value read into a 4-byte buffer consumes all 6 bytes, copies
        // the first 4 and fails, leaving *length at 4.
        if (recorded > *length)
            return false;
        *length = recorded;
        return true;
    }

    std::string valueName;
    const std::string path = RegistryKeyPath(name, &valueName);
    HKEY key = nullptr;
    bool read = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), &key) == ERROR_SUCCESS;
    if (read) {
        read = RegQueryValueExA(key, valueName.c_str(), type, buffer, length) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    if (mRecording) {
        DemoRecordKind(11);
        mDemoBuffer.WriteBits(read ? 1 : 0, 1);
        if (read) {
            mDemoBuffer.WriteLong(int32_t(*type));
            mDemoBuffer.WriteLong(int32_t(*length));
            mDemoBuffer.WriteBytes(buffer, int32_t(*length));
        }
    }
    return read;
}

bool LumoAppBase::RegistryReadString(const std::string& name, std::string* text)
{
    uint8_t buffer[1024] = {};
    uint32_t type = 0;
    // One less than the buffer, so the terminator at buffer[length] always fits: a 5-byte "Hello"
    // gets its zero at buffer[5]. In playback a recorded string over 1023 bytes fails the read.
    uint32_t length = 1023;
    if (!RegistryRead(name, &type, buffer, &length) || type != REG_SZ)
        return false;
    buffer[length] = 0;
    *text = reinterpret_cast<const char*>(buffer);
    return true;
}

bool LumoAppBase::RegistryReadInteger(const std::string& name, int32_t* value)
{
    uint8_t bytes[4] = {};
    uint32_t type = 0;
    uint32_t length = 4;
    // Fails unless the value is a DWORD; the bytes are then joined little-endian, the reverse of
    // RegistryWriteInteger.
    if (!RegistryRead(name, &type, bytes, &length) || type != REG_DWORD)
        return false;
    *value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24);
    return true;
}

bool LumoAppBase::RegistryReadBoolean(const std::string& name, bool* value)
{
    int32_t number = 0;
    if (!RegistryReadInteger(name, &number))
        return false;
    *value = number != 0;
    return true;
}

// Acts on the real registry whether or not a demo is recorded or played; a missing key or value is
// ignored.
void LumoAppBase::RegistryEraseValue(const std::string& name)
{
    if (mRegKey.empty())
        return;
    std::string valueName;
    const std::string path = RegistryKeyPath(name, &valueName);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, valueName.c_str());
    RegCloseKey(key);
}

void LumoAppBase::LoadSettings()
{
    mSettingsLoaded = true;
    // The current mRegKey is the default, and it must be set before any registry access below. A
    // value absent from the store leaves its field as it was.
    mRegKey = GetString("RegistryKey", mRegKey);
    if (mRegKey.empty())
        return;

    // A hand-edited file may hold any number: each is held to what the
    // program itself would have saved.
    int32_t value = 0;
    if (RegistryReadInteger("MusicVolume", &value))
        mMusicVolume = float(std::clamp(value, 0, 100) / 100.0);
    if (RegistryReadInteger("SfxVolume", &value))
        mSfxVolume = float(std::clamp(value, 0, 100) / 100.0);
    if (RegistryReadInteger("Muted", &value))
        mMuteCount = std::clamp(value, 0, 1);
    if (RegistryReadInteger("ScreenMode", &value))
        mWindowed = value == 0;
    if (RegistryReadInteger("PreferredX", &value))
        mPreferredX = ScreenCoordinate(value);
    if (RegistryReadInteger("PreferredY", &value))
        mPreferredY = ScreenCoordinate(value);
    if (RegistryReadInteger("CustomCursors", &value))
        EnableCustomCursors(value != 0);
    if (RegistryReadInteger("WaitForVSync", &value))
        mWaitForVSync = value != 0;
    if (RegistryReadInteger("InProgress", &value))
        mLastRunClean = value == 0;
}

void LumoAppBase::ReadSettingsAgain()
{
    ReloadRegistryStore();
    // Read as the first time, from the settings themselves: a demo to play
    // or to record is yet to be opened.
    const bool playing = std::exchange(mPlaying, false);
    const bool recording = std::exchange(mRecording, false);
    LoadSettings();
    mPlaying = playing;
    mRecording = recording;
}

void LumoAppBase::SaveSettings()
{
    RegistryWriteInteger("MusicVolume", VolumeToSetting(mMusicVolume));
    RegistryWriteInteger("SfxVolume", VolumeToSetting(mSfxVolume));
    // Only mutes beyond the automatic ones persist: mMuteCount 2 with mAutoMuteCount 1 saves 1,
    // while 1 and 1 saves 0.
    RegistryWriteInteger("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteBoolean("CustomCursors", mCustomCursorsEnabled);
    // Written as 0 so the next LoadSettings reads this run as ended cleanly.
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
    // A played demo answers the writes above from its records, but the start
    // wrote "InProgress" to the real settings: a clean end must clear it there.
    if (mPlaying && !mRegKey.empty())
        StoreInProgress(false);
}

// Goes through StoreRegistryValue, so it neither consumes nor adds demo records and shows no
// not-saved notice.
bool LumoAppBase::StoreInProgress(bool inProgress)
{
    const uint8_t value[4] = {uint8_t(inProgress ? 1 : 0), 0, 0, 0};
    return StoreRegistryValue("InProgress", REG_DWORD, value, 4);
}

void LumoAppBase::TellSettingsNotSaved()
{
    TellPlayerOnce(GetString("SETTINGS_NOT_SAVED", "Your settings could not be saved."));
}

} // namespace Lumo
