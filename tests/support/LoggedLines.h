#pragma once

#include "platform/process/Log.h"
#include "tests/support/ScopedHook.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace LumoTest {

// The lines the platform layer logs, from any thread, while the object lives.
class LoggedLines {
public:
    LoggedLines() = default;
    LoggedLines(const LoggedLines&) = delete;
    LoggedLines& operator=(const LoggedLines&) = delete;

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    // Each line followed by a line end.
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : Lines())
            text += line + "\n";
        return text;
    }
    // Whether a line holds the words.
    bool Said(const std::string& words) const
    {
        const std::vector<std::string> lines = Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(words) != std::string::npos; });
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mLines;
    ScopedHook<Platform::LogHook> mHook{Platform::SetLogHook, [this](const std::string& line) {
                                            std::lock_guard<std::mutex> lock(mMutex);
                                            mLines.push_back(line);
                                        }};
};

} // namespace LumoTest
