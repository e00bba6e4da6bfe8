// What an alert carries from the network and the user: a device's name made
// into a header value never holds a line break or another control character
// and keeps to its bound (as RFC 2047 base64 when it is not ASCII), and any
// address text is read or refused without harm, its host in lower case.
#include "alerts/alert_address.hpp"
#include "alerts/alert_message.hpp"
#include "fuzz_check.hpp"
#include "text/base64.hpp"
#include "text/utf8.hpp"

#include <array>
#include <string>

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);
    const std::string value = alerts::header_value(text, alerts::alert_title_cap);
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        fuzz::require(b >= 0x20 && b != 0x7F, "no control character in a header value");
    }
    if (value.starts_with("=?UTF-8?B?")) {
        fuzz::require(value.ends_with("?="), "an encoded word is closed");
        const auto inner = std::string_view(value).substr(10, value.size() - 12);
        const auto decoded = text::decode_base64(inner);
        fuzz::require(decoded.has_value(), "the encoded word is base64");
        fuzz::require(decoded->size() <= alerts::alert_title_cap, "the encoded text keeps to the bound");
        fuzz::require(text::is_valid_utf8(*decoded), "the encoded text is UTF-8");
    } else {
        fuzz::require(value.size() <= alerts::alert_title_cap, "a plain value keeps to the bound");
        fuzz::require(value.find("=?") == std::string::npos, "a plain value spells no encoded word");
        for (const char c : value) fuzz::require(static_cast<unsigned char>(c) < 0x80, "a plain value is ASCII");
    }

    if (const auto parts = alerts::url_parts(text)) {
        fuzz::require(!parts->host.empty(), "a host is named");
        for (const char c : parts->scheme + parts->host)
            fuzz::require(!(c >= 'A' && c <= 'Z'), "scheme and host in lower case");
    }
    const std::array interfaces{platform::Ipv4Interface{"lan", 0xC0A80101, 0xFFFFFF00}};
    (void)alerts::is_local_address(text, interfaces);
    return 0;
}
