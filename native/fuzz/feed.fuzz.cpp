// The update feed and the version file, as the server sends them: the bounded
// reader refuses what nests too deep without recursing into it, and any version
// it finds is a readable version in its normal form.
#include "fuzz_check.hpp"
#include "update/bounded_json.hpp"
#include "update/feed.hpp"
#include "update/versions.hpp"

using namespace zemvo;

namespace {

void require_version(const std::optional<std::string>& found) {
    if (!found) return;
    fuzz::require(update::parse_version(*found).has_value(), "found text is a version");
    fuzz::require(update::normalise_version(*found) == *found, "found text is normalised");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const auto json = update::parse_bounded_json(text);
    if (!json) return 0;
    fuzz::require(update::json_depth(text) <= update::max_json_depth, "kept documents are within the bound");
    require_version(update::find_feed_version(*json));
    require_version(update::version_file_version(*json));
    return 0;
}
