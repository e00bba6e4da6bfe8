#include "discovery/arp_table.hpp"

#include "text/hex.hpp"
#include "text/ipv4.hpp"
#include "text/utf8.hpp"

#include <algorithm>

namespace zemvo::discovery {
namespace {

bool mac_char(char c) { return text::is_hex(c) || c == ':' || c == '-'; }

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find(sep, start);
        pieces.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// A group address (the lowest bit of the first byte set: broadcast, IPv4 and
// IPv6 multicast, bridge protocols) or the all-zero address names no device.
// The text is normalised, so the second digit is a lower-case one.
bool one_device(const std::string& mac) {
    const bool group = std::string_view("13579bdf").find(mac[1]) != std::string_view::npos;
    return !group && mac != "00:00:00:00:00:00";
}

bool wanted(const ArpRow& row, const ScanArea& area, const std::vector<ArpRow>& earlier) {
    return area.holds(row.address) && one_device(row.mac) &&
           std::none_of(earlier.begin(), earlier.end(), [&](const ArpRow& r) { return r.address == row.address; });
}

std::optional<platform::NeighbourState> state_word(std::string_view token) {
    using enum platform::NeighbourState;
    if (token == "REACHABLE") return reachable;
    if (token == "STALE" || token == "DELAY" || token == "PROBE") return doubted;
    if (token == "PERMANENT" || token == "NOARP" || token == "static") return fixed;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> normalise_mac(std::string_view token) {
    while (!token.empty() && !mac_char(token.front())) token.remove_prefix(1);
    while (!token.empty() && !mac_char(token.back())) token.remove_suffix(1);

    const auto pieces = split(token, token.find('-') != std::string_view::npos ? '-' : ':');
    if (pieces.size() != 6) return std::nullopt;
    std::string mac;
    for (std::string_view piece : pieces) {
        if (piece.empty() || piece.size() > 2 || !std::all_of(piece.begin(), piece.end(), text::is_hex)) return std::nullopt;
        if (!mac.empty()) mac += ':';
        if (piece.size() == 1) mac += '0';
        mac += text::to_lower_ascii(piece);
    }
    return mac;
}

std::vector<ArpRow> parse_arp_table(std::string_view output, const ScanArea& area) {
    std::vector<ArpRow> rows;
    for (std::string_view line : text::split_lines(output)) {
        std::optional<std::string> address, mac;
        platform::NeighbourState state = platform::NeighbourState::unknown;
        for (std::string_view token : text::split_tokens(line, "()")) {
            if (!address) {
                if (text::is_ipv4(token)) address = std::string(token);
            } else if (!mac) {
                mac = normalise_mac(token);
            } else {
                if (const auto word = state_word(token)) state = *word;
            }
        }
        if (!address || !mac) continue;
        ArpRow row{std::move(*address), std::move(*mac), state};
        if (wanted(row, area, rows)) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zemvo::discovery
