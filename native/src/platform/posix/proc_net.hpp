#pragma once
// Reading the kernel's own listings of routes and neighbours
// (/proc/net/route, /proc/net/arp): the same facts `ip route` and `ip neigh`
// print, without a child process, so the list of networks can answer at once.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::platform::posix {

struct ProcDefaultRoute {
    std::string interface;
    std::uint32_t gateway = 0;  // host order; 0 for a route with no gateway (a tunnel's)
    std::uint64_t metric = 0;

    bool operator==(const ProcDefaultRoute&) const = default;
};

// The default routes (destination and mask 0, the route up) in listing order.
std::vector<ProcDefaultRoute> parse_proc_routes(std::string_view listing);

// How many resolved rows (flag ATF_COM, a hardware address other than all
// zeros) each interface has.
std::map<std::string, std::size_t> parse_proc_arp(std::string_view listing);

}  // namespace zemvo::platform::posix
