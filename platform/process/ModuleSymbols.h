#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// The modules of a process as its memory map lists them, and the names of
// their functions as their files hold them. Reads only files: it asks the
// dynamic loader nothing, so it can name the addresses of another process,
// or of this one while a thread of it holds the loader's lock.
class ModuleSymbols {
public:
    // The text of a "/proc/<pid>/maps" file.
    explicit ModuleSymbols(const std::string& maps);
    ~ModuleSymbols();

    // The file that holds the address, its loaded segment (counted from 1)
    // and the offset in that segment; false when no module file holds it.
    bool LogicalAddress(uint64_t address, std::string* modulePath, uint32_t* segment, uint32_t* offset);
    // The symbol name of the function that holds the address, as the file
    // spells it, and the distance from its start; false for none.
    bool Symbol(uint64_t address, std::string* name, uint64_t* displacement);

private:
    struct Mapping {
        uint64_t start;
        uint64_t end;
        uint64_t fileOffset;
        std::string path;
    };
    class Image;

    const Mapping* MappingOf(uint64_t address) const;
    Image* ImageOf(const std::string& path);
    // The address as the module's file numbers it; false when no loaded
    // segment of the file holds it.
    bool FileAddress(uint64_t address, Image** image, uint64_t* virtualAddress, uint32_t* segment,
                     uint64_t* segmentStart);

    std::vector<Mapping> mMappings;
    std::map<std::string, std::unique_ptr<Image>> mImages;
};

} // namespace Platform
