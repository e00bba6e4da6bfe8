#pragma once
// The one way this program talks HTTP: HTTPS only, certificates verified, one
// "User-Agent", 8 seconds for the whole request, at most 5 redirects, never a
// proxy, a fresh connection each time, and a status of 400 or above a failure.
#include "program/version.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zemvo::platform {

inline constexpr long http_timeout_ms = 8000;
inline constexpr long http_max_redirects = 5;
inline constexpr std::size_t http_max_body = 10'485'760;

inline std::string http_user_agent() { return "Zemvo/" + std::string(program_version); }

// A failure carries a description for tests and debugging; no caller shows it.
template <typename T>
using HttpResult = std::expected<T, std::string>;

// GET: the whole body decoded as UTF-8 (bad bytes become U+FFFD); a body over
// http_max_body bytes is a failure. `ca_bundle` is a PEM file of trusted
// authorities, empty for the system's.
HttpResult<std::string> fetch_text(const std::string& url, const std::string& ca_bundle = {});

// POST of a JSON body; the response's status. The response body is not read.
HttpResult<long> post_json(const std::string& url, const std::string& json, const std::string& ca_bundle = {});

}  // namespace zemvo::platform
