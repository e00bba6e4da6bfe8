#include "platform/console_tools.hpp"

namespace zemvo::platform {

using namespace std::chrono_literals;

// iproute2 stands in for `arp -a`: net-tools' arp is often missing and resolves
// names while it prints. Its rows carry the address and `lladdr MAC`, which the
// same table reader picks out.
ToolCall neighbour_table_call() { return {"ip", {"-4", "neigh", "show"}, 8s}; }

ToolCall default_route_call() { return {"ip", {"-4", "route", "show", "default"}, 5s}; }

ToolCall ping_once_call(const std::string& address) {
    return {"ping", {"-n", "-c", "1", "-W", "0.5", address}, 4s};
}

ToolCall ping_four_call(const std::string& address) {
    return {"ping", {"-n", "-c", "4", "-W", "1", address}, 15s};
}

RouteListing default_route_listing() { return RouteListing::ip_route; }

}  // namespace zemvo::platform
