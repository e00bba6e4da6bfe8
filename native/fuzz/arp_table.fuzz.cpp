// The neighbour table as `arp -a` and `ip neigh` print it: whatever the text,
// every row kept is an address of the asked subnet with a normalised hardware
// address, listed once.
#include "discovery/arp_table.hpp"
#include "discovery/block.hpp"
#include "fuzz_check.hpp"
#include "text/ipv4.hpp"

#include <set>
#include <utility>

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output = fuzz::as_text(data, size);
    // A /24 and a /22 whose inner .0 and .255 are devices.
    for (const auto& [network, length] : {std::pair{0xc0a80100u, 24}, std::pair{0xc6120400u, 22}}) {
        const auto area = discovery::ScanArea::of(network, length);
        std::set<std::string> seen;
        for (const auto& row : discovery::parse_arp_table(output, area)) {
            fuzz::require(text::is_ipv4(row.address), "row address is an IPv4 address");
            fuzz::require(area.holds(row.address), "row address is in the block, not its network or broadcast");
            fuzz::require(seen.insert(row.address).second, "each address listed once");
            fuzz::require(row.mac.size() == 17, "hardware address has 17 characters");
            fuzz::require(discovery::normalise_mac(row.mac) == row.mac, "hardware address is normalised");
        }
    }
    return 0;
}
