#include "platform/console_tools.hpp"

namespace zemvo::platform {

using namespace std::chrono_literals;

ToolCall neighbour_table_call() { return {"arp", {"-a"}, 8s}; }

ToolCall default_route_call() { return {"route", {"print", "-4", "0.0.0.0"}, 5s}; }

ToolCall ping_once_call(const std::string& address) { return {"ping", {"-n", "1", "-w", "500", address}, 4s}; }

ToolCall ping_four_call(const std::string& address) { return {"ping", {"-n", "4", "-w", "1000", address}, 15s}; }

RouteListing default_route_listing() { return RouteListing::route_print; }

}  // namespace zemvo::platform
