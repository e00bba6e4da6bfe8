#pragma once
// Our own ARP requests under way. ResolveIpNetEntry2 blocks for as long as
// the system's ARP retries last (seconds for an absent device), so each runs
// on a thread of its own that may outlive the call that started it. One
// request per address at a time: every call that asks about an address while
// its request runs shares that request's answer. The threads at once are then
// never more than the addresses asked about, however many checks and scans
// ask together (each would otherwise start one per unconfirmed row, and a
// neighbour that plants rows for a whole block makes every row unconfirmed),
// and never more than most_asking.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace zemvo::platform::windows {

inline constexpr std::size_t most_asking = 256;

struct NeighbourAnswer {
    std::atomic<bool> finished{false};
    std::atomic<bool> answered{false};
};

// The request under way for `address`, or a new one that runs `ask` (which
// blocks; true when the device answered) on a thread of its own. Nothing when
// most_asking requests are under way already or no thread can be made.
std::shared_ptr<const NeighbourAnswer> ask_once(const std::string& address, std::function<bool()> ask);

}  // namespace zemvo::platform::windows
