#pragma once
// This computer's neighbour table, whichever way the platform reads it.
#include "discovery/arp_table.hpp"
#include "platform/network.hpp"

#include <asio/awaitable.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

// The rows of the table that `area` holds, from the system's own interface
// where the platform has one, else from its console tool.
asio::awaitable<std::vector<ArpRow>> read_neighbours(ScanArea area);

// The system's entries kept by the same rules as the console tool's rows
// (parse_arp_table): in the area, no network or broadcast address, no
// broadcast or multicast hardware address, the first of a repeated address.
std::vector<ArpRow> select_neighbours(const std::vector<platform::NeighbourEntry>& entries,
                                      const ScanArea& area);

}  // namespace zemvo::discovery
