#pragma once
// This computer's own IPv4 address toward the outside.
#include <expected>
#include <string>
#include <string_view>

namespace zemvo::discovery {

inline constexpr std::string_view no_local_ip_text =
    "Couldn't work out your local IP. Are you connected to a network?";

// The source address the system would use toward the outside, found by
// connecting a datagram socket (which sends nothing). Fails with
// no_local_ip_text when there is no such route.
std::expected<std::string, std::string> find_local_ipv4();

}  // namespace zemvo::discovery
