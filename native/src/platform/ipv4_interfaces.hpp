#pragma once
// The machine's own IPv4 interfaces, as the Wake-on-LAN sender needs them: a
// packet meant for a sleeping device must reach its segment, and only that
// segment's directed broadcast is sure to (the limited broadcast leaves by one
// interface only). Linux reads them with getifaddrs; a Windows build with
// GetAdaptersAddresses.
#include <cstdint>
#include <string>
#include <vector>

namespace zemvo::platform {

struct Ipv4Interface {
    std::string name;
    std::uint32_t address = 0;  // host byte order
    std::uint32_t netmask = 0;  // host byte order

    bool operator==(const Ipv4Interface&) const = default;
};

// Every IPv4 address of an interface that is up and is not a loopback, in
// the system's order; empty when the system cannot say.
std::vector<Ipv4Interface> ipv4_interfaces();

}  // namespace zemvo::platform
