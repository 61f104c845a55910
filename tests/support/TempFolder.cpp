#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace LumoTest {

namespace {

// Whether anyone may pass through every folder on the way to this one.
bool OpenToAll(const std::filesystem::path& folder)
{
    for (std::filesystem::path at = folder;; at = at.parent_path()) {
        struct stat about;
        if (::stat(at.c_str(), &about) != 0 || !(about.st_mode & S_IXOTH))
            return false;
        if (at == at.root_path())
            return true;
    }
}

// Run as root, a test may give its folder to an ordinary user, who could not
// reach it in a temporary folder of root's own (of mode 0700, say). A test may
// also have named a TMPDIR for the game that its own set-up has yet to make.
std::filesystem::path TemporaryParent()
{
    std::error_code missing;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(missing);
    return missing || (::geteuid() == 0 && !OpenToAll(temporary)) ? "/tmp" : temporary;
}

} // namespace

TempFolder::TempFolder()
{
    std::string pattern = (TemporaryParent() / "lumo-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    mPath = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    std::filesystem::path path = std::filesystem::path(mPath) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string FixturePath(const std::string& name) { return std::string(LUMO_FIXTURES_DIR) + "/" + name; }

} // namespace LumoTest
