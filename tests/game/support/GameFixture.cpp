/*
 * Sets up and tears down the environment each game test runs in. The constructor moves the process
 * into the scratch folder, makes its data subfolder the user data folder and opens the application
 * log there; the destructor frees the application and archive layer, then undoes those steps in
 * reverse. App builds the application only on first use, and the log readers join the text saved
 * at that moment with the log file's current contents. Archive entries build up in a writer until
 * MountArchive writes them to a new numbered file and mounts it.
 */
#include "tests/game/support/GameFixture.h"

#include "framework/core/AppLog.h"
#include "framework/core/UserDataFolder.h"
#include "framework/resources/SharedPak.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <filesystem>

namespace GameTest {

GameFixture::GameFixture()
{
    mPreviousFolder = Platform::GetCurrentDirectoryA();
    Platform::SetCurrentDirectoryA(mFolder.Path().c_str());
    std::filesystem::create_directories(mFolder / "data");
    // The trailing slash is needed because LogText appends "applog.txt" straight onto this string.
    mDataFolder = mFolder / "data/";
    Lumo::SetUserDataFolder(mDataFolder);
    Lumo::AppLog::GetInstance()->Open("");
}

GameFixture::~GameFixture()
{
    // The application and archive layer are freed first, while the log, data folder and working
    // folder they were set up under are still in place.
    mApp.reset();
    mPak.reset();
    Lumo::AppLog::GetInstance()->Close();
    Lumo::SetUserDataFolder("");
    Platform::SetCurrentDirectoryA(mPreviousFolder.c_str());
}

GameTestApp& GameFixture::App()
{
    if (!mApp) {
        // The application opens the log afresh; keep what was written before.
        mLogBeforeApp = LogText();
        mApp = std::make_unique<GameTestApp>();
    }
    return *mApp;
}

void GameFixture::WriteFile(const std::string& name, const std::string& bytes)
{
    std::string path = name;
    // For example, "levels\\one.txt" is written as "levels/one.txt" below the scratch folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    mFolder.Write(path, bytes);
}

void GameFixture::AddArchiveFile(const std::string& name, const std::string& bytes)
{
    ASSERT_TRUE(mArchiveEntries.Add(name, bytes)) << name;
}

void GameFixture::MountArchive()
{
    // Each mount gets its own file name (archive0.pak, archive1.pak, ...), so a later mount never
    // overwrites an archive that is already mounted.
    const std::string path = mFolder / ("archive" + std::to_string(mArchiveCount++) + ".pak");
    std::string error;
    ASSERT_TRUE(mArchiveEntries.WriteFile(path, &error)) << error;
    // The layer is made once; the assert checks that constructing it published it as the shared
    // layer, so later mounts stack on this same object.
    if (!mPak) {
        mPak = std::make_unique<PakInterface>();
        ASSERT_EQ(Lumo::GetSharedPak(), mPak.get()) << "another archive layer is published";
    }
    ASSERT_TRUE(mPak->MountArchive(path));
    // Clears the writer so the next mount holds only the entries added after this one.
    mArchiveEntries = PakWriter();
}

// mLogBeforeApp stays empty until App first runs; after that it holds what the log held at that
// moment.
std::string GameFixture::LogText() const { return mLogBeforeApp + LumoTest::ReadFile(mDataFolder + "applog.txt"); }

std::vector<std::string> GameFixture::LogLines() const
{
    std::vector<std::string> lines;
    const std::string text = LogText();
    size_t start = 0;
    // Splits on CRLF only, stepping two characters past each separator: "a\r\nb" gives "a" and
    // "b", "a\r\n" gives just "a", and empty text gives no lines.
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool GameFixture::LogHas(const std::string& line) const
{
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace GameTest
