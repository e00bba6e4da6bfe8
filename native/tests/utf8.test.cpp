#include "text/utf8.hpp"

#include <gtest/gtest.h>

namespace zemvo::text {
namespace {

TEST(DecodeUtf8Lossy, ReplacesEachInvalidSequenceAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const Case cases[] = {
        {"plain ASCII", "Reply from 192.168.1.1", "Reply from 192.168.1.1"},
        {"valid multi-byte text", "f\xC3\xBCr \xE2\x82\xAC \xF0\x9F\x98\x80", "f\xC3\xBCr \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"code page 850 byte", "ausgef\x81hrt", "ausgef" + r + "hrt"},
        {"lone continuation bytes", "a\x80\x80z", "a" + r + r + "z"},
        {"lead byte cut short by ASCII", "\xC3(", r + "("},
        {"truncated three-byte sequence at the end is one replacement", "x\xE2\x82", "x" + r},
        {"overlong form: every byte replaced", "\xF0\x80\x80\x80", r + r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"byte never valid", "\xFF", r},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text);
    }
}

TEST(SplitLines, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem) {
    EXPECT_EQ(split_lines("a\r\nb\n\r\nc\r"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(split_lines("one"), (std::vector<std::string_view>{"one"}));
    EXPECT_EQ(split_lines("x\ry\n"), (std::vector<std::string_view>{"x\ry", ""}));
}

TEST(SplitTokens, SeparatesAtUnicodeWhiteSpaceAndTheGivenCharacters) {
    EXPECT_EQ(split_tokens("  0.0.0.0\t 0.0.0.0\xC2\xA0" "192.168.1.1\xE2\x80\x83" "25  "),
              (std::vector<std::string_view>{"0.0.0.0", "0.0.0.0", "192.168.1.1", "25"}));
    EXPECT_EQ(split_tokens("? (192.168.1.1) at a4:91:b1:0c:22:10 [ether]", "()"),
              (std::vector<std::string_view>{"?", "192.168.1.1", "at", "a4:91:b1:0c:22:10", "[ether]"}));
    // Not white space: a non-breaking character that is not a space, and a replacement character.
    EXPECT_EQ(split_tokens("a\xE2\x80\x8B" "b \xEF\xBF\xBD"),
              (std::vector<std::string_view>{"a\xE2\x80\x8B" "b", "\xEF\xBF\xBD"}));
    EXPECT_TRUE(split_tokens(" \t\r ").empty());
}

}  // namespace
}  // namespace zemvo::text
