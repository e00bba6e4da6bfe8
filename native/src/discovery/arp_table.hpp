#pragma once
// Reading the neighbour (ARP) table as the system's tool prints it: `arp -a` on
// Windows ("192.168.1.10   b8-27-eb-3c-4d-02   dynamic" under an interface
// line) and `ip -4 neigh show` here ("192.168.1.10 dev eth0 lladdr
// b8:27:eb:3c:4d:02 REACHABLE"). Both give an address token followed, later on
// the line, by the first token that reads as a hardware address.
#include "discovery/block.hpp"
#include "platform/network.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

struct ArpRow {
    std::string address;      // dotted decimal
    std::string mac;          // normalised: aa:bb:cc:dd:ee:ff
    // The state word on the line (REACHABLE; STALE, DELAY or PROBE;
    // PERMANENT, NOARP or static); `arp -a`'s dynamic rows say nothing.
    platform::NeighbourState state = platform::NeighbourState::unknown;

    bool operator==(const ArpRow&) const = default;
};

// Rows whose address `area` holds (inside the scanned block, not the real
// block's network or broadcast address), in line order, without hardware addresses that
// no single device has (group addresses, whose first byte is odd, broadcast
// included, and the all-zero address), and repeats of an address already
// listed.
std::vector<ArpRow> parse_arp_table(std::string_view output, const ScanArea& area);

// A token as six lower-case two-digit groups joined by ":", or nothing. Accepts
// "-" or ":" separators, one-digit groups, and stray punctuation around it.
std::optional<std::string> normalise_mac(std::string_view token);

}  // namespace zemvo::discovery
