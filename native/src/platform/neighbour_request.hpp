#pragma once
// A neighbour request of this computer's own, apart from the plain table
// facts of network.hpp so that the readers of those facts need no coroutines.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace zemvo::platform {

// Asks the device at the IPv4 address `address` (dotted decimal, checked) for
// its hardware address with a request of this computer's own, flushing what
// the table held (Windows: ResolveIpNetEntry2), waiting at most `wait`. True
// when the device answered, false when it did not; nothing where the platform
// cannot ask without privilege (Linux: the table's states, which the probes'
// own traffic moves, are read instead).
asio::awaitable<std::optional<bool>> ask_neighbour(asio::any_io_executor ex, std::string address,
                                                   std::chrono::milliseconds wait);

}  // namespace zemvo::platform
