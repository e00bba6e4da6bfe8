#pragma once
// Version texts: reading them into numbers, their normal form, and comparing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::update {

using Version = std::vector<std::uint32_t>;

// "v1.0.17", " 1 . 0 . +17 " → {1, 0, 17}. Pieces are unsigned 32-bit decimal
// numbers with an optional "+"; anything else (an empty piece, "-", a suffix
// such as "-beta", an overflow) means the text is not a version.
std::optional<Version> parse_version(std::string_view text);

// The text as announced: trimmed, with every leading "v" or "V" removed.
std::string normalise_version(std::string_view text);

// Orders versions part by part, the shorter filled up with zeros, so 1.0.16
// and 1.0.16.0 are equal.
int compare_versions(const Version& a, const Version& b);

// True only when both texts are versions and `latest` is strictly greater.
bool is_newer(std::string_view latest, std::string_view current);

}  // namespace zemvo::update
