#include "update/update_check.hpp"

#include "program/version.hpp"
#include "update/bounded_json.hpp"
#include "update/download_page.hpp"
#include "update/feed.hpp"
#include "update/versions.hpp"

namespace zemvo::update {
namespace {

using JsonRule = std::optional<std::string> (*)(const nlohmann::json&);

std::optional<std::string> from_json_source(const FetchPath& fetch, std::string_view path, JsonRule rule) {
    const auto body = fetch(path);
    if (!body) return std::nullopt;
    const auto value = parse_bounded_json(*body);
    if (!value) return std::nullopt;
    return rule(*value);
}

}  // namespace

std::optional<Found> latest_version(const FetchPath& fetch) {
    if (auto v = from_json_source(fetch, feed_path, find_feed_version)) return Found{std::move(*v), feed_label};
    if (auto v = from_json_source(fetch, version_file_path, version_file_version))
        return Found{std::move(*v), version_file_label};
    const auto page = fetch(download_page_path);
    if (!page) return std::nullopt;
    if (auto v = scan_download_page(*page)) return Found{std::move(*v), download_page_label};
    return std::nullopt;
}

std::optional<Found> latest_version(const VendorServer& server) {
    return latest_version([&server](std::string_view path) { return platform::fetch_text(server.url(path), server.ca_bundle); });
}

Json update_result(const std::optional<Found>& found, std::string_view download_url) {
    Json result = Json::object();
    result["available"] = found && is_newer(found->version, program_version);
    result["current"] = program_version;
    result["latest"] = found ? Json(found->version) : Json(nullptr);
    if (found) result["source"] = found->source;
    result["url"] = download_url;
    return result;
}

}  // namespace zemvo::update
