#pragma once
// The two JSON sources of the update check: the maker's update feed and the
// version file.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zemvo::update {

// Searches an update feed for this program's entry; the entry's version,
// normalised, or nothing. The walk goes no deeper than max_json_depth.
std::optional<std::string> find_feed_version(const nlohmann::json& feed);

// A version file is an object whose string member "version" is a version;
// that text, normalised, or nothing.
std::optional<std::string> version_file_version(const nlohmann::json& file);

}  // namespace zemvo::update
