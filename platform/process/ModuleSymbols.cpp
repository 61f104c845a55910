/*
 * Turns addresses of a running process into module files, loaded segments and function symbols.
 * The constructor reads text in the layout of /proc/<pid>/maps into mappings of file-backed
 * ranges. FileAddress finds the mapping that holds an address and turns it into a file offset.
 * Through an Image loaded once per path and then cached, it finds the PT_LOAD segment that holds
 * that offset, with its link-time virtual address. LogicalAddress reports the segment's number and
 * the offset in it; Symbol looks the virtual address up among the image's sized function symbols.
 */
#include "platform/process/ModuleSymbols.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <sstream>

namespace Platform {

namespace {

// The program's own file by a name that needs no search of its folders,
// which a user who runs a copy of it need not be allowed.
std::string OwnProgramPath()
{
    char path[PATH_MAX];
    // readlink ends the text with no NUL, so the length comes from its return; an error or an
    // empty result gives an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

} // namespace

// A module file mapped whole, with its loaded segments and its function
// symbols: the full table where the file keeps one, else the dynamic one.
class ModuleSymbols::Image {
public:
    explicit Image(const std::string& path)
    {
        const std::string own = OwnProgramPath();
        // Only the main program is opened through /proc/self/exe; every other module is opened by
        // the path the maps gave.
        const int fd = ::open(!own.empty() && path == own ? "/proc/self/exe" : path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat status = {};
        // A file shorter than an ELF header is never mapped, so mBytes stays null and the image
        // has no segments or symbols.
        if (::fstat(fd, &status) == 0 && size_t(status.st_size) >= sizeof(Elf64_Ehdr)) {
            void* bytes = ::mmap(nullptr, size_t(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (bytes != MAP_FAILED) {
                mBytes = static_cast<const uint8_t*>(bytes);
                mSize = size_t(status.st_size);
            }
        }
        ::close(fd);
        // A file that fails Read stays mapped but keeps no segments or symbols, so every lookup in
        // it fails rather than use half-read tables.
        if (mBytes && !Read()) {
            mSegments.clear();
            mSymbols.clear();
        }
    }
    ~Image()
    {
        if (mBytes)
            ::munmap(const_cast<uint8_t*>(mBytes), mSize);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    struct Segment {
        uint64_t fileOffset;
        uint64_t fileSize;
        uint64_t virtualAddress;
    };
    const std::vector<Segment>& Segments() const { return mSegments; }

    bool Symbol(uint64_t virtualAddress, std::string* name, uint64_t* displacement) const
    {
        for (const Elf64_Sym* symbol : mSymbols) {
            // After the lower check, the unsigned difference tests st_value <= address < st_value
            // + st_size without overflow. A symbol at 0x1000 of size 0x20 holds 0x1000 to 0x101f,
            // and 0x1010 gives displacement 0x10. The first match in table order wins.
            if (virtualAddress < symbol->st_value || virtualAddress - symbol->st_value >= symbol->st_size)
                continue;
            const char* text = NameOf(symbol);
            if (!text || !*text)
                continue;
            *name = text;
            *displacement = virtualAddress - symbol->st_value;
            return true;
        }
        return false;
    }

private:
    template <typename T> const T* At(uint64_t offset, uint64_t count = 1) const
    {
        // Dividing rather than multiplying keeps offset + count * sizeof(T) from overflowing. With
        // mSize 100 and a 64-byte T, offset 40 leaves 60 / 64 = 0 whole items, so a count of 1
        // gives null.
        if (offset > mSize || count > (mSize - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(mBytes + offset);
    }

    bool Read()
    {
        const auto* header = At<Elf64_Ehdr>(0);
        if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64)
            return false;
        const auto* programs = At<Elf64_Phdr>(header->e_phoff, header->e_phnum);
        if (!programs)
            return false;
        for (int i = 0; i < header->e_phnum; ++i) {
            if (programs[i].p_type == PT_LOAD)
                mSegments.push_back(Segment{programs[i].p_offset, programs[i].p_filesz, programs[i].p_vaddr});
        }
        const auto* sections = At<Elf64_Shdr>(header->e_shoff, header->e_shnum);
        // Without section headers the segments still serve logical addresses, but no symbol is
        // ever found.
        if (!sections)
            return true;
        // The full table is tried before the dynamic one; the first table that yields any function
        // symbol is the one used.
        for (const uint32_t wanted : {uint32_t(SHT_SYMTAB), uint32_t(SHT_DYNSYM)}) {
            for (int i = 0; i < header->e_shnum; ++i) {
                const Elf64_Shdr& table = sections[i];
                if (table.sh_type != wanted || table.sh_link >= header->e_shnum)
                    continue;
                const Elf64_Shdr& strings = sections[table.sh_link];
                const auto* symbols = At<Elf64_Sym>(table.sh_offset, table.sh_size / sizeof(Elf64_Sym));
                if (!symbols || !At<char>(strings.sh_offset, strings.sh_size))
                    continue;
                // mStrings belongs to the table being read; a table that yields no symbols has it
                // overwritten by the next one tried.
                mStrings = strings;
                for (uint64_t k = 0; k < table.sh_size / sizeof(Elf64_Sym); ++k) {
                    const int type = ELF64_ST_TYPE(symbols[k].st_info);
                    // Only defined functions with a size are kept, because Symbol needs the size
                    // to bound each one's range.
                    if ((type == STT_FUNC || type == STT_GNU_IFUNC) && symbols[k].st_shndx != SHN_UNDEF &&
                        symbols[k].st_size > 0)
                        mSymbols.push_back(&symbols[k]);
                }
                if (!mSymbols.empty())
                    return true;
            }
        }
        return true;
    }

    const char* NameOf(const Elf64_Sym* symbol) const
    {
        // st_name is an offset into the chosen string table; an offset at or past its end gives no
        // name.
        if (symbol->st_name >= mStrings.sh_size)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(mBytes + mStrings.sh_offset + symbol->st_name);
        // The name must end inside its table.
        return std::memchr(text, '\0', mStrings.sh_size - symbol->st_name) ? text : nullptr;
    }

    const uint8_t* mBytes = nullptr;
    size_t mSize = 0;
    std::vector<Segment> mSegments;
    std::vector<const Elf64_Sym*> mSymbols;
    Elf64_Shdr mStrings = {};
};

ModuleSymbols::ModuleSymbols(const std::string& maps)
{
    std::istringstream lines(maps);
    std::string line;
    while (std::getline(lines, line)) {
        // start-end perms offset device inode path
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, path;
        fields >> range >> permissions >> offset >> device >> inode;
        // The path is read to the end of the line, so a path with spaces stays whole; mappings
        // without a path, or with names such as [heap], have no leading '/' and are skipped.
        std::getline(fields >> std::ws, path);
        const size_t dash = range.find('-');
        if (dash == std::string::npos || path.empty() || path[0] != '/')
            continue;
        Mapping mapping;
        mapping.start = std::stoull(range.substr(0, dash), nullptr, 16);
        mapping.end = std::stoull(range.substr(dash + 1), nullptr, 16);
        mapping.fileOffset = std::stoull(offset, nullptr, 16);
        mapping.path = path;
        mMappings.push_back(mapping);
    }
}

ModuleSymbols::~ModuleSymbols() = default;

const ModuleSymbols::Mapping* ModuleSymbols::MappingOf(uint64_t address) const
{
    for (const Mapping& mapping : mMappings) {
        if (address >= mapping.start && address < mapping.end)
            return &mapping;
    }
    return nullptr;
}

ModuleSymbols::Image* ModuleSymbols::ImageOf(const std::string& path)
{
    // operator[] makes an empty slot for a new path; the Image is built once and kept even when
    // loading failed, so a bad file is not reopened.
    std::unique_ptr<Image>& image = mImages[path];
    if (!image)
        image = std::make_unique<Image>(path);
    return image.get();
}

bool ModuleSymbols::FileAddress(uint64_t address, Image** image, uint64_t* virtualAddress, uint32_t* segment,
                                uint64_t* segmentStart)
{
    const Mapping* mapping = MappingOf(address);
    if (!mapping)
        return false;
    *image = ImageOf(mapping->path);
    // With a mapping at 0x7f0000001000 of file offset 0x1000, address 0x7f0000001234 is file
    // offset 0x1234. A segment with fileOffset 0x1000, fileSize 0x500 and virtual address 0x401000
    // then gives 0x401234.
    const uint64_t inFile = address - mapping->start + mapping->fileOffset;
    uint32_t loaded = 0;
    for (const Image::Segment& each : (*image)->Segments()) {
        // Counting runs over PT_LOAD segments only, from 1, in program-header order.
        ++loaded;
        if (inFile < each.fileOffset || inFile - each.fileOffset >= each.fileSize)
            continue;
        *virtualAddress = inFile - each.fileOffset + each.virtualAddress;
        *segment = loaded;
        *segmentStart = each.virtualAddress;
        return true;
    }
    return false;
}

bool ModuleSymbols::LogicalAddress(uint64_t address, std::string* modulePath, uint32_t* segment, uint32_t* offset)
{
    Image* image = nullptr;
    uint64_t virtualAddress = 0;
    uint64_t segmentStart = 0;
    if (!FileAddress(address, &image, &virtualAddress, segment, &segmentStart))
        return false;
    *modulePath = MappingOf(address)->path;
    *offset = uint32_t(virtualAddress - segmentStart);
    return true;
}

bool ModuleSymbols::Symbol(uint64_t address, std::string* name, uint64_t* displacement)
{
    Image* image = nullptr;
    uint64_t virtualAddress = 0;
    uint32_t segment = 0;
    uint64_t segmentStart = 0;
    // The lookup uses the link-time address, so it does not depend on where the module was loaded.
    return FileAddress(address, &image, &virtualAddress, &segment, &segmentStart) &&
           image->Symbol(virtualAddress, name, displacement);
}

} // namespace Platform
