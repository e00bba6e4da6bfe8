#pragma once
// UTF-8 text rules shared by every reader of outside text: console tool
// output, pages and documents from the maker's server, the map file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::text {

// Bytes as UTF-8 text, each invalid sequence (its maximal ill-formed part)
// replaced by U+FFFD; valid text comes back unchanged.
std::string decode_utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// The code point that starts at `pos` in UTF-8 text, advancing `pos` past it.
// The text is expected to be valid; a stray or cut-off byte reads as U+FFFD,
// one byte long, so bad input can give odd characters but never a bad read.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Unicode White_Space (the same set that trimming in most languages uses).
bool is_white_space(char32_t c);

// `text` without white space at either end.
std::string_view trim_white_space(std::string_view text);

// Lines split at line feeds, with a carriage return ending a line removed.
std::vector<std::string_view> split_lines(std::string_view text);

// Tokens of UTF-8 text split at every Unicode white-space character and at any
// of the ASCII characters in `extra`; empty tokens are skipped.
std::vector<std::string_view> split_tokens(std::string_view text, std::string_view extra = {});

// The code point `c` appended to `out` as UTF-8.
void append_utf8(std::string& out, char32_t c);

// ASCII letters lowered; every other byte unchanged.
std::string to_lower_ascii(std::string_view text);

}  // namespace zemvo::text
