#pragma once
// The console tools discovery reads, in this system's own forms: which program,
// which arguments, how long it may take. Command modules ask for a tool by its
// job and never spell a program name themselves.
#include <chrono>
#include <string>
#include <vector>

namespace zemvo::platform {

struct ToolCall {
    std::string program;  // bare name, found on the executable search path
    std::vector<std::string> args;
    std::chrono::seconds timeout;  // for start, output and exit together
};

// The neighbour (ARP) table.
ToolCall neighbour_table_call();
// The default routes, with their gateways and metrics.
ToolCall default_route_call();
// One echo request, half a second's wait for the reply.
ToolCall ping_once_call(const std::string& address);
// Four echo requests, up to a second's wait for each reply.
ToolCall ping_four_call(const std::string& address);

// The layout default_route_call prints, which decides how it is read.
enum class RouteListing { route_print, ip_route };
RouteListing default_route_listing();

}  // namespace zemvo::platform
