#pragma once
// Console tools run invisibly with their output captured under one deadline.
#include "platform/console_tools.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace zemvo::platform {

// Starts the tool with no terminal (standard input empty), reads its standard
// output and standard error to their ends and waits for it to exit, all under
// the call's time-out counted from now. Gives the raw standard output bytes, or
// nothing when the tool could not be started or read, or outlived the time-out.
// A tool whose wait is abandoned (time-out, or the waiting task destroyed or
// cancelled) is killed together with anything it started, and reaped.
// Suspends while it waits; no thread is held.
asio::awaitable<std::optional<std::string>> capture_output(ToolCall call);

using ToolDeadline = std::chrono::steady_clock::time_point;

// Each platform's side of capture_output: the same, with the deadline already
// fixed. capture_output runs it on a strand of its own, so the deadline's
// cancellation of the reads and the reads themselves never race on two worker
// threads.
asio::awaitable<std::optional<std::string>> capture_output_until(ToolCall call, ToolDeadline deadline);

}  // namespace zemvo::platform
