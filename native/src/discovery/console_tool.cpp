#include "discovery/console_tool.hpp"

#include "text/utf8.hpp"
#include "platform/process.hpp"

namespace zemvo::discovery {

asio::awaitable<std::string> run_console_tool(platform::ToolCall call) {
    const auto output = co_await platform::capture_output(std::move(call));
    co_return output ? text::decode_utf8_lossy(*output) : std::string();
}

}  // namespace zemvo::discovery
