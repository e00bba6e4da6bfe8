#pragma once
// Parsing JSON that comes from outside (a server's answer) without letting its
// nesting drive the parser's recursion.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace zemvo::update {

// Deepest nesting of arrays and objects accepted; deeper documents are refused.
inline constexpr std::size_t max_json_depth = 128;

// Nesting depth of the arrays and objects in `text` (brackets inside strings do
// not count); stops counting once past `limit`.
std::size_t json_depth(std::string_view text, std::size_t limit = max_json_depth);

// One JSON value, or nothing when the text is not exactly one value or nests
// deeper than max_json_depth. Member order does not matter to any reader here.
std::optional<nlohmann::json> parse_bounded_json(std::string_view text);

}  // namespace zemvo::update
