// The neighbour table as `arp -a` and `ip neigh` print it: whatever the text,
// every row kept is an address of the asked subnet with a normalised hardware
// address, listed once.
#include "discovery/arp_table.hpp"
#include "fuzz_check.hpp"
#include "text/ipv4.hpp"

#include <set>

using namespace zemvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output = fuzz::as_text(data, size);
    for (const std::string_view prefix : {"192.168.1.", "192.0.2."}) {
        std::set<std::string> seen;
        for (const auto& row : discovery::parse_arp_table(output, prefix)) {
            fuzz::require(text::is_ipv4(row.address), "row address is an IPv4 address");
            fuzz::require(row.address.starts_with(prefix), "row address is in the subnet");
            fuzz::require(seen.insert(row.address).second, "each address listed once");
            fuzz::require(row.mac.size() == 17, "hardware address has 17 characters");
            fuzz::require(discovery::normalise_mac(row.mac) == row.mac, "hardware address is normalised");
        }
    }
    return 0;
}
