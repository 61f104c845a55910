#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// The text broken into lines no wider than the width, each character as wide
// as the advance says: at its line breaks, at the blank before a word that
// would pass the width (the blank itself goes), and inside a word too long
// for a line. A character of advance 0 never starts a line, so a character of
// several bytes stays whole where its later bytes are given 0.
std::vector<std::string> WrapText(const std::string& text, int32_t width, const std::function<int32_t(char)>& advance);

} // namespace Platform
