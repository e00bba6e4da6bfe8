#include "discovery/gateway.hpp"

#include "discovery/console_tool.hpp"

namespace zemvo::discovery {

asio::awaitable<std::string> default_gateway() {
    const std::string output = co_await run_console_tool(platform::default_route_call());
    co_return parse_default_gateway(output, platform::default_route_listing());
}

}  // namespace zemvo::discovery
