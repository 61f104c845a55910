#include "platform/process/ModuleSymbols.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// A function of the program's own, by a name of the program's symbol table.
namespace ModuleSymbolsSample {
__attribute__((noinline)) int Twice(int value) { return value * 2; }
} // namespace ModuleSymbolsSample

namespace {

std::string OwnMaps()
{
    std::ifstream file("/proc/self/maps");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The loaded segment (counted from 1) and the offset in it, as the loader
// places the address.
std::pair<uint32_t, uint32_t> LoaderPlace(uint64_t address)
{
    Dl_info info = {};
    link_map* module = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(address), &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0)
        return {0, 0};
    struct Search {
        uint64_t address;
        uintptr_t base;
        std::pair<uint32_t, uint32_t> place{0, 0};
    } search{address, module->l_addr};
    ::dl_iterate_phdr(
        [](dl_phdr_info* phdr, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (phdr->dlpi_addr != s->base)
                return 0;
            uint32_t loaded = 0;
            for (int i = 0; i < phdr->dlpi_phnum; ++i) {
                if (phdr->dlpi_phdr[i].p_type != PT_LOAD)
                    continue;
                ++loaded;
                const uint64_t start = phdr->dlpi_addr + phdr->dlpi_phdr[i].p_vaddr;
                if (s->address >= start && s->address < start + phdr->dlpi_phdr[i].p_memsz)
                    s->place = {loaded, uint32_t(s->address - start)};
            }
            return 1;
        },
        &search);
    return search.place;
}

// Read from the files alone, an address is placed as the loader places it,
// in the program and in a library, and named by its function.
TEST(ModuleSymbolsTest, PlacesAndNamesAnAddressAsTheLoaderDoes)
{
    const struct {
        const char* name;
        uint64_t address;
        const char* module;
        const char* symbol;
    } cases[] = {
        {"the program", reinterpret_cast<uint64_t>(&ModuleSymbolsSample::Twice) + 3, "test_platform",
         "_ZN19ModuleSymbolsSample5TwiceEi"},
        // Its exported names, of which more than one may start there.
        {"a library", reinterpret_cast<uint64_t>(&::getpid) + 1, "libc.so.6", "getpid"},
    };
    Platform::ModuleSymbols modules(OwnMaps());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        uint32_t segment = 0;
        uint32_t offset = 0;
        ASSERT_TRUE(modules.LogicalAddress(c.address, &path, &segment, &offset));
        EXPECT_EQ(path.substr(path.rfind('/') + 1), c.module);
        EXPECT_EQ(std::make_pair(segment, offset), LoaderPlace(c.address));
        std::string symbol;
        uint64_t displacement = 0;
        ASSERT_TRUE(modules.Symbol(c.address, &symbol, &displacement));
        EXPECT_NE(symbol.find(c.symbol), std::string::npos) << symbol;
        EXPECT_GT(displacement, 0u);
    }
    std::string path;
    uint32_t segment = 0;
    uint32_t offset = 0;
    EXPECT_FALSE(modules.LogicalAddress(16, &path, &segment, &offset));
}

} // namespace
