#include "text/lower_case.hpp"
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemvo::text {
namespace {

std::vector<char32_t> code_points(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < s.size();) out.push_back(next_code_point(s, pos));
    return out;
}

TEST(NextCodePoint, ReadsOneCharacterAtATime) {
    EXPECT_EQ(code_points("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::vector<char32_t>{U'a', 0xE9, 0x20AC, 0x1F600}));
    // Stray and cut-off bytes read as one replacement each and never past the end.
    EXPECT_EQ(code_points("\x80x\xE2\x82"), (std::vector<char32_t>{0xFFFD, U'x', 0xFFFD, 0xFFFD}));
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim_white_space(" \t\n abc-1 \r"), "abc-1");
    EXPECT_EQ(trim_white_space("\xC2\xA0x y\xE3\x80\x80"), "x y");       // no-break and ideographic space
    EXPECT_EQ(trim_white_space("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // zero-width space is not white space
    EXPECT_EQ(trim_white_space("   "), "");
    EXPECT_EQ(trim_white_space("x\xC3"), "x\xC3");
}

TEST(LowerCase, LowersAsciiAndTheCharactersThatChangeLength) {
    EXPECT_EQ(lower_case("ZeMvO 1.0"), "zemvo 1.0");
    EXPECT_EQ(lower_case("\xE2\x84\xAA"), "k");         // Kelvin sign
    EXPECT_EQ(lower_case("\xC4\xB0"), "i\xCC\x87");     // U+0130 becomes two characters
    EXPECT_EQ(lower_case("\xE2\x84\xA6"), "\xCF\x89");  // Ohm sign: 3 bytes to 2
    EXPECT_EQ(lower_case("\xC8\xBA"), "\xE2\xB1\xA5");  // U+023A: 2 bytes to 3
    EXPECT_EQ(lower_case("\xC3\xA9\xE2\x82\xAC"), "\xC3\xA9\xE2\x82\xAC");
}

}  // namespace
}  // namespace zemvo::text
