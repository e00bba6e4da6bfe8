#include "usage/usage_report.hpp"

#include "bridge/json.hpp"
#include "platform/http_fetch.hpp"
#include "text/lower_case.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <cstddef>

namespace zemvo::usage {
namespace {

constexpr std::string_view product_key = "zemvo";
constexpr std::size_t min_id = 8;
constexpr std::size_t max_id = 64;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The characters of `text` that pass, up to `limit` of them; the rest are dropped.
template <typename Keep>
std::string keep_only(std::string_view text, Keep keep, std::size_t limit) {
    std::string out;
    for (const char c : text) {
        if (out.size() == limit) break;
        if (keep(c)) out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> clean_install_id(std::string_view id) {
    std::string clean = text::lower_case(text::trim_white_space(id));
    if (clean.size() < min_id || clean.size() > max_id) return std::nullopt;
    if (!std::ranges::all_of(clean, [](char c) { return is_lower(c) || is_digit(c) || c == '-'; }))
        return std::nullopt;
    return clean;
}

std::string clean_locale(std::string_view locale) {
    return keep_only(locale, [](char c) { return is_letter(c) || c == '_' || c == '-'; }, 12);
}

std::string clean_state(std::string_view state) { return keep_only(text::lower_case(state), is_lower, 8); }

std::string clean_version(std::string_view version) {
    return keep_only(version, [](char c) { return is_letter(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; },
                     24);
}

std::string clean_os(std::string_view os) {
    return keep_only(text::lower_case(os), [](char c) { return is_lower(c) || is_digit(c); }, 16);
}

std::string_view os_name() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#else
    return "linux";
#endif
}

std::optional<std::string> usage_report(std::string_view install_id, std::string_view locale, std::string_view state,
                                        std::string_view version) {
    auto id = clean_install_id(install_id);
    if (!id) return std::nullopt;
    Json report = Json::object();
    report["app"] = product_key;
    report["install_id"] = std::move(*id);
    report["locale"] = clean_locale(locale);
    report["os"] = clean_os(os_name());
    report["state"] = clean_state(state);
    report["version"] = clean_version(version);
    return to_json_text(report);
}

bool send_usage_report(const VendorServer& server, std::string_view install_id, std::string_view locale,
                       std::string_view state, std::string_view version) {
    const auto body = usage_report(install_id, locale, state, version);
    if (!body) return false;
    return platform::post_json(server.url(report_path), *body, server.ca_bundle).has_value();
}

}  // namespace zemvo::usage
