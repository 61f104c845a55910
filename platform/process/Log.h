#pragma once

#include <functional>
#include <string>

namespace Platform {

// Where the platform layer reports what it could not do. The application
// points this at its own log once that exists; until then lines go to the
// debugger output.
using LogHook = std::function<void(const std::string& line)>;

// Installs a hook (an empty one restores the default); returns the previous one.
LogHook SetLogHook(LogHook hook);

// One line, without its line end.
void LogLine(const std::string& line);

// What the program has to say when the process ends by a way that runs none
// of its own code (a fault, a signal that ends it, a quit cut short), told
// why. It must be safe in a signal handler, and say it once; true where it
// said them (a start that has yet to take its log).
using LastWords = bool (*)(const char* why);
void SetLastWords(LastWords words);
// Safe in a signal handler; false until the program set its words.
bool SayLastWords(const char* why);

} // namespace Platform
