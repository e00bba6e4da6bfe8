#pragma once
// The one way discovery runs a console tool. It never fails: a tool that is
// missing, fails to start, cannot be read or outlives its time-out gives empty
// text, and every reader takes empty text to mean that nothing was found.
#include "platform/console_tools.hpp"

#include <asio/awaitable.hpp>

#include <string>

namespace zemvo::discovery {

// The tool's standard output as UTF-8 (invalid bytes become U+FFFD), whatever
// its exit code; standard error is read and dropped.
asio::awaitable<std::string> run_console_tool(platform::ToolCall call);

}  // namespace zemvo::discovery
