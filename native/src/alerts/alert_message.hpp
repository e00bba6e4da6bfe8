#pragma once
// What one alert sends, and the words for what became of it. The title and
// body come from device names and other text the network reported, so they
// are made safe for a header here, whatever the page sent.
#include "platform/http_fetch.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemvo::alerts {

enum class AlertKind { ntfy, webhook };

std::optional<AlertKind> alert_kind(std::string_view name);

inline constexpr std::size_t alert_title_cap = 250;  // bytes
inline constexpr std::size_t alert_body_cap = 4096;  // bytes; what ntfy keeps as a message

struct AlertContent {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// ntfy: the title in the Title header (RFC 2047 when it is not ASCII) and the
// body as plain text. webhook: `json` as it came, once it reads as a JSON
// object. A failure is the user's text.
std::expected<AlertContent, std::string> alert_content(AlertKind kind, std::string_view title,
                                                       std::string_view body, std::string_view json);

// One header line's value: control characters become spaces (no line can
// be added), cut to `cap` bytes at a character's edge, and text that is not
// ASCII (or that holds "=?", as an encoded word does) as one RFC 2047
// encoded word.
std::string header_value(std::string_view text, std::size_t cap);

// "Couldn't send the alert: …" for a status that is not 2xx or a failure;
// nothing when the alert arrived.
std::optional<std::string> alert_failure(const std::expected<long, platform::HttpMessageError>& sent);

inline constexpr std::string_view alert_failure_start = "Couldn't send the alert: ";
inline constexpr std::string_view plain_http_refused =
    "Couldn't send the alert: http is only for a server on your own network; use https";
inline constexpr std::string_view not_an_address = "Couldn't send the alert: the address is not an http or https address";

}  // namespace zemvo::alerts
