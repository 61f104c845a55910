/*
 * Keeps settings in memory and mirrors them in a line-based text file. Keys are mapped by
 * lower-cased path, and each key maps lower-cased value names to the name as given plus its typed
 * bytes. The constructor and Reload run Read, which stamps the file, reads it and hands the text
 * to Parse. Each change then calls Save, which rewrites the whole file through
 * WriteFileAtomically. A file that could not be read or parsed sets mDamaged, and the next save
 * first keeps a copy through KeepDamagedCopy. mMutex guards every public call, and the private
 * helpers run under it or from the constructor.
 */
#include "platform/storage/RegistryStore.h"

#include "platform/process/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Files.h"
#include "platform/storage/Folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <vector>

namespace Platform {

namespace {

constexpr uint32_t kTypeString = 1;
constexpr uint32_t kTypeNumber = 4;
// The limit handed to ReadWholeFile.
constexpr size_t kLargestFile = 16 * 1024 * 1024;
constexpr char kHexDigits[] = "0123456789abcdef";

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The parts of a key path joined by single "\", without empty parts.
std::string Normalized(const std::string& path)
{
    std::string out;
    std::string part;
    // The loop runs to i == size so the last part is flushed; "\A\\B\" becomes "A\B".
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            if (!part.empty())
                out += (out.empty() ? "" : "\\") + part;
            part.clear();
        } else {
            part += path[i];
        }
    }
    return out;
}

std::string Escaped(const std::string& text, const char* special)
{
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Control bytes, bytes above 0x7E, '%' and the given specials become %XX; with special
        // "[]", "[" becomes "%5b".
        if (byte < 0x20 || byte >= 0x7F || byte == '%' || std::strchr(special, c)) {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool Unescaped(const std::string& text, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        // Two hex digits must follow each '%', so "ab%4" fails.
        if (i + 2 >= text.size())
            return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        *out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

bool ParseNumber(const std::string& text, uint64_t limit, uint64_t* number)
{
    // At most ten digits cannot overflow uint64_t before the limit check; with limit 0xFFFFFFFF,
    // "4294967296" is refused.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > limit)
        return false;
    *number = value;
    return true;
}

std::string ValueText(const RegistryStore::Value& value)
{
    // Only a four-byte value of type 4 becomes dword, read little-endian: bytes 01 00 00 00 give
    // "dword:1". Other sizes fall through to hex(4).
    if (value.type == kTypeNumber && value.data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.data[size_t(i)]);
        return "dword:" + std::to_string(number);
    }
    // The value text runs to the end of the line, so no extra character needs escaping; newlines
    // are escaped as control bytes.
    if (value.type == kTypeString)
        return "sz:" + Escaped(value.data, "");
    // Any other type is written as raw hex: type 3 with bytes AB 01 gives "hex(3):ab01".
    std::string out = "hex(" + std::to_string(value.type) + "):";
    for (char c : value.data) {
        auto byte = static_cast<unsigned char>(c);
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 15];
    }
    return out;
}

bool ParseValue(const std::string& text, RegistryStore::Value* value)
{
    uint64_t number = 0;
    // rfind with position 0 tests only for the prefix.
    if (text.rfind("dword:", 0) == 0) {
        if (!ParseNumber(text.substr(6), 0xFFFFFFFF, &number))
            return false;
        value->type = kTypeNumber;
        value->data.clear();
        for (int i = 0; i < 4; ++i)
            value->data += char((number >> (8 * i)) & 0xFF);
        return true;
    }
    if (text.rfind("sz:", 0) == 0) {
        value->type = kTypeString;
        return Unescaped(text.substr(3), &value->data);
    }
    size_t close = text.find("):");
    if (text.rfind("hex(", 0) != 0 || close == std::string::npos ||
        !ParseNumber(text.substr(4, close - 4), 0xFFFFFFFF, &number))
        return false;
    std::string hex = text.substr(close + 2);
    // An odd digit count cannot make whole bytes.
    if (hex.size() % 2 != 0)
        return false;
    value->type = uint32_t(number);
    value->data.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = HexValue(hex[i]);
        int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        value->data += char(high * 16 + low);
    }
    return true;
}

} // namespace

RegistryStore::RegistryStore(std::string path) : mPath(std::move(path)) { Read(); }

void RegistryStore::Reload()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Read again, an unchanged file would only say its faults again.
    if (mPath.empty() || StampOf(mPath) == mRead)
        return;
    // The new read decides damage afresh. Clearing mSaveFailing lets the next failure be logged
    // again.
    mKeys.clear();
    mDamaged = false;
    mSaveFailing = false;
    Read();
}

RegistryStore::Stamp RegistryStore::StampOf(const std::string& path)
{
    struct stat about;
    if (::stat(path.c_str(), &about) != 0)
        return Stamp();
    // A file renamed into place changes the inode, and an edit in place changes the size or the
    // change time.
    return Stamp{uint64_t(about.st_dev), uint64_t(about.st_ino), int64_t(about.st_size),
                 int64_t(about.st_ctim.tv_sec) * 1000000000 + about.st_ctim.tv_nsec};
}

void RegistryStore::Read()
{
    // Before the read: a file replaced meanwhile is read again next time.
    mRead = StampOf(mPath);
    std::string text;
    const WholeFile read = ReadWholeFile(mPath, kLargestFile, &text);
    // errno is saved at once, before building the message can change it.
    const int cause = errno;
    // A missing file leaves an empty, undamaged store; the first save creates it.
    if (read == WholeFile::Missing)
        return;
    // Settings that may not be read are still the user's: set aside whole,
    // as is something that is not a plain file or too large to be settings.
    if (read != WholeFile::Read) {
        mDamaged = true;
        LogLine("The settings file \"" + mPath + "\" " +
                (read == WholeFile::Unreadable ? "cannot be read (" + std::string(std::strerror(cause)) + ")"
                                               : std::string("is not a settings file")) +
                "; starting with empty settings");
        return;
    }
    const std::vector<int> dropped = Parse(text);
    if (dropped.empty())
        return;
    mDamaged = true;
    std::string lines;
    for (int line : dropped)
        lines += (lines.empty() ? "" : ", ") + std::to_string(line);
    LogLine("The settings file \"" + mPath + "\" is damaged; dropped line" + (dropped.size() > 1 ? "s " : " ") +
            lines);
}

RegistryStore::Key* RegistryStore::Find(const std::string& path)
{
    // Lookups normalize and lower-case, so "software\\a\" finds the key made as "Software\A".
    auto found = mKeys.find(LowerCase(Normalized(path)));
    return found == mKeys.end() ? nullptr : &found->second;
}

const RegistryStore::Key* RegistryStore::Find(const std::string& path) const
{
    auto found = mKeys.find(LowerCase(Normalized(path)));
    return found == mKeys.end() ? nullptr : &found->second;
}

RegistryStore::Key& RegistryStore::Make(const std::string& path)
{
    std::string normal = Normalized(path);
    // Every prefix ending at a separator becomes a key: "A\B\C" makes "A", "A\B", then "A\B\C".
    // try_emplace leaves an existing key's case and values alone.
    for (size_t cut = normal.find('\\'); cut != std::string::npos; cut = normal.find('\\', cut + 1)) {
        std::string parent = normal.substr(0, cut);
        mKeys.try_emplace(LowerCase(parent), Key{parent, {}});
    }
    return mKeys.try_emplace(LowerCase(normal), Key{normal, {}}).first->second;
}

bool RegistryStore::HasKey(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return Find(path) != nullptr;
}

bool RegistryStore::CreateKey(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // An existing key returns true without a save.
    if (Find(path))
        return true;
    Make(path);
    return Save();
}

bool RegistryStore::Get(const std::string& key, const std::string& name, Value* value) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const Key* found = Find(key);
    if (!found)
        return false;
    auto entry = found->values.find(LowerCase(name));
    if (entry == found->values.end())
        return false;
    *value = entry->second.value;
    return true;
}

bool RegistryStore::Set(const std::string& key, const std::string& name, const Value& value)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Key* found = Find(key);
    if (!found)
        return false;
    // An existing entry keeps the case of its first name: setting "Volume" then "VOLUME" leaves
    // the name "Volume" with the new value.
    auto entry = found->values.try_emplace(LowerCase(name), NamedValue{name, value});
    entry.first->second.value = value;
    return Save();
}

bool RegistryStore::Erase(const std::string& key, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Key* found = Find(key);
    if (!found || found->values.erase(LowerCase(name)) == 0)
        return false;
    // The value is gone from memory whatever the save returns, so Erase reports true.
    Save();
    return true;
}

std::string RegistryStore::Serialize() const
{
    // The heading starts with ';', which Parse skips. Keys come out in lower-case path order.
    std::string out = "; Lumo settings\n";
    for (const auto& entry : mKeys) {
        // Brackets in paths and quotes in names are escaped, so Parse finds the right closing
        // bracket or quote.
        out += "\n[" + Escaped(entry.second.path, "[]") + "]\n";
        for (const auto& value : entry.second.values)
            out += "\"" + Escaped(value.second.name, "\"") + "\"=" + ValueText(value.second.value) + "\n";
    }
    return out;
}

std::vector<int> RegistryStore::Parse(const std::string& text)
{
    mKeys.clear();
    std::vector<int> dropped;
    Key* current = nullptr;
    std::istringstream lines(text);
    std::string line;
    // Numbers count every line from 1, blank and comment lines included, to match the file as seen
    // in an editor.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        std::string name;
        // A header that fails to unescape or normalizes to nothing, such as "[]", is dropped and
        // sets current to null, so its values are dropped too.
        if (line[0] == '[' && line.back() == ']' && line.size() >= 2) {
            // The values under a key that cannot be read have no key to go to.
            current = Unescaped(line.substr(1, line.size() - 2), &name) && !Normalized(name).empty()
                          ? &Make(name)
                          : nullptr;
            if (!current)
                dropped.push_back(number);
            continue;
        }
        size_t close = line.find('"', 1);
        Value value;
        if (!current || line[0] != '"' || close == std::string::npos || close + 1 >= line.size() ||
            line[close + 1] != '=' || !Unescaped(line.substr(1, close - 1), &name) ||
            !ParseValue(line.substr(close + 2), &value)) {
            dropped.push_back(number);
            continue;
        }
        // A later line with the same name, in any case, replaces the earlier one.
        current->values[LowerCase(name)] = NamedValue{name, value};
    }
    return dropped;
}

bool RegistryStore::Save()
{
    if (mPath.empty())
        return true;
    // The parent folder is made first; a path without a slash, or with only a leading one, skips
    // this.
    size_t cut = mPath.find_last_of('/');
    if (cut != std::string::npos && cut > 0)
        CreateFolderPath(mPath.substr(0, cut));
    std::string error;
    if (mDamaged) {
        // What could not be read is kept for the user, not written over:
        // until a copy is kept or the file is gone, the values live only in
        // this run, and every save tries the copy again.
        std::string copy;
        if (!KeepDamagedCopy(mPath, &copy)) {
            if (!mSaveFailing)
                LogLine("No copy of the damaged settings file could be kept; it is not written over");
            mSaveFailing = true;
            return false;
        }
        if (!copy.empty())
            LogLine("The damaged settings file is kept as \"" + copy + "\"");
        // Cleared only once a copy exists, so later saves write normally.
        mDamaged = false;
    }
    const bool saved = WriteFileAtomically(mPath, Serialize(), &error);
    // One failing disk is one line, not one per value.
    if (!saved && !mSaveFailing)
        LogLine(error);
    // Tracks only the last outcome, so one success rearms the log line.
    mSaveFailing = !saved;
    return saved;
}

} // namespace Platform
