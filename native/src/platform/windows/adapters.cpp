#include "platform/adapters.hpp"

#include "platform/windows/adapter_rows.hpp"

#include <netioapi.h>

#include <vector>

namespace zemvo::platform {
namespace {

windows::NeighbourCounts neighbour_counts() {
    windows::NeighbourCounts counts;
    MIB_IPNET_TABLE2* table = nullptr;
    if (::GetIpNetTable2(AF_INET, &table) != NO_ERROR) return counts;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IPNET_ROW2& row = table->Table[i];
        if (row.State != NlnsUnreachable && row.State != NlnsIncomplete && row.PhysicalAddressLength == 6) ++counts[row.InterfaceIndex];
    }
    ::FreeMibTable(table);
    return counts;
}

}  // namespace

std::vector<AdapterFacts> read_adapters() {
    const ULONG flags =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_INCLUDE_GATEWAYS;
    // The list's size is known only by asking; an adapter added between two
    // asks makes the second too small, so ask a few times.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buf;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    for (int tries = 0; tries < 4 && rc == ERROR_BUFFER_OVERFLOW; ++tries) {
        buf.resize(size);
        rc = ::GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data()), &size);
    }
    if (rc != NO_ERROR) return {};
    return windows::adapter_facts(reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buf.data()), neighbour_counts());
}

}  // namespace zemvo::platform
