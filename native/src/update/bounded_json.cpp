#include "update/bounded_json.hpp"

namespace zemvo::update {

std::size_t json_depth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> parse_bounded_json(std::string_view text) {
    // Refused before parsing: walking, copying and comparing a parsed value all
    // recurse once per level, so an outside document must not choose the depth.
    if (json_depth(text) > max_json_depth) return std::nullopt;
    // The JSON reader takes a NUL byte for the end of the text and would accept
    // `{...}\0anything`; a NUL is never part of JSON text, so it refuses the whole.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace zemvo::update
