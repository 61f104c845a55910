/*
 * A test application that serves images from an in-memory table before falling back to the base
 * loader, and records every image load it is asked for. Pictures are stored under a normalised
 * key, so lookups ignore case and slash direction. Each hit builds a new memory image filled with
 * the stored pixels. The constructor fixes the names, the window size and a recording music
 * player, and marks the command line as already read.
 */
#include "tests/game/support/GameTestApp.h"

#include "framework/core/AppLog.h"

#include "framework/audio/SoundManager.h"
#include "framework/graphics/images/MemoryImage.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace GameTest {

namespace {

// The unsigned char cast keeps toupper defined for bytes above 127. With "/" turned into "\\",
// "ui/Panel.png" and "UI\\PANEL.PNG" find the same picture.
std::string PictureKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

GameTestApp::GameTestApp()
{
    // Never started, so never told it runs alone: it takes its log at once.
    Lumo::AppLog::GetInstance()->Settle();
    mProductName = "ZentrovaTest";
    mCompanyName = "TestCompany";
    mRegKey = "TestCompany\\ZentrovaTest";
    mWidth = 800;
    mHeight = 600;
    mCommandLineRead = true;
    // The raw pointer is taken before ownership moves into mMusicInterface, so tests can still
    // reach the recording player; it stays valid only while mMusicInterface holds it.
    auto music = std::make_unique<RecordingMusic>();
    mMusic = music.get();
    mMusicInterface = std::move(music);
    mSoundManager = std::make_unique<Lumo::SoundManager>(nullptr, nullptr);
}

void GameTestApp::AddImage(const std::string& name, int width, int height, uint32_t argb)
{
    // Fills width times height pixels with the one colour; the size_t product keeps large sizes
    // out of int range. Adding a name again replaces the earlier picture.
    AddImage(name, width, height, std::vector<uint32_t>(size_t(width) * size_t(height), argb));
}

void GameTestApp::AddImage(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels)
{
    mPictures[PictureKey(name)] = Picture{width, height, pixels};
}

Lumo::MemoryImage* GameTestApp::MakeImage(const std::string& name)
{
    auto found = mPictures.find(PictureKey(name));
    if (found == mPictures.end())
        return nullptr;
    // A new image is made on every call and the stored pixels are copied into it, so changing the
    // image leaves the table as it was.
    auto* image = new Lumo::MemoryImage(this);
    image->mName = name;
    image->SetSize(found->second.mWidth, found->second.mHeight);
    std::copy(found->second.mPixels.begin(), found->second.mPixels.end(), image->GetPixelBits());
    image->MarkBitsChanged();
    return image;
}

Lumo::MemoryImage* GameTestApp::CreateImageFromFile(const std::string& name, const std::string& alphaName,
                                                    bool commitBits)
{
    // The load is recorded before the lookup, so mImageLoads lists hits and fallbacks alike; a
    // load with an alpha name is recorded as "name;alpha".
    mImageLoads.push_back(alphaName.empty() ? name : name + ";" + alphaName);
    // When the table has the picture, the alpha name plays no part.
    if (Lumo::MemoryImage* image = MakeImage(name))
        return image;
    return Lumo::LumoAppBase::CreateImageFromFile(name, alphaName, commitBits);
}

Lumo::MemoryImage* GameTestApp::CreateImageFromFileAlt(const std::string& name, bool commitBits)
{
    mImageLoads.push_back(name);
    if (Lumo::MemoryImage* image = MakeImage(name))
        return image;
    return Lumo::LumoAppBase::CreateImageFromFileAlt(name, commitBits);
}

} // namespace GameTest
