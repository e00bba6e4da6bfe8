#include "discovery/neighbours.hpp"

#include "discovery/console_tool.hpp"

namespace zemvo::discovery {
namespace {

// The word the console listing gives each state, read back by parse_arp_table.
std::string_view state_name(platform::NeighbourState state) {
    switch (state) {
        case platform::NeighbourState::reachable: return "REACHABLE";
        case platform::NeighbourState::doubted: return "STALE";
        case platform::NeighbourState::fixed: return "PERMANENT";
        case platform::NeighbourState::unknown: break;
    }
    return "";
}

}  // namespace

std::vector<ArpRow> select_neighbours(const std::vector<platform::NeighbourEntry>& entries,
                                      const ScanArea& area) {
    // One line per entry, read by the console listing's own reader, so both
    // ways keep and spell rows alike.
    std::string listing;
    for (const auto& e : entries) listing += e.address + " " + e.mac + " " + std::string(state_name(e.state)) + "\n";
    return parse_arp_table(listing, area);
}

asio::awaitable<std::vector<ArpRow>> read_neighbours(ScanArea area) {
    if (auto entries = platform::read_neighbour_table()) co_return select_neighbours(*entries, area);
    co_return parse_arp_table(co_await run_console_tool(platform::neighbour_table_call()), area);
}

}  // namespace zemvo::discovery
