#pragma once
// The one way this program talks HTTP: HTTPS only, certificates verified, one
// "User-Agent", 8 seconds for the whole request, at most 5 redirects, never a
// proxy, a fresh connection each time, and a status of 400 or above a failure.
#include "program/version.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A message to a server the user named (an alert) keeps fewer of the rules
// above: no redirect is followed (a 3xx is the answer), the time-out is the
// message's own, and the answer's status is returned whatever it is. The
// answer's body is read up to http_message_body_cap bytes and dropped.
// `https` always verifies the certificate. `http` is taken only with
// `connect_to`: the address the caller resolved the name to and checked, the
// only one connected to.
inline constexpr std::size_t http_message_body_cap = 65'536;

struct HttpMessage {
    std::string url{};
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};
    long timeout_ms = 10'000;
    std::string ca_bundle{};   // as for fetch_text; https only
    std::string connect_to{};  // IPv4 or IPv6 address text
};

enum class HttpMessageFailure { timed_out, certificate, unreachable, refused, other };

struct HttpMessageError {
    HttpMessageFailure why = HttpMessageFailure::other;
    std::string detail;  // for tests and debugging; may name the address, so no caller shows it
};

std::expected<long, HttpMessageError> post_message(const HttpMessage& message);

}  // namespace zemvo::platform
