#include "discovery/recognition/ssdp.hpp"

#include "text/ipv4.hpp"
#include "text/utf8.hpp"

#include <charconv>

namespace zemvo::discovery {

std::string ssdp_search() {
    return "M-SEARCH * HTTP/1.1\r\n"
           "HOST: 239.255.255.250:1900\r\n"
           "MAN: \"ssdp:discover\"\r\n"
           "MX: 1\r\n"
           "ST: upnp:rootdevice\r\n"
           "\r\n";
}

std::optional<SsdpAnswer> read_ssdp_answer(std::string_view text) {
    const auto lines = text::split_lines(text);
    if (lines.empty()) return std::nullopt;
    const auto status = text::split_tokens(lines[0]);
    if (status.size() < 2 || !status[0].starts_with("HTTP/1.") || status[1] != "200") return std::nullopt;
    SsdpAnswer answer;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto line = lines[i];
        if (line.empty()) break;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string name = text::to_lower_ascii(text::trim_white_space(line.substr(0, colon)));
        const auto value = text::trim_white_space(line.substr(colon + 1));
        if (name == "location" && answer.location.empty()) answer.location = std::string(value);
        if (name == "server" && answer.server.empty()) answer.server = std::string(value);
    }
    if (answer.location.empty()) return std::nullopt;
    return answer;
}

std::optional<DescriptionAddress> description_address(std::string_view location, std::string_view sender) {
    constexpr std::string_view scheme = "http://";
    if (location.size() > 1024 || location.size() < scheme.size()) return std::nullopt;
    if (text::to_lower_ascii(location.substr(0, scheme.size())) != scheme) return std::nullopt;
    const auto rest = location.substr(scheme.size());
    const auto slash = rest.find('/');
    const auto authority = rest.substr(0, slash);
    DescriptionAddress out;
    out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    for (const char c : out.path) {
        if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    }
    // No user part, no name to resolve: only the sender's own address.
    const auto colon = authority.find(':');
    out.host = std::string(authority.substr(0, colon));
    if (!text::is_ipv4(out.host) || out.host != sender) return std::nullopt;
    if (colon != std::string_view::npos) {
        const auto digits = authority.substr(colon + 1);
        unsigned port = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) {
            return std::nullopt;
        }
        out.port = static_cast<std::uint16_t>(port);
    }
    return out;
}

}  // namespace zemvo::discovery
