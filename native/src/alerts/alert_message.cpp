#include "alerts/alert_message.hpp"

#include "bridge/json.hpp"
#include "text/base64.hpp"
#include "text/utf8.hpp"

#include <algorithm>

namespace zemvo::alerts {
namespace {

// The longest start of valid UTF-8 text that fits in `cap` bytes.
std::string cut(std::string_view text, std::size_t cap) {
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t next = pos;
        text::next_code_point(text, next);
        if (next > cap) break;
        end = pos = next;
    }
    return std::string(text.substr(0, end));
}

std::string failed(std::string_view why) { return std::string(alert_failure_start) + std::string(why); }

}  // namespace

std::optional<AlertKind> alert_kind(std::string_view name) {
    if (name == "ntfy") return AlertKind::ntfy;
    if (name == "webhook") return AlertKind::webhook;
    return std::nullopt;
}

std::string header_value(std::string_view text, std::size_t cap) {
    std::string clean;
    for (const char c : text::decode_utf8_lossy(text)) {
        const auto b = static_cast<unsigned char>(c);
        clean.push_back(b < 0x20 || b == 0x7F ? ' ' : c);
    }
    clean = std::string(text::trim_white_space(cut(clean, cap)));
    // A name that spells an encoded word itself is encoded too, so the server
    // never decodes words a device chose.
    const bool ascii = std::ranges::all_of(clean, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && clean.find("=?") == std::string::npos) return clean;
    return "=?UTF-8?B?" + text::encode_base64(clean) + "?=";
}

std::expected<AlertContent, std::string> alert_content(AlertKind kind, std::string_view title,
                                                       std::string_view body, std::string_view json) {
    AlertContent content;
    if (kind == AlertKind::ntfy) {
        content.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
        if (const std::string t = header_value(title, alert_title_cap); !t.empty()) content.headers.emplace_back("Title", t);
        content.body = cut(text::decode_utf8_lossy(body), alert_body_cap);
        return content;
    }
    const Json parsed = Json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::unexpected(failed("the webhook's message is not a JSON object"));
    content.headers = {{"Content-Type", "application/json"}};
    content.body = std::string(json);
    return content;
}

std::optional<std::string> alert_failure(const std::expected<long, platform::HttpMessageError>& sent) {
    using platform::HttpMessageFailure;
    if (sent) {
        if (*sent >= 200 && *sent < 300) return std::nullopt;
        return failed("the server answered " + std::to_string(*sent));
    }
    switch (sent.error().why) {
        case HttpMessageFailure::timed_out:
            return failed("the server did not answer within 10 seconds");
        case HttpMessageFailure::certificate:
            return failed("the server's certificate could not be verified");
        case HttpMessageFailure::unreachable:
            return failed("no server answered at that address");
        case HttpMessageFailure::refused:
            return std::string(not_an_address);
        case HttpMessageFailure::other:
            break;
    }
    return failed("the request failed");
}

}  // namespace zemvo::alerts
