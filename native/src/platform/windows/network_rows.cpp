#include "platform/windows/network_rows.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace zemvo::platform::windows {
namespace {

std::optional<std::string> ipv4_text(const SOCKADDR_INET& a) {
    if (a.si_family != AF_INET) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &a.Ipv4.sin_addr, text, sizeof text)) return std::nullopt;
    return std::string(text);
}

NeighbourState state_of(NL_NEIGHBOR_STATE state) {
    switch (state) {
        case NlnsReachable: return NeighbourState::reachable;
        case NlnsStale:
        case NlnsDelay:
        case NlnsProbe: return NeighbourState::doubted;
        case NlnsPermanent: return NeighbourState::fixed;
        default: return NeighbourState::unknown;
    }
}

}  // namespace

std::optional<NeighbourEntry> neighbour_entry(const MIB_IPNET_ROW2& row) {
    // Unreachable and incomplete entries have no hardware address to tell.
    if (row.State == NlnsUnreachable || row.State == NlnsIncomplete || row.PhysicalAddressLength != 6) {
        return std::nullopt;
    }
    const UCHAR* hw = row.PhysicalAddress;
    // An all-zero hardware address is a resolution that never finished.
    if (std::all_of(hw, hw + 6, [](UCHAR b) { return b == 0; })) return std::nullopt;
    auto address = ipv4_text(row.Address);
    if (!address) return std::nullopt;
    char mac[18];
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", hw[0], hw[1], hw[2], hw[3], hw[4], hw[5]);
    return NeighbourEntry{std::move(*address), mac, state_of(row.State)};
}

std::vector<NeighbourEntry> neighbour_entries(std::span<const MIB_IPNET_ROW2> rows) {
    std::vector<NeighbourEntry> entries;
    for (const auto& row : rows) {
        if (auto entry = neighbour_entry(row)) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::optional<DefaultRoute> default_route(const MIB_IPFORWARD_ROW2& row, const InterfaceMetrics& interfaces) {
    const IP_ADDRESS_PREFIX& to = row.DestinationPrefix;
    if (to.PrefixLength != 0 || to.Prefix.si_family != AF_INET || to.Prefix.Ipv4.sin_addr.s_addr != 0) {
        return std::nullopt;
    }
    // A default route without a gateway (on-link) names no device.
    if (row.NextHop.si_family != AF_INET || row.NextHop.Ipv4.sin_addr.s_addr == 0) return std::nullopt;
    auto gateway = ipv4_text(row.NextHop);
    if (!gateway) return std::nullopt;
    const auto face = interfaces.find(row.InterfaceIndex);
    return DefaultRoute{std::move(*gateway), std::uint64_t{row.Metric} + (face == interfaces.end() ? 0 : face->second)};
}

std::vector<DefaultRoute> default_routes(std::span<const MIB_IPFORWARD_ROW2> rows, const InterfaceMetrics& interfaces) {
    std::vector<DefaultRoute> routes;
    for (const auto& row : rows) {
        if (auto route = default_route(row, interfaces)) routes.push_back(std::move(*route));
    }
    return routes;
}

}  // namespace zemvo::platform::windows
