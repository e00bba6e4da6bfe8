// The neighbour table and the default routes from the IP Helper interface:
// the same facts `arp -a` and `route print` show, without a child process and
// without the tools' translated words ("Schnittstelle", "dynamisch").
#include "platform/network.hpp"

#include "platform/windows/network_rows.hpp"

#include <span>
#include <vector>

namespace zemvo::platform {
namespace {

// Each interface's own IPv4 metric, from the adapter list (GetIpInterfaceEntry
// would ask the same per interface, and Wine does not have it).
windows::InterfaceMetrics interface_metrics() {
    windows::InterfaceMetrics metrics;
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

}  // namespace

std::optional<std::vector<NeighbourEntry>> read_neighbour_table() {
    MIB_IPNET_TABLE2* table = nullptr;
    if (::GetIpNetTable2(AF_INET, &table) != NO_ERROR) return std::vector<NeighbourEntry>{};
    auto entries = windows::neighbour_entries(std::span(table->Table, table->NumEntries));
    ::FreeMibTable(table);
    return entries;
}

std::optional<std::vector<DefaultRoute>> read_default_routes() {
    MIB_IPFORWARD_TABLE2* table = nullptr;
    if (::GetIpForwardTable2(AF_INET, &table) != NO_ERROR) return std::vector<DefaultRoute>{};
    // The interface's own metric counts too, as route print adds it.
    auto routes = windows::default_routes(std::span(table->Table, table->NumEntries), interface_metrics());
    ::FreeMibTable(table);
    return routes;
}

}  // namespace zemvo::platform
