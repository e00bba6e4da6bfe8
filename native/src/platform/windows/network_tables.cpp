// The neighbour table and the default routes from the IP Helper interface:
// the same facts `arp -a` and `route print` show, without a child process and
// without the tools' translated words ("Schnittstelle", "dynamisch").
#include "platform/network.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace zemvo::platform {
namespace {

std::string address_text(const SOCKADDR_INET& a) {
    char text[INET_ADDRSTRLEN] = {};
    if (a.si_family != AF_INET || !::inet_ntop(AF_INET, &a.Ipv4.sin_addr, text, sizeof text)) return {};
    return text;
}

}  // namespace

std::optional<std::vector<NeighbourEntry>> read_neighbour_table() {
    MIB_IPNET_TABLE2* table = nullptr;
    if (::GetIpNetTable2(AF_INET, &table) != NO_ERROR) return std::vector<NeighbourEntry>{};
    std::vector<NeighbourEntry> entries;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table->Table[i];
        // Unreachable and incomplete entries have no hardware address to tell.
        if (row.State == NlnsUnreachable || row.State == NlnsIncomplete || row.PhysicalAddressLength != 6) continue;
        // An all-zero hardware address is a resolution that never finished.
        if (std::all_of(row.PhysicalAddress, row.PhysicalAddress + 6, [](UCHAR b) { return b == 0; })) continue;
        char mac[18];
        std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", row.PhysicalAddress[0],
                      row.PhysicalAddress[1], row.PhysicalAddress[2], row.PhysicalAddress[3], row.PhysicalAddress[4],
                      row.PhysicalAddress[5]);
        std::string address = address_text(row.Address);
        if (!address.empty()) entries.push_back({std::move(address), mac});
    }
    ::FreeMibTable(table);
    return entries;
}

// Each interface's own IPv4 metric, from the adapter list (GetIpInterfaceEntry
// would ask the same per interface, and Wine does not have it).
std::map<NET_IFINDEX, std::uint64_t> interface_metrics() {
    std::map<NET_IFINDEX, std::uint64_t> metrics;
    ULONG size = 32 * 1024;
    std::vector<unsigned char> buf;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buf.resize(size);
        rc = ::GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                    nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
    }
    if (rc != NO_ERROR) return metrics;
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()); a != nullptr; a = a->Next) {
        metrics[a->IfIndex] = a->Ipv4Metric;
    }
    return metrics;
}

std::optional<std::vector<DefaultRoute>> read_default_routes() {
    MIB_IPFORWARD_TABLE2* table = nullptr;
    if (::GetIpForwardTable2(AF_INET, &table) != NO_ERROR) return std::vector<DefaultRoute>{};
    // The interface's own metric counts too, as route print adds it.
    const auto interface_metric = interface_metrics();
    std::vector<DefaultRoute> routes;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPFORWARD_ROW2& row = table->Table[i];
        if (row.DestinationPrefix.PrefixLength != 0 || row.DestinationPrefix.Prefix.si_family != AF_INET ||
            row.DestinationPrefix.Prefix.Ipv4.sin_addr.s_addr != 0) {
            continue;
        }
        // A default route without a gateway (on-link) names no device.
        if (row.NextHop.si_family != AF_INET || row.NextHop.Ipv4.sin_addr.s_addr == 0) continue;
        const auto face = interface_metric.find(row.InterfaceIndex);
        routes.push_back({address_text(row.NextHop),
                          std::uint64_t{row.Metric} + (face == interface_metric.end() ? 0 : face->second)});
    }
    ::FreeMibTable(table);
    return routes;
}

}  // namespace zemvo::platform
