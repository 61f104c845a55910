#include "framework/diagnostics/CrashReportState.h"
#include "framework/diagnostics/CrashWindows.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "platform/backends/headless/HeadlessSession.h"
#include "platform/process/EndSessionSignal.h"
#include "tests/diagnostics/FakeDiagnosticsHost.h"
#include "tests/diagnostics/LoopbackServer.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Platform::DialogAction;

// Exit codes of the child that runs each case.
constexpr int kPassed = 0;
constexpr int kNoWindow = 10;
// A user who answers only after this; the signal comes long before, and a
// window the signal left up waits for the user beyond the child's own bound.
constexpr uint32_t kLateUser = 10 * 60 * 1000;

// Whether the window is up, waiting for its user, within a hang bound.
bool AwaitShown(Platform::HeadlessSession& session, const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const Platform::ShownDialog& dialog : session.Desktop().Dialogs()) {
            if (dialog.layout.title == title && dialog.visible)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A signal that ends the session, at any window of the crash report (the
// upload waiting on a server that says nothing among them), ends the report
// within moments: it is on disk already, and nobody waits on a crashed game.
TEST(CrashWindowSessionEnd, ASignalClosesTheWindowItComesAt)
{
    const struct {
        const char* window;
        // The buttons pressed on the way to it, window by window.
        std::vector<std::pair<const char*, const char*>> way;
        const char* lateButton;
    } cases[] = {
        {"Fatal Error!", {}, "Close Now"},
        {"Error Details", {{"Fatal Error!", "Send Report"}}, "Abort"},
        {"Submitting Report", {{"Fatal Error!", "Send Report"}, {"Error Details", "Continue"}}, "Abort"},
    };
    LumoTest::TempFolder folder;
    // A fork copies no thread: the child could never join a transfer's
    // worker that an earlier test left behind.
    Lumo::GetCrashHTTPTransfer().Reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const LumoTest::ChildEnd end = LumoTest::RunInChild(folder.Path(), [&] {
            Platform::WatchEndSessionSignals();
            Platform::HeadlessSession session;
            LumoTest::FakeDiagnosticsHost host;
            LumoTest::LoopbackServer server({}, LumoTest::LoopbackServer::Ending::kStall);
            Lumo::GetCrashReportState().mUploadHost = "127.0.0.1:" + std::to_string(server.Port());
            for (const auto& [window, button] : c.way)
                session.Desktop().ScriptDialogAction(DialogAction{window, DialogAction::Kind::Press, button});
            session.Desktop().ScriptDialogAction(
                DialogAction{c.window, DialogAction::Kind::Press, c.lateButton, kLateUser});
            bool shown = false;
            std::thread signaller([&] {
                shown = AwaitShown(session, c.window);
                ::kill(::getpid(), SIGTERM);
            });
            Lumo::CreateCrashWindow("text", "title");
            signaller.join();
            ::_exit(shown ? kPassed : kNoWindow);
        });
        ASSERT_FALSE(end.timedOut);
        EXPECT_EQ(end.exitCode, kPassed);
    }
}

} // namespace
