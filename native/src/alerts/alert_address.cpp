#include "alerts/alert_address.hpp"

#include "text/hex.hpp"
#include "text/ipv4.hpp"
#include "text/lower_case.hpp"

#include <cstdint>

namespace zemvo::alerts {
namespace {

std::uint32_t ipv4_value(std::string_view text) {
    std::uint32_t value = 0;
    std::uint32_t octet = 0;
    for (const char c : text) {
        if (c == '.') {
            value = (value << 8) | octet;
            octet = 0;
        } else {
            octet = octet * 10 + static_cast<std::uint32_t>(c - '0');
        }
    }
    return (value << 8) | octet;
}

bool local_ipv4(std::uint32_t a, std::span<const platform::Ipv4Interface> interfaces) {
    const auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    if (in(0x7F000000, 8) || in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0xA9FE0000, 16))
        return true;
    for (const auto& i : interfaces) {
        // A mask of nothing would take in the whole Internet.
        if (i.netmask != 0 && (a & i.netmask) == (i.address & i.netmask)) return true;
    }
    return false;
}

// The IPv6 text's first group, or nothing when the text starts with "::".
std::optional<unsigned> first_group(std::string_view text) {
    unsigned value = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == ':') break;
        const int v = text::hex_value(c);
        if (v < 0 || ++digits > 4) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(v);
    }
    if (digits == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<UrlParts> url_parts(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    UrlParts parts{text::lower_case(url.substr(0, colon)), {}};
    std::string_view rest = url.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = std::string(rest.substr(1, close - 1));
    } else {
        parts.host = std::string(rest.substr(0, rest.find(':')));
    }
    if (parts.host.empty()) return std::nullopt;
    parts.host = text::lower_case(parts.host);
    return parts;
}

bool is_local_address(std::string_view address, std::span<const platform::Ipv4Interface> interfaces) {
    if (text::is_ipv4(address)) return local_ipv4(ipv4_value(address), interfaces);
    const std::string a = text::lower_case(address);
    if (a.find(':') == std::string::npos) return false;
    if (a == "::1") return true;
    // An IPv4 address written as IPv6 is judged as itself.
    if (a.starts_with("::ffff:")) {
        const std::string_view v4 = std::string_view(a).substr(7);
        return text::is_ipv4(v4) && local_ipv4(ipv4_value(v4), interfaces);
    }
    const auto group = first_group(a);
    if (!group) return false;
    return (*group & 0xFFC0) == 0xFE80 || (*group & 0xFE00) == 0xFC00;  // link-local, unique local
}

}  // namespace zemvo::alerts
