#pragma once
// The ping sweep: which of a list of addresses answer one echo request.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zemvo::discovery {

using SweepResult = std::vector<std::pair<std::string, bool>>;
using Probe = std::function<asio::awaitable<bool>(std::string address)>;

// Console probes: each holds a child process while it runs.
inline constexpr std::size_t sweep_width = 48;
// In-process echoes hold no process and no descriptor, and leave at the
// process's own pace: a whole /24 may wait for its replies at once.
inline constexpr std::size_t echo_sweep_width = 256;
inline constexpr std::chrono::milliseconds probe_wait{500};

// A probe that could not run (no process could be started, its output could
// not be read, the echo could not be sent): it says nothing about the address,
// so its task ends abnormally and its pair is left out rather than answered no.
struct ProbeNotRun : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One echo request, answered within probe_wait: sent by this process itself
// where it can open an echo socket, else by the console ping (under the
// process-wide console_probe_slots). False without sending anything for text
// that is not an IPv4 address, and for an echo that got no reply in time (an
// ICMP error included). Throws ProbeNotRun when the probe could not run.
asio::awaitable<bool> probe_address(std::string address);

// How many of probe_address's probes one call lets run at once on the runtime
// behind `ex`: sweep_width for console probes, echo_sweep_width for echoes.
std::size_t probe_width(const asio::any_io_executor& ex);

// Probes every address, at most `width` at once under a limiter made for this
// call alone. Pairs keep the input order, duplicates included; a probe that
// ended abnormally gives no pair.
asio::awaitable<SweepResult> sweep_addresses(std::vector<std::string> addresses, asio::any_io_executor ex, Probe probe,
                                             std::size_t width = sweep_width);
// The same with probe_address, as wide as probe_width allows.
asio::awaitable<SweepResult> sweep_addresses(std::vector<std::string> addresses, asio::any_io_executor ex);

}  // namespace zemvo::discovery
