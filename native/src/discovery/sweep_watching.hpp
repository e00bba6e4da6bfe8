#pragma once
// The sweep with the neighbour table watched meanwhile.
#include "discovery/block.hpp"
#include "discovery/sweep.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace zemvo::discovery {

// A device that answers no echo (a firewall that drops or rejects it, an echo
// slower than the probe waits) still answers the sweep's ARP question within
// milliseconds. Looking at the neighbour table while the sweep runs lets the
// scan start its name lookup and questions then, so that a silent device's
// quiet wait passes during the sweep instead of after it.
inline constexpr std::chrono::milliseconds neighbour_look_every{100};

// Sweeps the area's candidates with `probe`, as wide as the runtime allows,
// and meanwhile calls `found` with the address of every row of the neighbour
// table in that area, at the start and every neighbour_look_every (an address
// may be reported more than once). The watch ends when the sweep does; should
// reading the table fail, the sweep goes on without it.
asio::awaitable<SweepResult> sweep_watching(ScanArea area, Probe probe,
                                            std::function<void(const std::string&)> found);

}  // namespace zemvo::discovery
