#include "tests/lumoapp/AppFixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace LumoTest {
namespace {

// Loading that holds until the test lets it go, and notes where each part ran.
class LoadingApp : public TestApp {
public:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mMayFinish = false;
    std::vector<std::thread::id> mLoadThreads;
    std::vector<int> mDoneAtUpdates;
    std::vector<std::thread::id> mDoneThreads;

    void RunLoadingThread() override
    {
        std::unique_lock<std::mutex> hold(mMutex);
        mLoadThreads.push_back(std::this_thread::get_id());
        mChanged.wait(hold, [&] { return mMayFinish; });
    }
    void OnLoadingDone() override
    {
        mDoneAtUpdates.push_back(mUpdateCount);
        mDoneThreads.push_back(std::this_thread::get_id());
    }
    void LetLoadingFinish()
    {
        LetGo();
        WaitForLoadingThread();
    }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> hold(mMutex);
            mMayFinish = true;
        }
        mChanged.notify_all();
    }
};

// A music player that notes, at each stop of all its music, whether the load
// that fills its table had ended.
class StopWatchingMusic final : public Lumo::MusicInterface {
public:
    explicit StopWatchingMusic(const Lumo::LumoAppBase& app, std::vector<bool>* stops) : mApp(app), mStops(stops) {}
    void StopAllMusic() override { mStops->push_back(mApp.mLoadingFinished); }

private:
    const Lumo::LumoAppBase& mApp;
    std::vector<bool>* mStops;
};

class MusicLoadingApp final : public LoadingApp {
public:
    std::unique_ptr<Lumo::MusicInterface> MakeMusicPlayer(Platform::HWND) override
    {
        return std::make_unique<StopWatchingMusic>(*this, &mStops);
    }
    std::vector<bool> mStops;
};

class LoadingTest : public AppFixture {
protected:
    // The application of the kind, with its settings read and initialised.
    template <class App> App& Initialized()
    {
        auto app = std::make_unique<App>();
        App& made = *app;
        mApp = std::move(app);
        mApp->LoadSettings();
        mApp->Initialize();
        return made;
    }
};

// Loading runs beside the updates; the switch to the game happens once, on
// the main thread, at the first update after loading finished; a reload
// (the three flags cleared) loads and switches again.
TEST_F(LoadingTest, TheLoadingDoneSwitchRunsOnceOnTheMainThreadAndAgainAfterAReload)
{
    LoadingApp& loading = Initialized<LoadingApp>();

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load == 1 ? "first load" : "reload");
        loading.mMayFinish = false;
        mApp->StartLoadingThread();
        EXPECT_TRUE(mApp->mLoadingRunning);
        mApp->StartLoadingThread(); // started once only
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(mApp->UpdateTick());
        EXPECT_EQ(loading.mDoneAtUpdates.size(), size_t(load - 1));

        loading.LetLoadingFinish();
        EXPECT_TRUE(mApp->mLoadingFinished);
        const int finishedAt = mApp->mUpdateCount;
        mApp->UpdateTick();
        mApp->UpdateTick();
        ASSERT_EQ(loading.mDoneAtUpdates.size(), size_t(load));
        EXPECT_EQ(loading.mDoneAtUpdates.back(), finishedAt);
        EXPECT_EQ(loading.mDoneThreads.back(), std::this_thread::get_id());
        EXPECT_TRUE(mApp->mLoadingDoneHandled);
        EXPECT_FALSE(mApp->mLoadingRunning);

        mApp->mLoadingStarted = false;
        mApp->mLoadingFinished = false;
        mApp->mLoadingDoneHandled = false;
    }
    ASSERT_EQ(loading.mLoadThreads.size(), 2u);
    EXPECT_NE(loading.mLoadThreads[0], std::this_thread::get_id());
}

// A quit while the load fills the music's table leaves the music alone until
// the load has ended, and then stops it.
TEST_F(LoadingTest, AQuitDuringALoadStopsTheMusicOnceTheLoadHasEnded)
{
    MusicLoadingApp& loading = Initialized<MusicLoadingApp>();
    std::thread letGo;
    mApp->mOnUpdate = [&] {
        if (mApp->mUpdateCount != 3)
            return;
        mApp->RequestShutdown();
        EXPECT_TRUE(loading.mStops.empty());
        letGo = std::thread([&] { loading.LetGo(); });
    };
    mApp->Run();
    ASSERT_TRUE(letGo.joinable());
    letGo.join();
    EXPECT_EQ(loading.mStops, std::vector<bool>{true});
}

} // namespace
} // namespace LumoTest
