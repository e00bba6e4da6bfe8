#pragma once
// The ping sweep: which of a list of addresses answer one echo request.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zemvo::discovery {

using SweepResult = std::vector<std::pair<std::string, bool>>;
using Probe = std::function<asio::awaitable<bool>(std::string address)>;

inline constexpr std::size_t sweep_width = 48;

// P1 ... P254 for the prefix P ("192.168.1."): never the network or broadcast address.
std::vector<std::string> candidate_addresses(const std::string& prefix);

// One echo request; false without running anything for text that is not an
// IPv4 address, and for any run that gives no reply line.
asio::awaitable<bool> probe_address(std::string address);

// Probes every address, at most sweep_width at once under a limiter made for
// this call alone. Pairs keep the input order, duplicates included; a probe
// that ended abnormally gives no pair.
asio::awaitable<SweepResult> sweep_addresses(std::vector<std::string> addresses, asio::any_io_executor ex,
                                             Probe probe = probe_address);

}  // namespace zemvo::discovery
