#pragma once
// Text rules shared by the update check and the usage report: code points,
// Unicode white space and lower-casing of UTF-8 text. (Bodies from the network
// are made valid UTF-8 first, by discovery's decode_utf8_lossy.)
#include <cstddef>
#include <string>
#include <string_view>

namespace zemvo::text {

// The code point that starts at `pos` in UTF-8 text, advancing `pos` past it.
// The text is expected to be valid; a stray or cut-off byte reads as U+FFFD,
// one byte long, so bad input can give odd characters but never a bad read.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Unicode White_Space (the same set that trimming in most languages uses).
bool is_white_space(char32_t c);

// `text` without white space at either end.
std::string_view trim_white_space(std::string_view text);

// Lower-cases UTF-8 text as far as any of this program's rules can tell: ASCII
// letters, plus every character whose lower case is an ASCII letter, is more
// than one character or has another UTF-8 length (25 characters, such as
// U+0130 and the Kelvin sign). Other characters keep their form; the rules
// that read the result only test ASCII characters, byte counts and character
// counts, so full Unicode lower-casing would give them the same answers.
std::string lower_case(std::string_view utf8);

}  // namespace zemvo::text
