#pragma once
// The reachability commands: a quick check of many addresses and a four-echo
// report for one.
#include "bridge/json.hpp"
#include "discovery/ping_output.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <string>
#include <vector>

namespace zemvo::discovery {

inline constexpr std::string_view invalid_ipv4_text = "That is not a valid IPv4 address.";

// [[address as passed, present], ...] in the order given: present by the
// presence rule (an echo reply, an ARP answer to our own probe, a TCP answer).
asio::awaitable<Json> ping_hosts(std::vector<std::string> ips, asio::any_io_executor ex);

// Four echoes to `ip`, one second apart, each answered within a second: the
// same reading as parse_ping_output gives of the console ping's four.
asio::awaitable<PingOutput> echo_four_times(asio::any_io_executor ex, std::string ip);

// The ping report, members in name order: avg, max, min, ok, received, sent;
// or error, ok for text that is not an IPv4 address. `ok` is the presence
// rule's answer, so a device that drops echoes but answered otherwise is ok
// with no replies counted and no times.
asio::awaitable<Json> ping_device(std::string ip);

// `ok` is `present`; without it, whether any reply was counted.
Json ping_report(const PingOutput& ping, bool present);
Json ping_report(const PingOutput& ping);

}  // namespace zemvo::discovery
