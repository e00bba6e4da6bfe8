#include "discovery/identity.hpp"

#include "discovery/recognition/maker_table.hpp"
#include "text/hex.hpp"

#include <array>
#include <utility>

namespace zemvo::discovery {
namespace {

// Checked before the registry: the page picks device kinds from these exact
// texts, whatever the registry's own spelling.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> makers{{
    {"b8:27:eb", "Raspberry Pi"},
    {"dc:a6:32", "Raspberry Pi"},
    {"e4:5f:01", "Raspberry Pi"},
    {"28:cd:c1", "Raspberry Pi"},
    {"2c:cf:67", "Raspberry Pi"},
    {"d8:3a:dd", "Raspberry Pi"},
    {"24:0a:c4", "Espressif"},
    {"30:ae:a4", "Espressif"},
    {"24:6f:28", "Espressif"},
    {"a4:cf:12", "Espressif"},
    {"3c:71:bf", "Espressif"},
}};

}  // namespace

std::string vendor_for_mac(std::string_view mac) {
    if (mac.size() < 8) return {};
    // A randomised address names no maker, whatever block it falls in.
    if (is_private_mac(mac)) return {};
    for (const auto& [prefix, maker] : makers) {
        if (mac.substr(0, 8) == prefix) return std::string(maker);
    }
    const auto value = mac_value(mac);
    return value ? std::string(registered_maker(*value)) : std::string();
}

bool is_private_mac(std::string_view mac) {
    if (mac.empty()) return false;
    const std::string_view first = mac.size() < 2 ? std::string_view("00") : mac.substr(0, 2);
    const int high = text::hex_value(first[0]), low = text::hex_value(first[1]);
    if (high < 0 || low < 0) return false;
    return (((high << 4) | low) & 0x02) != 0;
}

std::string guess_link(std::string_view mac) {
    if (vendor_for_mac(mac) == "Espressif") return "wifi";
    if (!mac.empty() && is_private_mac(mac)) return "wifi";
    return {};
}

}  // namespace zemvo::discovery
