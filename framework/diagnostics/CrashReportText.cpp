/*
 * Builds the pieces of a crash report's text from an exception record: the exception line and the
 * register lines go into a SafeText, the stack is resolved frame by frame into symbols or logical
 * addresses, and the system line adds the host's library versions where a host exists.
 */
#include "framework/diagnostics/CrashReportText.h"

#include "framework/core/StringUtils.h"
#include "framework/diagnostics/DiagnosticsAppHost.h"
#include "framework/diagnostics/ExceptionNameTable.h"
#include "framework/diagnostics/SafeText.h"

namespace Lumo {

void AppendExceptionLine(SafeText& text, const Platform::ExceptionRecord& record)
{
    if (const char* name = ExceptionName(record.ExceptionCode))
        text.Append("Exception: ").Append(name).Append(" (code 0x");
    else
        text.Append("Unknown exception: (code 0x");
    // Addresses keep all their 64 bits: eight digits at least, as before.
    text.AppendHex(record.ExceptionCode, 1, false).Append(") at address ");
    // The thread id takes as few digits as it needs.
    text.AppendHex(record.ExceptionAddress, 8).Append(" in thread ").AppendHex(record.ThreadId, 1).Append("\r\n");
}

void AppendRegisterLines(SafeText& text, const Platform::ExceptionRecord& record)
{
    const Platform::ThreadContext& c = record.Context;
    // Each name carries its own separator; "\r\nR8:" starts a second line, so six registers fill
    // the first and eight the second.
    const struct {
        const char* name;
        uint64_t value;
    } general[] = {{"RAX:", c.Rax}, {" RBX:", c.Rbx}, {" RCX:", c.Rcx}, {" RDX:", c.Rdx}, {" RSI:", c.Rsi},
                   {" RDI:", c.Rdi}, {"\r\nR8:", c.R8}, {" R9:", c.R9}, {" R10:", c.R10}, {" R11:", c.R11},
                   {" R12:", c.R12}, {" R13:", c.R13}, {" R14:", c.R14}, {" R15:", c.R15}};
    for (const auto& r : general)
        text.Append(r.name).AppendHex(r.value, 16);
    text.Append("\r\nRIP:").AppendHex(c.Rip, 16).Append(" RSP:").AppendHex(c.Rsp, 16);
    text.Append("  RBP:").AppendHex(c.Rbp, 16).Append("\r\n");
    text.Append("CS:").AppendHex(c.SegCs, 4).Append(" GS:").AppendHex(c.SegGs, 4);
    text.Append(" FS:").AppendHex(c.SegFs, 4).Append("\r\n");
    text.Append("Flags:").AppendHex(c.EFlags, 8).Append("\r\n\r\n");
}

std::string StackText(const Platform::ExceptionRecord& record)
{
    std::string text;
    for (int i = 0; i < record.FrameCount; ++i) {
        const uint64_t pc = record.Frames[i];
        // A return address may already lie past its call's function.
        const uint64_t inside = i == 0 ? pc : pc - 1;
        std::string name;
        uint64_t displacement = 0;
        if (Platform::GetSymbolFromAddress(inside, &name, &displacement)) {
            // The printed offset is measured from the symbol to pc, not to inside: a displacement
            // of 0x1F at pc - 1 prints +20.
            text += FormatString("%016llX %s+%llX\r\n", static_cast<unsigned long long>(pc), name.c_str(),
                                 static_cast<unsigned long long>(displacement + (pc - inside)));
            continue;
        }
        std::string module;
        uint32_t section = 0;
        uint32_t offset = 0;
        // Without a symbol the frame falls back to section and offset; where even that fails it
        // prints zeros and an empty module name.
        if (!Platform::GetLogicalAddress(pc, &module, &section, &offset)) {
            module.clear();
            section = offset = 0;
        }
        text += FormatString("%016llX %04X:%08X %s\r\n", static_cast<unsigned long long>(pc), section, offset,
                             GetPathFileName(module).c_str());
    }
    return text;
}

std::string GetSystemInfoText()
{
    std::string text = "System Ver: " + Platform::GetSystemVersionText() + "\r\n";
    DiagnosticsAppHost* host = GetDiagnosticsAppHost();
    // With no host the text is the system version line alone.
    if (!host)
        return text;
    return text + host->LibraryVersionText();
}

std::string GetPathFileName(const std::string& path)
{
    // Both slash kinds count: "C:\\Games\\game.exe" gives "game.exe", a path without one comes
    // back whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace Lumo
