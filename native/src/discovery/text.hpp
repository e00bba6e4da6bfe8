#pragma once
// Small text tools shared by the readers of console tool output.
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

// Bytes as UTF-8 text, each invalid sequence (its maximal ill-formed part)
// replaced by U+FFFD; valid text comes back unchanged.
std::string decode_utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Lines split at line feeds, with a carriage return ending a line removed.
std::vector<std::string_view> split_lines(std::string_view text);

// Tokens of UTF-8 text split at every Unicode white-space character and at any
// of the ASCII characters in `extra`; empty tokens are skipped.
std::vector<std::string_view> split_tokens(std::string_view text, std::string_view extra = {});

// ASCII letters lowered; every other byte unchanged.
std::string to_lower_ascii(std::string_view text);

}  // namespace zemvo::discovery
