/*
 * Gives the crash reporter process the host duties that act on the desktop. It hides the faulted
 * program's window, copies the report to the clipboard unless a replay is running, and reads the
 * upload's attachment from the path given earlier through SetCrashAttachmentPath.
 */
#include "framework/diagnostics/ReporterAppHost.h"

#include "framework/diagnostics/CrashHandler.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Window.h"

#include <fstream>
#include <iterator>

namespace Lumo {

void ReporterAppHost::SuspendForSystem()
{
    // A kit without a window has nothing to hide.
    if (mKit.mWindow != 0)
        Platform::HideNativeWindow(mKit.mWindow);
}

void ReporterAppHost::CopyToClipboard(const std::string& text)
{
    // As the application does: a replay leaves the player's clipboard alone.
    if (!mKit.mPlaying && !Platform::SetClipboardText(text))
        TellCrashReportLine("The crash report could not be put on the clipboard");
}

bool ReporterAppHost::ReadCrashAttachment(Buffer& buffer)
{
    std::ifstream file(mAttachmentPath, std::ios::binary);
    if (!file)
        return false;
    // Reads the whole file as raw bytes, with no change to line ends.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    buffer.SetData(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    return true;
}

} // namespace Lumo
