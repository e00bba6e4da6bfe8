#pragma once
// GetAdaptersAddresses' list as the program's adapter facts: pure, so the
// adapters a Windows machine can hand over (Hyper-V's vEthernet, VirtualBox
// host-only, OpenVPN's TAP, Wi-Fi) are tried on lists a test builds.
#include "platform/adapters.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstddef>
#include <map>
#include <vector>

namespace zemvo::platform::windows {

// Resolved neighbour rows by interface index.
using NeighbourCounts = std::map<NET_IFINDEX, std::size_t>;

// One row per IPv4 unicast address of each adapter that is up and is not a
// loopback: the friendly name, the driver's description, the IfType, the
// prefix length of that unicast entry, the first IPv4 gateway (with the
// interface's IPv4 metric as its route's), and the neighbours on it.
std::vector<AdapterFacts> adapter_facts(const IP_ADAPTER_ADDRESSES* first, const NeighbourCounts& neighbours);

}  // namespace zemvo::platform::windows
