/*
 * Checks WrapText against a table of texts, widths and expected lines, measuring width with
 * Characters so that each UTF-8 character counts one column. Each WrapCase runs as its own
 * parameterized test, named by its name field.
 */
#include "platform/backends/sdl/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Platform::WrapText;

namespace {

struct WrapCase {
    const char* name;
    std::string text;
    // Measured in the columns Characters counts, not in bytes.
    int32_t width;
    // Expected lines hold no break characters: "\r\n" and "\n" each end a line, and two breaks in
    // a row leave an empty line between them.
    std::vector<std::string> lines;
};

// Lets gtest show a failing case by its name instead of dumping its bytes.
void PrintTo(const WrapCase& wrap, std::ostream* out) { *out << wrap.name; }

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

// One column a character, the later bytes of a UTF-8 character none.
int32_t Characters(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1; }

TEST_P(Wrapping, BreaksIntoLinesThatFit)
{
    EXPECT_EQ(WrapText(GetParam().text, GetParam().width, Characters), GetParam().lines);
}

// In the last case each two-byte character counts one column, since its second byte has the 0x80
// top bits. A width of 2 therefore holds four bytes, and the last character goes to a second line.
INSTANTIATE_TEST_SUITE_P(Texts, Wrapping,
                         ::testing::Values(WrapCase{"Fits", "one two", 7, {"one two"}},
                                           WrapCase{"AtTheBlankBeforeAWord", "one two three", 9, {"one two", "three"}},
                                           WrapCase{"TheBlankThatPassesTheWidthGoes", "abc def", 3, {"abc", "def"}},
                                           WrapCase{"InsideAWordTooLong", "abcdefgh", 3, {"abc", "def", "gh"}},
                                           WrapCase{"AtLineBreaks", "a\r\nb\n\nc", 5, {"a", "b", "", "c"}},
                                           WrapCase{"NothingIsOneEmptyLine", "", 5, {""}},
                                           WrapCase{"ACharacterOfSeveralBytesStaysWhole",
                                                    "\xC3\xA9\xC3\xA9\xC3\xA9",
                                                    2,
                                                    {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
