/*
 * Breaks text at each '\n' into paragraphs, dropping one trailing '\r' from each, and fills lines
 * greedily by the summed advances. When a character would pass the width, the line ends at its
 * last blank, and the word after that blank moves to the next line. A line with no blank is cut
 * inside the word. Every paragraph adds at least one line, even when it is empty.
 */
#include "platform/backends/sdl/TextWrap.h"

namespace Platform {

std::vector<std::string> WrapText(const std::string& text, int32_t width, const std::function<int32_t(char)>& advance)
{
    const auto widthOf = [&](const std::string& part) {
        int32_t sum = 0;
        for (char c : part)
            sum += advance(c);
        return sum;
    };
    std::vector<std::string> lines;
    size_t start = 0;
    // With <= rather than <, a text ending in '\n' gets an empty last line, and an empty text
    // gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        std::string line;
        int32_t lineWidth = 0;
        size_t lastSpace = std::string::npos;
        for (char c : paragraph) {
            const int32_t step = advance(c);
            // Example with width 10 and advance 2: in "ab cdef", 'e' would make 12, so "ab" is
            // pushed and "cd" carries over. A non-empty line is required, so one character wider
            // than the width still gets a line of its own.
            if (step > 0 && lineWidth + step > width && !line.empty()) {
                const bool atBlank = c == ' ';
                std::string rest;
                if (!atBlank && lastSpace != std::string::npos) {
                    rest = line.substr(lastSpace + 1);
                    line.erase(lastSpace);
                }
                lines.push_back(line);
                line = rest;
                // The carried-over word is measured again so the next break counts its width.
                lineWidth = widthOf(line);
                lastSpace = std::string::npos;
                if (atBlank)
                    continue;
            }
            if (c == ' ')
                lastSpace = line.size();
            line += c;
            lineWidth += step;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace Platform
