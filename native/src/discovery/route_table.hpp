#pragma once
// Reading the default gateway out of the route tool's listing: the gateway of
// the default route with the lowest metric, the first listed winning a tie.
#include "platform/console_tools.hpp"
#include "platform/network.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

// Windows `route print -4 0.0.0.0`: rows "0.0.0.0 0.0.0.0 GATEWAY INTERFACE
// METRIC"; rows whose gateway is On-link and the four-column persistent routes
// never count.
std::string parse_route_print(std::string_view output);

// `ip -4 route show default`: "default via GATEWAY dev eth0 ... metric N"; no
// metric means 0, a route without an IPv4 `via` never counts.
std::string parse_ip_route(std::string_view output);

std::string parse_default_gateway(std::string_view output, platform::RouteListing listing);

// The routes the system's interface lists: the lowest metric wins, the first
// listed winning a tie; empty text when there is none.
std::string best_default_gateway(const std::vector<platform::DefaultRoute>& routes);

}  // namespace zemvo::discovery
