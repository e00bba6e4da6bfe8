#pragma once
// The update check: the three sources on the maker's web server, in order, and
// the answer the page gets.
#include "bridge/json.hpp"
#include "platform/http_fetch.hpp"
#include "program/vendor.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::update {

inline constexpr std::string_view feed_label = "update feed";
inline constexpr std::string_view version_file_label = "version.json";
inline constexpr std::string_view download_page_label = "download page";

struct Found {
    std::string version;  // normalised
    std::string_view source;

    bool operator==(const Found&) const = default;
};

// Gets the text at a path of the maker's web server.
using FetchPath = std::function<platform::HttpResult<std::string>(std::string_view path)>;

// Tries the update feed, the version file and the download page, in that
// order; the first that yields a version wins. Every failure moves on.
std::optional<Found> latest_version(const FetchPath& fetch);

// The same against a server, under the request convention.
std::optional<Found> latest_version(const VendorServer& server);

// The answer of check_update; members in byte order of their names, and no
// "source" when nothing was found.
Json update_result(const std::optional<Found>& found, std::string_view download_url);

}  // namespace zemvo::update
