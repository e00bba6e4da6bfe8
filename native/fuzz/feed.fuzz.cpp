// The update feed and the version file, as the server sends them: the bounded
// reader refuses what nests too deep without recursing into it, and any version
// it finds is a readable version.
#include "fuzz_check.hpp"
#include "update/bounded_json.hpp"
#include "update/feed.hpp"
#include "update/versions.hpp"

#include <algorithm>

using namespace zemvo;

namespace {

void require_version(const std::optional<std::string>& found) {
    if (!found) return;
    // Normalising trims and then strips the "v"s, so "V 1.0.17" keeps its
    // blank: the text found need not be trimmed, only readable.
    fuzz::require(update::parse_version(*found).has_value(), "found text is a version");
}

// Nesting of a parsed value, counted the way json_depth counts brackets.
std::size_t depth_of(const nlohmann::json& value) {
    if (!value.is_structured()) return 0;
    std::size_t deepest = 0;
    for (const auto& child : value) deepest = std::max(deepest, depth_of(child));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto json = update::parse_bounded_json(text);
    const std::size_t depth = update::json_depth(text);
    if (!json) {
        // The library's own check stops at a NUL byte, which JSON text never holds.
        const bool bad = text.find('\0') != std::string_view::npos || !nlohmann::json::accept(text);
        fuzz::require(depth > update::max_json_depth || bad, "refused for depth or bad JSON only");
        return 0;
    }
    fuzz::require(depth <= update::max_json_depth, "kept documents are within the bound");
    // A repeated member keeps only its last value, so the brackets counted can
    // exceed the nesting kept, never fall short of it.
    fuzz::require(depth_of(*json) <= depth, "the bracket count bounds the real nesting");
    require_version(update::find_feed_version(*json));
    require_version(update::version_file_version(*json));
    return 0;
}
