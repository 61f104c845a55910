#pragma once

#include "platform/backends/sdl/SdlBackend.h"
#include "tests/platform/backends/sdl/DesktopLibraryLeaksAllowed.h"
#include "tests/platform/backends/sdl/PrivateXServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace PlatformTest {

// A test on a real desktop: an X server of its own, with a window manager
// when the test asks for one, its screen as the test names it.
class SdlDesktopTest : public ::testing::Test {
protected:
    explicit SdlDesktopTest(bool windowManager = false, const std::string& screen = "1024x768x24")
        : mWantsWindowManager(windowManager), mScreen(screen)
    {
    }

    void SetUp() override
    {
        mServer.emplace(mWantsWindowManager, mScreen);
        if (!mServer->Failure().empty())
            GTEST_SKIP() << mServer->Failure();
        mSdl = Platform::SdlBackend::Create();
        ASSERT_NE(mSdl, nullptr) << "the display of the test's own X server does not open";
    }

    bool mWantsWindowManager;
    std::string mScreen;
    DesktopLibraryLeaksAllowed mAllowed;
    std::optional<PrivateXServer> mServer;
    std::unique_ptr<Platform::Backend> mSdl;
};

} // namespace PlatformTest
