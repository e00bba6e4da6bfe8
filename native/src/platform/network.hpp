#pragma once
// The system's sockets, as far as discovery needs them without sending
// anything: this computer's own address and the names of others.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zemvo::platform {

// The source address the system would use toward the IPv4 address `toward`,
// found by connecting a datagram socket (which sends nothing); nothing when
// there is no route there.
std::optional<std::string> source_ipv4_toward(const char* toward);

// True for IPv4 or IPv6 address text the system's reader takes.
bool is_ip_address(const std::string& text);

// Blocking: the system's reverse name for an IP address text (getnameinfo with
// NI_NAMEREQD | NI_NUMERICSERV) as its bytes, or empty text when there is none.
// May block for the resolver's whole time-out.
std::string reverse_lookup(const std::string& address);

// Blocking: every address the system's resolver gives for a host name (an
// address text gives itself), as numeric text; empty when there is none.
std::vector<std::string> resolve_host(const std::string& name);

// How far the neighbour table vouches for a row. `reachable`: the device
// answered within the last half minute or so. `doubted`: the row outlived its
// last answer (Linux STALE, DELAY, PROBE): a device that left keeps one, and
// anyone on the link can plant one by sending this computer a request from a
// made-up address. `fixed`: put there by hand (PERMANENT, static). `unknown`:
// the listing says nothing (Windows' `arp -a` dynamic rows).
enum class NeighbourState { unknown, reachable, doubted, fixed };

// One row of the IPv4 neighbour table: an address and the hardware address
// it resolved to, as the system spells it, with the table's own word on it.
struct NeighbourEntry {
    std::string address;
    std::string mac;
    NeighbourState state = NeighbourState::unknown;
};

// The neighbour table through the system's own interface, where the platform
// reads it that way (Windows: GetIpNetTable2, which also spares the console
// tool's translated words); nothing where the console tool is read instead.
// Rows that never resolved to a hardware address are left out.
std::optional<std::vector<NeighbourEntry>> read_neighbour_table();

// One IPv4 default route with a gateway, and the metric that ranks it (on
// Windows the route's metric plus its interface's).
struct DefaultRoute {
    std::string gateway;
    std::uint64_t metric = 0;
};

// The default routes through the system's own interface (Windows:
// GetIpForwardTable2), in the system's order; nothing where the console tool
// is read instead.
std::optional<std::vector<DefaultRoute>> read_default_routes();

}  // namespace zemvo::platform
