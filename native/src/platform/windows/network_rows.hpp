#pragma once
// The IP Helper interface's rows as the program's own facts: pure, so the
// states, families and metrics the system can hand over are tried on rows a
// test builds, not only on the rows of the machine it runs on.
#include "platform/network.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace zemvo::platform::windows {

// One GetIpNetTable2 row as a neighbour: an IPv4 address with the six-byte
// hardware address it resolved to, and its state in the words the Linux
// table uses (so both builds weigh a row alike). Nothing for IPv6 rows, rows that never
// resolved (incomplete, unreachable), hardware addresses of another length
// (loopback and tunnel interfaces have none) and the all-zero address.
std::optional<NeighbourEntry> neighbour_entry(const MIB_IPNET_ROW2& row);
std::vector<NeighbourEntry> neighbour_entries(std::span<const MIB_IPNET_ROW2> rows);

// Each interface's own IPv4 metric, by interface index.
using InterfaceMetrics = std::map<NET_IFINDEX, std::uint64_t>;

// One GetIpForwardTable2 row as a default route: only 0.0.0.0/0 with an IPv4
// gateway. Its metric is the route's own plus its interface's, as the system
// ranks them (an interface not listed adds nothing).
std::optional<DefaultRoute> default_route(const MIB_IPFORWARD_ROW2& row, const InterfaceMetrics& interfaces);
std::vector<DefaultRoute> default_routes(std::span<const MIB_IPFORWARD_ROW2> rows, const InterfaceMetrics& interfaces);

}  // namespace zemvo::platform::windows
