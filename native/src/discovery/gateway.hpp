#pragma once
// The default gateway: the gateway of the default route with the lowest
// metric, the first listed winning a tie.
#include "discovery/route_table.hpp"

#include <asio/awaitable.hpp>

#include <string>
#include <string_view>

namespace zemvo::discovery {

// Runs the system's route tool; empty text when it gives no usable default route.
asio::awaitable<std::string> default_gateway();

}  // namespace zemvo::discovery
