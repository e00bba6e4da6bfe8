#pragma once
// A device's name from a reverse lookup, waited for at most two seconds.
#include "bridge/call_threads.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace zemvo::discovery {

inline constexpr std::chrono::seconds name_wait{2};

// Blocking: the system's reverse name for an IP address text (getnameinfo with
// NI_NAMEREQD | NI_NUMERICSERV), or empty text when there is none or it is not
// valid UTF-8. May block for the resolver's whole time-out.
std::string reverse_name(const std::string& address);

using NameResolver = std::function<std::string(const std::string& address)>;

// Runs a blocking call somewhere off the task workers; false when it cannot.
using BlockingStarter = std::function<bool(std::function<void()> call)>;

// Each call on a thread of its own (the runtime's CallThreads), so that a
// lookup never waits in a queue behind slow ones.
BlockingStarter on_call_threads(CallThreads& threads);
// On a pool, as any other blocking work (for callers without a runtime's
// call threads at hand).
BlockingStarter on_pool(asio::any_io_executor pool);

// The name for `address` (IPv4 or IPv6 text), resolved by a blocking call that
// `start` runs. Empty at once for text that is not an IP address (and when
// the call cannot be run), and empty when the resolver has not answered
// within name_wait of the moment the call really began: it keeps its thread
// until the system returns, and that late answer is dropped. A lookup that
// waits for a thread is never charged for the wait.
asio::awaitable<std::string> lookup_host_name(std::string address, BlockingStarter start,
                                              NameResolver resolve = reverse_name);

}  // namespace zemvo::discovery
