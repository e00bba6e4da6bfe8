#pragma once
// The machine's network adapters with an IPv4 address, as the system describes
// them: what the choice of the network to scan weighs. Linux reads them from
// getifaddrs, /sys/class/net, /proc/net/route and /proc/net/arp; a Windows
// build from GetAdaptersAddresses and GetIpNetTable2. Which facts are filled
// depends on the system (`system`); the rules that read them are pure and live
// above this seam.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemvo::platform {

enum class AdapterSystem { linux_kernel, windows };

struct AdapterFacts {
    AdapterSystem system = AdapterSystem::linux_kernel;
    std::string name;           // the system's name: wlp2s0, or "Wi-Fi" on Windows
    std::uint32_t address = 0;  // host order
    int prefix = 0;             // the real prefix length of that address
    std::string gateway;        // of its own default route; empty without one
    std::optional<std::uint64_t> route_metric;  // that route's metric
    std::size_t neighbours = 0;  // resolved rows of the neighbour table on it

    // Linux: the interface flags and what /sys/class/net/NAME shows.
    bool point_to_point = false;    // IFF_POINTOPOINT
    bool hardware_address = false;  // a non-zero `address`
    unsigned link_type = 1;         // `type`: ARPHRD_ETHER 1, ARPHRD_NONE 65534, ARPHRD_PPP 512, ...
    bool wireless = false;          // `wireless` or `phy80211`
    bool device = false;            // `device`: a bus device (PCI, USB, ...) stands behind it
    bool tun = false;               // `tun_flags`: a tun or tap device
    bool bridge = false;            // `bridge`
    bool physical_below = false;    // a bridge port or lower device with a `device` of its own

    // Windows: the adapter's IfType and its driver's description.
    unsigned if_type = 0;
    std::string description;
};

// One row for each IPv4 address of every adapter that is up and is not a
// loopback, in the system's order; empty when the system cannot say.
std::vector<AdapterFacts> read_adapters();

}  // namespace zemvo::platform
