#include "discovery/gateway.hpp"

#include "discovery/console_tool.hpp"
#include "platform/network.hpp"

namespace zemvo::discovery {

asio::awaitable<std::string> default_gateway() {
    if (auto routes = platform::read_default_routes()) co_return best_default_gateway(*routes);
    const std::string output = co_await run_console_tool(platform::default_route_call());
    co_return parse_default_gateway(output, platform::default_route_listing());
}

}  // namespace zemvo::discovery
