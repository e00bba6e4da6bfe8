#include "actions/wake.hpp"

#include <algorithm>
#include <bit>

namespace zemvo::actions {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<HardwareAddress> read_hardware_address(std::string_view text) {
    // "aa:bb:cc:dd:ee:ff": 17 characters, a separator after every pair.
    if (text.size() != 17) return std::nullopt;
    const char sep = text[2];
    if (sep != ':' && sep != '-') return std::nullopt;
    HardwareAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const std::size_t at = i * 3;
        if (i > 0 && text[at - 1] != sep) return std::nullopt;
        const int hi = hex_digit(text[at]);
        const int lo = hex_digit(text[at + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        mac[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    // The broadcast address is a multicast address too (its first byte is odd).
    if ((mac[0] & 0x01) != 0) return std::nullopt;
    return mac;
}

WakePacket wake_packet(const HardwareAddress& mac) {
    WakePacket p{};
    std::fill_n(p.begin(), 6, std::uint8_t{0xFF});
    for (std::size_t i = 0; i < 16; ++i) std::ranges::copy(mac, p.begin() + 6 + static_cast<std::ptrdiff_t>(i * 6));
    return p;
}

std::vector<std::uint32_t> wake_destinations(std::span<const platform::Ipv4Interface> interfaces) {
    std::vector<std::uint32_t> out{limited_broadcast};
    for (const auto& i : interfaces) {
        const int prefix = std::popcount(i.netmask);
        const std::uint32_t leading = prefix == 0 ? 0u : ~std::uint32_t{0} << (32 - prefix);
        if (i.netmask != leading || prefix == 0 || prefix > 30 || i.address == 0) continue;
        const std::uint32_t directed = (i.address & i.netmask) | ~i.netmask;
        if (std::ranges::find(out, directed) == out.end()) out.push_back(directed);
    }
    return out;
}

Answer wake_device(std::string_view mac, const WakeSender& send,
                   std::span<const platform::Ipv4Interface> interfaces) {
    const auto address = read_hardware_address(mac);
    if (!address) return fail(std::string(bad_hardware_address));
    const WakePacket packet = wake_packet(*address);
    const auto destinations = wake_destinations(interfaces);
    if (auto sent = send(packet, destinations, wake_port); !sent) return fail(std::move(sent.error()));
    return Json(true);
}

}  // namespace zemvo::actions
